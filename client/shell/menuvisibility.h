#pragma once
#include <QString>

#include <optional>
#include <set>
#include <vector>

class TWzKbmMemTable;

// One row of `kveth.menud`: a menu item, a sub-menu or a group separator (caption "-").
struct MenuRow {
    qint64 id = 0;
    std::optional<qint64> pid; // none at the top level
    QString caption;
    int enabled = 0;   // 1: every user sees the item
    int baseright = 0; // 1: every user sees the item
    QString mnname;    // the item's object name
    QString mnname0;   // the parent's object name
    QString method;    // the command the item runs; empty for none
    QString iconres;   // the item's glyph; empty for none
    int khongsd = 0;   // 1: not used, left out with everything below it

    bool IsSeparator() const { return caption.trimmed() == QLatin1String("-"); }

    // The rows of a data set over kveth.menud (fields by name, any case; missing ones stay empty).
    static std::vector<MenuRow> ReadAll(TWzKbmMemTable& menud);
};

// Which menu rows a user sees. Administrators and developers see everything; everybody sees the top level
// and the rows open to all (`enabled` or `baseright` 1); other rows need a grant in `kveth.umenu` for the
// row itself or for one of its children (a granted item thus brings its sub-menu along).
class MenuVisibility {
public:
    struct Grant {
        qint64 id = 0;
        std::optional<qint64> pid;
    };

    MenuVisibility(bool administrator, const std::vector<Grant>& grants);

    bool HasMenuRight(qint64 id) const { return grantedIds_.count(id) > 0; }
    bool HasChildMenuRight(qint64 id) const { return grantedParents_.count(id) > 0; }
    bool IsShown(const MenuRow& row) const;

    // The grants of a data set over kveth.umenu (fields `id` and `pid`).
    static std::vector<Grant> ReadGrants(TWzKbmMemTable& umenu);

private:
    bool administrator_;
    std::set<qint64> grantedIds_;
    std::set<qint64> grantedParents_;
};
