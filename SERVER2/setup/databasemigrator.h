#pragma once
#include <stdexcept>
#include <string>
#include <vector>

class PgConnection;

// Applies the scripts of the db/ folder in the order of db/LOADORDER. Each script runs in its own
// transaction together with the row that records it, so a failing script leaves nothing behind.
// Scripts under schema/ and seed/ run once and must not change afterwards; scripts under functions/
// are re-applied whenever their text changes (they only CREATE OR REPLACE).
// The connection must act as the owner role, which then owns every object: on a database that may hold a
// backup archive's objects one opened as the owner (OwnerLogin), so that nothing the archive left can act
// with more than the owner's rights. The record of applied scripts is read only from the plain table of the
// owner that the migrator makes; anything else in its place is refused with MigrationError.
class DatabaseMigrator {
public:
    static constexpr const char* kOwnerRole = "zared4_owner";
    static constexpr const char* kAppRole = "zared4_app";

    explicit DatabaseMigrator(std::string dbDir);

    // Returns the scripts it applied, in order (empty when the database was up to date).
    std::vector<std::string> migrate(PgConnection& conn) const;
    // Scripts the database records as applied that LOADORDER does not name: a newer program made it.
    std::vector<std::string> unknownScripts(PgConnection& conn) const;
    // Whether the database has the record of applied scripts; throws MigrationError when something other
    // than the owner's plain table stands in its place.
    static bool hasRecord(PgConnection& conn);
    // The scripts named by LOADORDER, relative to the db folder.
    std::vector<std::string> loadOrder() const;

    // The db/ folder: $ZARED4_DB_DIR, else db/ of the installation's data (InstallationLayout).
    static std::string defaultDbDir();

private:
    std::string dbDir_;
};

class MigrationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
