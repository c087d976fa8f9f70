/*
 * Dumps a database with pg_dump into a private folder, checks that the script is whole and packs
 * it into an encrypted ZIP that gets its final name by a rename. BackupPg() drives this in a fixed
 * order: leftovers of dead processes go first, then come the checks of tool, password and folder,
 * the dump, the test of its end, and pack(). The helpers below pack() throw on failure, and
 * BackupPg() turns those exceptions and its own refusals into a BackupResult through failure(),
 * which also logs them. The process id in the hidden archive's name lets a later run tell a dead
 * writer from a running one.
 */
#include "databasebackup.h"

#include "dailylog.h"
#include "pgtool.h"
#include "privatetempfolder.h"
#include "serverlog.h"
#include "ziparchive.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The folder of one backup's plain script: the owner's process id tells a leftover from a backup running now.
constexpr const char* kWorkPrefix = "zared4-backup-";

// The last line pg_dump writes into a plain script; a script without it was cut short.
constexpr const char* kDumpCompleteMarker = "-- PostgreSQL database dump complete";
constexpr int kFastestDeflate = 1;

// localtime_r fills the caller's own struct, so threads do not share a static buffer as they would
// with localtime.
std::tm localNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// The program-wide short date and long time: dd/mm/yyyy hh:nn:ss.
std::string stamp() {
    std::tm local = localNow();
    char text[32];
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
    return text;
}

// The log gets the heading with the time and the detail's first line; the caller gets the whole detail.
BackupResult failure(const std::string& heading, const std::string& detail) {
    WriteServerLog(heading + stamp());
    // For a detail of one line find() gives npos, and substr() then takes the whole text.
    WriteServerLog("Chi tiết lỗi: " + detail.substr(0, detail.find('\n')));
    return {{}, detail};
}

// Opening at the end makes tellg() the file size, so only the last 256 bytes are read however
// large the script is. A file of 10000 bytes is read from offset 9744, one of 100 bytes from 0.
// The marker may stand anywhere in that tail, as pg_dump writes a few more characters after it. An
// empty file gives an empty tail and so false.
bool endsWithMarker(const std::string& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    std::streamoff size = in.tellg();
    std::streamoff tail = std::min<std::streamoff>(size, 256);
    std::string end(static_cast<size_t>(tail), '\0');
    in.seekg(size - tail);
    in.read(end.data(), tail);
    // A short read sets the stream's fail bit, so a file that could not be read to its end counts
    // as incomplete.
    return in && end.find(kDumpCompleteMarker) != std::string::npos;
}

// The flags let one function flush both a file and a directory; fsync needs no write access, so
// read-only descriptors do.
void syncPath(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        throw std::runtime_error("Không ghi được " + path + " xuống đĩa: " + std::strerror(errno));
}

// A file name reserved in the target folder; removed again unless it was renamed into place.
class ReservedFile {
public:
    explicit ReservedFile(const fs::path& pattern) : path_(pattern.string()) {
        // mkstemp writes the unique ending over the six X's inside path_ itself and creates the
        // file. The descriptor is closed at once because only the reserved name is needed; the
        // archive is written by path.
        int fd = mkstemp(path_.data());
        if (fd < 0)
            throw std::runtime_error("Không tạo được tệp trong " + pattern.parent_path().string() + ": " +
                                     std::strerror(errno));
        ::close(fd);
    }
    // An empty path_ means moveTo() succeeded and the file now belongs to its final name.
    ~ReservedFile() {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    ReservedFile(const ReservedFile&) = delete;
    ReservedFile& operator=(const ReservedFile&) = delete;

    const std::string& path() const { return path_; }
    void moveTo(const std::string& target) {
        // rename() replaces an existing target in one step but works only within one file system,
        // which is why the temporary file has to lie in the target's own folder. When it fails,
        // path_ stays set and the destructor removes the file.
        if (::rename(path_.c_str(), target.c_str()) != 0)
            throw std::runtime_error("Không đổi được tên tệp thành " + target + ": " + std::strerror(errno));
        path_.clear();
    }

private:
    std::string path_;
};

} // namespace

DatabaseBackup::DatabaseBackup(Options options) : options_(std::move(options)) {}

// tm_year counts from 1900 and tm_mon from 0, hence the two corrections. The fixed widths make the
// names sort by time, and the prefix and digits must keep matching the pattern in
// removePartialArchives().
std::string DatabaseBackup::archiveName(const std::tm& t) {
    char name[64];
    std::snprintf(name, sizeof name, "DULIEU_ZARED4_%04d_%02d_%02d_%02d_%02d_%02d.zip", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return name;
}

// archivePath must include its folder: the temporary file and the last directory flush both use
// parent_path(), which is empty for a bare file name.
void DatabaseBackup::pack(const std::string& script, const std::string& archivePath) const {
    fs::path target(archivePath);
    // Hidden and without the .zip ending, so that no one takes a half-written archive for a backup; the
    // process id tells the next backup whether its writer is gone.
    ReservedFile temporary(target.parent_path() /
                           ("." + target.filename().string() + "." + std::to_string(::getpid()) + ".XXXXXX"));
    auto archive = ZipArchive::create(temporary.path());
    archive.addFile(kEntryName, script, options_.archivePassword, kFastestDeflate);
    archive.commit();
    // The contents must reach the disk before the rename; otherwise a power cut could leave the
    // final name on an incomplete file.
    syncPath(temporary.path(), O_RDONLY);
    temporary.moveTo(archivePath);
    // The new name is an entry of the directory, so it survives a crash for certain only once the
    // directory itself is flushed.
    syncPath(target.parent_path().string(), O_RDONLY | O_DIRECTORY);
}

void DatabaseBackup::removePartialArchives(const std::string& folder) {
    // The captured group is the process id: a name ending in ".zip.4321.a1B2c3" gives "4321". A
    // finished archive has no leading dot and nothing after ".zip", so it cannot match.
    static const std::regex kPartial(R"(\.DULIEU_ZARED4_[0-9_]+\.zip\.([0-9]+)\..+)");
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        const std::string name = item.path().filename().string();
        std::smatch match;
        struct stat info {};
        // lstat does not follow a symbolic link, so a link with a matching name fails the
        // regular-file test. The file must also belong to this user and its writer must be gone
        // before it is removed.
        if (!std::regex_match(name, match, kPartial) || ::lstat(item.path().c_str(), &info) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || !PrivateTempFolder::processGone(match[1]))
            continue;
        if (fs::remove(item.path(), ec))
            WriteServerLog("Xóa tệp sao lưu dở dang: " + item.path().string());
    }
}

void DatabaseBackup::removeLeftovers(const std::string& workFolder) {
    for (const auto& folder : PrivateTempFolder::removeLeftovers(workFolder, kWorkPrefix))
        WriteServerLog("Xóa thư mục sao lưu còn sót: " + folder);
}

BackupResult DatabaseBackup::BackupPg(const std::string& folder) const {
    const std::string heading = "Sao lưu lỗi: ";
    removeLeftovers(options_.workFolder);
    PgTool pgDump(options_.pgDumpPath, options_.account);
    if (!pgDump.exists())
        return failure(heading, "Không có file" + options_.pgDumpPath);
    if (options_.archivePassword.empty())
        return failure(heading, "Chưa có mật khẩu của tệp sao lưu");
    std::error_code ec;
    // The error code is not looked at here, since the directory test that follows decides the
    // outcome, also for a folder that existed before.
    fs::create_directories(folder, ec);
    if (folder.empty() || !fs::is_directory(folder, ec))
        return failure(heading, "Không tạo được thư mục sao lưu");

    removePartialArchives(folder);
    // The absolute path gives pack() the parent folder it needs, and the name holds the time the
    // backup began, not the time it ended.
    std::string archivePath = (fs::absolute(folder, ec) / archiveName(localNow())).string();
    WriteServerLog("Bắt đầu sao lưu: " + stamp());
    try {
        // The folder object lives until the end of this try block, so the plain script is still
        // there for pack() and goes on every way out.
        PrivateTempFolder work(options_.workFolder, PrivateTempFolder::forThisProcess(kWorkPrefix));
        std::string script = work.file(kEntryName);
        // pg_dump reads a bare number here as milliseconds: the default of 60 seconds becomes
        // 60000.
        const auto lockWait = std::chrono::milliseconds(options_.lockWaitTimeout).count();
        // "-E UTF8" fixes the script's encoding whatever the database uses. A rowsPerInsert of
        // 1000 gives "--rows-per-insert=1000", while 1 or less falls back to "--inserts" with one
        // row a statement.
        auto dump =
            pgDump.run(options_.database, {"-E", "UTF8",
                                           options_.rowsPerInsert > 1
                                               ? "--rows-per-insert=" + std::to_string(options_.rowsPerInsert)
                                               : std::string("--inserts"),
                                           "--lock-wait-timeout=" + std::to_string(lockWait), "-f", script});
        // pg_dump applies the lock wait as a statement time-out on its LOCK TABLE.
        if (dump.exitCode != 0 && dump.output.find("LOCK TABLE") != std::string::npos &&
            dump.output.find("timeout") != std::string::npos)
            return failure(heading, "Có bảng dữ liệu đang bị khóa quá " +
                                        std::to_string(options_.lockWaitTimeout.count()) +
                                        " giây nên không sao lưu được; hãy thử lại khi không còn ai ghi dữ "
                                        "liệu.\n" +
                                        pgDump.failureText(dump));
        if (dump.exitCode != 0)
            return failure(heading, pgDump.failureText(dump));
        // An exit code of 0 alone is not enough; the script must also carry pg_dump's closing line
        // before it is packed.
        if (!endsWithMarker(script))
            return failure(heading, "Tệp dữ liệu pg_dump ghi ra không đầy đủ");

        WriteServerLog("Nén file sao lưu... " + stamp());
        // The inner try gives packing errors their own heading; the outer handler would log them
        // under the general one.
        try {
            pack(script, archivePath);
        } catch (const std::exception& e) {
            return failure("Nén file sao lưu lỗi: ", e.what());
        }
    } catch (const std::exception& e) {
        return failure(heading, e.what());
    }
    WriteServerLog("Sao lưu xong: " + archivePath);
    return {archivePath, {}};
}
