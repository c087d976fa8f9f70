#pragma once
#include <string>

// Where the program's own PostgreSQL cluster lives and how it is reached: the single-machine install keeps
// it in the program's data folder; tests make one on a free port in a temporary folder.
struct PrivateClusterOptions {
    std::string dataDir;   // the cluster's files (PG_VERSION lives here)
    std::string socketDir; // private socket folder, 0700
    int port = 5433;
    std::string binDir = "/usr/lib/postgresql/15/bin";
    std::string superuser = "postgres"; // the cluster's bootstrap role
    bool durable = true;                // false only for throwaway test clusters
    // Whether the cluster also listens on 127.0.0.1:port. The single-machine cluster does not: it is reached
    // through its private socket alone, so each user of a machine keeps one on the same port.
    bool loopback = true;

    // The folder for the program's data: $XDG_DATA_HOME/zared4 (or ~/.local/share/zared4), for root too:
    // /var/lib/zared4 belongs to the office service.
    static std::string defaultDataRoot();
    // The single-machine cluster in defaultDataRoot(), on its socket only, on $ZARED4_PGPORT when that is
    // set.
    static PrivateClusterOptions defaults();
};
