#pragma once
#include "servermessages.h"
#include "statementname.h"

#include <QString>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

class QWidget;
class TWzClientQuery;
class TWzKbmMemTable;

// Whose rights the tree edits, and where they are read.
struct RightsSubject {
    ServerMessages::RightsKind kind = ServerMessages::RightsKind::UserMenu;
    QString owner;                  // user name or group code
    QString caption;                // of the tree form
    TWzClientQuery* held = nullptr; // the owner's rights rows (qUMenu, qUgMenu, qUBaocao, qUGBaocao)
    std::string ownerParam;         // the held query's parameter naming the owner
    std::string heldIdField;        // ID of a menu right, RID of a report right
    StatementName items{};          // what a right can be given on: ID (or id), PID, CAPTION
};

// Editing one owner's menu or report rights in the tree form: the rights held are read, every item that a
// right can be given on goes into a working set ticked where a right is held, and once the tree is accepted
// the server grants what was ticked and takes away what was unticked, in one transaction. Items that are no
// longer offered keep their rights. Used by the user and group managers.
class RightsEditing {
public:
    // The items as ID, PID, CAPTION and ENABLED (1 where `held` holds the id, else 0), in their order.
    static void FillWorkingSet(TWzKbmMemTable& workingSet, const TWzKbmMemTable& items,
                               const std::set<std::int64_t>& held);
    static std::set<std::int64_t> TickedIds(TWzKbmMemTable& workingSet);
    static std::set<std::int64_t> Ids(const TWzKbmMemTable& table, std::string_view idField);

    // The whole edit on the program's data module; the held query is read again after a write. Returns
    // true when something was written. Errors of the server raise (RemoteError with the text to show).
    static bool Edit(QWidget* parent, const RightsSubject& subject);
};
