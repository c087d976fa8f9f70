#include "deltaresolver.h"

#include "asciitext.h"
#include "lostconnection.h"
#include "pgresultwriter.h"
#include "pgtransaction.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <sstream>

namespace {

// The unit list of the whole country: each row is a unit (see checkNationalRow).
constexpr const char* kUnitList = "public.dmdv";

// One table as the resolver writes it: its quoted name, its real columns and which delta field is which.
struct Target {
    std::string quotedName;
    bool hasUnit = false;
    bool isUnitList = false;
    std::vector<int> fieldColumn;         // delta field index → column position, -1 when not writable
    std::vector<std::string> columnNames; // lower case
    std::vector<std::string> quotedColumns;
    std::vector<std::string> columnTypes; // without the length or precision, which the insert itself checks
    std::vector<bool> columnDefaulted;    // a value left out is not simply null (default, identity, domain)
    std::vector<int> keyFields;           // delta field indexes of the table's own key, without ma_dv2
    std::vector<std::string> quotedKeyColumns;
    int unitField = -1;
};

// The table's keys as the schema declares them: the primary key first, then unique indexes over columns
// that are never null. Each key is its column names in order.
std::vector<std::vector<std::string>> keysOf(PgConnection& conn, const std::string& schema,
                                             const std::string& name) {
    auto r =
        conn.execOne("SELECT i.indexrelid, a.attname, a.attnotnull FROM pg_index i "
                     "JOIN pg_class c ON c.oid = i.indrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                     "CROSS JOIN LATERAL unnest(i.indkey) WITH ORDINALITY k(attnum, ord) "
                     "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum "
                     "WHERE n.nspname = $1 AND c.relname = $2 AND i.indisunique AND i.indisvalid "
                     "AND i.indpred IS NULL AND i.indexprs IS NULL "
                     "ORDER BY i.indisprimary DESC, i.indexrelid, k.ord",
                     {schema, name});
    std::vector<std::vector<std::string>> keys;
    std::vector<bool> usable;
    std::string index;
    for (int i = 0; i < r.rows(); ++i) {
        if (r.value(i, 0) != index || keys.empty()) {
            index = r.value(i, 0);
            keys.emplace_back();
            usable.push_back(true);
        }
        keys.back().push_back(r.value(i, 1));
        usable.back() = usable.back() && r.value(i, 2) == "t";
    }
    for (std::size_t k = keys.size(); k-- > 0;)
        if (!usable[k])
            keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(k));
    return keys;
}

Target describe(PgConnection& conn, const std::string& table, const ResolverDelta& delta) {
    auto dot = table.find('.');
    std::string schema = table.substr(0, dot), name = table.substr(dot + 1);
    auto cols =
        conn.execOne("SELECT a.attname, format_type(a.atttypid, NULL), "
                     "a.atthasdef OR a.attidentity <> '' OR a.attgenerated <> '' OR ty.typtype = 'd' "
                     "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                     "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_type ty ON ty.oid = a.atttypid "
                     "WHERE n.nspname = $1 AND c.relname = $2 AND a.attnum > 0 AND NOT a.attisdropped "
                     "ORDER BY a.attnum",
                     {schema, name});
    if (cols.rows() == 0)
        throw PgError("Không có bảng " + table);
    Target t;
    t.quotedName = conn.quoteIdentifier(schema) + "." + conn.quoteIdentifier(name);
    t.isUnitList = table == kUnitList;
    std::map<std::string, int> position;
    for (int i = 0; i < cols.rows(); ++i) {
        t.columnNames.push_back(cols.value(i, 0));
        t.quotedColumns.push_back(conn.quoteIdentifier(cols.value(i, 0)));
        t.columnTypes.push_back(cols.value(i, 1));
        t.columnDefaulted.push_back(cols.value(i, 2) == "t");
        position[cols.value(i, 0)] = i;
    }
    t.hasUnit = position.count("ma_dv2") > 0;
    std::map<std::string, int> fieldOf; // column name → delta field, whether writable or not
    for (std::size_t f = 0; f < delta.fields.size(); ++f) {
        const auto& def = delta.fields[f];
        auto it = position.find(lowerAscii(def.name));
        if (it != position.end() && !fieldOf.count(it->first))
            fieldOf[it->first] = static_cast<int>(f);
        bool writable = it != position.end() && !def.readOnly && !PgResultWriter::isSecretColumn(def.name);
        t.fieldColumn.push_back(writable ? it->second : -1);
        if (writable && it->first == "ma_dv2")
            t.unitField = static_cast<int>(f);
    }
    // The key is the table's own, never the client's choice; ma_dv2 is always the session's unit (except in
    // the unit list, where it is the row's identity).
    bool keyFound = false;
    for (const auto& key : keysOf(conn, schema, name)) {
        std::vector<int> fields;
        std::vector<std::string> quoted;
        keyFound = true;
        for (const auto& column : key) {
            if (t.hasUnit && !t.isUnitList && column == "ma_dv2")
                continue;
            auto it = fieldOf.find(column);
            if (it == fieldOf.end()) {
                keyFound = false;
                break;
            }
            fields.push_back(it->second);
            quoted.push_back(conn.quoteIdentifier(column));
        }
        if (keyFound) {
            t.keyFields = std::move(fields);
            t.quotedKeyColumns = std::move(quoted);
            break;
        }
    }
    const bool changesRows = std::any_of(delta.rows.begin(), delta.rows.end(), [](const DeltaRow& row) {
        return row.status != RowStatus::Inserted;
    });
    if (!keyFound && changesRows)
        throw PgError("Dữ liệu ghi vào " + table + " thiếu trường khóa của bảng");
    if (t.hasUnit && t.unitField < 0)
        throw PgError("Dữ liệu ghi vào " + table + " thiếu mã đơn vị");
    return t;
}

const char* const kOtherUnit = "Không được ghi dữ liệu của đơn vị khác";

void checkUnit(const Target& t, const std::vector<Value>& row, const ServerSession& session) {
    if (!t.hasUnit || t.isUnitList || row.empty())
        return;
    const Value& unit = row[static_cast<std::size_t>(t.unitField)];
    if (unit.isNull() || unit.toText() != session.info.unit)
        throw PgError(kOtherUnit);
}

// The system's administrator: a developer account, which the installation sets up and no unit's
// administrator can make or change.
bool runsTheSystem(const ServerSession& session) {
    return session.info.dev;
}

// A unit's national row is his unit's to keep when his unit created it through its catalogue of subordinate
// units and it has no users of its own on this server (their unit's identity is nobody else's to change);
// `row` names the table or its alias, `unit` is an SQL expression.
std::string ownedByUnit(const std::string& row, const std::string& unit) {
    return "(" + row + ".ma_dvtao = " + unit +
           " AND NOT EXISTS (SELECT 1 FROM kveth.users u WHERE u.ma_dv2 = " + row + ".ma_dv2))";
}

// "ma_dv2 = $n" for the session's unit; in the unit list, a unit that is the session unit's to keep, or
// nothing for the system's administrator.
std::string unitCondition(const Target& t, const ServerSession& session,
                          std::vector<std::optional<std::string>>& params) {
    if (t.isUnitList && runsTheSystem(session))
        return {};
    params.push_back(session.info.unit);
    const std::string unit = "$" + std::to_string(params.size());
    if (!t.isUnitList)
        return "ma_dv2 = " + unit;
    return ownedByUnit(t.quotedName, unit);
}

// What the unit list records of a unit beside its names: its code, the unit that created it, its superior.
bool recordedByTheSystem(const std::string& column) {
    return column == "ma_dv2" || column == "ma_dvtao" || column == "ma_cq1";
}

// In the unit list, outside the system's administrator: no new unit (those come through a catalogue of
// subordinate units), and only the names of a unit that is the session unit's to keep.
void checkNationalRow(PgConnection& conn, const Target& t, const DeltaRow& row,
                      const ServerSession& session) {
    if (!t.isUnitList || runsTheSystem(session))
        return;
    if (row.status == RowStatus::Inserted)
        throw PgError("Đơn vị mới được thêm vào danh mục đơn vị toàn quốc từ danh mục đơn vị cấp dưới");
    const Value& code = row.original[static_cast<std::size_t>(t.unitField)];
    if (code.isNull() ||
        conn.scalar("SELECT 1 FROM " + t.quotedName + " d WHERE d.ma_dv2 = $1 AND " + ownedByUnit("d", "$2"),
                    {code.toText(), session.info.unit}) != "1")
        throw PgError(kOtherUnit);
    if (row.status != RowStatus::Modified)
        return;
    for (std::size_t f = 0; f < row.current.size(); ++f) {
        const int column = t.fieldColumn[f];
        if (column >= 0 && recordedByTheSystem(t.columnNames[static_cast<std::size_t>(column)]) &&
            row.current[f] != row.original[f])
            throw PgError(
                "Chỉ người quản trị của cả hệ thống được đổi mã, đơn vị tạo và cơ quan cấp trên của "
                "một đơn vị trong danh mục đơn vị toàn quốc");
    }
}

// "k1 = $n AND k2 IS NULL … AND ma_dv2 = $m" over the original key values, appending the parameters.
std::string keyCondition(const Target& t, const std::vector<Value>& original, const ServerSession& session,
                         std::vector<std::optional<std::string>>& params) {
    std::string where;
    for (std::size_t k = 0; k < t.keyFields.size(); ++k) {
        if (!where.empty())
            where += " AND ";
        const Value& v = original[static_cast<std::size_t>(t.keyFields[k])];
        if (v.isNull()) {
            where += t.quotedKeyColumns[k] + " IS NULL";
        } else {
            params.push_back(PgResultWriter::parameterText(v));
            where += t.quotedKeyColumns[k] + " = $" + std::to_string(params.size());
        }
    }
    if (const std::string unit = t.hasUnit ? unitCondition(t, session, params) : ""; !unit.empty())
        where += (where.empty() ? "" : " AND ") + unit;
    return where;
}

void requireOneRow(const PgResult& r, const std::string& table) {
    if (std::string(PQcmdTuples(r.get())) != "1")
        throw PgError("Dòng dữ liệu của bảng " + table +
                      " đã bị người khác sửa hoặc xóa; hãy mở lại dữ liệu");
}

// An inserted row waiting for the others of its run, and its place among the stored rows.
struct PendingInsert {
    std::size_t slot;
    std::vector<int> fields; // the delta fields it writes
    std::vector<Value> current;
};

// The delta fields an inserted row writes: every writable one but a null whose column fills itself (with its
// default, identity or domain default), which is left out for it.
std::vector<int> insertedFields(const Target& t, const std::vector<Value>& current) {
    std::vector<int> fields;
    for (std::size_t f = 0; f < t.fieldColumn.size(); ++f) {
        const int column = t.fieldColumn[f];
        if (column >= 0 && !(current[f].isNull() && t.columnDefaulted[static_cast<std::size_t>(column)]))
            fields.push_back(static_cast<int>(f));
    }
    return fields;
}

// One field of every row of the run as a text[] literal.
std::string textArray(std::span<const PendingInsert> run, int field) {
    std::string literal = "{";
    for (const auto& row : run) {
        if (&row != run.data())
            literal += ',';
        const auto text = PgResultWriter::parameterText(row.current[static_cast<std::size_t>(field)]);
        if (text)
            appendArrayElement(literal, *text);
        else
            literal += "NULL";
    }
    return literal + '}';
}

// Rows that write the same fields, in one statement and in their order; each comes back as stored (database
// defaults filled in) into its slot.
void insertRun(PgConnection& conn, const Target& t, const ResolverDelta& delta,
               std::span<const PendingInsert> run, std::vector<std::vector<Value>>& stored) {
    const std::vector<int>& fields = run.front().fields;
    std::vector<std::optional<std::string>> params;
    std::string sql = "INSERT INTO " + t.quotedName;
    if (fields.empty()) {
        params.push_back(std::to_string(run.size()));
        sql += " SELECT FROM generate_series(1, $1::integer)";
    } else {
        // Each value goes through its column type's own input, as a parameter of that type would; the
        // insert then checks lengths and precision.
        std::string columns, values, arrays, names;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const auto column = static_cast<std::size_t>(t.fieldColumn[static_cast<std::size_t>(fields[i])]);
            const std::string separator = i ? ", " : "", name = "v" + std::to_string(i);
            params.push_back(textArray(run, fields[i]));
            columns += separator + t.quotedColumns[column];
            values += separator + "CAST(u." + name + " AS " + t.columnTypes[column] + ")";
            arrays += separator + "$" + std::to_string(params.size()) + "::text[]";
            names += name + ", ";
        }
        sql += " (" + columns + ") SELECT " + values + " FROM unnest(" + arrays + ") WITH ORDINALITY AS u(" +
               names + "n) ORDER BY u.n";
    }
    auto r = conn.execOne(sql + " RETURNING *", params);
    if (r.rows() != static_cast<int>(run.size()))
        throw PgError("Không ghi được dòng mới vào bảng " + delta.tableName);
    std::vector<int> resultColumn(delta.fields.size(), -1);
    for (std::size_t f = 0; f < delta.fields.size(); ++f)
        if (t.fieldColumn[f] >= 0)
            resultColumn[f] = PQfnumber(
                r.get(), ("\"" + t.columnNames[static_cast<std::size_t>(t.fieldColumn[f])] + "\"").c_str());
    for (std::size_t i = 0; i < run.size(); ++i) {
        std::vector<Value> values = run[i].current;
        for (std::size_t f = 0; f < delta.fields.size(); ++f)
            if (resultColumn[f] >= 0)
                values[f] = PgResultWriter::cellValue(r.get(), static_cast<int>(i), resultColumn[f],
                                                      delta.fields[f].type);
        stored[run[i].slot] = std::move(values);
    }
}

// The waiting inserts, one statement for each stretch of rows that write the same fields, in their order.
void insertPending(PgConnection& conn, const Target& t, const ResolverDelta& delta,
                   std::vector<PendingInsert>& pending, std::vector<std::vector<Value>>& stored) {
    for (auto begin = pending.begin(); begin != pending.end();) {
        const auto end = std::find_if(begin, pending.end(),
                                      [&](const PendingInsert& row) { return row.fields != begin->fields; });
        insertRun(conn, t, delta,
                  std::span<const PendingInsert>(&*begin, static_cast<std::size_t>(end - begin)), stored);
        begin = end;
    }
    pending.clear();
}

} // namespace

std::vector<std::vector<Value>> DeltaResolver::resolve(PgConnection& conn, const ServerSession& session,
                                                       const ResolverDelta& delta) const {
    std::string table = lowerAscii(delta.tableName);
    const auto* allowed = catalogue_.resolvableTable(table);
    if (!allowed || table.find('.') == std::string::npos)
        throw PgError("Không được ghi vào bảng " + delta.tableName);
    if (allowed->adminOnly && !session.isAdmin())
        throw PgError("Chỉ người quản trị hệ thống được ghi vào bảng " + delta.tableName);

    std::vector<std::vector<Value>> stored;
    bool mayHaveKept = false;
    try {
        PgTransaction transaction(conn);
        Target t = describe(conn, table, delta);
        std::vector<PendingInsert> pending;
        for (const auto& row : delta.rows) {
            std::vector<std::optional<std::string>> params;
            if (row.status != RowStatus::Inserted)
                insertPending(conn, t, delta, pending, stored); // what came before goes first
            checkNationalRow(conn, t, row, session);
            if (row.status == RowStatus::Deleted) {
                checkUnit(t, row.original, session);
                std::string where = keyCondition(t, row.original, session, params);
                requireOneRow(conn.execOne("DELETE FROM " + t.quotedName + " WHERE " + where, params), table);
            } else if (row.status == RowStatus::Modified) {
                checkUnit(t, row.original, session);
                checkUnit(t, row.current, session);
                std::string set;
                for (std::size_t f = 0; f < delta.fields.size(); ++f) {
                    if (t.fieldColumn[f] < 0 || row.current[f] == row.original[f])
                        continue;
                    if (!set.empty())
                        set += ", ";
                    params.push_back(PgResultWriter::parameterText(row.current[f]));
                    set += t.quotedColumns[static_cast<std::size_t>(t.fieldColumn[f])] + " = $" +
                           std::to_string(params.size());
                }
                if (set.empty())
                    continue;
                std::string where = keyCondition(t, row.original, session, params);
                requireOneRow(
                    conn.execOne("UPDATE " + t.quotedName + " SET " + set + " WHERE " + where, params),
                    table);
            } else if (row.status == RowStatus::Inserted) {
                // A new row that names no unit belongs to the session's.
                std::vector<Value> current = row.current;
                if (t.hasUnit && current[static_cast<std::size_t>(t.unitField)].isNull())
                    current[static_cast<std::size_t>(t.unitField)] = Value(session.info.unit);
                checkUnit(t, current, session);
                pending.push_back({stored.size(), insertedFields(t, current), std::move(current)});
                stored.emplace_back();
            }
        }
        insertPending(conn, t, delta, pending, stored);
        mayHaveKept = true;
        transaction.commit();
    } catch (const PgError& e) {
        rethrowRequestFailure(conn, e, mayHaveKept);
    }
    return stored;
}
