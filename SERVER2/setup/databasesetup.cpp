/*
 * Sets up roles and database over a superuser connection, closes it, then lets DatabaseMigrator
 * run the scripts over a second connection that logs on as the owner role. The roles come first
 * because the new database is given to one of them and its grants name another.
 */
#include "databasesetup.h"

#include "databasemigrator.h"
#include "localcluster.h"
#include "ownerlogin.h"
#include "pgconnection.h"
#include "programroles.h"

int DatabaseSetup::ensureDatabase(const LocalCluster& cluster, const std::string& database,
                                  const std::string& dbDir) {
    {
        PgConnection admin(cluster.conninfo("postgres"));
        ProgramRoles::ensure(admin);
        ensureDatabaseExists(admin, database);
    }
    // The database may hold a restored backup's objects: the scripts run as the owner itself.
    OwnerLogin login(PgServerAccount::superuserOf(cluster));
    // Declared after login and so destroyed before it: the owner's connection closes before the
    // role is locked again.
    PgConnection conn(login.owner().conninfo(database));
    return static_cast<int>(DatabaseMigrator(dbDir).migrate(conn).size());
}

bool DatabaseSetup::databaseExists(PgConnection& superuser, const std::string& database) {
    return superuser.scalar("SELECT 1 FROM pg_database WHERE datname = $1", {database}).has_value();
}

void DatabaseSetup::ensureDatabaseExists(PgConnection& admin, const std::string& database) {
    if (!databaseExists(admin, database)) {
        std::string db = admin.quoteIdentifier(database);
        admin.exec("CREATE DATABASE " + db + " OWNER " + DatabaseMigrator::kOwnerRole +
                   " ENCODING 'UTF8' TEMPLATE template0");
    }
    // Runs for an existing database too, so its grants and search path are set again on each call.
    configureDatabase(admin, database);
}

void DatabaseSetup::configureDatabase(PgConnection& superuser, const std::string& database) {
    std::string db = superuser.quoteIdentifier(database);
    // PostgreSQL lets PUBLIC connect to a new database by default.
    superuser.exec("REVOKE ALL ON DATABASE " + db + " FROM PUBLIC");
    superuser.exec("GRANT CONNECT, TEMPORARY ON DATABASE " + db + " TO " + DatabaseMigrator::kAppRole);
    superuser.exec("ALTER DATABASE " + db + " SET search_path = kveth, public, expdv");
}
