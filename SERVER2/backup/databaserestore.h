#pragma once
#include "maintenanceresults.h"
#include "pgserveraccount.h"
#include "privatetempfolder.h"

#include <ctime>
#include <string>

// A backup archive unpacked and checked by DatabaseRestore::check(): the statements of its script as psql
// would send them, each closed by a NUL byte, in a private file (0600 in a 0700 folder) that goes with the
// object.
class CheckedBackup {
public:
    CheckedBackup(const std::string& workFolder, std::string archive);
    const std::string& archive() const { return archive_; }
    const std::string& file() const { return file_; }

private:
    PrivateTempFolder folder_;
    std::string archive_;
    std::string file_;
};

// Loads a backup archive (see DatabaseBackup) into a database of our PostgreSQL cluster. Only an archive
// whose entry is encrypted and opens with the password is taken (AES, AE-2 of 7-Zip included, or, for the
// old program's archives, the traditional PKWARE cipher), and only a script that DumpScriptCheck accepts,
// checked as it is unpacked, once; both are decided before any database is made. The script's statements
// are sent one by one (never two in one message) in one transaction on a connection opened as the owner
// role (OwnerLogin), as is every later read and the migration: no superuser connection ever reads what the
// archive made, the superuser only creates, renames and drops databases. A database that could not be
// loaded completely is dropped again; the live database changes only by replace(), after a complete,
// migrated load. What a killed restore leaves goes at the next start or restore (removeLeftovers()).
// Errors also go to the daily log. Blocks the calling thread.
class DatabaseRestore {
public:
    static constexpr const char* kNotOurArchive = "File sao lưu không đúng của ZARED4.";
    static constexpr const char* kNewerProgram = "File sao lưu được tạo bởi phiên bản ZARED4 mới hơn";

    struct Options {
        PgServerAccount account; // the cluster's superuser over its private socket
        std::string archivePassword;
        std::string workFolder; // where the private folder for the script goes; empty: system temp
        std::string dbDir;      // the scripts replace() brings the loaded database up to
    };

    explicit DatabaseRestore(Options options);

    // Unpacks the archive once, checking its script as it streams (never past the entry's declared size, and
    // stopping when the disk runs short); changes nothing in any database.
    BackupCheck check(const std::string& archive) const;
    // Creates `database` (which must not exist yet) from template0, UTF-8, owned by the owner role, with the
    // program's database settings, and loads the backup into it.
    RestoreResult restoreInto(const CheckedBackup& backup, const std::string& database) const;
    // Loads the backup into a new "zared4_restore_<time>_<pid>", brings it to the current scripts (refused
    // when it records a script this program lacks), gives the database the program's settings again (the
    // migration may have run the archive's code), then in one transaction renames `liveDatabase` to
    // "zared4_old_<time>_<pid>" and the new one to `liveDatabase`, and drops the old one. On any failure
    // before the swap the live database is untouched.
    RestoreResult replace(const CheckedBackup& backup, const std::string& liveDatabase) const;
    // check() and then the same, for callers that ask nothing in between.
    RestoreResult restoreInto(const std::string& archive, const std::string& database) const;
    RestoreResult replace(const std::string& archive, const std::string& liveDatabase) const;

    // What restores of processes no longer running left: their databases and private folders, the live
    // database still lent to the superuser, the owner role still able to log on.
    void removeLeftovers(const std::string& liveDatabase) const;

    // "yyyymmdd_hhnnss" of a moment, for the names replace() makes.
    static std::string stamp(const std::tm& localTime);

private:
    RestoreResult load(const CheckedBackup& backup, const std::string& database) const;
    RestoreResult migrate(const std::string& database) const;
    void createDatabase(const std::string& database) const;
    void settleDatabase(const std::string& database) const;
    void dropDatabase(const std::string& database) const;

    Options options_;
};
