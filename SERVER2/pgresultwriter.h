#pragma once
#include "bytewriter.h"
#include "fielddef.h"
#include "pgconnection.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Turns a libpq result into a data set of the codec: field definitions from the column types (with the
// table and column each comes from) and the rows as exact values. Password columns never leave the server:
// they are dropped from every result.
class PgResultWriter {
public:
    // Field definitions of `result`; `conn` is asked (once per table, then cached) for origin names.
    static std::vector<FieldDef> fieldDefs(PgConnection& conn, const PgResult& result, std::vector<int>& columns);
    // Writes the whole data set (header and rows) to `out`.
    static void write(PgConnection& conn, const PgResult& result, ByteWriter& out);
    // One cell as a value of the field's type.
    static Value cellValue(const PgResult& result, int row, int column, ValueType type);
    // Forgets cached table names (after the database was replaced).
    static void clearCache();

    static bool isSecretColumn(const std::string& name);
    // A value as libpq's text parameter (nullopt for SQL NULL).
    static std::optional<std::string> parameterText(const Value& value);
};
