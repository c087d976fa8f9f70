#pragma once
#include "privateclusteroptions.h"

#include <stdexcept>
#include <string>

// A private PostgreSQL 15 cluster that the program owns: created with initdb, started and stopped with
// pg_ctl, listening on a private socket folder (and on 127.0.0.1 unless its options say otherwise). Used for
// the single-machine install and, on a free port in a temporary folder, for the tests. When the process is
// root the cluster runs as the unprivileged `postgres` system user, which then owns its folders. The user's
// own cluster (the one in the program's data folder) takes its memory settings from the machine's memory at
// each start; any other (the tests' and benches' throwaway clusters) keeps the small fixed ones.
class LocalCluster {
public:
    using Options = PrivateClusterOptions;

    // Memory settings in MB, as postgres takes them.
    struct Memory {
        long long sharedBuffers;
        long long workMem;
        long long effectiveCacheSize;
        bool operator==(const Memory&) const = default;
    };

    explicit LocalCluster(Options options);

    bool exists() const; // initdb has run in dataDir
    bool isRunning() const;
    void create();        // initdb; throws ClusterError
    void start();         // no-op when running; throws ClusterError
    void stop();          // fast shutdown; no-op when stopped
    void ensureRunning(); // create when missing, then start

    // libpq connection string for `role` on `database` through the private socket.
    std::string conninfo(const std::string& database, const std::string& role = {}) const;
    const Options& options() const { return options_; }
    std::string logFile() const;

    static std::string defaultDataRoot() { return PrivateClusterOptions::defaultDataRoot(); }
    static Options defaultOptions() { return PrivateClusterOptions::defaults(); }
    // A TCP port on 127.0.0.1 that nothing listens on now, below the range of outgoing connections.
    static int freePort();

    // Whether this is the user's own cluster, whose memory settings follow the machine.
    bool sizedToMachine() const;
    // The settings for a machine of `machineBytes` of memory, within bounds that leave the desktop its share.
    static Memory memoryFor(unsigned long long machineBytes);
    // The memory this process may use: the machine's, or its control group's limit when lower; 0 when
    // unknown.
    static unsigned long long machineMemory();

private:
    std::string runAsUser() const;
    void prepareFolder(const std::string& path) const;
    void writeSettings() const;
    std::string tool(const char* name) const { return options_.binDir + "/" + name; }

    Options options_;
};

class ClusterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
