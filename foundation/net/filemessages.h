#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Payloads of the file service's operations, shared by TWzFileClient and the server's FileService. Paths are
// relative to the server's work folder "BKRM" ("/" or "\" between folders). Every decoder checks what it
// reads and raises DataError on anything malformed. FILE_GET's reply is the file's bytes as they stand.
namespace FileMessages {

inline constexpr const char* kServiceName = "FileService";
inline constexpr const char* kServiceVersion = "kbmMW_1.0";

// Names of the server functions served through CALL (matched without regard to case).
inline constexpr const char* kBackup = "BACKUP";
inline constexpr const char* kRestore = "RESTORE";
inline constexpr const char* kMerge = "GHEPDL";

// One file or folder of a listing; `modified` in seconds since 1970 (UTC).
struct Entry {
    std::string name;
    bool folder = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const Entry&) const = default;
};

struct PutRequest {
    std::string path;
    std::string content;
};

struct FunctionCall {
    std::string name;
    std::vector<std::string> arguments;
};

// What a server function answers: its result text, and the bytes it hands back (BACKUP: the archive).
struct FunctionResult {
    std::string result;
    std::string data;
};

// FILE_TABLE_EXPORT: one table's rows of a unit and the units below it into a .bk file on the server.
struct TableExportRequest {
    std::string table;
    std::string unit;
};

// FILE_TABLE_IMPORT: a .bk file on the server into the table's staging table (its name and "_exp").
struct TableImportRequest {
    std::string path;
    std::string table;
};

// FILE_LIST, FILE_GET, FILE_DELETE requests and FILE_TABLE_EXPORT's reply.
std::string encodePath(const std::string& path);
std::string decodePath(std::string_view payload);

std::string encode(const std::vector<Entry>& entries);
std::vector<Entry> decodeEntries(std::string_view payload);

std::string encode(const PutRequest& m);
PutRequest decodePutRequest(std::string_view payload);

std::string encode(const FunctionCall& m);
FunctionCall decodeFunctionCall(std::string_view payload);

std::string encode(const FunctionResult& m);
FunctionResult decodeFunctionResult(std::string_view payload);

std::string encode(const TableExportRequest& m);
TableExportRequest decodeTableExportRequest(std::string_view payload);

std::string encode(const TableImportRequest& m);
TableImportRequest decodeTableImportRequest(std::string_view payload);

// FILE_TABLE_IMPORT's reply: the number of rows loaded.
std::string encodeRowCount(std::uint64_t rows);
std::uint64_t decodeRowCount(std::string_view payload);

} // namespace FileMessages
