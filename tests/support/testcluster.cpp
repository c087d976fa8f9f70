/*
 * Gives tests their databases in two ways. TestCluster reads a KEY=VALUE file that describes a
 * shared cluster, and each TestDatabase is a copy of the template database there, dropped when the
 * object goes. ThrowawayDatabase instead creates and starts a whole cluster in a temporary folder,
 * and stops and deletes it at the end.
 */
#include "testcluster.h"

#include "databasemigrator.h"
#include "databasesetup.h"
#include "pgconnection.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

// Replaces the first "%p" with the parent process's id, so programs started by the same parent
// find the same file: under parent 4711, "cluster-%p" becomes "cluster-4711". A pattern without
// the mark is used as it is.
std::string TestCluster::runFile(const std::string& pattern) {
    std::string file = pattern;
    const auto mark = file.find("%p");
    if (mark != std::string::npos)
        file.replace(mark, 2, std::to_string(getppid()));
    return file;
}

void TestCluster::writeFile(const std::string& path, const LocalCluster::Options& o,
                            const std::string& root) {
    std::ofstream out(path, std::ios::trunc);
    out << "ROOT=" << root << "\nDATA_DIR=" << o.dataDir << "\nSOCKET_DIR=" << o.socketDir
        << "\nPORT=" << o.port << "\nSUPERUSER=" << o.superuser << "\n";
    // A failed open is caught here too, since the stream then stays in its failed state.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// Makes the folder at once and returns its path in `root`; removing it is left to the caller.
// mkdtemp() replaces the X's within the pattern itself.
LocalCluster::Options TestCluster::throwawayOptions(const std::string& prefix, std::string& root) {
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    root = pattern;
    LocalCluster::Options o;
    o.dataDir = root + "/pgdata";
    o.socketDir = root + "/run";
    o.port = LocalCluster::freePort();
    o.durable = false;
    return o;
}

std::map<std::string, std::string> TestCluster::readFile(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("no test cluster: " + path + " is missing (run the tests through ctest)");
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        // The split is at the first "=", so a value may contain more of them: "DATA_DIR=/tmp/a=b"
        // gives "/tmp/a=b". Lines without one are skipped.
        auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

TestCluster::TestCluster() {
    const char* file = std::getenv("ZARED4_TEST_CLUSTER_FILE");
    if (!file)
        throw std::runtime_error("ZARED4_TEST_CLUSTER_FILE is not set (run the tests through ctest)");
    auto values = readFile(runFile(file));
    LocalCluster::Options o;
    o.dataDir = values["DATA_DIR"];
    o.socketDir = values["SOCKET_DIR"];
    // A key absent from the file reads as empty text, for which std::stoi throws.
    o.port = std::stoi(values["PORT"]);
    o.superuser = values["SUPERUSER"];
    // This only describes the cluster; nothing here creates or starts it.
    cluster_ = std::make_unique<LocalCluster>(o);
}

const TestCluster& TestCluster::instance() {
    // Built at first use. If the constructor throws, the next call tries again.
    static TestCluster cluster;
    return cluster;
}

namespace {
constexpr long long kTemplateCopyLock = 0x7a617265640401; // any key no program code takes
} // namespace

TestDatabase::TestDatabase() {
    static std::atomic<int> counter{0};
    // The process id keeps parallel programs apart and the counter keeps one program's databases
    // apart: process 812 makes "t812_0", then "t812_1".
    name_ = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    auto& cluster = TestCluster::instance().cluster();
    PgConnection admin(cluster.conninfo("postgres"));
    // A copy fails while another copy of the same template runs: the processes of a run take turns (the lock
    // is the "postgres" database's, where every copy is made from), and retry briefly should anything else
    // hold it.
    admin.exec("SELECT pg_advisory_lock(" + std::to_string(kTemplateCopyLock) + ")");
    for (int attempt = 0;; ++attempt) {
        try {
            admin.exec("CREATE DATABASE " + admin.quoteIdentifier(name_) + " TEMPLATE " +
                       TestCluster::kTemplateDatabase + " OWNER " + DatabaseMigrator::kOwnerRole);
            break;
        } catch (const PgError&) {
            // Attempts run from 0 to 50, so the last error is passed on after 51 tries and about
            // five seconds of waiting. The lock is given back first.
            if (attempt == 50) {
                admin.exec("SELECT pg_advisory_unlock(" + std::to_string(kTemplateCopyLock) + ")");
                throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // Configuring concerns only the new database, so other processes may start their copies
    // meanwhile.
    admin.exec("SELECT pg_advisory_unlock(" + std::to_string(kTemplateCopyLock) + ")");
    DatabaseSetup::configureDatabase(admin, name_);
}

TestDatabase::~TestDatabase() {
    try {
        PgConnection admin(TestCluster::instance().cluster().conninfo("postgres"));
        // FORCE ends sessions still connected to the database, which would otherwise make the drop
        // fail.
        admin.exec("DROP DATABASE IF EXISTS " + admin.quoteIdentifier(name_) + " WITH (FORCE)");
    } catch (...) {
        // The cluster goes away at the end of the run anyway.
    }
}

std::string TestDatabase::superuserConninfo() const {
    return TestCluster::instance().cluster().conninfo(name_);
}

std::string TestDatabase::appConninfo() const {
    // The same database as superuserConninfo(), but entered under the application's role.
    return TestCluster::instance().cluster().conninfo(name_, DatabaseMigrator::kAppRole);
}

ThrowawayDatabase::ThrowawayDatabase(const std::string& prefix, std::string database)
    : database_(std::move(database)) {
    cluster_ = std::make_unique<LocalCluster>(TestCluster::throwawayOptions(prefix, root_));
    try {
        cluster_->create();
        cluster_->start();
        DatabaseSetup::ensureDatabase(*cluster_, database_, DatabaseMigrator::defaultDbDir());
    } catch (...) {
        // A destructor does not run for an object whose constructor threw, so the cluster and its
        // folder are cleared here.
        remove();
        throw;
    }
}

ThrowawayDatabase::~ThrowawayDatabase() {
    remove();
}

// Called from the destructor and from the failing constructor, so errors of stopping and deleting
// are swallowed; an exception here would end the program or hide the first error.
void ThrowawayDatabase::remove() {
    try {
        cluster_->stop();
    } catch (const std::exception&) {
        // Not started, or already gone: the folder goes all the same.
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string ThrowawayDatabase::superuserConninfo() const {
    return cluster_->conninfo(database_);
}

std::string ThrowawayDatabase::appConninfo() const {
    return cluster_->conninfo(database_, DatabaseMigrator::kAppRole);
}
