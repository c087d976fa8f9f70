#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct zip;

// How an entry of a ZIP archive is encrypted.
enum class ZipEncryption { None, TraditionalPkware, Aes256, Other };

// Why a ZIP operation failed; the ZipError's text says it in Vietnamese for the user.
enum class ZipFailure { WrongPassword, Damaged, NoSuchEntry, DiskFull, InputOutput, Unsupported };

class ZipError : public std::runtime_error {
public:
    ZipError(ZipFailure failure, const std::string& message)
        : std::runtime_error(message), failure_(failure) {}
    ZipFailure failure() const { return failure_; }

private:
    ZipFailure failure_;
};

// Turns an entry's bytes into what ZipArchive::extractEntry() writes, as they arrive (a check of the content,
// say), so that the entry is read and written once.
class ZipEntryFilter {
public:
    virtual ~ZipEntryFilter() = default;
    // The next bytes of the entry; what to write goes to `out`. Throws to stop the extraction.
    virtual void take(std::string_view bytes, std::string& out) = 0;
    // The whole entry has arrived.
    virtual void finish(std::string& out) = 0;
};

// A ZIP archive on disk, read or written through libzip. Reading accepts entries encrypted with AES (the
// AE-2 entries of 7-Zip and WinZip too, whose authentication code stands in for the CRC) or with the
// traditional PKWARE cipher; writing encrypts with AES-256. An entry is never read past the size the archive
// declares for it, so a forged archive cannot fill the disk. A wrong password is told from a damaged AES
// entry; under the traditional cipher, whose check a wrong password passes once in 256 times, damaged data
// counts as a wrong password. A new archive is written only by commit(); an archive dropped without it
// leaves nothing at its path. Not thread-safe; every failure throws ZipError.
class ZipArchive {
public:
    // `password` opens the encrypted entries; unencrypted entries read without it.
    static ZipArchive openForReading(const std::string& path, const std::string& password = {});
    // A new, empty archive that replaces whatever is at `path` once committed.
    static ZipArchive create(const std::string& path);

    ZipArchive(ZipArchive&& other) noexcept;
    ZipArchive& operator=(ZipArchive&& other) noexcept;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive();

    std::vector<std::string> entryNames() const;
    bool contains(const std::string& entry) const;
    ZipEncryption encryptionOf(const std::string& entry) const;
    // The entry's bytes; an entry larger than maxSize is refused rather than read into memory.
    std::string readEntry(const std::string& entry, std::size_t maxSize = 64u << 20) const;
    // Decrypts the start of the entry: a wrong password fails here without reading the whole entry.
    void checkPassword(const std::string& entry) const;
    // Writes the entry (through `filter` when given) into a new private (0600) file; a partly written file is
    // removed on failure. Refused with DiskFull before it starts, or as it goes, when the file's folder would
    // keep less than the free-space reserve.
    void extractEntry(const std::string& entry, const std::string& destinationFile,
                      ZipEntryFilter* filter = nullptr) const;
    // What extraction leaves free on the disk at the least.
    void setFreeSpaceReserve(std::uint64_t bytes) { freeSpaceReserve_ = bytes; }
    static constexpr std::uint64_t kFreeSpaceReserve = 64ull << 20;

    // Adds the file's content (read when committing) under `entry`, deflated at `level` (1 fastest .. 9),
    // encrypted with AES-256 when `password` is not empty.
    void addFile(const std::string& entry, const std::string& sourceFile, const std::string& password = {},
                 int level = 6);
    void addData(const std::string& entry, std::string data, const std::string& password = {}, int level = 6);
    // Writes the archive and closes it.
    void commit();

    // Where `entry` lands when unpacked into `folder`; refuses names that would leave the folder.
    static std::filesystem::path safeEntryPath(const std::filesystem::path& folder, const std::string& entry);

private:
    ZipArchive(zip* handle, std::string path);
    long long indexOf(const std::string& entry) const;
    void setUpEntry(long long index, const std::string& password, int level);
    // Hands the entry to `consume` chunk by chunk until it returns false or the entry ends.
    void readChunks(long long index, const std::function<bool(const char*, std::size_t)>& consume) const;
    // AES entries: libzip decrypts and checks the authentication code, we inflate and check the CRC if any.
    void readAesChunks(long long index, const std::function<bool(const char*, std::size_t)>& consume) const;
    void close() noexcept;

    zip* handle_ = nullptr;
    std::string path_;
    std::uint64_t freeSpaceReserve_ = kFreeSpaceReserve;
};
