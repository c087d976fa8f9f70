#include "localdatabase.h"

#include "databasemigrator.h"
#include "databaserestore.h"
#include "databasesetup.h"

LocalDatabase::Status LocalDatabase::bringUp(const LocalCluster::Options& options, const std::string& database) {
    LocalCluster cluster(options);
    cluster.ensureRunning();
    // What a restore killed midway left: its databases and files, the database lent to the superuser.
    DatabaseRestore::Options restore;
    restore.account = PgServerAccount::superuserOf(cluster);
    DatabaseRestore(restore).removeLeftovers(database);
    Status status;
    status.port = options.port;
    status.dataDir = options.dataDir;
    status.database = database;
    status.scriptsApplied = DatabaseSetup::ensureDatabase(cluster, database, DatabaseMigrator::defaultDbDir());
    return status;
}
