#pragma once
#include <memory>
#include <string>

// What the backup and the restore of the program's database answer to the forms that started them.

// The outcome of a backup: the archive's full path, or a Vietnamese message saying why there is none.
struct BackupResult {
    std::string path;
    std::string error;
    bool ok() const { return error.empty(); }
};

// The outcome of a restore step: empty error on success, else a Vietnamese message for the user.
struct RestoreResult {
    std::string error;
    bool wrongPassword = false; // the archive holds our entry but it does not open with the password given
    bool ok() const { return error.empty(); }
};

// A backup archive that the restore has unpacked and checked, kept for the restore itself: the server library
// defines it, its holders only pass it on.
class CheckedBackup;

// The outcome of unpacking and checking a backup archive; `backup` is set when it may be restored.
struct BackupCheck {
    RestoreResult result;
    std::shared_ptr<CheckedBackup> backup;
};
