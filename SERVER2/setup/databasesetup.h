#pragma once
#include <string>

class LocalCluster;
class PgConnection;

// Makes the roles (ProgramRoles) and the database of the program on a cluster where we are superuser, then
// brings the database to the current structure. Safe to repeat: existing roles and databases are kept.
class DatabaseSetup {
public:
    static constexpr const char* kDefaultDatabase = "zared4";

    static bool databaseExists(PgConnection& superuser, const std::string& database);
    // Creates `database` when missing (owned by the owner role, UTF-8), then configures it.
    static void ensureDatabaseExists(PgConnection& superuser, const std::string& database);
    // Creates `database` when missing (owned by the owner role, UTF-8) and applies the scripts.
    // Returns how many scripts it applied.
    static int ensureDatabase(const LocalCluster& cluster, const std::string& database,
                              const std::string& dbDir);
    // Database-level settings that a copy made from a template does not inherit: who may connect and the
    // search path in which unqualified names mean the application schema.
    static void configureDatabase(PgConnection& superuser, const std::string& database);
};
