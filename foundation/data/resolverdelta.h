#pragma once
#include "fielddef.h"
#include "value.h"

#include <string>
#include <vector>

// The cached state of a memory table row against the database.
enum class RowStatus : std::uint8_t { Unmodified = 0, Inserted = 1, Modified = 2, Deleted = 3 };

// One changed row: `original` is what the database holds (empty for Inserted), `current` what it must hold
// (empty for Deleted). Both follow the delta's field order.
struct DeltaRow {
    RowStatus status = RowStatus::Modified;
    std::vector<Value> original;
    std::vector<Value> current;
    friend bool operator==(const DeltaRow&, const DeltaRow&) = default;
};

// What a resolve sends for one table: its changed rows, deletions first, then modifications, then insertions
// (so a key freed by a deletion can be reused by an insertion of the same resolve).
struct ResolverDelta {
    std::string tableName; // schema-qualified
    std::string keyFields; // ";"-separated
    std::vector<FieldDef> fields;
    std::vector<DeltaRow> rows;

    bool empty() const { return rows.empty(); }
    friend bool operator==(const ResolverDelta&, const ResolverDelta&) = default;
};
