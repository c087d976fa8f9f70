#pragma once
// A row for a unit that fills every column which must have a value, for tests that need a row in every table.
#include "pgconnection.h"

#include <string>

// Texts "K<copy>", numbers <copy>, dates of day <copy>: another `copy` is another row. A row whose key is
// taken already is left out.
inline void insertRequiredColumns(PgConnection& admin, const std::string& table, const std::string& unit,
                                  int copy = 1) {
    const auto dot = table.find('.');
    auto columns = admin.exec(
        "SELECT column_name, data_type FROM information_schema.columns WHERE table_schema = $1 AND "
        "table_name = $2 AND is_nullable = 'NO' AND column_default IS NULL AND column_name <> 'ma_dv2' "
        "ORDER BY ordinal_position",
        {table.substr(0, dot), table.substr(dot + 1)});
    const std::string n = std::to_string(copy);
    std::string names = "ma_dv2", values = "$1";
    for (int i = 0; i < columns.rows(); ++i) {
        const std::string type = columns.value(i, 1);
        names += ", " + admin.quoteIdentifier(columns.value(i, 0));
        values += type.find("char") != std::string::npos || type == "text" ? ", 'K" + n + "'"
                  : type == "date"                                         ? ", DATE '2025-01-0" + n + "'"
                  : type == "boolean"                                      ? ", false"
                                                                           : ", " + n;
    }
    admin.exec("INSERT INTO " + table + " (" + names + ") VALUES (" + values + ") ON CONFLICT DO NOTHING",
               {unit});
}
