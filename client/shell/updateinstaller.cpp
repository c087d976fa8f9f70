/*
 * Installs a package in stages: the entry list is read and checked, the files are unpacked into a
 * staging folder, and swapIn renames them into the program folder. The checked entries drive both
 * later stages. SwapJournal records a change once it has been made; when swapIn catches an
 * UpdateError or a filesystem error, the journal is undone from the end and the exception tells
 * whether that succeeded. install creates and removes both working folders, and keeps the backup
 * when the undo was incomplete.
 */
#include "updateinstaller.h"

#include "dailylog.h"
#include "wzfiles.h"
#include "ziparchive.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct ZipCloser {
    // The archive is opened for reading, so it is discarded rather than closed with changes to
    // write.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

std::string packageName(const fs::path& package) {
    return package.filename().string();
}

bool isReserved(const fs::path& relative) {
    // Just the first path component counts: ".update-backup-1/a" is reserved,
    // "data/.update-backup-1" is not.
    const std::string first = relative.begin()->string();
    return first.rfind(UpdateInstaller::kStagingPrefix, 0) == 0 ||
           first.rfind(UpdateInstaller::kBackupPrefix, 0) == 0;
}

// What was done to the program folder, in order, so that a failure can undo it backwards.
class SwapJournal {
public:
    void createdFolder(const fs::path& folder) { steps_.push_back({Kind::CreatedFolder, folder, {}}); }
    void movedAside(const fs::path& target, const fs::path& backup) {
        steps_.push_back({Kind::MovedAside, target, backup});
    }
    void placed(const fs::path& target) { steps_.push_back({Kind::Placed, target, {}}); }

    // True when every step was undone.
    bool undo() const {
        bool complete = true;
        // Backwards, because later steps depend on earlier ones: a new file must go before the old
        // one returns to its name, and a created folder must be empty again before remove can
        // delete it.
        for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
            std::error_code error;
            switch (step->kind) {
            case Kind::Placed:
                fs::remove(step->target, error);
                break;
            case Kind::MovedAside:
                fs::rename(step->backup, step->target, error);
                break;
            case Kind::CreatedFolder:
                fs::remove(step->target, error);
                break;
            }
            // A failed step is logged and the loop goes on, so that as much as possible is
            // restored.
            if (error) {
                complete = false;
                WriteLog("Không hoàn lại được " + step->target.string() + ": " + error.message());
            }
        }
        return complete;
    }

private:
    enum class Kind { CreatedFolder, MovedAside, Placed };
    struct Step {
        Kind kind;
        fs::path target;
        fs::path backup;
    };
    std::vector<Step> steps_;
};

// Makes `folder` (inside root) exist as a real folder, creating what is missing. A link anywhere on the way
// could lead outside the program folder, so it stops the update.
void ensureFolder(const fs::path& root, const fs::path& relativeFolder, SwapJournal& journal) {
    fs::path current = root;
    // One level at a time, so that each new folder gets its own journal step, parent before child.
    // For a file at the top level relativeFolder is empty and the loop does nothing.
    for (const auto& part : relativeFolder) {
        current /= part;
        // symlink_status looks at the link itself; status would follow it and report the folder
        // behind it.
        const auto status = fs::symlink_status(current);
        if (fs::is_symlink(status))
            throw UpdateError("Thư mục " + current.string() +
                              " là một liên kết, không cập nhật qua liên kết ra ngoài thư mục chương trình");
        if (!fs::exists(status)) {
            fs::create_directory(current);
            journal.createdFolder(current);
        } else if (!fs::is_directory(status)) {
            throw UpdateError("Không tạo được thư mục " + current.string() + ": đã có một tệp cùng tên");
        }
    }
}

} // namespace

UpdateInstaller::UpdateInstaller(fs::path programFolder) : programFolder_(std::move(programFolder)) {}

std::vector<UpdateInstaller::Entry> UpdateInstaller::readEntries(const fs::path& package) const {
    const std::string name = packageName(package);
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the archive's headers with its central directory, so an
    // inconsistent file fails here, before anything is created.
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(package.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive)
        throw UpdateError("Gói cập nhật " + name + " bị hỏng hoặc không phải tệp ZIP");

    std::vector<Entry> entries;
    std::set<fs::path> seen;
    bool hasFile = false;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* entryName = zip_get_name(archive.get(), index, 0);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (!entryName ||
            zip_file_get_external_attributes(archive.get(), index, 0, &system, &attributes) != 0)
            throw UpdateError("Gói cập nhật " + name + " bị hỏng");
        Entry entry;
        entry.name = entryName;
        // Only archives made on Unix carry a file type and permissions; others hold plain files and folders.
        const mode_t mode = system == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
        // The upper 16 bits hold the Unix mode: attributes 0x81ED0000 give 0100755, a regular
        // executable file. A mode of 0 passes both type tests.
        if (S_ISLNK(mode))
            throw UpdateError("Gói cập nhật có liên kết tượng trưng, không được phép: " + entry.name);
        if ((mode & S_IFMT) != 0 && !S_ISREG(mode) && !S_ISDIR(mode))
            throw UpdateError("Gói cập nhật có mục không phải tệp thường: " + entry.name);
        // Without a Unix mode, the trailing separator is what marks a folder; either slash is
        // accepted.
        entry.directory = S_ISDIR(mode) || entry.name.ends_with('/') || entry.name.ends_with('\\');
        entry.executable = (mode & 0111) != 0;
        try {
            // With an empty root the checked path stays relative, so it can be joined to the
            // staging, backup and program folders alike.
            entry.relative = ZipArchive::safeEntryPath({}, entry.name);
        } catch (const ZipError&) {
            throw UpdateError("Gói cập nhật có tên tệp ra ngoài thư mục chương trình: " + entry.name);
        }
        if (isReserved(entry.relative))
            throw UpdateError("Gói cập nhật có tên tệp không được phép: " + entry.name);
        // Compared as paths, not as spelled. A second file with the same path would overwrite the
        // first in staging, and its later rename would find nothing left to move.
        if (!seen.insert(entry.relative).second)
            throw UpdateError("Gói cập nhật có hai mục cùng tên: " + entry.name);
        hasFile = hasFile || !entry.directory;
        entries.push_back(std::move(entry));
    }
    // A package of folders alone counts as empty.
    if (!hasFile)
        throw UpdateError("Gói cập nhật " + name + " không có tệp nào");
    return entries;
}

void UpdateInstaller::unpack(const fs::path& package, const std::vector<Entry>& entries,
                             const fs::path& staging) const {
    try {
        const ZipArchive archive = ZipArchive::openForReading(package.string());
        for (const Entry& entry : entries) {
            const fs::path destination = staging / entry.relative;
            if (entry.directory) {
                fs::create_directories(destination);
                continue;
            }
            // An archive need not list the folders of its files, so they are created here as well.
            fs::create_directories(destination.parent_path());
            // The archive is asked by its own spelling, while the destination uses the checked
            // path.
            archive.extractEntry(entry.name, destination.string());
            // Of the archive's mode just the executable bit is kept: 0100700 becomes 0755 and
            // 0100600 becomes 0644. Other permission bits, such as set-user-ID, are dropped.
            fs::permissions(destination, entry.executable ? fs::perms(0755) : fs::perms(0644),
                            fs::perm_options::replace);
        }
    } catch (const ZipError& error) {
        throw UpdateError(error.what());
    } catch (const fs::filesystem_error& error) {
        throw UpdateError("Không giải nén được vào " + staging.string() + ": " + error.code().message());
    }
}

void UpdateInstaller::swapIn(const std::vector<Entry>& entries, const fs::path& staging,
                             const fs::path& backup, bool& backupStillNeeded) const {
    SwapJournal journal;
    // This lambda always throws. The undo runs first, because its outcome decides the message, the
    // folderUnchanged flag and whether install may delete the backup.
    auto fail = [&](const std::string& reason) {
        backupStillNeeded = !journal.undo();
        if (backupStillNeeded)
            throw UpdateError(reason + ". Không khôi phục được hết, các tệp cũ còn trong " + backup.string(),
                              false);
        throw UpdateError(reason);
    };
    try {
        for (const Entry& entry : entries) {
            if (entry.directory) {
                ensureFolder(programFolder_, entry.relative, journal);
                continue;
            }
            ensureFolder(programFolder_, entry.relative.parent_path(), journal);
            const fs::path target = programFolder_ / entry.relative;
            // Again without following links: an existing link at the target is itself moved aside,
            // and the file it points to is left alone.
            const auto status = fs::symlink_status(target);
            if (fs::is_directory(status))
                throw UpdateError("Không thay được " + target.string() + ": đó là một thư mục");
            if (fs::exists(status)) {
                // The backup mirrors the relative paths, so files of the same name from different
                // folders don't collide.
                const fs::path aside = backup / entry.relative;
                fs::create_directories(aside.parent_path());
                fs::rename(target, aside);
                // Recorded only after the rename succeeded; otherwise undo would try to bring back
                // a file that was never moved. The same holds for placed below.
                journal.movedAside(target, aside);
            }
            fs::rename(staging / entry.relative, target);
            journal.placed(target);
        }
    } catch (const UpdateError& error) {
        fail(error.what());
    } catch (const fs::filesystem_error& error) {
        fail("Không thay được tệp " + error.path1().string() + ": " + error.code().message());
    }
}

fs::path UpdateInstaller::makeWorkFolder(const char* prefix) const {
    const QString folder = CreatePrivateFolder(QString::fromStdString(programFolder_.string()), prefix);
    if (folder.isEmpty())
        throw UpdateError("Không tạo được thư mục làm việc trong thư mục chương trình " +
                          programFolder_.string() + " (không có quyền ghi?)");
    return fs::path(folder.toStdString());
}

void UpdateInstaller::install(const fs::path& verifiedPackage) {
    // Reading comes before any working folder is made, so a refused package leaves nothing to
    // clean up.
    const std::vector<Entry> entries = readEntries(verifiedPackage);
    const fs::path staging = makeWorkFolder(kStagingPrefix);
    // Stays empty until unpacking has succeeded; removeFolder skips an empty path, so the handler
    // below can run at any stage.
    fs::path backup;
    bool backupStillNeeded = false;
    auto removeFolder = [](const fs::path& folder) {
        std::error_code error;
        // remove_all reports failure as the largest uintmax_t. It is just logged, so a leftover
        // folder neither fails a finished installation nor replaces the exception being passed on.
        if (!folder.empty() && fs::remove_all(folder, error) == static_cast<std::uintmax_t>(-1))
            WriteLog("Không xóa được thư mục " + folder.string() + ": " + error.message());
    };
    try {
        unpack(verifiedPackage, entries, staging);
        backup = makeWorkFolder(kBackupPrefix);
        swapIn(entries, staging, backup, backupStillNeeded);
    } catch (...) {
        removeFolder(staging);
        // Old files that the roll-back could not put back stay there for the administrator.
        if (!backupStillNeeded)
            removeFolder(backup);
        throw;
    }
    removeFolder(staging);
    removeFolder(backup);
}
