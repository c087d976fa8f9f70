#pragma once
#include "maintenanceresults.h"
#include "pgserveraccount.h"

#include <ctime>
#include <string>

// Loads a backup archive (see DatabaseBackup) into a database of our PostgreSQL cluster. Only an archive
// whose entry is encrypted and opens with the password is taken (AES or, for the old program's archives,
// the traditional PKWARE cipher), and only a script that DumpScriptCheck accepts; both are decided before
// any database is made. psql loads the script in one transaction that stops at the first error, as the
// cluster's system user (never root), logged on as the owner role over the private socket to the new
// database only, with psql's own commands locked away. A database that could not be loaded completely is
// dropped again; the live database changes only by replace(), after a complete, migrated load.
// Errors also go to the daily log. Blocks the calling thread while psql runs.
class DatabaseRestore {
public:
    static constexpr const char* kNotOurArchive = "File sao lưu không đúng của ZARED4.";
    static constexpr const char* kNewerProgram = "File sao lưu được tạo bởi phiên bản ZARED4 mới hơn";

    struct Options {
        PgServerAccount account; // the cluster's superuser over its private socket
        std::string archivePassword;
        std::string psqlPath = "/usr/lib/postgresql/15/bin/psql";
        std::string workFolder; // where the private folder for the script goes; empty: system temp
        std::string clusterUser = "postgres"; // the system user psql runs as when this process is root
        std::string dbDir;                    // the scripts replace() brings the loaded database up to
    };

    explicit DatabaseRestore(Options options);

    // Whether `archive` opens with the archive password and holds a script we would load; changes nothing.
    RestoreResult checkArchive(const std::string& archive) const;
    // Creates `database` (which must not exist yet) from template0, UTF-8, owned by the owner role, with the
    // program's database settings, and loads the archive into it.
    RestoreResult restoreInto(const std::string& archive, const std::string& database) const;
    // Loads the archive into a new "zared4_restore_<time>_<pid>", brings it to the current scripts (refused
    // when it records a script this program lacks), renames `liveDatabase` to "zared4_old_<time>_<pid>", the
    // new one to `liveDatabase`, then drops the old one. On any failure before the swap the live database is
    // untouched.
    RestoreResult replace(const std::string& archive, const std::string& liveDatabase) const;

    // "yyyymmdd_hhnnss" of a moment, for the names replace() makes.
    static std::string stamp(const std::tm& localTime);

private:
    class Script;
    RestoreResult unpack(const std::string& archive, Script& script) const;
    RestoreResult load(const Script& script, const std::string& database) const;
    void createDatabase(const std::string& database) const;
    void dropDatabase(const std::string& database) const;
    bool runsAsClusterUser() const;

    Options options_;
};
