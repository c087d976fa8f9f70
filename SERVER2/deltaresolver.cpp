/*
 * Applies a batch of row changes to one table within one transaction. resolve() checks the table
 * against the catalogue, and describe() matches the delta's fields with the table's real columns
 * and finds the key and the unit field. Each row then becomes at most one DELETE, UPDATE or
 * INSERT, in the delta's order. Column names in the SQL come from the database's own catalogue,
 * quoted, and values travel as parameters. An exception on the way undoes the whole batch.
 */
#include "deltaresolver.h"

#include "asciitext.h"
#include "pgresultwriter.h"

#include <map>
#include <optional>
#include <sstream>

namespace {

// Empty parts are skipped and the order is kept: "ID;;So_Ct" gives "id" and "so_ct".
std::vector<std::string> splitKeys(const std::string& keyFields) {
    std::vector<std::string> keys;
    std::istringstream in(keyFields);
    std::string key;
    while (std::getline(in, key, ';'))
        if (!key.empty())
            keys.push_back(lowerAscii(key));
    return keys;
}

// One table as the resolver writes it: its quoted name, its real columns and which delta field is which.
struct Target {
    std::string quotedName;
    bool hasUnit = false;
    std::vector<int> fieldColumn;         // delta field index → column position, -1 when not a column
    std::vector<std::string> columnNames; // lower case
    std::vector<std::string> quotedColumns;
    std::vector<int> keyFields; // delta field indexes of the key
    // A field index, not a column position. describe() throws when hasUnit is set and this is
    // still -1, so later code may index with it.
    int unitField = -1;
};

// With columns id, ma_dv2, ten and fields TEN, EXTRA, ID, MA_DV2, fieldColumn becomes 2, -1, 0, 1
// and unitField 3; the key "ID" makes keyFields hold 2.
Target describe(PgConnection& conn, const std::string& table, const ResolverDelta& delta) {
    // resolve() has already made the name lower case and made sure it contains a dot; the first
    // one splits it.
    auto dot = table.find('.');
    std::string schema = table.substr(0, dot), name = table.substr(dot + 1);
    // System columns have an attnum below 1, and dropped columns stay in pg_attribute, so both are
    // filtered out. Positions are row numbers of this result, not attnum, and so have no gaps.
    auto cols =
        conn.execOne("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                     "JOIN pg_namespace n ON n.oid = c.relnamespace "
                     "WHERE n.nspname = $1 AND c.relname = $2 AND a.attnum > 0 AND NOT a.attisdropped "
                     "ORDER BY a.attnum",
                     {schema, name});
    if (cols.rows() == 0)
        throw PgError("Không có bảng " + table);
    Target t;
    t.quotedName = conn.quoteIdentifier(schema) + "." + conn.quoteIdentifier(name);
    std::map<std::string, int> position;
    for (int i = 0; i < cols.rows(); ++i) {
        t.columnNames.push_back(cols.value(i, 0));
        t.quotedColumns.push_back(conn.quoteIdentifier(cols.value(i, 0)));
        position[cols.value(i, 0)] = i;
    }
    t.hasUnit = position.count("ma_dv2") > 0;
    for (std::size_t f = 0; f < delta.fields.size(); ++f) {
        const auto& def = delta.fields[f];
        auto it = position.find(lowerAscii(def.name));
        // A field that is no column, is read-only or names a secret column gets -1 and is left out
        // of the SQL without an error.
        bool writable = it != position.end() && !def.readOnly && !PgResultWriter::isSecretColumn(def.name);
        t.fieldColumn.push_back(writable ? it->second : -1);
        if (writable && it->first == "ma_dv2")
            t.unitField = static_cast<int>(f);
    }
    for (const auto& key : splitKeys(delta.keyFields)) {
        // Only writable fields can serve as key, so a read-only key field ends in the error below.
        // If two fields map to the same column, the later one is used.
        int found = -1;
        for (std::size_t f = 0; f < delta.fields.size(); ++f)
            if (t.fieldColumn[f] >= 0 && t.columnNames[static_cast<std::size_t>(t.fieldColumn[f])] == key)
                found = static_cast<int>(f);
        if (found < 0)
            throw PgError("Trường khóa " + key + " không có trong bảng " + table);
        t.keyFields.push_back(found);
    }
    // Without a key the WHERE clause would be empty.
    if (t.keyFields.empty())
        throw PgError("Bảng " + table + " không có trường khóa để ghi");
    if (t.hasUnit && t.unitField < 0)
        throw PgError("Dữ liệu ghi vào " + table + " thiếu mã đơn vị");
    return t;
}

// Passes tables without a unit column and empty rows; a null unit is refused just like a foreign
// one.
void checkUnit(const Target& t, const std::vector<Value>& row, const ServerSession& session) {
    if (!t.hasUnit || row.empty())
        return;
    const Value& unit = row[static_cast<std::size_t>(t.unitField)];
    if (unit.isNull() || unit.toText() != session.info.unit)
        throw PgError("Không được ghi dữ liệu của đơn vị khác");
}

// "k1 = $n AND k2 IS NULL …" over the original key values, appending the parameters.
std::string keyCondition(const Target& t, const std::vector<Value>& original,
                         std::vector<std::optional<std::string>>& params) {
    // Uses the original values, since the update may change the key itself. With one parameter
    // already present, a key of "a" = 7 and a null "b" gives "a" = $2 AND "b" IS NULL.
    std::string where;
    for (int f : t.keyFields) {
        if (!where.empty())
            where += " AND ";
        const auto& column =
            t.quotedColumns[static_cast<std::size_t>(t.fieldColumn[static_cast<std::size_t>(f)])];
        const Value& v = original[static_cast<std::size_t>(f)];
        // In SQL "= NULL" is never true, so a null key value needs its own form and takes no
        // parameter.
        if (v.isNull()) {
            where += column + " IS NULL";
        } else {
            params.push_back(PgResultWriter::parameterText(v));
            where += column + " = $" + std::to_string(params.size());
        }
    }
    return where;
}

// PQcmdTuples gives the count as text. "0" means the row is gone or its key has changed, and more
// than one means the key is not unique; both undo the batch.
void requireOneRow(const PgResult& r, const std::string& table) {
    if (std::string(PQcmdTuples(r.get())) != "1")
        throw PgError("Dòng dữ liệu của bảng " + table +
                      " đã bị người khác sửa hoặc xóa; hãy mở lại dữ liệu");
}

} // namespace

std::vector<std::vector<Value>> DeltaResolver::resolve(PgConnection& conn, const ServerSession& session,
                                                       const ResolverDelta& delta) const {
    std::string table = lowerAscii(delta.tableName);
    const auto* allowed = catalogue_.resolvableTable(table);
    // The dot is required because describe() splits schema and table there.
    if (!allowed || table.find('.') == std::string::npos)
        throw PgError("Không được ghi vào bảng " + delta.tableName);
    if (allowed->adminOnly && !session.isAdmin())
        throw PgError("Chỉ người quản trị hệ thống được ghi vào bảng " + delta.tableName);

    std::vector<std::vector<Value>> stored;
    conn.exec("BEGIN");
    try {
        Target t = describe(conn, table, delta);
        for (const auto& row : delta.rows) {
            std::vector<std::optional<std::string>> params;
            if (row.status == RowStatus::Deleted) {
                checkUnit(t, row.original, session);
                requireOneRow(conn.execOne("DELETE FROM " + t.quotedName + " WHERE " +
                                               keyCondition(t, row.original, params),
                                           params),
                              table);
            } else if (row.status == RowStatus::Modified) {
                checkUnit(t, row.original, session);
                // The new values are checked too, so an update cannot move a row to another unit.
                checkUnit(t, row.current, session);
                std::string set;
                for (std::size_t f = 0; f < delta.fields.size(); ++f) {
                    // Only changed columns are set, so the others keep what the database holds
                    // now, even if someone else has changed them since.
                    if (t.fieldColumn[f] < 0 || row.current[f] == row.original[f])
                        continue;
                    if (!set.empty())
                        set += ", ";
                    params.push_back(PgResultWriter::parameterText(row.current[f]));
                    set += t.quotedColumns[static_cast<std::size_t>(t.fieldColumn[f])] + " = $" +
                           std::to_string(params.size());
                }
                // All changes were in fields that are not written, so there is no statement to
                // run.
                if (set.empty())
                    continue;
                // Built after the SET list so that the numbering runs on: two changed fields take
                // $1 and $2, and the key starts at $3.
                std::string where = keyCondition(t, row.original, params);
                requireOneRow(
                    conn.execOne("UPDATE " + t.quotedName + " SET " + set + " WHERE " + where, params),
                    table);
            } else if (row.status == RowStatus::Inserted) {
                // A new row that names no unit belongs to the session's.
                std::vector<Value> current = row.current;
                if (t.hasUnit && current[static_cast<std::size_t>(t.unitField)].isNull())
                    current[static_cast<std::size_t>(t.unitField)] = Value(session.info.unit);
                // Checked after the default is filled in, because a null unit would be refused.
                checkUnit(t, current, session);
                std::string columns, placeholders;
                for (std::size_t f = 0; f < delta.fields.size(); ++f) {
                    // Null fields are left to the column's default (ids from the sequence).
                    if (t.fieldColumn[f] < 0 || current[f].isNull())
                        continue;
                    if (!columns.empty())
                        columns += ", ", placeholders += ", ";
                    params.push_back(PgResultWriter::parameterText(current[f]));
                    columns += t.quotedColumns[static_cast<std::size_t>(t.fieldColumn[f])];
                    placeholders += "$" + std::to_string(params.size());
                }
                // An empty column list is not valid SQL, so a row with nothing but nulls needs the
                // DEFAULT VALUES form.
                std::string sql = columns.empty()
                                      ? "INSERT INTO " + t.quotedName + " DEFAULT VALUES RETURNING *"
                                      : "INSERT INTO " + t.quotedName + " (" + columns + ") VALUES (" +
                                            placeholders + ") RETURNING *";
                auto r = conn.execOne(sql, params);
                // Starts from the sent values, so fields that are not columns come back unchanged.
                std::vector<Value> values = current;
                for (std::size_t f = 0; f < delta.fields.size(); ++f) {
                    if (t.fieldColumn[f] < 0)
                        continue;
                    // PQfnumber folds unquoted names to lower case; the quotes make it look for
                    // the exact name.
                    int column = PQfnumber(
                        r.get(),
                        ("\"" + t.columnNames[static_cast<std::size_t>(t.fieldColumn[f])] + "\"").c_str());
                    if (column >= 0)
                        values[f] = PgResultWriter::cellValue(r, 0, column, delta.fields[f].type);
                }
                stored.push_back(std::move(values));
            }
        }
        conn.exec("COMMIT");
    } catch (...) {
        // A COMMIT that the server refused has already ended the transaction, and then there is
        // nothing to roll back.
        if (PQtransactionStatus(conn.raw()) != PQTRANS_IDLE)
            conn.exec("ROLLBACK");
        throw;
    }
    return stored;
}
