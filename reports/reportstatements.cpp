/*
 * Finds a report statement by name in two catalogues, the program's own first and the pending one
 * second. A name held by both therefore gives the program's text.
 */
#include "reportstatements.h"

#include "statementcatalogue.h"
#include "twzkbmmemtable.h"

#include <string_view>
#include <vector>

std::string_view pendingReportStatements();

namespace {

const StatementCatalogue& pending() {
    static const StatementCatalogue catalogue(std::vector<std::string_view>{pendingReportStatements()});
    return catalogue;
}

} // namespace

namespace ReportStatements {

const std::string& Text(const std::string& name) {
    if (const auto* statement = StatementCatalogue::instance().find(name))
        return statement->text;
    // text() raises for an unknown name, where find() above just gives null.
    return pending().text(name);
}

bool Exists(const std::string& name) {
    return StatementCatalogue::instance().find(name) || pending().find(name);
}

void Assign(TWzKbmMemTable& table, const std::string& name) { table.SetStatement(name, Text(name)); }

} // namespace ReportStatements
