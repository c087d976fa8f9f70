/*
 * Turns the file service's requests and replies into byte strings and back, through ByteWriter and
 * ByteReader. Messages made only of strings share encodeStrings() and decodeStrings(); listings,
 * function calls and row counts are written field by field. Nothing in a payload names its kind,
 * so the caller must pick the decoder that matches the operation, and each pair must keep the same
 * field order.
 */
#include "filemessages.h"

#include "bytereader.h"
#include "bytewriter.h"
#include "dataerror.h"

#include <array>

namespace FileMessages {

namespace {

// A function call carries a handful of arguments; more is a malformed request, not a reason to allocate.
constexpr std::uint32_t kMaxArguments = 64;

std::string taken(ByteWriter& out) {
    const Bytes& bytes = out.bytes();
    return std::string(bytes.begin(), bytes.end());
}

std::string encodeStrings(std::initializer_list<std::string_view> strings) {
    ByteWriter out;
    for (auto s : strings)
        out.writeString(s);
    return taken(out);
}

// N fixes how many strings the message has. expectEnd() then refuses leftover bytes, so a payload
// with one string too many does not pass as a shorter message.
template <std::size_t N> std::array<std::string, N> decodeStrings(std::string_view payload) {
    ByteReader in(payload);
    std::array<std::string, N> strings;
    for (auto& s : strings)
        s = in.readString();
    in.expectEnd();
    return strings;
}

} // namespace

std::string encodePath(const std::string& path) {
    return encodeStrings({path});
}

std::string decodePath(std::string_view payload) {
    return decodeStrings<1>(payload)[0];
}

std::string encode(const std::vector<Entry>& entries) {
    ByteWriter out;
    // The count goes first, because the decoder has no other sign of where the list ends.
    out.writeU32(static_cast<std::uint32_t>(entries.size()));
    for (const auto& e : entries) {
        out.writeString(e.name);
        out.writeU8(e.folder ? 1 : 0);
        out.writeU64(e.size);
        out.writeI64(e.modified);
    }
    return taken(out);
}

std::vector<Entry> decodeEntries(std::string_view payload) {
    ByteReader in(payload);
    std::uint32_t count = in.readU32();
    std::vector<Entry> entries;
    // The claimed count reserves no memory. The list grows only as entries are read, so a huge
    // count on a short payload fails at the first missing field.
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry e;
        e.name = in.readString();
        auto folder = in.readU8();
        // Only the two values the encoder writes are taken: 0 is a file, 1 a folder, and 2 raises
        // an error instead of passing as a folder.
        if (folder > 1)
            throw DataError("Gói tin không hợp lệ");
        e.folder = folder == 1;
        e.size = in.readU64();
        e.modified = in.readI64();
        entries.push_back(std::move(e));
    }
    in.expectEnd();
    return entries;
}

std::string encode(const PutRequest& m) {
    return encodeStrings({m.path, m.content});
}

PutRequest decodePutRequest(std::string_view payload) {
    auto [path, content] = decodeStrings<2>(payload);
    // Moved out of the decoded array, so that a large file content is not copied once more.
    return {std::move(path), std::move(content)};
}

std::string encode(const FunctionCall& m) {
    ByteWriter out;
    out.writeString(m.name);
    // The decoder accepts at most kMaxArguments, so a call meant to be understood must stay within
    // that.
    out.writeU32(static_cast<std::uint32_t>(m.arguments.size()));
    for (const auto& a : m.arguments)
        out.writeString(a);
    return taken(out);
}

FunctionCall decodeFunctionCall(std::string_view payload) {
    ByteReader in(payload);
    FunctionCall m;
    m.name = in.readString();
    std::uint32_t count = in.readU32();
    // Checked before the first argument is read: 64 arguments pass, 65 are refused.
    if (count > kMaxArguments)
        throw DataError("Gói tin không hợp lệ");
    for (std::uint32_t i = 0; i < count; ++i)
        m.arguments.push_back(in.readString());
    in.expectEnd();
    return m;
}

std::string encode(const FunctionResult& m) {
    return encodeStrings({m.result, m.data});
}

FunctionResult decodeFunctionResult(std::string_view payload) {
    auto [result, data] = decodeStrings<2>(payload);
    return {std::move(result), std::move(data)};
}

std::string encode(const TableExportRequest& m) {
    // Table first, then unit. The import request below is also two strings but starts with the
    // path, so swapping fields here would still decode, with wrong contents.
    return encodeStrings({m.table, m.unit});
}

TableExportRequest decodeTableExportRequest(std::string_view payload) {
    auto [table, unit] = decodeStrings<2>(payload);
    return {std::move(table), std::move(unit)};
}

std::string encode(const TableImportRequest& m) {
    return encodeStrings({m.path, m.table});
}

TableImportRequest decodeTableImportRequest(std::string_view payload) {
    auto [path, table] = decodeStrings<2>(payload);
    return {std::move(path), std::move(table)};
}

std::string encodeRowCount(std::uint64_t rows) {
    ByteWriter out;
    out.writeU64(rows);
    return taken(out);
}

std::uint64_t decodeRowCount(std::string_view payload) {
    ByteReader in(payload);
    auto rows = in.readU64();
    // The reply is exactly one 64-bit number; anything after it is an error.
    in.expectEnd();
    return rows;
}

} // namespace FileMessages
