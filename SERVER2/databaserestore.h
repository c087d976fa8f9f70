#pragma once
#include "pgserveraccount.h"

#include <string>

// The outcome of a restore step: empty error on success, else a Vietnamese message for the user.
struct RestoreResult {
    std::string error;
    bool ok() const { return error.empty(); }
};

// Loads a backup archive (see DatabaseBackup) into a new database of a PostgreSQL server. Archives of the
// old program, encrypted with the traditional PKWARE cipher, are read as well as our AES ones. The script
// is unpacked into a private temporary folder and run by psql in one transaction that stops at the first
// error; a database that could not be loaded completely is dropped again. Errors also go to the daily log.
// Blocks the calling thread while psql runs.
class DatabaseRestore {
public:
    struct Options {
        PgServerAccount account; // the cluster's superuser: it creates the database and owns the load
        std::string archivePassword;
        std::string psqlPath = "/usr/lib/postgresql/15/bin/psql";
        std::string workFolder; // where the private folder for the plain script goes; empty: system temp
    };

    explicit DatabaseRestore(Options options);

    // Whether `archive` opens with the archive password and holds a ZARED4 script; changes nothing.
    RestoreResult checkArchive(const std::string& archive) const;
    // Creates `database` (which must not exist yet) from template0, UTF-8, owned by the owner role, with the
    // program's database settings, and loads the archive into it.
    RestoreResult restoreInto(const std::string& archive, const std::string& database) const;

private:
    void createDatabase(const std::string& database) const;
    void dropDatabase(const std::string& database) const;

    Options options_;
};
