#pragma once
#include "localcluster.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class InstallationSettings;
class PgConnection;

// The database of an office server as the installation's settings name it, and its one-time set-up
// (`zared4-server --setup`): roles, database, scripts, the application role's password and the first
// administrator. Repeating the set-up only applies scripts that are new.
// By default the database lives on Debian's system cluster (port 5432), whose superuser is reached through
// its socket folder; `db.cluster=private` keeps the program's own cluster in the state folder instead.
class ServerSetup {
public:
    static constexpr const char* kCluster = "db.cluster";      // "private": the program's own cluster
    static constexpr const char* kPort = "db.port";            // 5432, or 5433 for the private cluster
    static constexpr const char* kName = "db.name";            // zared4
    static constexpr const char* kSetupHost = "db.setup.host"; // the superuser's socket folder
    static constexpr const char* kSetupUser = "db.setup.user"; // postgres
    static constexpr const char* kSessionIdle = "server.session.idle";   // seconds
    static constexpr const char* kSessionGrace = "server.session.grace"; // seconds
    // Password guessing: wrong passwords of one user from one address, names of no unit or user from one
    // address, and the seconds they then wait.
    static constexpr const char* kLogonUserFailures = "server.logon.user.failures";
    static constexpr const char* kLogonAddressFailures = "server.logon.address.failures";
    static constexpr const char* kLogonPause = "server.logon.pause"; // seconds
    static constexpr const char* kAdministratorUnit = "DEMO";
    static constexpr const char* kAdministrator = "ADMIN";
    static constexpr const char* kPasswordVariable = "ZARED4_ADMIN_PASSWORD";

    struct Result {
        int scriptsApplied = 0;
        bool administratorCreated = false;
        bool databaseReused = false; // it was there before the run, with its data and users
        // kPasswordVariable was set, but the administrator exists already: his password stays as it was.
        bool administratorPasswordUnused = false;
    };
    // Asked only while the database has no user; nullopt or an empty text gives up.
    using AskPassword = std::function<std::optional<std::string>()>;

    // `databaseHost` comes from serverdb.txt; the private cluster lives under `stateFolder`.
    ServerSetup(InstallationSettings& settings, std::string databaseHost, std::string stateFolder,
                std::string dbDir);

    bool usesPrivateCluster() const;
    LocalCluster::Options privateCluster() const;
    // Throws std::runtime_error (Vietnamese) on any failure; what was done before stays, and a new run goes
    // on.
    Result run(const AskPassword& askAdministratorPassword);
    // How the daemon reaches the database: the application role, never a superuser.
    std::string appConninfo() const;
    std::string databaseName() const;
    // A whole number of seconds from the settings, else `fallback`.
    static std::chrono::seconds seconds(const InstallationSettings& settings, const char* key,
                                        std::chrono::seconds fallback);
    // A whole positive count from the settings, else `fallback`.
    static int count(const InstallationSettings& settings, const char* key, int fallback);

private:
    PgConnection connectSuperuser(const std::string& database) const;
    void ensureAppPassword(PgConnection& superuser, const std::string& password) const;
    void createAdministrator(const AskPassword& ask, Result& result) const;
    std::string value(const char* key, const std::string& fallback) const;

    InstallationSettings& settings_;
    std::string databaseHost_;
    std::string stateFolder_;
    std::string dbDir_;
};
