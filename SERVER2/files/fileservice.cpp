/*
 * Serves file requests and the asset functions, each within the part of the work folder that
 * belongs to the session's unit. registerWith ties wire operations to member functions. A file
 * request is decoded, narrowed to the unit by unitFolder, turned into a real path by resolve and
 * checked for rights before the file is used. put, backup and table export also pass quota_, which
 * handlers running at once share. Failures travel as exceptions, and several handlers rewrite
 * their text so that it shows the client's path names.
 */
#include "fileservice.h"

#include "applicationserver.h"
#include "dailylog.h"
#include "serverlog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <memory>

using namespace FileMessages;

namespace {

// On Linux /proc/self/exe is a link to the running executable, so with nothing configured a
// program at /opt/app/server gives /opt/app, whatever the current directory is.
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
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Must run before call.arguments is indexed, since operator[] checks nothing. It sets a minimum
// only: surplus arguments pass and are ignored.
void requireArguments(const FunctionCall& call, std::size_t count) {
    if (call.arguments.size() < count)
        throw std::runtime_error("Hàm " + call.name + " cần " + std::to_string(count) + " tham số");
}

int integerArgument(const FunctionCall& call, std::size_t index) {
    const std::string& text = call.arguments[index];
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The second test demands that the whole text was used: "12" gives 12, while "12a" stops at
    // the "a" and is refused. Empty text, a leading space or "+", and values outside int are
    // refused too.
    if (error != std::errc() || end != text.data() + text.size())
        throw std::runtime_error("Tham số thứ " + std::to_string(index + 1) + " của hàm " + call.name +
                                 " phải là số nguyên: " + text);
    return value;
}

} // namespace

void requireAdmin(const ServerSession& session) {
    if (!session.isAdmin())
        throw std::runtime_error("Chỉ người quản trị hệ thống được dùng chức năng này");
}

// The functions name a unit for the asset program's sake; only the session's own is served.
const std::string& sessionUnit(const ServerSession& session, const std::string& named) {
    // An empty name stands for the session's own unit. The result refers to the string inside the
    // session, so it must not outlive it.
    if (!named.empty() && named != session.info.unit)
        throw std::runtime_error("Chỉ được làm việc với dữ liệu của đơn vị " + session.info.unit);
    return session.info.unit;
}

// options_ is declared first in the class, so it is already filled when the folder, the transfer
// and the quota are built from it. Here folder_ is still the top folder, so the removal covers
// every unit's part.
FileService::FileService(PgConnectionPool& pool, Options options)
    : options_(std::move(options)), folder_(programFolderOf(options_.programFolder)),
      assets_(pool, {options_.assetSchema, options_.maxFileSize}), quota_(options_.unitQuota) {
    // What a stopped or killed server left behind goes now, not only when it has aged.
    folder_.removeWorkFoldersOlderThan(std::chrono::seconds(0));
}

BkrmFolder FileService::unitFolder(const ServerSession& session) const {
    // There is no timer: aged work folders of a unit go when one of its requests comes in, before
    // that request resolves a path.
    BkrmFolder folder = folder_.forUnit(session.info.unit);
    folder.removeWorkFoldersOlderThan(options_.workFolderAge);
    return folder;
}

void FileService::requireRightsTo(const ServerSession& session, const BkrmFolder& folder,
                                  const std::filesystem::path& path) const {
    // Expects a path that resolve() has returned; paths outside work folders are open to each user
    // of the unit.
    if (folder.inWorkFolder(path))
        requireAdmin(session);
}

void FileService::registerWith(ApplicationServer& server) const {
    // The handlers share this one copy, which lives as long as any of them. Its quota still counts
    // together with the original's, because reservations are kept per folder path for the whole
    // process.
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

std::string FileService::list(const ServerSession& session, const std::string& payload) const {
    auto folder = unitFolder(session);
    auto path = folder.resolve(decodePath(payload));
    requireRightsTo(session, folder, path);
    auto entries = folder.list(path);
    // The check above covers only the folder being listed. Work folders inside it are dropped here
    // for ordinary users; a plain file stays, even if its name looks like one.
    if (!session.isAdmin())
        std::erase_if(entries,
                      [&](const Entry& e) { return e.folder && folder.inWorkFolder(path / e.name); });
    return encode(entries);
}

std::string FileService::get(const ServerSession& session, const std::string& payload) const {
    auto folder = unitFolder(session);
    auto path = folder.resolve(decodePath(payload));
    requireRightsTo(session, folder, path);
    return folder.readFile(path, options_.maxFileSize);
}

std::string FileService::put(const ServerSession& session, const std::string& payload) const {
    auto folder = unitFolder(session);
    auto request = decodePutRequest(payload);
    auto file = folder.resolve(request.path);
    requireRightsTo(session, folder, file);
    if (request.content.size() > options_.maxFileSize)
        throw std::runtime_error("Tệp " + folder.clientPath(file) + " lớn quá giới hạn của máy chủ");
    // The reservation needs a name: an unnamed one would be given back before the write began. A
    // file about to be replaced still counts, so overwriting 50 MB with 50 MB needs another 50 MB
    // of room.
    auto held = quota_.reserve(folder, request.content.size());
    try {
        folder.writeFile(file, request.content);
    } catch (const std::exception& e) {
        throw std::runtime_error(folder.hideServerPath(e.what()));
    }
    WriteServerLog(session.info.userName + " ghi tệp " + folder.clientPath(file) + " của đơn vị " +
                   session.info.unit);
    return {};
}

std::string FileService::remove(const ServerSession& session, const std::string& payload) const {
    auto folder = unitFolder(session);
    auto path = folder.resolve(decodePath(payload));
    requireRightsTo(session, folder, path);
    folder.remove(path);
    WriteServerLog(session.info.userName + " xóa " + folder.clientPath(path) + " của đơn vị " +
                   session.info.unit);
    return {};
}

std::string FileService::call(const ServerSession& session, const std::string& payload) const {
    auto call = decodeFunctionCall(payload);
    std::string name = upper(call.name);
    // Unknown names are turned away first, with the same answer for every user. Past this test the
    // name is one of three, which is why the last branch needs no comparison.
    if (name != kBackup && name != kRestore && name != kMerge)
        throw std::runtime_error("Máy chủ không có hàm " + call.name);
    requireAdmin(session);
    auto folder = unitFolder(session);
    try {
        if (name == kBackup) {
            requireArguments(call, 1);
            const std::string& unit = sessionUnit(session, call.arguments[0]);
            // The archive's size is not known yet, so adding 0 only asks whether the unit is
            // already over its quota; exactly full still passes.
            quota_.reserve(folder, 0);
            auto result = assets_.backup(folder, unit);
            try {
                quota_.reserve(folder, 0); // the archive written counts now
            } catch (const std::exception&) {
                // With a quota of 2048 MB and 1900 MB used, a 300 MB archive passes the first
                // check and fails the second. The folder holding it is then removed, so that the
                // failed backup takes up no room, and the quota error goes on to the outer catch.
                folder.remove(folder.resolve(result.result).parent_path());
                throw;
            }
            return encode(result);
        }
        if (name == kRestore) {
            requireArguments(call, 2);
            // Only the number 1 switches the flag on; any other integer means false. Text that is
            // no integer throws before restore starts.
            return encode(FunctionResult{
                assets_.restore(folder, session.info.unit, call.arguments[0], integerArgument(call, 1) == 1),
                {}});
        }
        requireArguments(call, 1);
        return encode(FunctionResult{assets_.merge(folder, session.info.unit, call.arguments[0]), {}});
    } catch (const std::exception& e) {
        throw std::runtime_error(folder.hideServerPath(e.what()));
    }
}

std::string FileService::exportTable(const ServerSession& session, const std::string& payload) const {
    requireAdmin(session);
    auto folder = unitFolder(session);
    auto request = decodeTableExportRequest(payload);
    const std::string& unit = sessionUnit(session, request.unit);
    // Checked only beforehand: what the export writes counts from the next reservation on.
    quota_.reserve(folder, 0);
    try {
        return encodePath(assets_.exportTable(folder, request.table, unit));
    } catch (const std::exception& e) {
        throw std::runtime_error(folder.hideServerPath(e.what()));
    }
}

std::string FileService::importTable(const ServerSession& session, const std::string& payload) const {
    requireAdmin(session);
    auto folder = unitFolder(session);
    auto request = decodeTableImportRequest(payload);
    try {
        // The unit is taken from the session, so there is no named unit to compare as in
        // exportTable.
        return encodeRowCount(assets_.importTable(folder, session.info.unit, request.path, request.table));
    } catch (const std::exception& e) {
        throw std::runtime_error(folder.hideServerPath(e.what()));
    }
}
