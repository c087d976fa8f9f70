#include "pgresultwriter.h"

#include "dataerror.h"
#include "datasetcodec.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace {

// Type OIDs of pg_type that the program's columns use.
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26,
    kFloat4 = 700, kFloat8 = 701, kBpchar = 1042, kVarchar = 1043,
    kDate = 1082, kTimestamp = 1114, kTimestamptz = 1184, kNumeric = 1700,
};

ValueType valueTypeOf(Oid type) {
    switch (type) {
    case kBool: return ValueType::Bool;
    case kBytea: return ValueType::Bytes;
    case kInt8: case kInt2: case kInt4: case kOid: return ValueType::Int;
    case kFloat4: case kFloat8: return ValueType::Double;
    case kNumeric: return ValueType::Decimal;
    case kDate: return ValueType::Date;
    case kTimestamp: case kTimestamptz: return ValueType::Timestamp;
    default: return ValueType::Text;
    }
}

struct TableInfo {
    std::string qualifiedName;
    std::map<int, std::string> columns;  // attnum → name
};

std::mutex cacheMutex;
std::map<Oid, TableInfo> tableCache;

const TableInfo* tableInfo(PgConnection& conn, Oid table) {
    if (table == InvalidOid) return nullptr;
    {
        std::lock_guard lock(cacheMutex);
        if (auto it = tableCache.find(table); it != tableCache.end()) return &it->second;
    }
    auto r = conn.exec("SELECT n.nspname || '.' || c.relname, a.attnum, a.attname FROM pg_class c "
                       "JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                       "WHERE c.oid = $1",
                       {std::to_string(table)});
    TableInfo info;
    for (int i = 0; i < r.rows(); ++i) {
        info.qualifiedName = r.value(i, 0);
        info.columns[std::atoi(r.value(i, 1).c_str())] = r.value(i, 2);
    }
    std::lock_guard lock(cacheMutex);
    return &tableCache.emplace(table, std::move(info)).first->second;
}

} // namespace

bool PgResultWriter::isSecretColumn(const std::string& name) {
    static const char* secrets[] = {"hmd5", "pwhash", "userpass"};
    return std::any_of(std::begin(secrets), std::end(secrets),
                       [&](const char* s) { return sameFieldName(name, s); });
}

std::optional<std::string> PgResultWriter::parameterText(const Value& value) {
    if (value.isNull()) return std::nullopt;
    if (value.type() == ValueType::Bool) return value.asBool() ? "true" : "false";
    return value.toText();
}

void PgResultWriter::clearCache() {
    std::lock_guard lock(cacheMutex);
    tableCache.clear();
}

void PgResultWriter::begin(const PGresult* r) {
    begun_ = true;
    for (int c = 0; c < PQnfields(r); ++c) {
        FieldDef f;
        f.name = PQfname(r, c);
        if (isSecretColumn(f.name))
            continue;
        Oid type = PQftype(r, c);
        f.type = valueTypeOf(type);
        int mod = PQfmod(r, c);
        if ((type == kVarchar || type == kBpchar) && mod > 4) f.size = mod - 4;
        if (type == kNumeric && mod >= 4) {
            f.precision = ((mod - 4) >> 16) & 0xffff;
            f.scale = (mod - 4) & 0xffff;
        }
        fields_.push_back(std::move(f));
        columns_.push_back(c);
        origins_.emplace_back(PQftable(r, c), PQftablecol(r, c));
    }
    results_.beginSet(fields_);
}

void PgResultWriter::end(PgConnection& conn, const PgResult& last) {
    if (!begun_)
        begin(last.get());
    for (std::size_t f = 0; f < fields_.size(); ++f)
        if (const TableInfo* t = tableInfo(conn, origins_[f].first)) {
            auto col = t->columns.find(origins_[f].second);
            if (col != t->columns.end()) {
                fields_[f].originTable = t->qualifiedName;
                fields_[f].originColumn = col->second;
            }
        }
    results_.endSet(fields_);
}

Value PgResultWriter::cellValue(const PGresult* result, int row, int column, ValueType type) {
    if (PQgetisnull(result, row, column)) return Value();
    const char* text = PQgetvalue(result, row, column);
    switch (type) {
    case ValueType::Bool: return Value(text[0] == 't');
    case ValueType::Int: return Value(static_cast<std::int64_t>(std::strtoll(text, nullptr, 10)));
    case ValueType::Decimal: return Value(Decimal::parse(text));
    case ValueType::Double: return Value(std::strtod(text, nullptr));
    case ValueType::Date: return Value(Date::parse(text));
    case ValueType::Timestamp: return Value(Timestamp::parse(text));
    case ValueType::Bytes: {
        size_t length = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        if (!raw) throw DataError("Không đọc được dữ liệu nhị phân");
        Bytes bytes(raw, raw + length);
        PQfreemem(raw);
        return Value(std::move(bytes));
    }
    default: return Value(std::string(text, static_cast<size_t>(PQgetlength(result, row, column))));
    }
}

void PgResultWriter::row(const PGresult* r) {
    if (!begun_)
        begin(r);
    results_.beginRow();
    ByteWriter& out = reply_.out();
    for (std::size_t f = 0; f < fields_.size(); ++f) {
        const int column = columns_[f];
        const ValueType type = fields_[f].type;
        if (PQgetisnull(r, 0, column)) {
            DataSetCodec::writeNull(out);
        } else if (type == ValueType::Text || type == ValueType::Decimal || type == ValueType::Date ||
                   type == ValueType::Timestamp) {
            // PostgreSQL already printed these in the forms the codec carries.
            DataSetCodec::writeTextValue(
                out, type,
                std::string_view(PQgetvalue(r, 0, column), static_cast<std::size_t>(PQgetlength(r, 0, column))));
        } else if (type == ValueType::Int) {
            // Straight from PostgreSQL's digits to the 8 bytes the codec carries.
            const char* text = PQgetvalue(r, 0, column);
            std::int64_t value = 0;
            std::from_chars(text, text + PQgetlength(r, 0, column), value);
            out.writeU8(static_cast<std::uint8_t>(ValueType::Int));
            out.writeI64(value);
        } else {
            DataSetCodec::writeValue(out, cellValue(r, 0, column, type));
        }
    }
    if (reply_.pending() >= ReplyStream::kFrameSize) {
        results_.endBlock();
        reply_.flushIfFull();
    }
}
