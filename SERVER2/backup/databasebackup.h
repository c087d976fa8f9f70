#pragma once
#include "maintenanceresults.h"
#include "pgserveraccount.h"

#include <chrono>
#include <ctime>
#include <string>

// Backs a database up into the program's backup archive: a ZIP named "DULIEU_ZARED4_yyyy_mm_dd_hh_nn_ss.zip"
// with one AES-256 encrypted entry "zared4.sql", the pg_dump plain SQL script (UTF-8, data as INSERT
// statements of many rows each). The plain script exists only in a private temporary folder while it is
// packed, and the archive takes its name only once it is complete, so a failed backup leaves no file that
// looks like a good one. Progress and errors go to the daily log. Blocks the calling thread while pg_dump
// runs.
class DatabaseBackup {
public:
    static constexpr const char* kEntryName = "zared4.sql";
    static constexpr int kRowsPerInsert = 1000;

    struct Options {
        PgServerAccount account; // a role that may read the whole database: the cluster's superuser
        std::string database;
        // InstallationSettings::secret(kArchivePassword) of the installation; the restore needs the same.
        std::string archivePassword;
        std::string pgDumpPath = "/usr/lib/postgresql/15/bin/pg_dump";
        std::string workFolder; // where the private folder for the plain script goes; empty: system temp
        // pg_dump gives up on a table another session keeps locked after this long, instead of waiting on.
        std::chrono::seconds lockWaitTimeout{60};
        // Rows in one INSERT statement (1: one statement a row, as the old program wrote them); psql and
        // every restore read either alike, and many rows a statement load many times faster.
        int rowsPerInsert = kRowsPerInsert;
    };

    explicit DatabaseBackup(Options options);

    // Makes one archive in `folder`, created with its parents when missing. An archive of the same name
    // (a backup within the same second) is replaced.
    BackupResult BackupPg(const std::string& folder) const;

    // The archive's file name for a backup started at `localTime`.
    static std::string archiveName(const std::tm& localTime);

    // Removes the private folders that backups of processes no longer running left in `workFolder` (the
    // system's temporary folder when empty). BackupPg() does this first.
    static void removeLeftovers(const std::string& workFolder);
    // Removes the hidden, half-written archives that backups of processes no longer running left in `folder`.
    // BackupPg() does this in its target folder.
    static void removePartialArchives(const std::string& folder);

private:
    // Packs the script into `archivePath` through a temporary file beside it; throws on failure.
    void pack(const std::string& script, const std::string& archivePath) const;

    Options options_;
};
