/*
 * Gets the local database cluster running before anything touches it, then has the named database
 * set up and reports where it is and what ensureDatabase returned.
 */
#include "localdatabase.h"

#include "databasemigrator.h"
#include "databasesetup.h"

LocalDatabase::Status LocalDatabase::bringUp(const LocalCluster::Options& options, const std::string& database) {
    LocalCluster cluster(options);
    cluster.ensureRunning();
    Status status;
    status.port = options.port;
    status.dataDir = options.dataDir;
    status.database = database;
    status.scriptsApplied = DatabaseSetup::ensureDatabase(cluster, database, DatabaseMigrator::defaultDbDir());
    return status;
}
