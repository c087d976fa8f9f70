/*
 * The statements' needs are gathered into two sets, menu commands and report ids, and then saved
 * for the user through UserAdminClient. Commands must first be turned into menu item ids, which
 * are read over the administrator's connection. Both checks, for an unknown statement and for a
 * command without an item, throw before the first save, so neither leaves half of the rights
 * granted.
 */
#include "statementrights.h"

#include "statements.h"
#include "twzkbmmemtable.h"
#include "useradminclient.h"

#include <set>
#include <stdexcept>

void grantStatementRights(AppServerConnection& admin, const std::string& user,
                          const std::vector<StatementName>& statements, const StatementCatalogue& catalogue) {
    std::set<std::string> commands;
    std::set<std::int64_t> reports;
    for (StatementName name : statements) {
        // A null name becomes empty text, because a std::string must not be built from a null
        // pointer.
        const std::string text = name.name ? name.name : "";
        const StatementCatalogue::Statement* statement = catalogue.find(text);
        if (!statement)
            throw std::invalid_argument("no statement named \"" + text + "\" in the catalogue");
        commands.insert(statement->menuCommands.begin(), statement->menuCommands.end());
        // A menu command admits the statement already; its reports are needed only where it names none.
        if (statement->menuCommands.empty())
            reports.insert(statement->reportIds.begin(), statement->reportIds.end());
    }
    UserAdminClient rights(admin);
    if (!commands.empty()) {
        // The items of the rights tree the administrator ticks: every item that runs one of the commands.
        TWzKbmMemTable items;
        items.SetStatement(Statements::qRightsMenuItems);
        admin.open(items);
        std::set<std::int64_t> ids;
        std::set<std::string> found;
        for (int i = 0; i < items.RecordCount(); ++i) {
            const auto item = items.RowAt(i);
            const std::string method = item.value("method").toText();
            if (commands.count(method)) {
                // Several items may run one command: if items 4 and 9 both do, both ids are saved.
                ids.insert(item.value("id").asInt());
                found.insert(method);
            }
        }
        for (const std::string& command : commands)
            if (!found.count(command))
                throw std::runtime_error("no menu item runs the command " + command);
        rights.saveRights(ServerMessages::RightsKind::UserMenu, user, {}, ids);
    }
    // This call is made even when no report was gathered, and then passes an empty set.
    rights.saveRights(ServerMessages::RightsKind::UserReports, user, {}, reports);
}
