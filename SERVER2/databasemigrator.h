#pragma once
#include <stdexcept>
#include <string>
#include <vector>

class PgConnection;

// Applies the scripts of the db/ folder in the order of db/LOADORDER. Each script runs in its own
// transaction together with the row that records it, so a failing script leaves nothing behind.
// Scripts under schema/ and seed/ run once and must not change afterwards; scripts under functions/
// are re-applied whenever their text changes (they only CREATE OR REPLACE).
// The connection must be allowed to SET ROLE to the owner role, which then owns every object.
class DatabaseMigrator {
public:
    static constexpr const char* kOwnerRole = "zared4_owner";
    static constexpr const char* kAppRole = "zared4_app";

    explicit DatabaseMigrator(std::string dbDir);

    // Returns the scripts it applied, in order (empty when the database was up to date).
    std::vector<std::string> migrate(PgConnection& conn) const;
    // Scripts the database records as applied that LOADORDER does not name: a newer program made it.
    std::vector<std::string> unknownScripts(PgConnection& conn) const;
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
