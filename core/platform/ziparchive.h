#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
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

// A ZIP archive on disk, read or written through libzip. Reading accepts entries encrypted with AES or with
// the traditional PKWARE cipher; writing encrypts with AES-256. A new archive is written only by commit();
// an archive dropped without it leaves nothing at its path. Not thread-safe; every failure throws ZipError.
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
    // Writes the entry into a new private (0600) file; a partly written file is removed on failure.
    void extractEntry(const std::string& entry, const std::string& destinationFile) const;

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
    void close() noexcept;

    zip* handle_ = nullptr;
    std::string path_;
};
