// Starts or removes the throwaway PostgreSQL cluster of a test run (the ctest "postgres" fixture). FILE may
// hold
// "%p", which stands for the running ctest's process id: each run on a build then has a cluster of its own.
//   zared4-test-cluster start FILE   create a cluster on a free port, load the template database, write FILE
//   zared4-test-cluster stop FILE    stop the cluster named in FILE and delete its folder and FILE
//   zared4-test-cluster gone FILE    succeed only when the cluster this run started with FILE has left
//   nothing
#include "databasemigrator.h"
#include "databasesetup.h"
#include "testcluster.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

void stopCluster(const std::string& file) {
    if (!fs::exists(file))
        return;
    auto values = TestCluster::readFile(file);
    LocalCluster::Options o;
    o.dataDir = values["DATA_DIR"];
    o.socketDir = values["SOCKET_DIR"];
    LocalCluster cluster(o);
    cluster.stop();
    std::error_code ec;
    if (values["ROOT"].rfind("/tmp/zared4-testpg-", 0) == 0)
        fs::remove_all(values["ROOT"], ec);
    fs::remove(file, ec);
}

// Clusters of earlier runs whose ctest is gone (a run that was killed) are stopped and removed.
void stopLeftovers(const std::string& pattern) {
    const auto mark = pattern.find("%p");
    if (mark == std::string::npos)
        return;
    const fs::path folder = fs::path(pattern).parent_path();
    const std::string prefix = fs::path(pattern.substr(0, mark)).filename().string();
    const std::string suffix = pattern.substr(mark + 2);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        // A run stopped without its "gone" check leaves only the ".last" file.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".last") == 0)
            name.resize(name.size() - 5);
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string pid = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH) {
            const std::string file = (folder / name).string();
            stopCluster(file);
            fs::remove(file + ".last", ec);
        }
    }
}

void startCluster(const std::string& pattern) {
    stopLeftovers(pattern);
    const std::string file = TestCluster::runFile(pattern);
    stopCluster(file); // a run that crashed may have left one behind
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

// The cluster of this run must be stopped and its folder and connection file removed.
bool clusterGone(const std::string& file) {
    if (fs::exists(file)) {
        std::cerr << file << " is still there\n";
        return false;
    }
    auto values = TestCluster::readFile(file + ".last");
    std::error_code ec;
    fs::remove(file + ".last", ec);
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
            stopCluster(TestCluster::runFile(argv[2]));
        } else if (command == "gone") {
            return clusterGone(TestCluster::runFile(argv[2])) ? 0 : 1;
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
