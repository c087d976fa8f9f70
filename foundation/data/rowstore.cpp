/*
 * Turns rows of Values into packed records in one arena of 64-bit units and back. build() runs a
 * row through fits() and encodeCell() and hands write() the bitmap, the cells and the out-of-line
 * data; value() and values() find the cells again through the bitmap and pass them to
 * decodeCell(). Offsets inside a record count from its own start, so append() and compact() can
 * copy records without touching them; only indexes into boxed_ need care. reset() has to run
 * before rows are added, and compact() makes the handles it was not given unusable.
 */
#include "rowstore.h"

#include "dataerror.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {

// Cells of Bytes columns use the same mark. It tells inline data from an offset and size, since
// encodeBlob() keeps bit 63 clear in the second form.
constexpr std::uint64_t kInlineText = 0x80; // top byte of a text cell: 0x80 | length, bytes in the cell
// Stands where a narrow decimal has its scale, so such a scale must stay below 255.
constexpr std::uint64_t kWideDecimal = 0xFF; // low byte of a decimal cell whose coefficient needs 128 bits
// The coefficient shares its unit with the 8-bit scale, which leaves 56 signed bits: -2^55 to 2^55
// - 1, about 3.6e16, so 16 digits fit whatever their value.
constexpr std::int64_t kNarrowLimit = std::int64_t(1) << 55;

// Rounds up to whole units: 8 bytes take 1 unit, 9 take 2.
std::size_t unitsFor(std::size_t bytes) { return (bytes + 7) / 8; }

bool bit(const std::uint64_t* words, int column) {
    return (words[static_cast<unsigned>(column) / 64] >> (static_cast<unsigned>(column) % 64)) & 1;
}

} // namespace

// Fixes how each column is stored from here on. Columns beyond the end of `boxed` count as not
// boxed, and a field of type Null is boxed because it names no type to pack. Old handles mean
// nothing afterwards, as the arena starts again from 0.
void RowStore::reset(const std::vector<FieldDef>& fields, std::vector<bool> boxed) {
    kinds_.clear();
    kinds_.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Kind kind = Kind::Boxed;
        if (i >= boxed.size() || !boxed[i])
            switch (fields[i].type) {
            case ValueType::Bool: kind = Kind::Bool; break;
            case ValueType::Int: kind = Kind::Int; break;
            case ValueType::Double: kind = Kind::Double; break;
            case ValueType::Decimal: kind = Kind::Decimal; break;
            case ValueType::Text: kind = Kind::Text; break;
            case ValueType::Bytes: kind = Kind::Bytes; break;
            case ValueType::Date: kind = Kind::Date; break;
            case ValueType::Timestamp: kind = Kind::Timestamp; break;
            case ValueType::Null: kind = Kind::Boxed; break;
            }
        kinds_.push_back(kind);
    }
    // At least one unit, so that every record has an address of its own.
    words_ = std::max<std::size_t>(1, (fields.size() + 63) / 64);
    arena_.clear();
    arena_.shrink_to_fit();
    boxed_.clear();
    boxed_.shrink_to_fit();
    liveUnits_ = 0;
}

// build() checks this before encodeCell(), which picks the accessor by the column and not by the
// value. Nothing is converted: an Int does not fit a Double column.
bool RowStore::fits(int column, const Value& value) const {
    if (value.isNull())
        return true;
    switch (kinds_[static_cast<std::size_t>(column)]) {
    case Kind::Bool: return value.type() == ValueType::Bool;
    case Kind::Int: return value.type() == ValueType::Int;
    case Kind::Double: return value.type() == ValueType::Double;
    case Kind::Decimal: return value.type() == ValueType::Decimal;
    case Kind::Text: return value.type() == ValueType::Text;
    case Kind::Bytes: return value.type() == ValueType::Bytes;
    case Kind::Date: return value.type() == ValueType::Date;
    case Kind::Timestamp: return value.type() == ValueType::Timestamp;
    case Kind::Boxed: return true;
    }
    return false;
}

// Counts the non-null columns before this one, which is the position of its cell after the bitmap.
// With bits 1011 and column 3, the mask 111 leaves 011, so the index is 2.
std::size_t RowStore::cellIndex(const std::uint64_t* rec, int column) const {
    auto c = static_cast<unsigned>(column);
    std::size_t index = 0;
    for (unsigned w = 0; w < c / 64; ++w)
        index += static_cast<std::size_t>(std::popcount(rec[w]));
    if (c % 64)
        index += static_cast<std::size_t>(std::popcount(rec[c / 64] & ((std::uint64_t(1) << (c % 64)) - 1)));
    return index;
}

namespace {

// Short data goes into the cell, longer data into `extra` with its offset and size in the cell.
// The inline form relies on little-endian byte order: the data fills the low bytes and leaves the
// top one for the mark, so "abc" gets a top byte of 0x83.
std::uint64_t encodeBlob(const void* data, std::size_t size, std::vector<std::uint64_t>& extra,
                         std::size_t extraBase) {
    std::uint64_t cell = 0;
    if (size <= 7) {
        std::memcpy(&cell, data, size);
        return cell | ((kInlineText | size) << 56);
    }
    // Sizes up to 2^31 - 1 keep bit 63 clear once shifted into the upper half; a larger one would
    // look like inline data.
    if (size > std::numeric_limits<std::int32_t>::max())
        throw DataError("Giá trị quá lớn (" + std::to_string(size) + " byte)");
    // Counted from the record's first unit, not the arena's, and limited to the 32 bits below the
    // size.
    std::size_t offset = extraBase + extra.size();
    if (offset > std::numeric_limits<std::uint32_t>::max())
        throw DataError("Dòng dữ liệu quá lớn");
    std::size_t at = extra.size();
    extra.resize(at + unitsFor(size), 0);
    std::memcpy(extra.data() + at, data, size);
    return offset | (static_cast<std::uint64_t>(size) << 32);
}

} // namespace

// Returns the one unit that stands for a non-null value and appends what does not fit to `extra`.
// A change of layout here must be matched in decodeCell() and recordUnits().
std::uint64_t RowStore::encodeCell(int column, const Value& value, std::vector<std::uint64_t>& extra,
                                   std::size_t extraBase) {
    switch (kinds_[static_cast<std::size_t>(column)]) {
    case Kind::Bool:
        return value.asBool() ? 1 : 0;
    case Kind::Int:
        return static_cast<std::uint64_t>(value.asInt());
    case Kind::Double:
        return std::bit_cast<std::uint64_t>(value.asDouble());
    case Kind::Decimal: {
        const Decimal& d = value.asDecimal();
        Decimal::Coefficient c = d.coefficient();
        // Coefficient 1234 with scale 2 becomes 1234 * 256 + 2 = 315906.
        if (c >= -kNarrowLimit && c < kNarrowLimit)
            return (static_cast<std::uint64_t>(static_cast<std::int64_t>(c)) << 8) |
                   static_cast<std::uint64_t>(d.scale());
        // Wide form: the low and then the high half go to `extra`; the cell holds the offset from
        // bit 16 up, the scale in bits 8 to 15 and the mark below.
        std::size_t offset = extraBase + extra.size();
        auto bits = static_cast<unsigned __int128>(c);
        extra.push_back(static_cast<std::uint64_t>(bits));
        extra.push_back(static_cast<std::uint64_t>(bits >> 64));
        return (static_cast<std::uint64_t>(offset) << 16) | (static_cast<std::uint64_t>(d.scale()) << 8) |
               kWideDecimal;
    }
    case Kind::Text: {
        const std::string& s = value.asText();
        return encodeBlob(s.data(), s.size(), extra, extraBase);
    }
    case Kind::Bytes: {
        const Bytes& b = value.asBytes();
        return encodeBlob(b.data(), b.size(), extra, extraBase);
    }
    case Kind::Date: {
        return std::bit_cast<std::uint32_t>(value.asDate());
    }
    case Kind::Timestamp: {
        std::size_t offset = extraBase + extra.size();
        std::size_t at = extra.size();
        extra.resize(at + unitsFor(sizeof(Timestamp)), 0);
        std::memcpy(extra.data() + at, &value.asTimestamp(), sizeof(Timestamp));
        return offset;
    }
    case Kind::Boxed:
        // The cell is an index into boxed_. Every record written gets its own entry, even when
        // with() carries over an unchanged value.
        boxed_.push_back(value);
        return boxed_.size() - 1;
    }
    return 0;
}

// Expects a non-null column. `row` is needed besides the cell because out-of-line offsets are
// relative to the record.
Value RowStore::decodeCell(Handle row, int column, std::uint64_t cell) const {
    const std::uint64_t* rec = record(row);
    switch (kinds_[static_cast<std::size_t>(column)]) {
    case Kind::Bool:
        return Value(cell != 0);
    case Kind::Int:
        return Value(static_cast<std::int64_t>(cell));
    case Kind::Double:
        return Value(std::bit_cast<double>(cell));
    case Kind::Decimal: {
        // The signed right shift drops the scale and restores the sign: 315906 gives back 1234 and
        // scale 2.
        if ((cell & 0xFF) != kWideDecimal)
            return Value(Decimal(static_cast<std::int64_t>(cell) >> 8, static_cast<int>(cell & 0xFF)));
        const std::uint64_t* p = rec + (cell >> 16);
        auto bits = (static_cast<unsigned __int128>(p[1]) << 64) | p[0];
        return Value(Decimal(static_cast<Decimal::Coefficient>(bits), static_cast<int>((cell >> 8) & 0xFF)));
    }
    case Kind::Text:
    case Kind::Bytes: {
        const char* data;
        std::size_t size;
        if ((cell >> 56) & kInlineText) {
            size = (cell >> 56) & 0x7F;
            data = reinterpret_cast<const char*>(&cell);
            // The cell is a local copy: build the value before it goes.
            if (kinds_[static_cast<std::size_t>(column)] == Kind::Text)
                return Value(std::string(data, size));
            return Value(Bytes(data, data + size));
        }
        size = cell >> 32;
        data = reinterpret_cast<const char*>(rec + (cell & 0xFFFFFFFFu));
        if (kinds_[static_cast<std::size_t>(column)] == Kind::Text)
            return Value(std::string(data, size));
        return Value(Bytes(data, data + size));
    }
    case Kind::Date: {
        return Value(std::bit_cast<Date>(static_cast<std::uint32_t>(cell)));
    }
    case Kind::Timestamp: {
        Timestamp t;
        std::memcpy(static_cast<void*>(&t), rec + cell, sizeof(Timestamp));
        return Value(t);
    }
    case Kind::Boxed:
        return boxed_[cell];
    }
    return Value();
}

// `extra` must follow the cells directly, because encodeCell() computed its offsets for that
// place. Growth may move the arena, so pointers from record() do not outlive this call, while
// handles, being indexes, do.
RowStore::Handle RowStore::write(const std::vector<std::uint64_t>& head, const std::vector<std::uint64_t>& extra) {
    Handle at = arena_.size();
    arena_.insert(arena_.end(), head.begin(), head.end());
    arena_.insert(arena_.end(), extra.begin(), extra.end());
    return at;
}

// Take an int 5, a null and an 11-byte text: the bitmap is 101, two values are present, so
// out-of-line data starts at unit 1 + 2 = 3. The text's cell says offset 3, size 11, and the
// record takes 1 + 2 + 2 = 5 units. The arena changes only in the closing write(), so a throw
// before it leaves the records as they were.
RowStore::Handle RowStore::build(std::span<const Value> values) {
    if (values.size() != kinds_.size())
        throw DataError("Dòng dữ liệu có " + std::to_string(values.size()) + " giá trị nhưng bảng có " +
                        std::to_string(kinds_.size()) + " trường");
    head_.assign(words_, 0);
    std::size_t present = 0;
    for (std::size_t c = 0; c < values.size(); ++c)
        if (!values[c].isNull()) {
            head_[c / 64] |= std::uint64_t(1) << (c % 64);
            ++present;
        }
    // The number of cells must be known before the first offset is computed, hence the separate
    // counting pass above.
    const std::size_t extraBase = words_ + present;
    extra_.clear();
    for (std::size_t c = 0; c < values.size(); ++c)
        if (!values[c].isNull()) {
            if (!fits(static_cast<int>(c), values[c]))
                throw DataError(std::string("Trường thứ ") + std::to_string(c + 1) + " nhận giá trị kiểu " +
                                values[c].typeName());
            head_.push_back(encodeCell(static_cast<int>(c), values[c], extra_, extraBase));
        }
    return write(head_, extra_);
}

// Counts the record as live, which with() does not; that difference lets wantsCompaction() notice
// edits.
RowStore::Handle RowStore::add(std::span<const Value> values) {
    Handle h = build(values);
    liveUnits_ += arena_.size() - h;
    return h;
}

// A zero bitmap marks every column null, so the record needs no cells.
RowStore::Handle RowStore::addNulls() {
    Handle at = arena_.size();
    arena_.resize(arena_.size() + words_, 0);
    liveUnits_ += words_;
    return at;
}

// Unpacks the old record and builds a complete new one, so the cost grows with the whole row.
// `row` stays readable.
RowStore::Handle RowStore::with(Handle row, int column, const Value& value) {
    auto current = values(row);
    current[static_cast<std::size_t>(column)] = value;
    return build(current);
}

bool RowStore::isNull(Handle row, int column) const {
    return !bit(record(row), column);
}

// The bit is tested first: a null column has no cell, and cellIndex() would lead to a later
// column's cell or past the cells.
Value RowStore::value(Handle row, int column) const {
    const std::uint64_t* rec = record(row);
    if (!bit(rec, column))
        return Value();
    return decodeCell(row, column, rec[words_ + cellIndex(rec, column)]);
}

// Walks the cells in column order, so one running position replaces a bit count per column. Null
// columns keep the default Value.
std::vector<Value> RowStore::values(Handle row) const {
    std::vector<Value> out(kinds_.size());
    const std::uint64_t* rec = record(row);
    std::size_t cell = words_;
    for (std::size_t c = 0; c < kinds_.size(); ++c)
        if (bit(rec, static_cast<int>(c)))
            out[c] = decodeCell(row, static_cast<int>(c), rec[cell++]);
    return out;
}

// A record does not store its length, so it is added up from the bitmap and the cells: 1 bitmap
// unit, an int, and an 11-byte text with its 2 extra units make 5. A wrong sum would make
// compact() cut a record short.
std::size_t RowStore::recordUnits(Handle row) const {
    const std::uint64_t* rec = record(row);
    std::size_t cells = words_;
    std::size_t units = words_;
    for (std::size_t c = 0; c < kinds_.size(); ++c) {
        if (!bit(rec, static_cast<int>(c)))
            continue;
        std::uint64_t cell = rec[cells++];
        ++units;
        switch (kinds_[c]) {
        case Kind::Decimal:
            if ((cell & 0xFF) == kWideDecimal)
                units += 2;
            break;
        case Kind::Text:
        case Kind::Bytes:
            if (!((cell >> 56) & kInlineText))
                units += unitsFor(cell >> 32);
            break;
        case Kind::Timestamp:
            units += unitsFor(sizeof(Timestamp));
            break;
        default:
            break;
        }
    }
    return units;
}

// Boxed values are refused because their cells index the other store's boxed_. The other arena is
// copied whole and counted as live, dropped records included. If this arena holds 100 units, the
// other's handle 7 becomes 107.
RowStore::Handle RowStore::append(const RowStore& other) {
    if (other.kinds_ != kinds_ || !other.boxed_.empty())
        throw DataError("Không ghép được hai phần của bảng dữ liệu");
    Handle base = arena_.size();
    arena_.insert(arena_.end(), other.arena_.begin(), other.arena_.end());
    liveUnits_ += other.arena_.size();
    return base;
}

void RowStore::shrink() {
    arena_.shrink_to_fit();
    boxed_.shrink_to_fit();
}

// Copies the live records into a new arena and rewrites the handles in place. Callers must pass
// every handle they still use, backups and original values too; kNone is skipped.
void RowStore::compact(std::span<Handle* const> live) {
    std::vector<std::uint64_t> arena;
    std::vector<Value> boxed;
    std::unordered_map<Handle, Handle> moved;
    moved.reserve(live.size());
    for (Handle* h : live) {
        if (*h == kNone)
            continue;
        // arena.size() is read before the copy, so it is the record's new handle. A handle met
        // again finds this entry, and shared records stay shared.
        auto [it, fresh] = moved.try_emplace(*h, arena.size());
        if (fresh) {
            const std::uint64_t* rec = record(*h);
            std::size_t units = recordUnits(*h);
            std::size_t at = arena.size();
            arena.insert(arena.end(), rec, rec + units);
            if (!boxed_.empty()) {
                std::size_t cell = words_;
                for (std::size_t c = 0; c < kinds_.size(); ++c) {
                    if (!bit(rec, static_cast<int>(c)))
                        continue;
                    if (kinds_[c] == Kind::Boxed) {
                        boxed.push_back(boxed_[rec[cell]]);
                        // The copied cell still has the index into the old boxed_, so it gets the
                        // value's place in the new list.
                        arena[at + cell] = boxed.size() - 1;
                    }
                    ++cell;
                }
            }
        }
        *h = it->second;
    }
    arena.shrink_to_fit();
    arena_ = std::move(arena);
    boxed_ = std::move(boxed);
    liveUnits_ = arena_.size();
}
