/*
 * Reads the structure of a database into sorted maps of text, then compares two such snapshots and
 * turns differences into repair statements or messages. read() does all the querying;
 * CompareSchemas() works on the maps alone and changes neither. Repairs add missing objects, set
 * defaults and set NOT NULL, while a difference in type or in a definition is put in notApplied as
 * a message. Repairs are listed in the order they must run: sequences, tables and columns,
 * constraints, indexes, views.
 */
#include "schemacompare.h"

#include "pgconnection.h"

namespace {

constexpr const char* kSchemas = "('kveth', 'expdv', 'public')";

// Gives an SQL expression and not a name: "n" and "c" yield quote_ident(n.nspname) || '.' ||
// quote_ident(c.relname). The server does the quoting, so the name it returns can be pasted into a
// statement as it is.
std::string qualified(const char* nsp, const char* rel) {
    return std::string("quote_ident(") + nsp + ".nspname) || '.' || quote_ident(" + rel + ".relname)";
}

} // namespace

SchemaSnapshot SchemaSnapshot::read(PgConnection& conn) {
    // Everything prints schema-qualified, whatever the database's own search path says.
    conn.exec("SELECT pg_catalog.set_config('search_path', '', false)");
    SchemaSnapshot s;
    const std::string table = qualified("n", "c");
    // Sorting by table and attnum keeps the columns in table order, which CREATE TABLE later
    // repeats. System columns (attnum below 1) and dropped ones are left out, and a column without
    // a default gets an empty text.
    auto columns = conn.exec(
        "SELECT " + table +
        ", quote_ident(a.attname), pg_catalog.format_type(a.atttypid, a.atttypmod), "
        "coalesce(pg_catalog.pg_get_expr(d.adbin, d.adrelid), ''), a.attnotnull "
        "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
        "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
        "WHERE c.relkind IN ('r', 'p') AND n.nspname IN " +
        std::string(kSchemas) + " ORDER BY 1, a.attnum");
    for (int i = 0; i < columns.rows(); ++i) {
        Column c{columns.value(i, 0), columns.value(i, 1), columns.value(i, 2), columns.value(i, 3),
                 columns.value(i, 4) == "t"};
        // Column id of kveth.t gets the key kveth.t.id. The same key goes into tables, for the
        // order, and into columns, for the details; CompareSchemas looks it up with at(), so the
        // two maps must be filled together.
        std::string key = c.table + "." + c.name;
        s.tables[c.table].push_back(key);
        s.columns[key] = c;
    }
    // The join on conrelid leaves out constraints of domains, which belong to no table.
    auto constraints =
        conn.exec("SELECT " + table +
                  ", quote_ident(k.conname), k.contype::text, pg_catalog.pg_get_constraintdef(k.oid) "
                  "FROM pg_catalog.pg_constraint k JOIN pg_catalog.pg_class c ON c.oid = k.conrelid "
                  "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE k.contype IN ('p', 'u', 'c', 'f') AND n.nspname IN " +
                  std::string(kSchemas));
    for (int i = 0; i < constraints.rows(); ++i) {
        Constraint k{constraints.value(i, 0), constraints.value(i, 1), constraints.value(i, 2),
                     constraints.value(i, 3)};
        s.constraints[k.table + "." + k.name] = k;
    }
    // Indexes of their own; those behind keys and unique constraints come with the constraint.
    auto indexes =
        conn.exec("SELECT " + qualified("n", "ic") + ", " + table +
                  ", pg_catalog.pg_get_indexdef(x.indexrelid) "
                  "FROM pg_catalog.pg_index x JOIN pg_catalog.pg_class ic ON ic.oid = x.indexrelid "
                  "JOIN pg_catalog.pg_class c ON c.oid = x.indrelid JOIN pg_catalog.pg_namespace n ON n.oid "
                  "= c.relnamespace "
                  "WHERE n.nspname IN " +
                  std::string(kSchemas) +
                  " AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint k WHERE k.conindid = x.indexrelid "
                  "AND k.contype IN ('p', 'u', 'x'))");
    // The schema in the key is that of the table, which holds for the index too: PostgreSQL keeps
    // an index in the schema of its table.
    for (int i = 0; i < indexes.rows(); ++i)
        s.indexes[indexes.value(i, 0)] = {indexes.value(i, 1), indexes.value(i, 2)};
    // The statement is put together here from pg_sequence. That catalog holds the settings and not
    // the current value, so a counter that has moved on makes no difference between two databases.
    auto sequences =
        conn.exec("SELECT " + table +
                  ", format('CREATE SEQUENCE %s AS %s INCREMENT BY %s MINVALUE %s MAXVALUE %s START WITH %s "
                  "CACHE %s%s', " +
                  table +
                  ", pg_catalog.format_type(q.seqtypid, NULL), q.seqincrement, q.seqmin, q.seqmax, "
                  "q.seqstart, q.seqcache, CASE WHEN q.seqcycle THEN ' CYCLE' ELSE '' END) "
                  "FROM pg_catalog.pg_sequence q JOIN pg_catalog.pg_class c ON c.oid = q.seqrelid "
                  "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname IN " +
                  std::string(kSchemas));
    for (int i = 0; i < sequences.rows(); ++i)
        s.sequences[sequences.value(i, 0)] = {sequences.value(i, 0), sequences.value(i, 1)};
    auto views =
        conn.exec("SELECT " + table +
                  ", pg_catalog.pg_get_viewdef(c.oid, true) "
                  "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE c.relkind = 'v' AND n.nspname IN " +
                  std::string(kSchemas));
    // Unlike a sequence's definition this is the bare query; CompareSchemas puts CREATE VIEW
    // before it.
    for (int i = 0; i < views.rows(); ++i)
        s.views[views.value(i, 0)] = {views.value(i, 0), views.value(i, 1)};
    return s;
}

namespace {

// Used for both CREATE TABLE and ADD COLUMN. A column ma of type integer with default 0 and
// notNull gives "ma integer DEFAULT 0 NOT NULL".
std::string columnDefinition(const SchemaSnapshot::Column& c) {
    std::string text = c.name + " " + c.type;
    if (!c.defaultExpr.empty())
        text += " DEFAULT " + c.defaultExpr;
    if (c.notNull)
        text += " NOT NULL";
    return text;
}

// pg_get_viewdef ends its text with a semicolon, and compareAndRepair() adds one to each repair it
// writes to the script, so the first must go: "SELECT 1;" becomes "SELECT 1".
std::string withoutSemicolon(std::string text) {
    while (!text.empty() && (text.back() == ';' || text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    return text;
}

} // namespace

SchemaDifference CompareSchemas(const SchemaSnapshot& standard, const SchemaSnapshot& live) {
    SchemaDifference d;
    auto notApplied = [&](const std::string& what) { d.notApplied.push_back(what); };

    // Sequences come first because a column default may call nextval() on one; the table or column
    // could not be made before it.
    for (const auto& [name, seq] : standard.sequences)
        if (!live.sequences.count(name))
            d.repairs.push_back(seq.definition);
        else if (live.sequences.at(name) != seq)
            notApplied("Dãy số " + name + " khác chuẩn");

    for (const auto& [table, columnKeys] : standard.tables) {
        // A missing table is created with its columns alone. Its constraints and indexes are
        // missing from the live snapshot as well, so the loops further down add them.
        if (!live.tables.count(table)) {
            std::string create = "CREATE TABLE " + table + " (";
            for (size_t i = 0; i < columnKeys.size(); ++i)
                create += (i ? ", " : "") + columnDefinition(standard.columns.at(columnKeys[i]));
            d.repairs.push_back(create + ")");
            continue;
        }
        for (const auto& key : columnKeys) {
            const auto& c = standard.columns.at(key);
            auto found = live.columns.find(key);
            if (found == live.columns.end()) {
                d.repairs.push_back("ALTER TABLE " + table + " ADD COLUMN " + columnDefinition(c));
                continue;
            }
            const auto& l = found->second;
            // A different type does not end the checks: the default and NOT NULL of the same
            // column are still compared and may still be repaired.
            if (l.type != c.type)
                notApplied("Cột " + key + " có kiểu " + l.type + ", chuẩn là " + c.type);
            // A default that the standard lacks is reported and kept; one that is missing or
            // different in the live database is set to the standard's text.
            if (l.defaultExpr != c.defaultExpr) {
                if (c.defaultExpr.empty())
                    notApplied("Cột " + key + " có giá trị mặc định " + l.defaultExpr + " mà chuẩn không có");
                else
                    d.repairs.push_back("ALTER TABLE " + table + " ALTER COLUMN " + c.name + " SET DEFAULT " +
                                        c.defaultExpr);
            }
            // PostgreSQL checks the existing rows here and refuses when one holds a null. A
            // default set just before does not fill such rows, as it reaches later inserts only.
            if (c.notNull && !l.notNull)
                d.repairs.push_back("ALTER TABLE " + table + " ALTER COLUMN " + c.name + " SET NOT NULL");
            else if (!c.notNull && l.notNull)
                notApplied("Cột " + key + " bắt buộc có giá trị mà chuẩn không bắt buộc");
        }
    }
    for (const auto& [table, columnKeys] : live.tables) {
        if (!standard.tables.count(table)) {
            notApplied("Bảng " + table + " không có trong chuẩn");
            continue;
        }
        for (const auto& key : columnKeys)
            if (!standard.columns.count(key))
                notApplied("Cột " + key + " không có trong chuẩn");
    }

    // Keys and unique constraints before the foreign keys that lean on them.
    for (const char* kind : {"p", "u", "c", "f"})
        for (const auto& [key, k] : standard.constraints) {
            // The map is sorted by name, so four passes over it give the order by kind. k.kind is
            // a std::string, so this compares text and not pointers.
            if (k.kind != kind)
                continue;
            auto found = live.constraints.find(key);
            if (found == live.constraints.end())
                d.repairs.push_back("ALTER TABLE " + k.table + " ADD CONSTRAINT " + k.name + " " +
                                    k.definition);
            else if (found->second != k)
                notApplied("Ràng buộc " + key + " khác chuẩn: " + found->second.definition);
        }
    for (const auto& [key, k] : live.constraints)
        if (!standard.constraints.count(key))
            notApplied("Ràng buộc " + key + " không có trong chuẩn");

    for (const auto& [name, index] : standard.indexes) {
        auto found = live.indexes.find(name);
        // The definition is a whole CREATE INDEX statement as the server printed it, so it can run
        // unchanged.
        if (found == live.indexes.end())
            d.repairs.push_back(index.definition);
        else if (found->second != index)
            notApplied("Chỉ mục " + name + " khác chuẩn: " + found->second.definition);
    }
    for (const auto& [name, index] : live.indexes)
        if (!standard.indexes.count(name))
            notApplied("Chỉ mục " + name + " không có trong chuẩn");

    // Views come last because they may read tables and columns that the repairs above add.
    for (const auto& [name, view] : standard.views) {
        auto found = live.views.find(name);
        if (found == live.views.end())
            d.repairs.push_back("CREATE VIEW " + name + " AS " + withoutSemicolon(view.definition));
        else if (found->second != view)
            notApplied("View " + name + " khác chuẩn");
    }
    return d;
}
