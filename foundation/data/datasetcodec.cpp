/*
 * Turns data sets, statement parameters and resolver deltas into bytes and back. Each of the three
 * opens with its own tag; data sets and deltas go on with field definitions, a row count and rows
 * of typed values in the form that writeValue() sets. The readers check a count against the bytes
 * left before they reserve memory by it, and the decode functions also demand that nothing is left
 * over. readStoredSet() fills a RowStore instead of vectors and, for large sets, shares the rows
 * out among threads and joins the parts in order.
 */
#include "datasetcodec.h"

#include "asciitext.h"
#include "dataerror.h"
#include "decodethreads.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Written low byte first, the tag's bytes appear in the message in the reading order of its text:
// 5A 44 53 31 is "ZDS1".
constexpr std::uint32_t kDataSetTag = 0x3153445A; // "ZDS1"
constexpr std::uint32_t kParamsTag = 0x3152505A;  // "ZPR1"
constexpr std::uint16_t kMaxParams = 1000;
// Eight bytes in all, so 20 remaining bytes can hold at most 20 / 8 = 2 parameters.
constexpr std::size_t kMinParamBytes = 4 + 1 + 1 + 1 + 1; // name of one byte, direction, type, null value
constexpr std::uint32_t kDeltaTag = 0x314C445A;   // "ZDL1"

// Separate bits of the one flags byte of a field: a required key field carries 1 + 4 = 5.
constexpr std::uint8_t kRequired = 1, kReadOnly = 2, kKey = 4;

[[noreturn]] void raiseMalformed(const std::string& what) {
    throw DataError("Dữ liệu nhận được bị hỏng: " + what);
}

void expectTag(ByteReader& in, std::uint32_t tag) {
    if (in.readU32() != tag)
        raiseMalformed("sai định dạng khối dữ liệu");
}

ValueType readType(ByteReader& in) {
    std::uint8_t code = in.readU8();
    // Checked before the cast, so that the switches on ValueType only meet known kinds. This
    // relies on Bytes having the highest code: a kind added after it would be refused here.
    if (code > static_cast<std::uint8_t>(ValueType::Bytes))
        raiseMalformed("mã kiểu " + std::to_string(code));
    return static_cast<ValueType>(code);
}

std::uint16_t fieldCountOf(const std::vector<FieldDef>& fields) {
    // The count travels as a u16; a larger number would lose its upper bits in the cast and the
    // message would no longer match its own header.
    if (fields.size() > 0xFFFF)
        throw DataError("Bảng có quá nhiều trường");
    return static_cast<std::uint16_t>(fields.size());
}

std::uint32_t rowCountOf(std::size_t rows) {
    if (rows > 0xFFFFFFFFu)
        throw DataError("Bảng có quá nhiều dòng");
    return static_cast<std::uint32_t>(rows);
}

// Every row costs at least one byte per field: a count that the remaining bytes cannot hold is a lie.
void checkRowCount(const ByteReader& in, std::uint32_t rows, std::size_t fields) {
    if (rows == 0)
        return;
    // Zero fields are tested first, which also keeps the division valid. With 3 fields and 10
    // bytes left, 10 / 3 = 3 rows can fit and a count of 4 raises.
    if (fields == 0 || rows > in.remaining() / fields)
        raiseMalformed(std::to_string(rows) + " dòng không thể nằm trong " + std::to_string(in.remaining()) +
                       " byte");
}

void writeValues(ByteWriter& out, const std::vector<FieldDef>& fields, std::span<const Value> values) {
    if (values.size() != fields.size())
        throw DataError("Dòng dữ liệu có " + std::to_string(values.size()) + " giá trị nhưng bảng có " +
                        std::to_string(fields.size()) + " trường");
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Null fits a field of any type; other values must match exactly, with no conversion from,
        // say, Int to Decimal. Values before the offending one are already in `out` when this
        // throws.
        if (!values[i].isNull() && values[i].type() != fields[i].type)
            throw DataError("Trường \"" + fields[i].name + "\" kiểu " + Value::typeName(fields[i].type) +
                            " nhận giá trị kiểu " + values[i].typeName());
        DataSetCodec::writeValue(out, values[i]);
    }
}

void readValuesInto(ByteReader& in, const std::vector<FieldDef>& fields, std::vector<Value>& values) {
    // The vector can be passed again for the next row: its slots are kept and each one is
    // overwritten below, so nothing of the previous row remains.
    values.resize(fields.size());
    for (std::size_t f = 0; f < fields.size(); ++f) {
        Value& v = values[f];
        v = DataSetCodec::readValue(in);
        // The same rule as in writeValues(), applied to what arrives, so that later code can rely
        // on a value being null or of its field's type.
        if (!v.isNull() && v.type() != fields[f].type)
            raiseMalformed("trường \"" + fields[f].name + "\" kiểu " + Value::typeName(fields[f].type) +
                           " nhận giá trị kiểu " + v.typeName());
    }
}

std::vector<Value> readValues(ByteReader& in, const std::vector<FieldDef>& fields) {
    std::vector<Value> values;
    readValuesInto(in, fields, values);
    return values;
}

// Passes over one value without building it (its kind is still checked).
void skipValue(ByteReader& in) {
    // Must step over exactly as many bytes as readValue() consumes for each kind; otherwise the
    // share starts computed from it would point into the middle of a value.
    switch (readType(in)) {
    case ValueType::Null:
        break;
    case ValueType::Bool:
        // Whether the byte is 0 or 1 is left to readValue(), which reads the same bytes again.
        in.readU8();
        break;
    case ValueType::Int:
    case ValueType::Double:
        in.readRaw(8);
        break;
    default:
        // Decimal, Text, Date, Timestamp and Bytes have one layout, a u32 length and then the
        // content, so one branch passes over all five.
        in.readRaw(in.readU32());
    }
}

// Large data sets are decoded by several threads: a quick pass finds where each share of the rows starts, then
// each share is read on its own. Below this size one thread is faster.
constexpr std::uint32_t kParallelRows = 20000;

// The bodies of these two stand at the end of the file, in the reopened unnamed namespace; the
// readers in between need the declarations.
std::vector<std::vector<Value>> readRows(ByteReader& in, const std::vector<FieldDef>& fields, std::uint32_t count);
void readStoredRows(ByteReader& in, DataSetCodec::StoredSet& set, std::uint32_t count);

std::span<const Value> asSpan(const std::vector<Value>& v) {
    return {v.data(), v.size()};
}

// Gives a DataError from a parser the same heading as other damage in a message. raiseMalformed()
// does not return, so the result type comes from `parse` alone.
template <typename Parse> auto parseText(std::string_view text, Parse parse) {
    try {
        return parse(text);
    } catch (const DataError& e) {
        raiseMalformed(e.what());
    }
}

} // namespace

// --- values and field definitions

void DataSetCodec::writeValue(ByteWriter& out, const Value& value) {
    // The type byte comes first and tells the reader what follows; null has nothing after it. An
    // Int takes 1 + 8 = 9 bytes, a three-letter ASCII Text 1 + 4 + 3 = 8.
    out.writeU8(static_cast<std::uint8_t>(value.type()));
    switch (value.type()) {
    case ValueType::Null:
        break;
    case ValueType::Bool:
        out.writeU8(value.asBool() ? 1 : 0);
        break;
    case ValueType::Int:
        out.writeI64(value.asInt());
        break;
    case ValueType::Decimal:
        // Decimals, dates and time stamps travel as text, which readValue() parses back; a decimal
        // thus never passes through a binary double.
        out.writeString(value.asDecimal().toString());
        break;
    case ValueType::Double:
        out.writeF64(value.asDouble());
        break;
    case ValueType::Text:
        out.writeString(value.asText());
        break;
    case ValueType::Date:
        out.writeString(value.asDate().toIso());
        break;
    case ValueType::Timestamp:
        out.writeString(value.asTimestamp().toIso());
        break;
    case ValueType::Bytes:
        out.writeBytes(value.asBytes());
        break;
    }
}

void DataSetCodec::writeTextValue(ByteWriter& out, ValueType type, std::string_view text) {
    // Only the kinds whose content is a length-prefixed text can be sent this way. The text is not
    // parsed here, so a malformed date or decimal only comes to light in readValue().
    if (type != ValueType::Decimal && type != ValueType::Text && type != ValueType::Date &&
        type != ValueType::Timestamp)
        throw DataError(std::string("Kiểu ") + Value::typeName(type) + " không gửi được dưới dạng văn bản");
    out.writeU8(static_cast<std::uint8_t>(type));
    out.writeString(text);
}

void DataSetCodec::writeNull(ByteWriter& out) { out.writeU8(static_cast<std::uint8_t>(ValueType::Null)); }

Value DataSetCodec::readValue(ByteReader& in) {
    switch (readType(in)) {
    case ValueType::Null:
        return Value();
    case ValueType::Bool: {
        std::uint8_t b = in.readU8();
        // Only 0 and 1 are accepted, so each logical value has a single encoding.
        if (b > 1)
            raiseMalformed("giá trị logic " + std::to_string(b));
        return Value(b == 1);
    }
    case ValueType::Int:
        return Value(in.readI64());
    case ValueType::Decimal:
        return Value(parseText(in.readStringView(), Decimal::parse));
    case ValueType::Double:
        return Value(in.readF64());
    case ValueType::Text:
        return Value(in.readString());
    case ValueType::Date:
        return Value(parseText(in.readStringView(), Date::parse));
    case ValueType::Timestamp:
        return Value(parseText(in.readStringView(), Timestamp::parse));
    case ValueType::Bytes:
        return Value(in.readBytes());
    }
    return Value();
}

void DataSetCodec::writeFieldDefs(ByteWriter& out, const std::vector<FieldDef>& fields) {
    // The order of the writes below is the format: readFieldDefs() reads the same items in the
    // same order, and its minimum size for a field is counted from them.
    out.writeU16(fieldCountOf(fields));
    for (const auto& f : fields) {
        out.writeString(f.name);
        out.writeU8(static_cast<std::uint8_t>(f.type));
        out.writeI32(f.size);
        out.writeI32(f.precision);
        out.writeI32(f.scale);
        out.writeString(f.originTable);
        out.writeString(f.originColumn);
        out.writeU8(static_cast<std::uint8_t>((f.required ? kRequired : 0) | (f.readOnly ? kReadOnly : 0) |
                                              (f.key ? kKey : 0)));
    }
}

std::vector<FieldDef> DataSetCodec::readFieldDefs(ByteReader& in) {
    std::uint16_t count = in.readU16();
    // name, type, size, precision, scale, origin table and column, flags: never fewer bytes than this.
    constexpr std::size_t kMinFieldBytes = 4 + 1 + 4 + 4 + 4 + 4 + 4 + 1;
    // The minimum is 26 bytes, so 100 remaining bytes allow at most 3 fields. This stands before
    // the reserve calls, which are sized by the count.
    if (count > in.remaining() / kMinFieldBytes)
        raiseMalformed(std::to_string(count) + " trường không thể nằm trong " + std::to_string(in.remaining()) +
                       " byte");
    std::vector<FieldDef> fields;
    fields.reserve(count);
    std::unordered_set<std::string> names; // a name seen twice, found without comparing every pair
    names.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        FieldDef f;
        f.name = in.readString();
        if (f.name.empty())
            raiseMalformed("trường không có tên");
        f.type = readType(in);
        f.size = in.readI32();
        f.precision = in.readI32();
        f.scale = in.readI32();
        f.originTable = in.readString();
        f.originColumn = in.readString();
        std::uint8_t flags = in.readU8();
        // An unknown bit, such as 8, is refused rather than ignored.
        if (flags & ~(kRequired | kReadOnly | kKey))
            raiseMalformed("cờ trường " + std::to_string(flags));
        f.required = flags & kRequired;
        f.readOnly = flags & kReadOnly;
        f.key = flags & kKey;
        // Names are compared with ASCII letters in lower case, so "Id" and "ID" count as the same
        // field; the stored name keeps its spelling.
        if (!names.insert(lowerAscii(f.name)).second)
            raiseMalformed("trường \"" + f.name + "\" lặp lại");
        fields.push_back(std::move(f));
    }
    return fields;
}

// --- data sets

void DataSetCodec::writeDataSetHeader(ByteWriter& out, const std::vector<FieldDef>& fields,
                                      std::uint32_t rowCount) {
    out.writeU32(kDataSetTag);
    writeFieldDefs(out, fields);
    // The row count comes before the rows, as the last four bytes of the header. A caller that
    // learns it only later can note size() - 4 at this point and overwrite it with patchU32().
    out.writeU32(rowCount);
}

void DataSetCodec::writeRow(ByteWriter& out, const std::vector<FieldDef>& fields,
                            std::span<const Value> values) {
    writeValues(out, fields, values);
}

Bytes DataSetCodec::encode(const std::vector<FieldDef>& fields, const std::vector<RowValues>& rows) {
    // Only an estimate to spare reallocations, since the buffer grows when needed: 2 fields and 10
    // rows reserve 64 + 96 + 160 = 320 bytes.
    ByteWriter out(64 + fields.size() * 48 + rows.size() * fields.size() * 8);
    writeDataSetHeader(out, fields, rowCountOf(rows.size()));
    for (const auto& row : rows)
        writeRow(out, fields, asSpan(row));
    return out.take();
}

Bytes DataSetCodec::encode(const TWzKbmMemTable& table) {
    const auto& fields = table.FieldDefs();
    auto rows = static_cast<std::size_t>(table.StoredRowCount());
    ByteWriter out(64 + fields.size() * 48 + rows * fields.size() * 8);
    writeDataSetHeader(out, fields, rowCountOf(rows));
    for (int i = 0; i < table.StoredRowCount(); ++i)
        writeRow(out, fields, table.StoredRow(i));
    return out.take();
}

void DataSetCodec::readRow(ByteReader& in, const std::vector<FieldDef>& fields, std::vector<Value>& values) {
    readValuesInto(in, fields, values);
}

// Stops right behind the last row and accepts further bytes, so a data set can be part of a larger
// message; decode() is for one that stands alone.
DataSetCodec::DataSet DataSetCodec::readDataSet(ByteReader& in) {
    expectTag(in, kDataSetTag);
    DataSet set;
    set.fields = readFieldDefs(in);
    std::uint32_t count = in.readU32();
    // Has to come before readRows(), which reserves memory for `count` rows.
    checkRowCount(in, count, set.fields.size());
    set.rows = readRows(in, set.fields, count);
    return set;
}

DataSetCodec::DataSet DataSetCodec::decode(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    DataSet set = readDataSet(in);
    in.expectEnd();
    return set;
}

DataSetCodec::StoredSet DataSetCodec::readStoredSet(ByteReader& in) {
    expectTag(in, kDataSetTag);
    StoredSet set;
    set.fields = readFieldDefs(in);
    std::uint32_t count = in.readU32();
    checkRowCount(in, count, set.fields.size());
    readStoredRows(in, set, count);
    return set;
}

// Callable only on an rvalue, because the field definitions and the row store are moved into the
// table and the set is spent afterwards.
void DataSetCodec::StoredSet::loadInto(TWzKbmMemTable& table) && {
    table.Close();
    table.LoadRows(std::move(fields), std::move(store), rows);
}

void DataSetCodec::decodeInto(std::span<const std::uint8_t> bytes, TWzKbmMemTable& table) {
    ByteReader in(bytes);
    StoredSet set = readStoredSet(in);
    // The whole message is read and checked before the table is touched, so malformed bytes leave
    // its present contents as they were.
    in.expectEnd();
    std::move(set).loadInto(table);
}

// --- parameters

void DataSetCodec::writeParams(ByteWriter& out, const ParamList& params) {
    if (params.size() > 0xFFFF)
        throw DataError("Câu lệnh có quá nhiều tham số");
    out.writeU32(kParamsTag);
    out.writeU16(static_cast<std::uint16_t>(params.size()));
    for (const auto& p : params) {
        out.writeString(p.name);
        out.writeU8(static_cast<std::uint8_t>(p.direction));
        out.writeU8(static_cast<std::uint8_t>(p.dataType));
        writeValue(out, p.value);
    }
}

ParamList DataSetCodec::readParams(ByteReader& in) {
    expectTag(in, kParamsTag);
    std::uint16_t count = in.readU16();
    // Parameters are looked up by name one by one, so a statement may carry only so many.
    if (count > kMaxParams || count > in.remaining() / kMinParamBytes)
        raiseMalformed(std::to_string(count) + " tham số trong " + std::to_string(in.remaining()) + " byte");
    ParamList params;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::string name = in.readString();
        if (name.empty())
            raiseMalformed("tham số không có tên");
        // A repeated name is refused before add(), since a lookup by name could not tell the two
        // apart.
        if (params.find(name))
            raiseMalformed("tham số \"" + name + "\" lặp lại");
        std::uint8_t direction = in.readU8();
        if (direction > static_cast<std::uint8_t>(ParamDirection::Result))
            raiseMalformed("loại tham số " + std::to_string(direction));
        Param& p = params.add(name);
        p.direction = static_cast<ParamDirection>(direction);
        // The declared type and the value each carry a type byte; the two are not compared with
        // each other here.
        p.dataType = readType(in);
        p.value = readValue(in);
    }
    return params;
}

Bytes DataSetCodec::encodeParams(const ParamList& params) {
    ByteWriter out;
    writeParams(out, params);
    return out.take();
}

ParamList DataSetCodec::decodeParams(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    ParamList params = readParams(in);
    in.expectEnd();
    return params;
}

// --- resolver deltas

void DataSetCodec::writeDelta(ByteWriter& out, const ResolverDelta& delta) {
    out.writeU32(kDeltaTag);
    out.writeString(delta.tableName);
    out.writeString(delta.keyFields);
    writeFieldDefs(out, delta.fields);
    out.writeU32(rowCountOf(delta.rows.size()));
    for (const auto& row : delta.rows) {
        // A modified row carries both images, original first; a deleted row has only the original
        // and an inserted row only the current one. readDelta() depends on this order.
        bool hasOriginal = row.status == RowStatus::Modified || row.status == RowStatus::Deleted;
        bool hasCurrent = row.status == RowStatus::Modified || row.status == RowStatus::Inserted;
        // Thrown before the status byte is written, because the reader accepts no such row.
        if (row.status == RowStatus::Unmodified)
            throw DataError("Dòng không thay đổi không thuộc về lần ghi");
        out.writeU8(static_cast<std::uint8_t>(row.status));
        if (hasOriginal)
            writeValues(out, delta.fields, asSpan(row.original));
        if (hasCurrent)
            writeValues(out, delta.fields, asSpan(row.current));
    }
}

ResolverDelta DataSetCodec::readDelta(ByteReader& in) {
    expectTag(in, kDeltaTag);
    ResolverDelta delta;
    delta.tableName = in.readString();
    delta.keyFields = in.readString();
    delta.fields = readFieldDefs(in);
    std::uint32_t count = in.readU32();
    // The check holds here too: each row carries at least one full image, hence at least a byte
    // per field, besides its status byte.
    checkRowCount(in, count, delta.fields.size());
    delta.rows.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        DeltaRow row;
        std::uint8_t status = in.readU8();
        // The range is tested on the raw byte, before the cast gives it a meaning.
        if (status < 1 || status > 3)
            raiseMalformed("trạng thái dòng " + std::to_string(status));
        row.status = static_cast<RowStatus>(status);
        // The image that does not belong to the status stays an empty vector: `original` for an
        // inserted row, `current` for a deleted one.
        if (row.status != RowStatus::Inserted)
            row.original = readValues(in, delta.fields);
        if (row.status != RowStatus::Deleted)
            row.current = readValues(in, delta.fields);
        delta.rows.push_back(std::move(row));
    }
    return delta;
}

Bytes DataSetCodec::encodeDelta(const ResolverDelta& delta) {
    ByteWriter out;
    writeDelta(out, delta);
    return out.take();
}

ResolverDelta DataSetCodec::decodeDelta(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    ResolverDelta delta = readDelta(in);
    in.expectEnd();
    return delta;
}

namespace {

std::vector<std::vector<Value>> readRows(ByteReader& in, const std::vector<FieldDef>& fields, std::uint32_t count) {
    std::vector<std::vector<Value>> rows;
    rows.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        rows.push_back(readValues(in, fields));
    return rows;
}

// Where each share of `count` rows starts, found by passing over the values; the last entry is the end.
std::vector<std::size_t> shareStarts(ByteReader& in, std::size_t fields, std::uint32_t count, std::uint32_t share) {
    // With 10 rows and a share of 4, the entries are the positions of rows 0, 4 and 8 and the end,
    // so four entries bound three shares. The pass also leaves `in` behind the last row, where the
    // caller's reading goes on.
    std::vector<std::size_t> starts;
    for (std::uint32_t row = 0; row < count; ++row) {
        if (row % share == 0)
            starts.push_back(in.position());
        for (std::size_t f = 0; f < fields; ++f)
            skipValue(in);
    }
    starts.push_back(in.position());
    return starts;
}

void readStoredShare(ByteReader& in, const std::vector<FieldDef>& fields, std::uint32_t count, RowStore& store,
                     std::vector<RowStore::Handle>& handles) {
    store.reset(fields);
    // Text travels with a 5-byte head and sits in 8-byte units: the reply's size bounds the arena well.
    store.reserveUnits(in.remaining() / 8 + count * ((fields.size() + 63) / 64 + 1));
    handles.reserve(handles.size() + count);
    // One vector serves all the rows of the share, which saves an allocation for each row.
    std::vector<Value> values;
    for (std::uint32_t i = 0; i < count; ++i) {
        readValuesInto(in, fields, values);
        handles.push_back(store.add(values));
    }
}

void readStoredRows(ByteReader& in, DataSetCodec::StoredSet& set, std::uint32_t count) {
    const auto& fields = set.fields;
    DecodeThreads& threads = DecodeThreads::instance();
    bool boxed = std::any_of(fields.begin(), fields.end(),
                             [](const FieldDef& f) { return f.type == ValueType::Null; });
    // Small sets, a single thread or a field declared with type Null take the direct way: one pass
    // over `in`, straight into the final store.
    if (count < kParallelRows || threads.size() == 1 || boxed) {
        readStoredShare(in, fields, count, set.store, set.rows);
        set.store.shrink();
        return;
    }
    // Rounded up, so that there are never more shares than threads: 20001 rows on 4 threads give
    // 20004 / 4 = 5001, that is three shares of 5001 and a last one of 4998.
    const std::uint32_t share = (count + threads.size() - 1) / threads.size();
    const auto starts = shareStarts(in, fields.size(), count, share);
    // Taken from the starts actually found, not from the number of threads; the last entry is the
    // end and opens no share.
    const std::size_t shares = starts.size() - 1;
    // Each share gets its own store and handle list, so the threads write to nothing in common;
    // `in` itself is only asked for views of its bytes.
    std::vector<RowStore> stores(shares);
    std::vector<std::vector<RowStore::Handle>> handles(shares);
    threads.run(static_cast<unsigned>(shares), [&](unsigned s) {
        ByteReader part(in.bytesBetween(starts[s], starts[s + 1]));
        std::uint32_t first = s * share;
        // The last share may be shorter, so its end is cut to `count`.
        std::uint32_t last = std::min(count, first + share);
        readStoredShare(part, fields, last - first, stores[s], handles[s]);
    });
    set.store.reset(fields);
    // The total is added up first, so that the final store can reserve room for all the parts
    // before the first append.
    std::size_t units = 0;
    for (const auto& store : stores)
        units += store.units();
    set.store.reserveUnits(units);
    set.rows.reserve(count);
    // Going through the shares by index, not in the order the threads finish, keeps the rows in
    // the order of the message.
    for (std::size_t s = 0; s < shares; ++s) {
        RowStore::Handle base = set.store.append(stores[s]);
        // Drops the part once it is appended, so that both copies of all the rows are not held
        // until the end.
        stores[s] = RowStore();
        // Handles count from the start of their own share's store; adding the base that append()
        // returned makes them valid in the joined one, so 12 with a base of 500 becomes 512.
        for (auto h : handles[s])
            set.rows.push_back(h + base);
    }
}

} // namespace
