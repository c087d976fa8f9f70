// Starts or removes the throwaway PostgreSQL cluster of a test run (the ctest "postgres" fixture).
//   zared4-test-cluster start FILE   create a cluster on a free port, load the template database, write FILE
//   zared4-test-cluster stop FILE    stop the cluster named in FILE and delete its folder and FILE
//   zared4-test-cluster gone FILE    succeed only when the last cluster started with FILE has left nothing
#include "databasemigrator.h"
#include "databasesetup.h"
#include "testcluster.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

void stopCluster(const std::string& file) {
    if (!fs::exists(file)) return;
    auto values = TestCluster::readFile(file);
    LocalCluster::Options o;
    o.dataDir = values["DATA_DIR"];
    o.socketDir = values["SOCKET_DIR"];
    LocalCluster cluster(o);
    cluster.stop();
    std::error_code ec;
    if (values["ROOT"].rfind("/tmp/zared4-testpg-", 0) == 0) fs::remove_all(values["ROOT"], ec);
    fs::remove(file, ec);
}

void startCluster(const std::string& file) {
    stopCluster(file);  // a run that crashed may have left one behind
    std::string root;
    auto o = TestCluster::throwawayOptions("zared4-testpg-", root);
    LocalCluster cluster(o);
    TestCluster::writeFile(file, o, root);
    TestCluster::writeFile(file + ".last", o, root);
    cluster.create();
    cluster.start();
    DatabaseSetup::ensureDatabase(cluster, TestCluster::kTemplateDatabase, DatabaseMigrator::defaultDbDir());
    std::cout << "test cluster on port " << o.port << " in " << root << "\n";
}

// The cluster of the last run must be stopped and its folder and connection file removed.
bool clusterGone(const std::string& file) {
    if (fs::exists(file)) {
        std::cerr << file << " is still there\n";
        return false;
    }
    auto values = TestCluster::readFile(file + ".last");
    if (fs::exists(values["ROOT"])) {
        std::cerr << values["ROOT"] << " is still there\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zared4-test-cluster start|stop|gone FILE\n";
        return 2;
    }
    try {
        std::string command = argv[1];
        if (command == "start") {
            startCluster(argv[2]);
        } else if (command == "stop") {
            stopCluster(argv[2]);
        } else if (command == "gone") {
            return clusterGone(argv[2]) ? 0 : 1;
        } else {
            std::cerr << "unknown command " << command << "\n";
            return 2;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
