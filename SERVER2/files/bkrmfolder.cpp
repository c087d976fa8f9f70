/*
 * Maps the paths a client names to real files under one root folder and does the file work there.
 * Client text enters through resolve(), which refuses whatever would leave the root; the other
 * methods take the resulting path, and clientPath() turns it back into the client's form for
 * replies and errors. forUnit() narrows the top folder to one unit's subfolder, and work folders
 * with random names are created only inside such a unit folder. Their fixed name pattern is what
 * later lets the age sweep tell them from ordinary folders.
 */
#include "bkrmfolder.h"

#include "systemerrortext.h"
#include "textfold.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Repeats only what the client sent, so the message does not show where the root lies on the
// server.
std::runtime_error refused(const std::string& relative) {
    return std::runtime_error("Đường dẫn không hợp lệ hoặc nằm ngoài thư mục BKRM: " + relative);
}

// Names that would forge log lines or that no client could show are refused outright.
bool isPrintableUtf8(const std::string& text) {
    // Refuses the control characters below 0x20 and those from 0x7F to 0x9F; a line break in a
    // name, for instance, could start a made-up log line.
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = nextUtf8(text, i);
        if (!c.valid || c.code < 0x20 || (c.code >= 0x7F && c.code < 0xA0))
            return false;
        i += c.length;
    }
    return true;
}

// Compares whole path components, not characters: with the root /srv/BKRM, the path /srv/BKRM2/x
// fails at the last root component, though a text prefix test would accept it. The root itself
// counts as inside.
bool isInside(const fs::path& path, const fs::path& root) {
    auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return rootEnd == root.end();
}

std::string randomCapitals(std::size_t length) {
    std::string word;
    while (word.size() < length) {
        unsigned char bytes[32];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            throw std::runtime_error("Không lấy được số ngẫu nhiên");
        // The highest byte used, 233, gives 233 % 26 = 25, a Z. The bytes 234 to 255 would give 0
        // to 21 and so favour A to V. When too many are dropped, the outer loop draws another 32.
        for (unsigned char b : bytes) {
            // 234 = 9 * 26: dropping the bytes above keeps every letter equally likely.
            if (b < 234 && word.size() < length)
                word += static_cast<char>('A' + b % 26);
        }
    }
    return word;
}

std::runtime_error missing(const std::string& name) {
    return std::runtime_error("Không có tệp " + name);
}

// Reads errno, so it has to be called before another system call can overwrite it.
std::string systemError(const std::string& what, const std::string& name) {
    return what + " " + name + ": " + std::strerror(errno);
}

// Whole megabytes, rounded down: 192 << 20 gives "192 MB", and 1,572,864 bytes give "1 MB".
std::string sizeText(std::size_t bytes) {
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes) + " byte";
}

// write() may take only part of the data, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated. A result of 0 counts as failure, since retrying it could
// loop forever.
void writeAll(int fd, const std::string& content, const std::string& name) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error(systemError("Không ghi được tệp", name));
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

} // namespace

BkrmFolder::BkrmFolder(const std::string& programFolder) {
    fs::path root = fs::path(programFolder) / kName;
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec)
        throw std::runtime_error("Không tạo được thư mục " + root.string() + ": " + SystemErrorText(ec));
    // canonical() needs an existing path, hence the creation first. With links resolved here,
    // isInside() can compare the root with other resolved paths.
    root_ = fs::canonical(root);
}

// Works in two steps: the text is joined to the root component by component, then the result is
// checked again with links resolved. An empty text or "BKRM" alone yields the root itself, so
// callers that delete or write must guard against that.
fs::path BkrmFolder::resolve(const std::string& relative) const {
    std::string text = relative;
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    if (!isPrintableUtf8(text))
        throw std::runtime_error("Tên tệp hoặc thư mục có ký tự không hợp lệ (ký tự điều khiển hoặc không "
                                 "phải UTF-8)");
    // Refuses anything with a colon as its second character, so "C:\x" and "C:x" both fail.
    bool driveLetter = text.size() >= 2 && text[1] == ':';
    if (text.find('\0') != std::string::npos || text.starts_with("/") || driveLetter)
        throw refused(relative);
    fs::path lexical = root_;
    bool first = true;
    for (const auto& part : fs::path(text)) {
        if (part == "..")
            throw refused(relative);
        // Only the first real component may be the folder's own name: "BKRM\ABC\a.Z" becomes
        // ABC/a.Z below the root, while in "BKRM\BKRM\a.Z" the second BKRM is kept as a subfolder.
        bool skipped = part.empty() || part == "." || (first && part == kName);
        if (!part.empty() && part != ".")
            first = false;
        if (!skipped)
            lexical /= part;
    }
    std::error_code ec;
    // Resolves the links in the part that exists and accepts a tail that does not, so a file still
    // to be written can be named. A link inside the folder that points outside it is refused here.
    fs::path real = fs::weakly_canonical(lexical, ec);
    if (ec || !isInside(real, root_))
        throw refused(relative);
    // The path as named: deleting a link removes the link, not what it points to.
    return lexical;
}

// An empty path can only mean refusal, because a successful resolve() returns at least the root.
fs::path BkrmFolder::resolveOrEmpty(const std::string& relative) const noexcept {
    try {
        return resolve(relative);
    } catch (...) {
        return {};
    }
}

// Must accept exactly what randomCapitals(kWorkFolderNameLength) produces; otherwise the sweep
// would miss real work folders.
bool BkrmFolder::isWorkFolderName(const std::string& name) {
    return name.size() == kWorkFolderNameLength &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Looks only at the first component below the root, so the work folder itself and anything at any
// depth in it qualify. The root gives "." and does not.
bool BkrmFolder::inWorkFolder(const fs::path& path) const {
    const fs::path relative = path.lexically_relative(root_);
    return !top_ && !relative.empty() && isWorkFolderName(relative.begin()->string());
}

fs::path BkrmFolder::createWorkFolder() const {
    if (top_)
        throw std::logic_error("Thư mục làm việc chỉ nằm trong phần BKRM của một đơn vị");
    // mkdir() tests and creates in one step, so two calls that draw the same word cannot both get
    // the folder. Only a name already taken leads to another draw; any other error ends the
    // attempts at once.
    for (int attempt = 0; attempt < 10; ++attempt) {
        fs::path folder = root_ / randomCapitals(kWorkFolderNameLength);
        if (::mkdir(folder.c_str(), 0700) == 0)
            return folder;
        if (errno != EEXIST)
            throw std::runtime_error("Không tạo được thư mục " + clientPath(folder) + ": " +
                                     std::strerror(errno));
    }
    throw std::runtime_error("Không tạo được thư mục làm việc trong " + std::string(kName));
}

// Bytes other than letters, digits, '-' and '_' become '%' and two hex digits: "A.1/2" gives
// "A%2E1%2F2". Since '%' itself is encoded too, different codes do not collide, and ".." cannot
// come out as a parent folder.
std::string BkrmFolder::unitFolderName(const std::string& unit) {
    static const char* hex = "0123456789ABCDEF";
    std::string name;
    for (unsigned char c : unit) {
        if (std::isalnum(c) || c == '-' || c == '_') {
            name += static_cast<char>(c);
        } else {
            name += '%';
            name += hex[c >> 4];
            name += hex[c & 0xF];
        }
    }
    return name;
}

BkrmFolder BkrmFolder::forUnit(const std::string& unit) const {
    // An empty code would give an empty name, and with it the top folder that holds every unit's
    // files.
    if (unit.empty())
        throw std::runtime_error("Phiên làm việc không có mã đơn vị");
    fs::path folder = root_ / unitFolderName(unit);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("Không tạo được thư mục BKRM của đơn vị " + unit + ": " +
                                 std::strerror(errno));
    std::error_code ec;
    // mkdir() reports EEXIST for a file or a link as well, so the kind is checked here. A link
    // would also break the rule that root_ is a resolved path, because the constructor used below
    // is handed the folder directly.
    if (fs::is_symlink(folder, ec) || !fs::is_directory(folder, ec))
        throw std::runtime_error("Thư mục BKRM của đơn vị " + unit + " không dùng được");
    return BkrmFolder(AtRoot{}, folder);
}

// Adds up the regular files at every depth and leaves out the temporaries of writeFile(), which
// carry kWritingPrefix. Linked folders are not entered; an error in the walk ends it with the sum
// reached so far.
std::uint64_t BkrmFolder::usage() const {
    std::uint64_t bytes = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError) && !it->path().filename().string().starts_with(kWritingPrefix))
            bytes += it->file_size(sizeError);
    }
    return bytes;
}

// On the top folder it goes through each unit folder, on a unit's folder only through that one.
// Folders whose names do not fit the work folder pattern are kept whatever their age. A folder's
// time changes when entries are added or removed in it, not when a file in it is rewritten.
void BkrmFolder::removeWorkFoldersOlderThan(std::chrono::seconds age) const {
    const auto oldest = fs::file_time_type::clock::now() - age;
    auto folders = [](const fs::path& folder, const std::function<void(const fs::path&)>& each) {
        std::error_code ec;
        for (const auto& item : fs::directory_iterator(folder, ec)) {
            std::error_code itemError;
            if (!item.is_symlink(itemError) && item.is_directory(itemError))
                each(item.path());
        }
    };
    auto sweepUnit = [&](const fs::path& unit) {
        folders(unit, [&](const fs::path& folder) {
            std::error_code ec;
            // On failure last_write_time() returns the smallest possible time, which would look
            // old enough; the test of ec after it keeps such a folder.
            if (isWorkFolderName(folder.filename().string()) && fs::last_write_time(folder, ec) < oldest &&
                !ec)
                fs::remove_all(folder, ec);
        });
    };
    if (top_)
        folders(root_, sweepUnit);
    else
        sweepUnit(root_);
}

// Replaces each occurrence of the root and continues the search behind the inserted name. For a
// unit's folder this hides the unit's subfolder as well.
std::string BkrmFolder::hideServerPath(std::string text) const {
    const std::string real = root_.string();
    for (std::size_t at = text.find(real); at != std::string::npos; at = text.find(real, at)) {
        text.replace(at, real.size(), kName);
        at += std::strlen(kName);
    }
    return text;
}

// The reverse of resolve(): ABC/a.Z below the root becomes "BKRM\ABC\a.Z". The root itself comes
// out as "BKRM\.", which resolve() accepts again because it skips ".".
std::string BkrmFolder::clientPath(const fs::path& inside) const {
    std::string path = kName;
    for (const auto& part : inside.lexically_relative(root_))
        path += "\\" + part.string();
    return path;
}

std::vector<FileMessages::Entry> BkrmFolder::list(const fs::path& folder) const {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error("Không có thư mục " + clientPath(folder));
    std::vector<FileMessages::Entry> entries;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        FileMessages::Entry e;
        e.name = item.path().filename().string();
        e.folder = item.is_directory(ec);
        if (!e.folder)
            e.size = item.is_regular_file(ec) ? item.file_size(ec) : 0;
        auto written = item.last_write_time(ec);
        if (!ec) {
            // Converts from the file clock to system time and rounds down to whole seconds since
            // 1970.
            auto seconds = std::chrono::floor<std::chrono::seconds>(std::chrono::file_clock::to_sys(written));
            e.modified = seconds.time_since_epoch().count();
        }
        entries.push_back(std::move(e));
    }
    if (ec)
        throw std::runtime_error("Không đọc được thư mục " + clientPath(folder) + ": " + ec.message());
    // Directory iteration has no defined order; sorting by the bytes of the name makes the reply
    // repeatable, with files and folders mixed.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return entries;
}

std::string BkrmFolder::readFile(const fs::path& file, std::size_t maxSize) const {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            throw missing(clientPath(file));
        throw std::runtime_error(systemError("Không đọc được tệp", clientPath(file)));
    }
    struct stat info {};
    std::string content;
    try {
        // Kind and size are taken from the open descriptor, so they describe the very file being
        // read even if the path is replaced meanwhile. A folder is reported as a missing file.
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
            throw missing(clientPath(file));
        // Tested before the buffer is sized, so an oversized file costs no memory; a file of
        // exactly maxSize bytes passes.
        if (static_cast<std::uint64_t>(info.st_size) > maxSize)
            throw std::runtime_error("Tệp " + clientPath(file) + " lớn quá giới hạn " + sizeText(maxSize));
        content.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        while (got < content.size()) {
            ssize_t n = ::read(fd, content.data() + got, content.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw std::runtime_error(systemError("Không đọc được tệp", clientPath(file)));
            // The file became shorter after fstat(); the resize after the loop cuts the buffer to
            // what was read. Bytes appended after fstat() are not picked up.
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        content.resize(got);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return content;
}

// Writes to a temporary file and renames it over the target, so a reader sees either the old
// content or the complete new one.
void BkrmFolder::writeFile(const fs::path& file, const std::string& content) const {
    std::error_code ec;
    fs::path folder = file.parent_path();
    if (file == root_ || file.filename().empty())
        throw std::runtime_error("Thiếu tên tệp");
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error("Không có thư mục " + clientPath(folder));
    if (fs::is_directory(file, ec))
        throw std::runtime_error(clientPath(file) + " là một thư mục");
    // Lies in the target's folder because rename() does not work across file systems. mkostemp()
    // overwrites the XXXXXX in this string, which afterwards holds the real name.
    std::string temporary = (folder / (std::string(kWritingPrefix) + "XXXXXX")).string();
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(systemError("Không tạo được tệp trong", clientPath(folder)));
    try {
        writeAll(fd, content, clientPath(file));
        // The data is forced to disk before the rename, so the final name is not given to content
        // that has yet to be written out.
        bool synced = ::fsync(fd) == 0;
        bool closed = ::close(fd) == 0;
        // Keeps the handler below from closing the descriptor twice; by then another thread could
        // own the same number.
        fd = -1;
        if (!synced || !closed)
            throw std::runtime_error(systemError("Không ghi được tệp", clientPath(file)));
        if (std::rename(temporary.c_str(), file.c_str()) != 0)
            throw std::runtime_error(systemError("Không ghi được tệp", clientPath(file)));
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
}

void BkrmFolder::remove(const fs::path& path) const {
    std::error_code ec;
    // Compares the actual folders, not the spelling, so a link that leads to the root is refused
    // too.
    if (fs::equivalent(path, root_, ec))
        throw std::runtime_error("Không được xóa thư mục BKRM");
    // symlink_status() does not follow links, so a link whose target is gone still counts as
    // present and can be deleted. A folder is removed with everything in it, a link without its
    // target.
    if (!fs::exists(fs::symlink_status(path, ec)))
        throw missing(clientPath(path));
    fs::remove_all(path, ec);
    if (ec)
        throw std::runtime_error("Không xóa được " + clientPath(path) + ": " + ec.message());
}
