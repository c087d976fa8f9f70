/*
 * Reads and writes ZIP archives through one owned libzip handle and turns libzip, zlib and system
 * failures into ZipError. Reading goes from an entry name through indexOf() to readChunks(), which
 * passes AES entries on to readAesChunks(); both push the bytes through EntryOutput, which
 * enforces the declared size, to a consumer. readEntry(), checkPassword() and extractEntry()
 * differ mainly in that consumer. Writing queues entries with addFile() and addData(), and
 * commit() does the real work. After commit() the object holds no archive, so no further entry
 * calls may follow.
 */
#include "ziparchive.h"

#include <sys/statvfs.h>
#include <zip.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool isDiskFull(int code) {
    return code == ENOSPC || code == EDQUOT;
}

// Sorts libzip's many codes into the few failures callers act on. The system code counts only when
// it is an errno value, so a failed write with ENOSPC becomes DiskFull while a zlib code is never
// mistaken for one. The caller keeps ownership of `error`.
ZipError errorFrom(zip_error_t* error, const std::string& path) {
    int code = zip_error_code_zip(error);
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

ZipError errorFromCode(int code, const std::string& path) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The message is copied into the result before zip_error_fini() releases what the error holds.
    ZipError result = errorFrom(&error, path);
    zip_error_fini(&error);
    return result;
}

// Returns only when every byte has been handed over: a short write moves `data` on and goes round
// again, and an interrupted call is repeated.
void writeAll(int fd, const char* data, size_t size, const std::string& path) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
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

// The source is left with a null handle, so only one object ever discards the archive.
ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
    if (this != &other) {
        // The archive held so far is discarded first, along with any uncommitted changes; the
        // self-assignment test keeps that from destroying the handle about to be moved.
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

ZipArchive::~ZipArchive() {
    close();
}

void ZipArchive::close() noexcept {
    // zip_discard() drops pending changes where zip_close() would write them, which is why an
    // archive destroyed without commit() leaves its path untouched. Nulling the handle makes a
    // second call harmless.
    if (handle_)
        zip_discard(handle_);
    handle_ = nullptr;
}

ZipArchive ZipArchive::openForReading(const std::string& path, const std::string& password) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw ZipError(ZipFailure::InputOutput, "Không có tệp " + path);
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the archive's headers while opening, so an inconsistent
    // archive fails here as Damaged.
    zip_t* handle = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!handle)
        throw errorFromCode(code, path);
    // Owned from here on, so the handle is discarded if setting the password throws.
    ZipArchive archive(handle, path);
    if (!password.empty() && zip_set_default_password(handle, password.c_str()) != 0)
        throw errorFrom(zip_get_error(handle), path);
    return archive;
}

ZipArchive ZipArchive::create(const std::string& path) {
    int code = 0;
    // ZIP_TRUNCATE ignores the content of an existing file, but that file stays as it is until
    // commit().
    zip_t* handle = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!handle)
        throw errorFromCode(code, path);
    return ZipArchive(handle, path);
}

std::vector<std::string> ZipArchive::entryNames() const {
    std::vector<std::string> names;
    zip_int64_t count = zip_get_num_entries(handle_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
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
    // A missing name throws NoSuchEntry from indexOf(). The valid bit must be tested because
    // libzip fills in only the fields it knows.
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
    // AES-128 and AES-192 land here as Other, although readChunks() can read them.
    default:
        return ZipEncryption::Other;
    }
}

namespace {

ZipError damaged(const std::string& path) {
    return ZipError(ZipFailure::Damaged, "Tệp nén bị hỏng hoặc không phải tệp ZIP: " + path);
}

bool isAes(zip_uint16_t method) {
    return method == ZIP_EM_AES_128 || method == ZIP_EM_AES_192 || method == ZIP_EM_AES_256;
}

std::uint64_t freeBytes(const fs::path& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0)
        throw ZipError(ZipFailure::InputOutput, "Không đọc được chỗ trống của " + folder.string());
    // f_bavail counts the blocks an unprivileged user may take, in units of f_frsize. The cast
    // comes first so that the product is computed in 64 bits.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

std::string megabytes(std::uint64_t bytes) {
    // Rounds up, so the message never asks for too little: 64 MB plus one byte shows as "65 MB".
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

// What an entry yields, held to the size its archive declares: a forged size stops the reading there.
class EntryOutput {
public:
    // Keeps references to `path` and `consume`, so both must outlive the object; it is meant to
    // live within one read call.
    EntryOutput(const zip_stat_t& stat, const std::string& path,
                const std::function<bool(const char*, size_t)>& consume)
        : declared_(stat.size), path_(path), consume_(consume) {}

    bool deliver(const char* bytes, size_t size) {
        total_ += size;
        // Tested before the bytes are passed on: with 100 bytes declared and two chunks of 60, the
        // consumer gets the first and the second throws at 120.
        if (total_ > declared_)
            throw damaged(path_);
        crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(size));
        return consume_(bytes, size);
    }
    std::uint64_t total() const { return total_; }
    // To be called only after a read that ran to the end. It catches an entry shorter than
    // declared; an expected CRC of 0 means that there is none to compare.
    void requireWhole(zip_uint32_t expectedCrc) const {
        if (total_ != declared_ || (expectedCrc != 0 && crc_ != expectedCrc))
            throw damaged(path_);
    }

private:
    std::uint64_t declared_;
    std::uint64_t total_ = 0;
    uLong crc_ = crc32(0, nullptr, 0);
    const std::string& path_;
    const std::function<bool(const char*, size_t)>& consume_;
};

} // namespace

void ZipArchive::readChunks(long long index, const std::function<bool(const char*, size_t)>& consume) const {
    auto i = static_cast<zip_uint64_t>(index);
    zip_stat_t stat;
    if (zip_stat_index(handle_, i, 0, &stat) != 0)
        throw errorFrom(zip_get_error(handle_), path_);
    // Without a declared size EntryOutput would have no limit to hold the entry to.
    if (!(stat.valid & ZIP_STAT_SIZE))
        throw damaged(path_);
    const bool encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    if (encrypted && isAes(stat.encryption_method)) {
        readAesChunks(index, consume);
        return;
    }
    // A wrong password is refused here, by the check bytes of the cipher.
    zip_file_t* file = zip_fopen_index(handle_, i, 0);
    if (!file)
        throw errorFrom(zip_get_error(handle_), path_);
    EntryOutput output(stat, path_, consume);
    bool stopped = false;
    char buffer[64 * 1024];
    try {
        for (;;) {
            zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            if (n < 0) {
                ZipError error = errorFrom(zip_file_get_error(file), path_);
                // The traditional cipher checks one byte of the password: one wrong password in 256 passes it
                // and yields noise, which nothing tells from a damaged entry.
                if (encrypted && error.failure() == ZipFailure::Damaged)
                    throw ZipError(ZipFailure::WrongPassword,
                                   "Mật khẩu của tệp nén không đúng hoặc tệp bị hỏng: " + path_);
                throw error;
            }
            // n == 0 is the end of the entry, while a consumer that returns false sets `stopped`.
            // Only the first case can be checked for completeness below.
            stopped = n > 0 && !output.deliver(buffer, static_cast<size_t>(n));
            if (n == 0 || stopped)
                break;
        }
    } catch (...) {
        // The entry handle has no owner object, so each way out of the loop must close it.
        zip_fclose(file);
        throw;
    }
    if (int rc = zip_fclose(file); rc != 0)
        throw errorFromCode(rc, path_);
    if (!stopped)
        output.requireWhole(0); // libzip has checked the CRC
}

void ZipArchive::readAesChunks(long long index,
                               const std::function<bool(const char*, size_t)>& consume) const {
    auto i = static_cast<zip_uint64_t>(index);
    zip_stat_t stat;
    if (zip_stat_index(handle_, i, 0, &stat) != 0)
        throw errorFrom(zip_get_error(handle_), path_);
    const bool deflated = stat.comp_method == ZIP_CM_DEFLATE;
    if (!deflated && stat.comp_method != ZIP_CM_STORE)
        throw ZipError(ZipFailure::Unsupported,
                       "Tệp nén dùng cách nén không hỗ trợ (chỉ đọc được deflate với mã hóa AES): " + path_);
    // Raw data: libzip decrypts it and checks the authentication code, but leaves the inflating to us, so
    // that an entry without a CRC (AE-2) reads as well as one with it (AE-1).
    zip_file_t* file = zip_fopen_index(handle_, i, ZIP_FL_COMPRESSED);
    if (!file)
        throw errorFrom(zip_get_error(handle_), path_);
    z_stream stream{};
    // Negative window bits select raw deflate, the form ZIP uses, without a zlib header.
    if (deflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        zip_fclose(file);
        throw ZipError(ZipFailure::InputOutput, "Không khởi tạo được zlib");
    }
    EntryOutput output(stat, path_, consume);
    // Stored data has no end marker of its own, so it counts as ended from the start; deflated
    // data must reach Z_STREAM_END.
    bool ended = !deflated;
    bool stopped = false;
    std::vector<char> in(64 * 1024), out(64 * 1024);
    try {
        // Goes on until libzip reports the end of the raw data, even once the deflate stream has
        // ended, so that libzip gets as far as the authentication code.
        while (!stopped) {
            zip_int64_t n = zip_fread(file, in.data(), in.size());
            if (n < 0) {
                ZipError error = errorFrom(zip_file_get_error(file), path_);
                // Anything but a wrong password is reported as Damaged, since the password was
                // already accepted or the data could not be read.
                throw error.failure() == ZipFailure::WrongPassword ? error : damaged(path_);
            }
            if (n == 0)
                break;
            if (!deflated) {
                stopped = !output.deliver(in.data(), static_cast<size_t>(n));
                continue;
            }
            stream.next_in = reinterpret_cast<Bytef*>(in.data());
            stream.avail_in = static_cast<uInt>(n);
            // One input block may fill the output many times: 64 KB that inflates to 200 KB takes
            // four passes. A full output buffer means more may be waiting even with no input left,
            // and Z_BUF_ERROR then only says that there was nothing more to do.
            do {
                stream.next_out = reinterpret_cast<Bytef*>(out.data());
                stream.avail_out = static_cast<uInt>(out.size());
                int rc = inflate(&stream, Z_NO_FLUSH);
                if (rc == Z_STREAM_END)
                    ended = true;
                else if (rc != Z_OK && rc != Z_BUF_ERROR)
                    throw damaged(path_);
                size_t produced = out.size() - stream.avail_out;
                stopped = produced > 0 && !output.deliver(out.data(), produced);
            } while (!ended && !stopped && (stream.avail_in > 0 || stream.avail_out == 0));
        }
    } catch (...) {
        if (deflated)
            inflateEnd(&stream);
        zip_fclose(file);
        throw;
    }
    if (deflated)
        inflateEnd(&stream);
    int rc = zip_fclose(file);
    // A consumer that stopped early has seen only part of the entry, so its end, size and CRC
    // cannot be judged.
    if (stopped)
        return;
    // A deflate stream that never reached its end marker was cut short.
    if (rc != 0 || !ended)
        throw damaged(path_);
    output.requireWhole(stat.crc);
}

std::string ZipArchive::readEntry(const std::string& entry, std::size_t maxSize) const {
    long long index = indexOf(entry);
    zip_stat_t stat;
    if (zip_stat_index(handle_, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        throw errorFrom(zip_get_error(handle_), path_);
    // Checks the declared size before any byte is read. EntryOutput then holds the data to that
    // size, so memory use stays within maxSize.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > maxSize)
        throw ZipError(ZipFailure::Unsupported, "Mục " + entry + " của tệp nén " + path_ + " quá lớn");
    std::string data;
    readChunks(index, [&](const char* chunk, size_t size) {
        data.append(chunk, size);
        return true;
    });
    return data;
}

void ZipArchive::checkPassword(const std::string& entry) const {
    // Refusing the first chunk ends the read after one buffer at most, and skips the checks that
    // need the whole entry.
    readChunks(indexOf(entry), [](const char*, size_t) { return false; });
}

void ZipArchive::extractEntry(const std::string& entry, const std::string& destinationFile,
                              ZipEntryFilter* filter) const {
    long long index = indexOf(entry);
    zip_stat_t stat;
    if (zip_stat_index(handle_, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        throw errorFrom(zip_get_error(handle_), path_);
    fs::path folder = fs::path(destinationFile).parent_path();
    if (folder.empty())
        folder = ".";
    auto diskFull = [&](std::uint64_t needed) {
        return ZipError(ZipFailure::DiskFull, "Ổ đĩa chứa " + folder.string() +
                                                  " không đủ chỗ trống để giải nén " + entry + " (cần " +
                                                  megabytes(needed) + ")");
    };
    // The reserve comes on top of the entry: 100 MB with a reserve of 64 MB needs 164 MB free.
    if (freeBytes(folder) < stat.size + freeSpaceReserve_)
        throw diskFull(stat.size + freeSpaceReserve_);
    int fd = ::open(destinationFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw ZipError(ZipFailure::InputOutput, "Không tạo được tệp " + destinationFile);
    // Free space is measured again after every 16 MB written, because other programs may use the
    // disk meanwhile and a filter may write more than the entry holds.
    constexpr std::uint64_t kCheckEvery = 16u << 20;
    std::uint64_t sinceCheck = 0;
    auto write = [&](const char* bytes, size_t size) {
        writeAll(fd, bytes, size, destinationFile);
        sinceCheck += size;
        if (sinceCheck >= kCheckEvery) {
            sinceCheck = 0;
            if (freeBytes(folder) < freeSpaceReserve_)
                throw diskFull(freeSpaceReserve_);
        }
    };
    try {
        std::string filtered;
        readChunks(index, [&](const char* chunk, size_t size) {
            if (!filter) {
                write(chunk, size);
                return true;
            }
            filtered.clear();
            filter->take(std::string_view(chunk, size), filtered);
            write(filtered.data(), filtered.size());
            return true;
        });
        // finish() runs only after readChunks() has returned, so the entry has passed its size and
        // CRC checks by then. What the filter held back is written here.
        if (filter) {
            filtered.clear();
            filter->finish(filtered);
            write(filtered.data(), filtered.size());
        }
        // Closed inside the try block because a delayed write error may show up only now. Setting
        // fd to -1 keeps the handler from closing it a second time.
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

// Shared last step of addFile() and addData(). It only records the settings; compression and
// encryption happen in commit().
void ZipArchive::setUpEntry(long long index, const std::string& password, int level) {
    auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(handle_, i, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level)) != 0 ||
        (!password.empty() && zip_file_set_encryption(handle_, i, ZIP_EM_AES_256, password.c_str()) != 0))
        throw errorFrom(zip_get_error(handle_), path_);
}

void ZipArchive::addFile(const std::string& entry, const std::string& sourceFile, const std::string& password,
                         int level) {
    // Start 0 and length -1 mean the whole file. As it is read in commit(), it must stay in place
    // until then.
    zip_source_t* source = zip_source_file(handle_, sourceFile.c_str(), 0, -1);
    if (!source)
        throw ZipError(ZipFailure::InputOutput, "Không đọc được tệp " + sourceFile);
    zip_int64_t index = zip_file_add(handle_, entry.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    // zip_file_add() takes over the source only when it succeeds; after a failure it is still ours
    // to free. ZIP_FL_OVERWRITE replaces an entry of the same name.
    if (index < 0) {
        zip_source_free(source);
        throw errorFrom(zip_get_error(handle_), path_);
    }
    setUpEntry(index, password, level);
}

void ZipArchive::addData(const std::string& entry, std::string data, const std::string& password, int level) {
    // libzip reads the buffer only when committing and frees it afterwards.
    void* copy = std::malloc(data.size() ? data.size() : 1);
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, data.data(), data.size());
    zip_source_t* source = zip_source_buffer(handle_, copy, data.size(), 1);
    // No source took the buffer, so it is freed here. Once the source exists it owns the buffer,
    // and zip_source_free() below releases both.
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
    // A successful zip_close() frees the handle, so it is only nulled. After a failure the handle
    // is still alive: the error is read from it first, then close() discards it.
    if (zip_close(handle_) == 0) {
        handle_ = nullptr;
        return;
    }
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
    // Rebuilds the name part by part, dropping "." and empty parts: "./a//b" lands in folder/a/b.
    // Any ".." is refused, even in "a/../b", which would stay inside. The backslashes must be
    // converted first, or "..\b" would pass as a single name.
    for (const auto& part : fs::path(name)) {
        if (part == "..")
            refused = true;
        if (!part.empty() && part != ".")
            relative /= part;
    }
    // A name such as "." leaves nothing after the clean-up and would point to the folder itself.
    if (refused || relative.empty())
        throw ZipError(ZipFailure::Damaged, "Tên tệp trong tệp nén không hợp lệ: " + entry);
    return folder / relative;
}
