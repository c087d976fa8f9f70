#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// Why an update could not be installed; the text is Vietnamese, for the user and the daily log.
class UpdateError : public std::runtime_error {
public:
    explicit UpdateError(const std::string& message, bool folderUnchanged = true)
        : std::runtime_error(message), folderUnchanged_(folderUnchanged) {}
    // False only when undoing a half-done installation failed too.
    bool folderUnchanged() const { return folderUnchanged_; }

private:
    bool folderUnchanged_;
};

// Puts the files of a verified update package into the program folder, all or nothing. Every entry is first
// unpacked into a private staging folder inside the program folder (so the swap is a rename on one disc);
// names that would leave the folder, symbolic links and other special entries refuse the whole package
// before anything in the program folder is touched. Then each file is renamed into place while the file it
// replaces waits in a backup folder; a failure renames them all back. Both folders are removed at the end.
// Replacing the running program file is safe: the running process keeps its old copy.
class UpdateInstaller {
public:
    // Working folders of an update; a package may not bring entries with these names.
    static constexpr const char* kStagingPrefix = ".update-staging-";
    static constexpr const char* kBackupPrefix = ".update-backup-";

    explicit UpdateInstaller(std::filesystem::path programFolder);

    // Throws UpdateError; the program folder then holds what it held before (when even the roll-back
    // failed, the message names the backup folder that still holds the old files).
    void install(const std::filesystem::path& verifiedPackage);

private:
    struct Entry {
        std::string name;               // as the archive spells it
        std::filesystem::path relative; // inside the program folder
        bool directory = false;
        bool executable = false;
    };

    std::vector<Entry> readEntries(const std::filesystem::path& package) const;
    void unpack(const std::filesystem::path& package, const std::vector<Entry>& entries,
                const std::filesystem::path& staging) const;
    // Renames every staged file into place; on failure undoes what it did and throws. backupStillNeeded
    // turns true when the undo was incomplete and the backup folder still holds old files.
    void swapIn(const std::vector<Entry>& entries, const std::filesystem::path& staging,
                const std::filesystem::path& backup, bool& backupStillNeeded) const;
    std::filesystem::path makeWorkFolder(const char* prefix) const;

    std::filesystem::path programFolder_;
};
