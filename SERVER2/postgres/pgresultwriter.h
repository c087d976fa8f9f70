#pragma once
#include "fielddef.h"
#include "pgconnection.h"
#include "replystream.h"
#include "resultstream.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Writes a statement's rows into the reply as the database hands them over: the data set's field definitions
// from the column types when the first row comes, the rows as exact values, and at the end the table and
// column each field comes from (asked of the database, once per table, only when the statement is over, since
// the connection is busy while its rows come). A frame goes to the client whenever one is full, so the server
// holds a frame or two of any result. Password columns never leave the server: they are dropped from every
// result.
class PgResultWriter {
public:
    PgResultWriter(ReplyStream& reply, ResultStreamWriter& results) : reply_(reply), results_(results) {}

    // One row of the statement (a single-row result).
    void row(const PGresult* row);
    // The statement's end: `last` is its final result (which carries the columns when no row came).
    void end(PgConnection& conn, const PgResult& last);

    // One cell as a value of the field's type.
    static Value cellValue(const PGresult* result, int row, int column, ValueType type);
    // Forgets cached table names (after the database was replaced).
    static void clearCache();

    static bool isSecretColumn(const std::string& name);
    // A value as libpq's text parameter (nullopt for SQL NULL).
    static std::optional<std::string> parameterText(const Value& value);

private:
    void begin(const PGresult* result);

    ReplyStream& reply_;
    ResultStreamWriter& results_;
    bool begun_ = false;
    std::vector<FieldDef> fields_;
    std::vector<int> columns_;                    // the result column of each field
    std::vector<std::pair<Oid, int>> origins_;    // each field's table and column number, as libpq tells
};
