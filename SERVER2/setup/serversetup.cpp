/*
 * Sets up the database of an application server and builds the connection text used to reach it
 * afterwards. run() follows one of two paths chosen by the settings: a cluster of its own, started
 * through LocalCluster, or a system cluster reached through connectSuperuser(). Both bring the
 * database up to the scripts and end in createAdministrator(). On the second path the order
 * matters: the password is saved, then come the roles, the role's password, the database and the
 * scripts.
 */
#include "serversetup.h"

#include "databasemigrator.h"
#include "databasesetup.h"
#include "installationsettings.h"
#include "pgconnection.h"
#include "programroles.h"
#include "settingsfile.h"
#include "useradminservice.h"

#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace {

// Debian's cluster knows its superuser by the operating-system account (peer authentication): run as
// root, the set-up opens that connection under the account's identity and returns to root at once.
class PeerIdentity {
public:
    PeerIdentity(const std::string& host, const std::string& user) {
        // A process that is not root, a host that is no socket folder, or the user root itself
        // needs no switch; switched_ then stays false and the destructor does nothing.
        if (::geteuid() != 0 || host.empty() || host.front() != '/' || user == "root")
            return;
        const passwd* account = ::getpwnam(user.c_str());
        // Without such a system account the connection is tried under the present identity.
        if (!account)
            return;
        // The group goes first: once the effective user is no longer root, the process has lost
        // the right to choose another group.
        if (::setegid(account->pw_gid) != 0 || ::seteuid(account->pw_uid) != 0) {
            // The destructor does not run for an object whose constructor throws, so a switch that
            // got only as far as the group must be undone here.
            restore();
            throw std::runtime_error("Không chuyển được sang tài khoản hệ thống " + user);
        }
        switched_ = true;
    }
    ~PeerIdentity() {
        if (switched_)
            restore();
    }
    PeerIdentity(const PeerIdentity&) = delete;
    PeerIdentity& operator=(const PeerIdentity&) = delete;

private:
    static void restore() {
        // The reverse of the way in: the user comes back first, so that the group is set as root
        // again. seteuid() left the real and saved user ids alone, which is what permits the
        // return.
        if (::seteuid(0) != 0 || ::setegid(0) != 0)
            std::abort(); // never go on half-privileged
    }
    bool switched_ = false;
};

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

ServerSetup::ServerSetup(InstallationSettings& settings, std::string databaseHost, std::string stateFolder,
                         std::string dbDir)
    : settings_(settings), databaseHost_(std::move(databaseHost)), stateFolder_(std::move(stateFolder)),
      dbDir_(std::move(dbDir)) {}

std::string ServerSetup::value(const char* key, const std::string& fallback) const {
    return settings_.value(key, fallback);
}

bool ServerSetup::usesPrivateCluster() const {
    return value(kCluster, "") == "private";
}

std::string ServerSetup::databaseName() const {
    return value(kName, "zared4");
}

LocalCluster::Options ServerSetup::privateCluster() const {
    LocalCluster::Options options;
    options.dataDir = stateFolder_ + "/pgdata";
    options.socketDir = stateFolder_ + "/run";
    // std::stoi throws when the setting does not begin with a number, which ends the caller too.
    options.port = std::stoi(value(kPort, "5433"));
    return options;
}

// ensureAppPassword() logs on with this same text as its test, so what it checks is what the
// daemon will use later.
std::string ServerSetup::appConninfo() const {
    if (usesPrivateCluster())
        return LocalCluster(privateCluster()).conninfo(databaseName(), DatabaseMigrator::kAppRole);
    return pgConninfo({{"host", databaseHost_},
                       {"port", value(kPort, "5432")},
                       {"dbname", databaseName()},
                       {"user", DatabaseMigrator::kAppRole},
                       {"password", settings_.value(InstallationSettings::kDatabasePassword)},
                       {"connect_timeout", "10"}});
}

PgConnection ServerSetup::connectSuperuser(const std::string& database) const {
    if (usesPrivateCluster())
        return PgConnection(LocalCluster(privateCluster()).conninfo(database));
    const std::string host = value(kSetupHost, "/var/run/postgresql");
    const std::string user = value(kSetupUser, "postgres");
    // Peer authentication looks at the effective user while the connection is being made, so this
    // object must live until PgConnection is built. It is destroyed on return, and the caller gets
    // an open superuser connection with the process's own identity restored.
    PeerIdentity identity(host, user);
    return PgConnection(pgConninfo({{"host", host},
                                    {"port", value(kPort, "5432")},
                                    {"dbname", database},
                                    {"user", user},
                                    {"connect_timeout", "10"}}));
}

void ServerSetup::ensureAppPassword(PgConnection& superuser, const std::string& password) const {
    try {
        // A refused password and a database that does not exist yet both end in the catch below,
        // and the password is then set. On a first run it is the second case, since run() creates
        // the database after this call.
        PgConnection probe(appConninfo());
        if (probe.isOk())
            return; // already right: a new salt would only change the stored verifier
    } catch (const PgError&) {
    }
    // Only the verifier travels, never the password.
    char* verifier =
        PQencryptPasswordConn(superuser.raw(), password.c_str(), DatabaseMigrator::kAppRole, "scram-sha-256");
    if (!verifier)
        throw std::runtime_error("Không tạo được mật khẩu cho vai trò " +
                                 std::string(DatabaseMigrator::kAppRole));
    // The verifier is copied into a quoted literal because ALTER ROLE takes no bound parameters;
    // libpq allocated the original, so it goes back through PQfreemem.
    const std::string literal = superuser.quoteLiteral(verifier);
    PQfreemem(verifier);
    superuser.exec("ALTER ROLE " + superuser.quoteIdentifier(DatabaseMigrator::kAppRole) + " PASSWORD " +
                   literal);
}

void ServerSetup::createAdministrator(const AskPassword& ask, Result& result) const {
    PgConnection superuser = connectSuperuser(databaseName());
    const char* env = std::getenv(kPasswordVariable);
    if (!UserAdminService::needsFirstAdministrator(superuser)) {
        result.administratorPasswordUnused = env && !trimmed(env).empty();
        return;
    }
    std::string password;
    // An empty variable counts as not set. One that holds only blanks does count: it is trimmed to
    // nothing and ends in the error below without ask being called.
    if (env && *env)
        password = trimmed(env);
    else if (ask)
        password = trimmed(ask().value_or(std::string()));
    // Also reached when the variable is not set and the caller gave no ask function.
    if (password.empty())
        throw std::runtime_error(std::string("Chưa đặt mật khẩu cho người quản trị ") + kAdministrator +
                                 ": hãy chạy lại và nhập mật khẩu, hoặc đặt " + kPasswordVariable);
    // The same database function as the first start of a single machine: the unit's password rules apply.
    UserAdminService::createFirstAdministrator(superuser, kAdministratorUnit, kAdministrator,
                                               "Quản trị hệ thống", password);
    result.administratorCreated = true;
}

ServerSetup::Result ServerSetup::run(const AskPassword& askAdministratorPassword) {
    Result result;
    if (usesPrivateCluster()) {
        LocalCluster cluster(privateCluster());
        cluster.ensureRunning();
        {
            PgConnection superuser(cluster.conninfo("postgres"));
            // Must be asked before ensureDatabase(), after which the database exists in either
            // case. The system cluster path keeps the same order.
            result.databaseReused = DatabaseSetup::databaseExists(superuser, databaseName());
        }
        result.scriptsApplied = DatabaseSetup::ensureDatabase(cluster, databaseName(), dbDir_);
    } else {
        // Made and saved before anything else, while the settings file can still be written.
        const std::string password = settings_.secret(InstallationSettings::kDatabasePassword);
        {
            PgConnection superuser = connectSuperuser("postgres");
            // The roles come before the password, which is set with ALTER ROLE and needs the role
            // to exist.
            ProgramRoles::ensure(superuser);
            ensureAppPassword(superuser, password);
            result.databaseReused = DatabaseSetup::databaseExists(superuser, databaseName());
            DatabaseSetup::ensureDatabaseExists(superuser, databaseName());
        }
        // The owner role has no way in through Debian's socket (peer), and this database only ever holds what
        // the scripts made (restoring a backup is for the single machine), so here the superuser acts as it.
        PgConnection conn = connectSuperuser(databaseName());
        // SET ROLE lasts as long as this connection, so what the scripts create belongs to the
        // owner role. createAdministrator() opens a connection of its own and is not affected.
        conn.exec(std::string("SET ROLE ") + DatabaseMigrator::kOwnerRole);
        result.scriptsApplied = static_cast<int>(DatabaseMigrator(dbDir_).migrate(conn).size());
    }
    createAdministrator(askAdministratorPassword, result);
    return result;
}

std::chrono::seconds ServerSetup::seconds(const InstallationSettings& settings, const char* key,
                                          std::chrono::seconds fallback) {
    return std::chrono::seconds(SettingsFile::positiveNumber(key, settings.value(key), fallback.count()));
}

// The cap keeps the long long within an int: a setting of 5000000 gives 1000000.
int ServerSetup::count(const InstallationSettings& settings, const char* key, int fallback) {
    return static_cast<int>(
        std::min(SettingsFile::positiveNumber(key, settings.value(key), fallback), 1000000LL));
}
