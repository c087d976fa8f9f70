/*
 * Turns the messages exchanged with the server into bytes and back. Each encoder writes its fields
 * in a fixed order without names or tags, and the matching decoder must read them in that same
 * order, so a change to one side needs the same change on the other. Lists start with a 32-bit
 * count, and optional parts are preceded by a flag byte. Parameters, values, data sets and deltas
 * are delegated to DataSetCodec. Results have no single encoder; they are written piece by piece
 * through three small helpers.
 */
#include "servermessages.h"

#include "bytereader.h"
#include "bytewriter.h"
#include "dataerror.h"

namespace ServerMessages {

namespace {

constexpr std::uint8_t kAbsent = 0;
constexpr std::uint8_t kPresent = 1;

// Just 0 and 1 are accepted. Any other byte means the reader is out of step with the message or
// the data is damaged, so decoding stops with an error.
bool readFlag(ByteReader& in) {
    auto v = in.readU8();
    if (v > 1) throw DataError("Gói tin không hợp lệ");
    return v == kPresent;
}

} // namespace

std::string toString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes encode(const Hello& m) {
    ByteWriter out;
    out.writeString(m.service);
    out.writeString(m.version);
    out.writeU32(m.protocol);
    return out.take();
}

Hello decodeHello(std::string_view payload) {
    ByteReader in(payload);
    Hello m;
    m.service = in.readString();
    m.version = in.readString();
    m.protocol = in.readU32();
    // The payload has to end with the last field, so a message with additional fields does not
    // pass as this one.
    in.expectEnd();
    return m;
}

Bytes encode(const LogonRequest& m) {
    ByteWriter out;
    out.writeString(m.unit);
    out.writeString(m.userName);
    out.writeString(m.password);
    return out.take();
}

LogonRequest decodeLogonRequest(std::string_view payload) {
    ByteReader in(payload);
    LogonRequest m;
    m.unit = in.readString();
    m.userName = in.readString();
    m.password = in.readString();
    in.expectEnd();
    return m;
}

Bytes encode(const SessionInfo& m) {
    ByteWriter out;
    out.writeString(m.token);
    out.writeString(m.unit);
    out.writeString(m.userName);
    out.writeString(m.fullName);
    out.writeI64(m.userId);
    // The flags must go out as 0 or 1, since readFlag refuses other values on the way back.
    out.writeU8(m.admin);
    out.writeU8(m.dev);
    out.writeString(m.superiorName);
    out.writeString(m.unitName);
    out.writeU8(m.mustChangePassword);
    return out.take();
}

SessionInfo decodeSessionInfo(std::string_view payload) {
    ByteReader in(payload);
    SessionInfo m;
    m.token = in.readString();
    m.unit = in.readString();
    m.userName = in.readString();
    m.fullName = in.readString();
    m.userId = in.readI64();
    m.admin = readFlag(in);
    m.dev = readFlag(in);
    m.superiorName = in.readString();
    m.unitName = in.readString();
    m.mustChangePassword = readFlag(in);
    in.expectEnd();
    return m;
}

Bytes encode(const std::vector<Statement>& statements) {
    ByteWriter out;
    out.writeU32(static_cast<std::uint32_t>(statements.size()));
    for (const auto& s : statements) {
        out.writeString(s.sql);
        // The flag keeps a statement without parameters apart from one whose parameter set is
        // empty.
        out.writeU8(s.params ? kPresent : kAbsent);
        if (s.params) DataSetCodec::writeParams(out, *s.params);
        out.writeI32(s.flag);
    }
    return out.take();
}

std::vector<Statement> decodeStatements(std::string_view payload) {
    ByteReader in(payload);
    std::uint32_t count = in.readU32();
    // Each statement takes at least its flag byte, so a count above the bytes left cannot be
    // right. Checking it first keeps a damaged count from causing a huge allocation in the next
    // line.
    if (count > in.remaining()) throw DataError("Gói tin không hợp lệ");
    std::vector<Statement> statements(count);
    for (auto& s : statements) {
        s.sql = in.readString();
        if (readFlag(in)) s.params = DataSetCodec::readParams(in);
        s.flag = in.readI32();
    }
    in.expectEnd();
    return statements;
}

// The count comes first, then for each result either writeNoResult, or writeResultStart followed
// directly by the data set. decodeResults relies on exactly that sequence, and the count must
// equal the number of results that follow.
void writeResultCount(ByteWriter& out, std::uint32_t count) { out.writeU32(count); }
void writeNoResult(ByteWriter& out) { out.writeU8(kAbsent); }
void writeResultStart(ByteWriter& out) { out.writeU8(kPresent); }

std::vector<std::optional<DataSetCodec::DataSet>> decodeResults(std::string_view payload) {
    ByteReader in(payload);
    std::uint32_t count = in.readU32();
    if (count > in.remaining()) throw DataError("Gói tin không hợp lệ");
    std::vector<std::optional<DataSetCodec::DataSet>> results(count);
    // A result flagged absent stays an empty optional, so positions in the list still match those
    // that were written.
    for (auto& r : results)
        if (readFlag(in)) r = DataSetCodec::readDataSet(in);
    in.expectEnd();
    return results;
}

Bytes encode(const ResolverDelta& delta) { return DataSetCodec::encodeDelta(delta); }

ResolverDelta decodeResolveRequest(std::string_view payload) {
    // The span views the payload's own characters as bytes; nothing is copied before decoding.
    return DataSetCodec::decodeDelta(
        std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
}

Bytes encodeStoredInserts(const std::vector<std::vector<Value>>& rows) {
    ByteWriter out;
    out.writeU32(static_cast<std::uint32_t>(rows.size()));
    for (const auto& row : rows) {
        // Every row carries its own width, so rows of different lengths can travel in one message.
        // Two rows of 2 and 3 values are written as 2, 2 values, 3, 3 values after the row count
        // 2.
        out.writeU32(static_cast<std::uint32_t>(row.size()));
        for (const auto& v : row) DataSetCodec::writeValue(out, v);
    }
    return out.take();
}

std::vector<std::vector<Value>> decodeStoredInserts(std::string_view payload) {
    ByteReader in(payload);
    std::uint32_t count = in.readU32();
    if (count > in.remaining()) throw DataError("Gói tin không hợp lệ");
    std::vector<std::vector<Value>> rows(count);
    for (auto& row : rows) {
        std::uint32_t width = in.readU32();
        // The width is checked for each row against what is left at that point, before reserve
        // acts on it.
        if (width > in.remaining()) throw DataError("Gói tin không hợp lệ");
        row.reserve(width);
        for (std::uint32_t i = 0; i < width; ++i) row.push_back(DataSetCodec::readValue(in));
    }
    in.expectEnd();
    return rows;
}

} // namespace ServerMessages
