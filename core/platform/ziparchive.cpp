/*
 * Reads and writes ZIP archives through a libzip handle owned by one object, and turns libzip and
 * system errors into ZipError. Reading resolves an entry name to an index with indexOf, then
 * readChunks feeds the data by callback to readEntry, checkPassword or extractEntry. Writing only
 * queues sources on the handle; the archive's path is written when commit closes it. A commit or a
 * move leaves the object without a handle, and the other methods do not test for that, so
 * afterwards it may only be destroyed or assigned to.
 */
#include "ziparchive.h"

#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

// A used-up quota counts as a full disk, since either way the user has to free space.
bool isDiskFull(int code) {
    return code == ENOSPC || code == EDQUOT;
}

// Chooses the failure by the zip code first; a code outside the listed cases becomes DiskFull or
// InputOutput, depending on the system error behind it.
ZipError errorFrom(zip_error_t* error, const std::string& path) {
    int code = zip_error_code_zip(error);
    // Only an error of type ZIP_ET_SYS carries an errno value. The others get 0, which isDiskFull
    // does not match, so a zlib number cannot pass for an errno.
    int system = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
    switch (code) {
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_NOPASSWD:
        return ZipError(ZipFailure::WrongPassword, "Mật khẩu của tệp nén không đúng: " + path);
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_EOF:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_MULTIDISK:
        return ZipError(ZipFailure::Damaged, "Tệp nén bị hỏng hoặc không phải tệp ZIP: " + path);
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_OPNOTSUPP:
        return ZipError(ZipFailure::Unsupported, "Tệp nén dùng cách nén hoặc mã hóa không hỗ trợ: " + path);
    default:
        if (isDiskFull(system))
            return ZipError(ZipFailure::DiskFull, "Ổ đĩa đã đầy, không ghi được " + path);
        return ZipError(ZipFailure::InputOutput,
                        "Lỗi đọc ghi tệp nén " + path + ": " + zip_error_strerror(error));
    }
}

// Serves calls that return a bare code, such as zip_open and zip_fclose. Initialising from a code
// also picks up the current errno for system errors, so nothing that may change errno belongs
// between the failed call and this one.
ZipError errorFromCode(int code, const std::string& path) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    ZipError result = errorFrom(&error, path);
    zip_error_fini(&error);
    return result;
}

// A single write may take fewer bytes than asked: if 40000 of 65536 go out, the next round gets
// the remaining 25536.
void writeAll(int fd, const char* data, size_t size, const std::string& path) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        // A signal that arrived before any byte was written is no failure; the same range is tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (isDiskFull(errno))
                throw ZipError(ZipFailure::DiskFull, "Ổ đĩa đã đầy, không ghi được " + path);
            throw ZipError(ZipFailure::InputOutput, "Không ghi được " + path + ": " + std::strerror(errno));
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

} // namespace

ZipArchive::ZipArchive(zip* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

// The source is left with a null handle, so only one of the two objects discards the archive.
ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
    if (this != &other) {
        // The archive held so far is dropped with its uncommitted changes. Without the
        // self-assignment test this would discard the very handle about to be taken over.
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

ZipArchive::~ZipArchive() {
    close();
}

// Discarding throws away pending changes instead of writing them. The handle is nulled afterwards,
// so a repeated call, such as the destructor's after commit, does nothing.
void ZipArchive::close() noexcept {
    if (handle_)
        zip_discard(handle_);
    handle_ = nullptr;
}

ZipArchive ZipArchive::openForReading(const std::string& path, const std::string& password) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw ZipError(ZipFailure::InputOutput, "Không có tệp " + path);
    int code = 0;
    // ZIP_CHECKCONS makes libzip refuse an archive whose directory and entry headers disagree, so
    // such damage shows up here and not in the middle of reading.
    zip_t* handle = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!handle)
        throw errorFromCode(code, path);
    // The handle gets its owner before the password is set, so a throw below still releases it.
    ZipArchive archive(handle, path);
    if (!password.empty() && zip_set_default_password(handle, password.c_str()) != 0)
        throw errorFrom(zip_get_error(handle), path);
    return archive;
}

ZipArchive ZipArchive::create(const std::string& path) {
    int code = 0;
    zip_t* handle = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!handle)
        throw errorFromCode(code, path);
    return ZipArchive(handle, path);
}

std::vector<std::string> ZipArchive::entryNames() const {
    std::vector<std::string> names;
    zip_int64_t count = zip_get_num_entries(handle_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // An entry whose name libzip cannot give is skipped, so a position in the result is not
        // necessarily an entry index.
        if (const char* name = zip_get_name(handle_, static_cast<zip_uint64_t>(i), 0))
            names.emplace_back(name);
    }
    return names;
}

long long ZipArchive::indexOf(const std::string& entry) const {
    zip_int64_t index = zip_name_locate(handle_, entry.c_str(), 0);
    if (index < 0)
        throw ZipError(ZipFailure::NoSuchEntry, "Tệp nén " + path_ + " không có " + entry);
    return index;
}

bool ZipArchive::contains(const std::string& entry) const {
    return zip_name_locate(handle_, entry.c_str(), 0) >= 0;
}

ZipEncryption ZipArchive::encryptionOf(const std::string& entry) const {
    zip_stat_t stat;
    // libzip marks in `valid` which fields it filled in; encryption_method means nothing without
    // its flag.
    if (zip_stat_index(handle_, static_cast<zip_uint64_t>(indexOf(entry)), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_ENCRYPTION_METHOD))
        throw errorFrom(zip_get_error(handle_), path_);
    switch (stat.encryption_method) {
    case ZIP_EM_NONE:
        return ZipEncryption::None;
    case ZIP_EM_TRAD_PKWARE:
        return ZipEncryption::TraditionalPkware;
    case ZIP_EM_AES_256:
        return ZipEncryption::Aes256;
    default:
        return ZipEncryption::Other;
    }
}

// libzip checks the CRC when the last chunk is read. A traditionally encrypted entry may pass the password
// check with a wrong password (it tests one byte only) and then fail as damaged data.
void ZipArchive::readChunks(long long index, const std::function<bool(const char*, size_t)>& consume) const {
    auto i = static_cast<zip_uint64_t>(index);
    zip_stat_t stat;
    // Determined before reading because it decides how later errors are reported. If the entry's
    // data cannot be queried, it counts as unencrypted.
    bool encrypted = zip_stat_index(handle_, i, 0, &stat) == 0 && (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                     stat.encryption_method != ZIP_EM_NONE;
    auto failure = [&](ZipError e) {
        // With a wrong password the decrypted bytes are garbage, which libzip can only report as a
        // bad CRC or bad deflate data. For an encrypted entry the password is therefore named as
        // the likely cause.
        if (encrypted && e.failure() == ZipFailure::Damaged)
            return ZipError(ZipFailure::WrongPassword,
                            "Mật khẩu của tệp nén không đúng hoặc tệp bị hỏng: " + path_);
        return e;
    };
    zip_file_t* file = zip_fopen_index(handle_, i, 0);
    if (!file)
        throw failure(errorFrom(zip_get_error(handle_), path_));
    char buffer[64 * 1024];
    for (;;) {
        zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            // The error belongs to the open entry, so it is converted before zip_fclose frees it.
            ZipError error = failure(errorFrom(zip_file_get_error(file), path_));
            zip_fclose(file);
            throw error;
        }
        bool more = false;
        try {
            // Zero bytes mean the end of the entry, so `consume` is never called with an empty
            // chunk, and not at all for an empty entry.
            more = n > 0 && consume(buffer, static_cast<size_t>(n));
        } catch (...) {
            // An exception from `consume`, such as a full disk in extractEntry, passes through
            // unchanged once the entry is closed.
            zip_fclose(file);
            throw;
        }
        if (!more)
            break;
    }
    if (int rc = zip_fclose(file); rc != 0)
        throw failure(errorFromCode(rc, path_));
}

std::string ZipArchive::readEntry(const std::string& entry, std::size_t maxSize) const {
    long long index = indexOf(entry);
    zip_stat_t stat;
    if (zip_stat_index(handle_, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        throw errorFrom(zip_get_error(handle_), path_);
    // The size recorded in the archive allows an early refusal, before anything is unpacked.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > maxSize)
        throw ZipError(ZipFailure::Unsupported, "Mục " + entry + " của tệp nén " + path_ + " quá lớn");
    std::string data;
    readChunks(index, [&](const char* chunk, size_t size) {
        // The recorded size may be absent or false, so the bytes actually unpacked are counted
        // too. At the default limit of 67108864, 1024 full chunks of 65536 bytes just fit and one
        // more byte fails.
        if (data.size() + size > maxSize)
            throw ZipError(ZipFailure::Damaged, "Tệp nén bị hỏng hoặc không phải tệp ZIP: " + path_);
        data.append(chunk, size);
        return true;
    });
    return data;
}

void ZipArchive::checkPassword(const std::string& entry) const {
    // Returning false stops after the first chunk of at most 64 KiB. An empty entry is judged by
    // opening and ending it alone.
    readChunks(indexOf(entry), [](const char*, size_t) { return false; });
}

void ZipArchive::extractEntry(const std::string& entry, const std::string& destinationFile) const {
    // Looked up before the destination is opened: O_TRUNC would otherwise empty an existing file
    // even when the archive has no such entry.
    long long index = indexOf(entry);
    int fd = ::open(destinationFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw ZipError(ZipFailure::InputOutput, "Không tạo được tệp " + destinationFile);
    try {
        readChunks(index, [&](const char* chunk, size_t size) {
            writeAll(fd, chunk, size, destinationFile);
            return true;
        });
        // Some file systems report a failed write only on closing, so the result counts as part of
        // writing. Setting fd to -1 keeps the handler below from closing the descriptor twice.
        if (::close(fd) != 0) {
            fd = -1;
            throw ZipError(isDiskFull(errno) ? ZipFailure::DiskFull : ZipFailure::InputOutput,
                           "Không ghi được " + destinationFile);
        }
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(destinationFile.c_str());
        throw;
    }
}

// Applies to an entry already added to the handle. An empty password skips the encryption call and
// leaves the entry in the clear.
void ZipArchive::setUpEntry(long long index, const std::string& password, int level) {
    auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(handle_, i, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level)) != 0 ||
        (!password.empty() && zip_file_set_encryption(handle_, i, ZIP_EM_AES_256, password.c_str()) != 0))
        throw errorFrom(zip_get_error(handle_), path_);
}

void ZipArchive::addFile(const std::string& entry, const std::string& sourceFile, const std::string& password,
                         int level) {
    zip_source_t* source = zip_source_file(handle_, sourceFile.c_str(), 0, -1);
    if (!source)
        throw ZipError(ZipFailure::InputOutput, "Không đọc được tệp " + sourceFile);
    // On success the archive takes over the source; on failure it still belongs to the caller,
    // hence the free below. An entry of the same name is replaced, not doubled.
    zip_int64_t index = zip_file_add(handle_, entry.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw errorFrom(zip_get_error(handle_), path_);
    }
    setUpEntry(index, password, level);
}

void ZipArchive::addData(const std::string& entry, std::string data, const std::string& password, int level) {
    // libzip reads the buffer only when committing and frees it afterwards.
    void* copy = std::malloc(data.size() ? data.size() : 1);
    // Empty data still asks for one byte, because malloc(0) may return null, which would look like
    // a lack of memory here.
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, data.data(), data.size());
    // The last argument hands the buffer to the source, so from here on freeing the source also
    // frees the copy; only a failed creation needs std::free.
    zip_source_t* source = zip_source_buffer(handle_, copy, data.size(), 1);
    if (!source) {
        std::free(copy);
        throw errorFrom(zip_get_error(handle_), path_);
    }
    zip_int64_t index = zip_file_add(handle_, entry.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw errorFrom(zip_get_error(handle_), path_);
    }
    setUpEntry(index, password, level);
}

void ZipArchive::commit() {
    // A successful zip_close frees the handle, so it must be forgotten and not discarded again.
    if (zip_close(handle_) == 0) {
        handle_ = nullptr;
        return;
    }
    // After a failed zip_close the handle is still open and holds the error, which has to be read
    // before close() discards it.
    ZipError error = errorFrom(zip_get_error(handle_), path_);
    close();
    throw error;
}

fs::path ZipArchive::safeEntryPath(const fs::path& folder, const std::string& entry) {
    std::string name = entry;
    // Archives made on Windows may separate folders with backslashes.
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    fs::path relative;
    bool refused = name.empty() || name.front() == '/';
    // Any ".." refuses the name, even where the result would stay inside: "a\..\b" becomes
    // "a/../b" and fails. Empty and "." parts are dropped, so "a/./b/" gives "a/b", while "./"
    // leaves nothing and is refused as well.
    for (const auto& part : fs::path(name)) {
        if (part == "..")
            refused = true;
        if (!part.empty() && part != ".")
            relative /= part;
    }
    if (refused || relative.empty())
        throw ZipError(ZipFailure::Damaged, "Tên tệp trong tệp nén không hợp lệ: " + entry);
    return folder / relative;
}
