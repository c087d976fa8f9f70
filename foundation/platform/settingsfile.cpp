/*
 * Loads and saves "key=value" settings files and checks the numbers found in them. read() looks at
 * the file's mode before opening it and turns the lines into a sorted map; text() does the
 * reverse, and its result is what replace() can put on disk through a temporary file and a rename.
 * folderOwner() supplies an owner that replace() accepts. The functions share no state, and
 * failures are thrown with a message for the user.
 */
#include "settingsfile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace SettingsFile {

namespace {

void refuse(const std::string& path, const std::string& fix) {
    throw std::runtime_error("Tệp cấu hình " + path +
                             " chứa mật khẩu nhưng người khác đọc hoặc sửa được; hãy chạy \"" + fix +
                             "\" rồi mở lại chương trình");
}

// Each case masks the bits its rule forbids. Mode 0640 fails for Owner (0640 & 077 = 040) but
// passes for OwnerAndGroup (0640 & 027 = 0).
void checkMode(const std::string& path, mode_t mode, Readers readers) {
    switch (readers) {
    case Readers::Owner:
        if ((mode & (S_IRWXG | S_IRWXO)) != 0)
            refuse(path, "chmod 600 " + path);
        break;
    case Readers::OwnerAndGroup:
        if ((mode & (S_IWGRP | S_IRWXO)) != 0)
            refuse(path, "chmod 640 " + path);
        break;
    case Readers::Everyone:
        if ((mode & (S_IWGRP | S_IWOTH)) != 0)
            throw std::runtime_error("Tệp cấu hình " + path +
                                     " để người khác sửa được; hãy chạy \"chmod 644 " + path + "\"");
        break;
    }
}

} // namespace

std::optional<Values> read(const std::string& path, Readers readers) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    checkMode(path, info.st_mode, readers);
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("Không đọc được tệp cấu hình " + path +
                                 (errno == EACCES ? ": tài khoản này không có quyền đọc" : ""));
    Values values;
    std::string line;
    while (std::getline(in, line)) {
        // A file saved with Windows line ends leaves a '\r' after getline, which would otherwise
        // become part of the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // The split is at the first '=', so "a=b=c" gives key "a" and value "b=c". Spaces are
        // kept, and a line without '=' is skipped.
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

std::string text(const std::string& comment, const Values& values) {
    std::string out = "# " + comment + "\n";
    for (const auto& [key, value] : values)
        out += key + "=" + value + "\n";
    return out;
}

Owner folderOwner(const std::string& path) {
    fs::path folder = fs::absolute(path);
    struct stat info {};
    // Climbs until something exists: with only /a present, /a/b/c takes two steps. The root is its
    // own parent, which ends the loop.
    while (::stat(folder.c_str(), &info) != 0 && folder.has_parent_path() && folder != folder.parent_path())
        folder = folder.parent_path();
    return {info.st_uid, info.st_gid};
}

void replace(const std::string& path, const std::string& content, mode_t mode,
             const std::optional<Owner>& owner) {
    const fs::path file(path);
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    // The folders made here belong to the file's owner too, or it could not reach its own file.
    std::vector<fs::path> missing;
    // Must run before create_directories(), after which nothing would be missing any more.
    for (fs::path f = folder; !f.empty() && !fs::exists(f); f = f.parent_path())
        missing.push_back(f);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (owner)
        for (const auto& made : missing)
            if (::chown(made.c_str(), owner->uid, owner->gid) != 0)
                throw std::runtime_error("Không ghi được tệp cấu hình " + path);
    // The temporary file sits beside the target, so the rename stays within one file system.
    fs::path temp = file;
    temp += ".new";
    // Private from the start: the mode is set before a byte is written.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("Không ghi được tệp cấu hình " + path);
    // The steps stop at the first failure, and a short write counts as one. fchmod() sets the
    // exact mode whatever the umask, and fsync() puts the data on disk before the rename makes it
    // visible.
    const bool written =
        (!owner || ::fchown(fd, owner->uid, owner->gid) == 0) && ::fchmod(fd, mode) == 0 &&
        ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        fs::remove(temp, ec);
        throw std::runtime_error("Không ghi được tệp cấu hình " + path);
    }
    fs::rename(temp, file);
}

long long positiveNumber(const std::string& key, const std::string& text, long long fallback) {
    if (text.empty())
        return fallback;
    std::size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // `used` must cover the whole text: "12x" parses as 12 with used = 2 against a size of 3, and
    // is refused. Text that is no number, or overflows, arrives here with used = 0.
    if (used != text.size() || value <= 0)
        throw std::runtime_error("Thiết lập " + key + " phải là số nguyên dương: \"" + text + "\"");
    return value;
}

std::optional<int> days(const std::string& key, const std::string& text) {
    if (text.empty())
        return std::nullopt;
    // The cap comes before the cast, so a huge number cannot overflow int: 100000 becomes 36500.
    return static_cast<int>(std::min(positiveNumber(key, text, 0), 36500LL));
}

} // namespace SettingsFile
