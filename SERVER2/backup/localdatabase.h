#pragma once
#include "localcluster.h"

#include <string>

// The single-machine database: the private cluster in the program's data folder, started when needed,
// with the program's database created or brought up to date.
class LocalDatabase {
public:
    struct Status {
        int port = 0;
        std::string dataDir;
        std::string database;
        int scriptsApplied = 0;
    };
    // Blocks until the cluster runs and the database is current; throws ClusterError, PgError or
    // MigrationError with a message for the user.
    static Status bringUp(const LocalCluster::Options& options = LocalCluster::defaultOptions(),
                          const std::string& database = "zared4");
};
