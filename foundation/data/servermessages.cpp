/*
 * Packs the requests and replies exchanged by client and server into byte payloads and unpacks
 * them. Fields travel without names or tags, so each encoder and its decoder must keep the same
 * order, and a change to one side alone breaks the exchange. Most decoders end with expectEnd(),
 * which ties the payload's length to the fields read. Statement parameters, values, deltas and
 * result sets are left to DataSetCodec and ResultStreamReader.
 */
#include "servermessages.h"

#include "bytereader.h"
#include "bytewriter.h"
#include "dataerror.h"
#include "resultstream.h"

namespace ServerMessages {

namespace {

// The byte before optional parameters. Plain bools are written as the same 0 and 1, so readFlag()
// serves both.
constexpr std::uint8_t kAbsent = 0;
constexpr std::uint8_t kPresent = 1;

// Takes 0 and 1 only. Any other byte raises DataError instead of counting as true, which also
// catches a reader that has slipped out of step with the fields.
bool readFlag(ByteReader& in) {
    auto v = in.readU8();
    if (v > 1)
        throw DataError("Gói tin không hợp lệ");
    return v == kPresent;
}

} // namespace

// Copies the bytes one for one, zero bytes included; no character set is converted.
std::string toString(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

Bytes encode(const Hello& m) {
    ByteWriter out;
    out.writeString(m.service);
    out.writeString(m.version);
    out.writeU32(m.protocol);
    return out.take();
}

// Returns the three fields as sent. Comparing them with the constants of this protocol is left to
// the caller.
Hello decodeHello(std::string_view payload) {
    ByteReader in(payload);
    Hello m;
    m.service = in.readString();
    m.version = in.readString();
    m.protocol = in.readU32();
    in.expectEnd();
    return m;
}

// The password goes in as it is, so the returned buffer falls under the same rule against storing
// and logging as the field itself.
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

// The three flags sit between texts and numbers in the struct's order, not grouped, and
// decodeSessionInfo() follows that order exactly.
Bytes encode(const SessionInfo& m) {
    ByteWriter out;
    out.writeString(m.token);
    out.writeString(m.unit);
    out.writeString(m.userName);
    out.writeString(m.fullName);
    out.writeI64(m.userId);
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

// Writes the count, then for each statement its name, the presence byte, the parameters if there
// are any, and the execution flag. kMaxStatements is not applied here; a longer list is refused by
// decodeStatements().
Bytes encode(const std::vector<Statement>& statements) {
    ByteWriter out;
    out.writeU32(static_cast<std::uint32_t>(statements.size()));
    for (const auto& s : statements) {
        out.writeString(s.name);
        out.writeU8(s.params ? kPresent : kAbsent);
        if (s.params)
            DataSetCodec::writeParams(out, *s.params);
        out.writeI32(s.flag);
    }
    return out.take();
}

std::vector<Statement> decodeStatements(std::string_view payload) {
    ByteReader in(payload);
    // A text, a flag and the execution flag: never fewer bytes than this.
    constexpr std::size_t kMinStatementBytes = 4 + 1 + 4;
    std::uint32_t count = in.readCount(kMinStatementBytes);
    // Checked before the vector is built, so a count of 5000 never gets as far as constructing
    // 5000 statements.
    if (count > kMaxStatements) throw DataError("Yêu cầu có quá nhiều câu lệnh");
    std::vector<Statement> statements(count);
    for (auto& s : statements) {
        s.name = in.readString();
        // With a 0 byte `params` stays unset, which keeps "no parameters" distinct from a list
        // that is present but empty.
        if (readFlag(in))
            s.params = DataSetCodec::readParams(in);
        s.flag = in.readI32();
    }
    in.expectEnd();
    return statements;
}

// A whole reply consists of whole items, so it can be fed as if it were one frame. finish() is
// needed as well: it is what raises when the reply stops early.
std::vector<std::optional<DataSetCodec::StoredSet>> decodeResults(std::string_view payload) {
    ResultStreamReader reader;
    reader.feed(payload);
    return reader.finish();
}

Bytes encode(const ResolverDelta& delta) {
    return DataSetCodec::encodeDelta(delta);
}

// Only views the characters as bytes, without copying, so `payload` must stay alive during the
// call.
ResolverDelta decodeResolveRequest(std::string_view payload) {
    return DataSetCodec::decodeDelta(
        std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
}

// Each row carries its own width: two rows of three values give 2, then 3 and three values, then 3
// and three values.
Bytes encodeStoredInserts(const std::vector<std::vector<Value>>& rows) {
    ByteWriter out;
    out.writeU32(static_cast<std::uint32_t>(rows.size()));
    for (const auto& row : rows) {
        out.writeU32(static_cast<std::uint32_t>(row.size()));
        for (const auto& v : row)
            DataSetCodec::writeValue(out, v);
    }
    return out.take();
}

// The arguments of readCount() are the smallest sizes of one element: a row has at least its
// 4-byte width, a value at least one byte. Rows are added as they are read, and their widths are
// not compared with each other.
std::vector<std::vector<Value>> decodeStoredInserts(std::string_view payload) {
    ByteReader in(payload);
    std::uint32_t count = in.readCount(4);
    std::vector<std::vector<Value>> rows;
    for (std::uint32_t r = 0; r < count; ++r) {
        std::uint32_t width = in.readCount(1);
        auto& row = rows.emplace_back();
        for (std::uint32_t i = 0; i < width; ++i) row.push_back(DataSetCodec::readValue(in));
    }
    in.expectEnd();
    return rows;
}

// Empty names and passwords are written like any other text, since an empty original name or
// password has a meaning of its own for the receiver.
Bytes encode(const UserSaveRequest& m) {
    ByteWriter out;
    out.writeString(m.originalUserName);
    out.writeString(m.userName);
    out.writeString(m.fullName);
    out.writeU8(m.admin);
    out.writeString(m.password);
    return out.take();
}

UserSaveRequest decodeUserSaveRequest(std::string_view payload) {
    ByteReader in(payload);
    UserSaveRequest m;
    m.originalUserName = in.readString();
    m.userName = in.readString();
    m.fullName = in.readString();
    m.admin = readFlag(in);
    m.password = in.readString();
    in.expectEnd();
    return m;
}

Bytes encode(const NameRequest& m) {
    ByteWriter out;
    out.writeString(m.name);
    return out.take();
}

NameRequest decodeNameRequest(std::string_view payload) {
    ByteReader in(payload);
    NameRequest m;
    m.name = in.readString();
    in.expectEnd();
    return m;
}

// The user name is written for both operations, even where the receiver ignores it, so one layout
// serves the two.
Bytes encode(const PasswordRequest& m) {
    ByteWriter out;
    out.writeString(m.userName);
    out.writeString(m.password);
    return out.take();
}

PasswordRequest decodePasswordRequest(std::string_view payload) {
    ByteReader in(payload);
    PasswordRequest m;
    m.userName = in.readString();
    m.password = in.readString();
    in.expectEnd();
    return m;
}

Bytes encode(const GroupSaveRequest& m) {
    ByteWriter out;
    out.writeString(m.originalCode);
    out.writeString(m.code);
    out.writeString(m.description);
    out.writeU8(m.admin);
    return out.take();
}

// An empty original code passes through unchanged; telling a new group from an existing one is up
// to the receiver.
GroupSaveRequest decodeGroupSaveRequest(std::string_view payload) {
    ByteReader in(payload);
    GroupSaveRequest m;
    m.originalCode = in.readString();
    m.code = in.readString();
    m.description = in.readString();
    m.admin = readFlag(in);
    in.expectEnd();
    return m;
}

namespace {

// A 4-byte count, then 8 bytes per id; readIds() relies on that size.
void writeIds(ByteWriter& out, const std::vector<std::int64_t>& ids) {
    out.writeU32(static_cast<std::uint32_t>(ids.size()));
    for (auto id : ids)
        out.writeI64(id);
}

std::vector<std::int64_t> readIds(ByteReader& in) {
    std::uint32_t count = in.readU32();
    // Done before the vector is sized, and by division so that nothing can overflow: 20 bytes left
    // allow 2 ids, and a count of 3 raises.
    if (count > in.remaining() / 8)
        throw DataError("Gói tin không hợp lệ");
    std::vector<std::int64_t> ids(count);
    for (auto& id : ids)
        id = in.readI64();
    return ids;
}

} // namespace

// Both lists have the same form, so swapping them on one side would still decode, with grants and
// removals exchanged.
Bytes encode(const RightsSaveRequest& m) {
    ByteWriter out;
    out.writeU8(static_cast<std::uint8_t>(m.kind));
    out.writeString(m.owner);
    writeIds(out, m.granted);
    writeIds(out, m.revoked);
    return out.take();
}

RightsSaveRequest decodeRightsSaveRequest(std::string_view payload) {
    ByteReader in(payload);
    RightsSaveRequest m;
    auto kind = in.readU8();
    // The range test works because the kinds run without gaps from 1 to 4; 0 and 5 raise. A kind
    // added after GroupReports needs a new upper bound here.
    if (kind < static_cast<std::uint8_t>(RightsKind::UserMenu) ||
        kind > static_cast<std::uint8_t>(RightsKind::GroupReports))
        throw DataError("Gói tin không hợp lệ");
    m.kind = static_cast<RightsKind>(kind);
    m.owner = in.readString();
    m.granted = readIds(in);
    m.revoked = readIds(in);
    in.expectEnd();
    return m;
}

Bytes encode(const PasswordPolicy& m) {
    ByteWriter out;
    out.writeI32(m.maxWrongPasswords);
    out.writeI32(m.maxPasswordAgeDays);
    out.writeI32(m.minLength);
    out.writeU8(m.needsUpperCase);
    out.writeU8(m.needsLowerCase);
    out.writeU8(m.needsDigit);
    out.writeU8(m.needsSpecial);
    out.writeI32(m.sessionMinutes);
    return out.take();
}

// readFlag() limits the four flags to 0 or 1, while the integers come back as sent. Four 4-byte
// numbers and four flags make a fixed length of 20 bytes.
PasswordPolicy decodePasswordPolicy(std::string_view payload) {
    ByteReader in(payload);
    PasswordPolicy m;
    m.maxWrongPasswords = in.readI32();
    m.maxPasswordAgeDays = in.readI32();
    m.minLength = in.readI32();
    m.needsUpperCase = readFlag(in);
    m.needsLowerCase = readFlag(in);
    m.needsDigit = readFlag(in);
    m.needsSpecial = readFlag(in);
    m.sessionMinutes = in.readI32();
    in.expectEnd();
    return m;
}

// All three fields travel whatever the operation was; those it does not use keep their default of
// 0.
Bytes encode(const UserAdminResult& m) {
    ByteWriter out;
    out.writeI64(m.userId);
    out.writeU32(m.inserted);
    out.writeU32(m.deleted);
    return out.take();
}

UserAdminResult decodeUserAdminResult(std::string_view payload) {
    ByteReader in(payload);
    UserAdminResult m;
    m.userId = in.readI64();
    m.inserted = in.readU32();
    m.deleted = in.readU32();
    in.expectEnd();
    return m;
}

} // namespace ServerMessages
