/*
 * Looks through the embedded texts for a named statement and loads it into a query. A statement
 * runs from its "-- @ name:" line to the next line starting with "-- @" or the end of its text.
 */
#include "statementuse.h"

#include "dataerror.h"
#include "twzkbmmemtable.h"

#include <sstream>
#include <string>
#include <vector>

std::vector<std::string_view> embeddedStatementFiles();

void UseStatement(TWzKbmMemTable& query, std::string_view name) {
    // The colon ends the name, so asking for "Abc" does not match "-- @ AbcD:".
    const std::string start = "-- @ " + std::string(name) + ":";
    for (std::string_view file : embeddedStatementFiles()) {
        std::istringstream in{std::string(file)};
        std::string line, text;
        bool inside = false;
        while (std::getline(in, line)) {
            if (line.rfind("-- @", 0) == 0) {
                if (inside) break;
                inside = line.rfind(start, 0) == 0;
                continue;
            }
            if (inside) text += line + "\n";
        }
        if (inside) {
            // Reached only once the name is found; an unknown name leaves the query untouched.
            query.Close();
            query.SetSQL(text);
            return;
        }
    }
    throw DataError("Không có câu lệnh " + std::string(name));
}
