#pragma once
#include "fielddef.h"
#include "value.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

// The rows of a memory table, kept small: each row is one record in one arena of 8-byte units — a bit per
// field for "not null", then one unit per non-null field (numbers, dates, decimals up to 16 digits and text up
// to 7 bytes sit in the unit itself), then the longer text and decimals. Nulls cost one bit.
// Records never change: setting a value writes a new record, so an edit's backup and a row's original values
// are just the handles of older records. Dropped records stay in the arena until compact().
// A column whose values do not all have its field's type (rows loaded as they came) keeps Values aside.
class RowStore {
public:
    using Handle = std::uint64_t; // the record's first unit
    static constexpr Handle kNone = ~Handle(0);

    RowStore() = default;
    // Empties the store for rows of `fields`; `boxed[i]` keeps column i's values aside as they are.
    void reset(const std::vector<FieldDef>& fields, std::vector<bool> boxed = {});
    int columnCount() const { return static_cast<int>(kinds_.size()); }
    // True when column `i` can hold `value` in place (null, or of the field's type).
    bool fits(int column, const Value& value) const;

    // A new record with these values (one per column); values that do not fit their column raise DataError.
    Handle add(std::span<const Value> values);
    // A new record: `row` with column `column` set to `value`.
    Handle with(Handle row, int column, const Value& value);
    Handle addNulls();

    bool isNull(Handle row, int column) const;
    Value value(Handle row, int column) const;
    std::vector<Value> values(Handle row) const;

    // Appends every record of `other` (same columns) and returns the offset to add to its handles.
    Handle append(const RowStore& other);
    void reserveUnits(std::size_t units) { arena_.reserve(units); }
    std::size_t units() const { return arena_.size(); }
    void shrink();

    // True once the records written since the last load or compaction outweigh the live ones.
    bool wantsCompaction() const { return arena_.size() > 2 * std::max<std::size_t>(liveUnits_, 1 << 12); }
    // Keeps only the records `live` points at (a handle may appear several times) and updates them.
    void compact(std::span<Handle* const> live);
    std::size_t bytes() const { return arena_.capacity() * 8 + boxed_.capacity() * sizeof(Value); }

private:
    enum class Kind : std::uint8_t { Bool, Int, Double, Decimal, Text, Bytes, Date, Timestamp, Boxed };

    const std::uint64_t* record(Handle row) const { return arena_.data() + row; }
    std::size_t recordUnits(Handle row) const;
    std::uint64_t encodeCell(int column, const Value& value, std::vector<std::uint64_t>& extra,
                             std::size_t extraBase);
    Value decodeCell(Handle row, int column, std::uint64_t cell) const;
    Handle write(const std::vector<std::uint64_t>& head, const std::vector<std::uint64_t>& extra);
    Handle build(std::span<const Value> values);
    std::size_t cellIndex(const std::uint64_t* rec, int column) const;

    std::vector<Kind> kinds_;
    std::size_t words_ = 0;
    std::vector<std::uint64_t> arena_;
    std::vector<Value> boxed_;
    std::size_t liveUnits_ = 0;
    // Scratch of build(), kept to spare allocations.
    std::vector<std::uint64_t> head_, extra_;
};
