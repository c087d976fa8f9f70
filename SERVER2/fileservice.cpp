/*
 * Serves file requests and the asset functions from one work folder shared by all sessions.
 * registerWith ties wire operations to member functions, which decode the payload, let folder_ or
 * assets_ do the work and encode the reply. File paths from the client go through folder_.resolve
 * before use. Errors are thrown and leave the handlers unchanged; the session serves only to name
 * the user in the log.
 */
#include "fileservice.h"

#include "applicationserver.h"
#include "dailylog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <memory>

using namespace FileMessages;

namespace {

// A configured folder is taken as it stands. Otherwise the link /proc/self/exe is read, so an
// executable at /srv/bin/app gives /srv/bin.
std::string programFolderOf(const std::string& configured) {
    if (!configured.empty())
        return configured;
    std::error_code ec;
    auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        throw std::runtime_error("Không xác định được thư mục chương trình: " + ec.message());
    return program.parent_path().string();
}

std::string upper(std::string text) {
    // Going through unsigned char keeps bytes above 127 from reaching std::toupper as negative
    // numbers, which is undefined.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Call it before reading call.arguments by index. More arguments than `count` are accepted.
void requireArguments(const FunctionCall& call, std::size_t count) {
    if (call.arguments.size() < count)
        throw std::runtime_error("Hàm " + call.name + " cần " + std::to_string(count) + " tham số");
}

int integerArgument(const FunctionCall& call, std::size_t index) {
    const std::string& text = call.arguments[index];
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: "7x" parses as 7 without an error but leaves the "x" unread, while an
    // empty text or a number too large for int sets the error.
    if (error != std::errc() || end != text.data() + text.size())
        throw std::runtime_error("Tham số thứ " + std::to_string(index + 1) + " của hàm " + call.name +
                                 " phải là số nguyên: " + text);
    return value;
}

} // namespace

// The members are built in the order of their declaration, so folder_ is ready when it is passed
// to assets_.
FileService::FileService(PgConnectionPool& pool, Options options)
    : options_(std::move(options)), folder_(programFolderOf(options_.programFolder)),
      assets_(pool, folder_, {options_.assetSchema, options_.maxFileSize}) {}

void FileService::registerWith(ApplicationServer& server) const {
    // Each handler holds this shared copy, so requests can be served after the original object is
    // gone.
    auto self = std::make_shared<const FileService>(*this);
    using Handler = std::string (FileService::*)(const ServerSession&, const std::string&) const;
    auto add = [&](WireOp op, Handler handler) {
        server.addOperation(op, [self, handler](const ServerSession& session, const std::string& payload) {
            return ((*self).*handler)(session, payload);
        });
    };
    add(WireOp::FileList, &FileService::list);
    add(WireOp::FileGet, &FileService::get);
    add(WireOp::FilePut, &FileService::put);
    add(WireOp::FileDelete, &FileService::remove);
    add(WireOp::Call, &FileService::call);
    add(WireOp::FileTableExport, &FileService::exportTable);
    add(WireOp::FileTableImport, &FileService::importTable);
}

std::string FileService::list(const ServerSession&, const std::string& payload) const {
    // An empty result of decodePath is not treated specially here; resolve decides what it names.
    return encode(folder_.list(folder_.resolve(decodePath(payload))));
}

std::string FileService::get(const ServerSession&, const std::string& payload) const {
    return folder_.readFile(folder_.resolve(decodePath(payload)), options_.maxFileSize);
}

std::string FileService::put(const ServerSession& session, const std::string& payload) const {
    auto request = decodePutRequest(payload);
    auto file = folder_.resolve(request.path);
    // The size is tested before anything is written, so an oversized upload leaves an existing
    // file as it was. A file of exactly maxFileSize is accepted.
    if (request.content.size() > options_.maxFileSize)
        throw std::runtime_error("Tệp " + folder_.clientPath(file) + " lớn quá giới hạn của máy chủ");
    folder_.writeFile(file, request.content);
    WriteLog(session.info.userName + " ghi tệp " + folder_.clientPath(file));
    // An empty reply means success; failure is an exception.
    return {};
}

std::string FileService::remove(const ServerSession& session, const std::string& payload) const {
    auto path = folder_.resolve(decodePath(payload));
    folder_.remove(path);
    WriteLog(session.info.userName + " xóa " + folder_.clientPath(path));
    return {};
}

std::string FileService::call(const ServerSession&, const std::string& payload) const {
    auto call = decodeFunctionCall(payload);
    // Only the copy is put in capitals, so "Backup" matches while error texts keep the client's
    // spelling.
    std::string name = upper(call.name);
    if (name == kBackup) {
        requireArguments(call, 1);
        return encode(assets_.backup(call.arguments[0]));
    }
    if (name == kRestore) {
        requireArguments(call, 2);
        // The second argument is a switch: 1 gives true, while 0, 2 or -1 give false.
        return encode(FunctionResult{assets_.restore(call.arguments[0], integerArgument(call, 1) == 1), {}});
    }
    if (name == kMerge) {
        requireArguments(call, 1);
        return encode(FunctionResult{assets_.merge(call.arguments[0]), {}});
    }
    throw std::runtime_error("Máy chủ không có hàm " + call.name);
}

std::string FileService::exportTable(const ServerSession&, const std::string& payload) const {
    auto request = decodeTableExportRequest(payload);
    // Table and unit are passed on as the request names them, and the path that comes back is the
    // whole reply.
    return encodePath(assets_.exportTable(request.table, request.unit));
}

std::string FileService::importTable(const ServerSession&, const std::string& payload) const {
    auto request = decodeTableImportRequest(payload);
    // The reply carries the row count that the import returns.
    return encodeRowCount(assets_.importTable(request.path, request.table));
}
