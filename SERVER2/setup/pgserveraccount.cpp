/*
 * Turns one server location and role into the texts libpq and the command-line tools take.
 * conninfo() builds on toolConninfo() and adds the password; toolEnvironment() passes the same
 * password on as PGPASSWORD.
 */
#include "pgserveraccount.h"

#include "localcluster.h"
#include "pgconnection.h"

PgServerAccount PgServerAccount::superuserOf(const LocalCluster& cluster) {
    // The password is left empty, so conninfo() and toolEnvironment() add nothing for this
    // account.
    PgServerAccount account;
    account.host = cluster.options().socketDir;
    account.port = cluster.options().port;
    account.user = cluster.options().superuser;
    return account;
}

std::string PgServerAccount::toolConninfo(const std::string& database) const {
    return pgConninfo({{"host", host},
                       {"port", std::to_string(port)},
                       {"dbname", database},
                       {"user", user},
                       {"connect_timeout", "10"}});
}

std::string PgServerAccount::conninfo(const std::string& database) const {
    std::string info = toolConninfo(database);
    return password.empty() ? info : info + " " + pgConninfo({{"password", password}});
}

std::vector<std::string> PgServerAccount::toolEnvironment() const {
    std::vector<std::string> env;
    if (!password.empty())
        env.push_back("PGPASSWORD=" + password);
    return env;
}
