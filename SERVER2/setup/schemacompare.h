#pragma once
#include "structureupdatesteps.h"

#include <map>
#include <string>
#include <vector>

class PgConnection;

// The structure of the program's schemas (kveth, expdv, public) as pg_catalog tells it: tables, columns with
// type, default and not-null, keys, unique and check constraints, foreign keys, indexes, sequences and
// views. Names are quoted and schema-qualified, definitions written as PostgreSQL prints them with an empty
// search path, so that two databases compare by text.
struct SchemaSnapshot {
    struct Column {
        std::string table, name, type, defaultExpr;
        bool notNull = false;
        bool operator==(const Column&) const = default;
    };
    struct Constraint {
        std::string table, name, kind, definition; // kind: p, u, c, f
        bool operator==(const Constraint&) const = default;
    };
    struct Relation {
        std::string table, definition; // index: its table and CREATE INDEX; view or sequence: its definition
        bool operator==(const Relation&) const = default;
    };

    std::map<std::string, std::vector<std::string>> tables; // table -> its columns' keys in order
    std::map<std::string, Column> columns;                  // "table.column"
    std::map<std::string, Constraint> constraints;          // "table.name"
    std::map<std::string, Relation> indexes;                // "schema.index"
    std::map<std::string, Relation> sequences;              // "schema.sequence"
    std::map<std::string, Relation> views;                  // "schema.view"

    // Reads the snapshot; leaves the connection's search path empty.
    static SchemaSnapshot read(PgConnection& conn);
    bool operator==(const SchemaSnapshot&) const = default;
};

SchemaDifference CompareSchemas(const SchemaSnapshot& standard, const SchemaSnapshot& live);
