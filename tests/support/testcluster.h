#pragma once
#include "localcluster.h"

#include <map>
#include <memory>
#include <string>

// The throwaway cluster that the ctest fixture started for this test run (see tests/CMakeLists.txt).
// It holds a template database with every script applied; each TestDatabase is a fresh copy of it.
class TestCluster {
public:
    static constexpr const char* kTemplateDatabase = "zared4_template";

    // Reads the file named by $ZARED4_TEST_CLUSTER_FILE; throws when the fixture did not run.
    static const TestCluster& instance();

    // Options for a new, non-durable cluster in a fresh private folder "/tmp/<prefix>XXXXXX" on a free port;
    // `root` receives the folder, which the caller removes.
    static LocalCluster::Options throwawayOptions(const std::string& prefix, std::string& root);

    // The connection file of this test run: `pattern` with "%p" replaced by the process id of the ctest that
    // runs the test (the parent of every test process), so that two runs on one build each have a cluster of
    // their own.
    static std::string runFile(const std::string& pattern);

    static void writeFile(const std::string& path, const LocalCluster::Options& options,
                          const std::string& root);
    static std::map<std::string, std::string> readFile(const std::string& path);

    LocalCluster& cluster() const { return *cluster_; }

private:
    TestCluster();
    std::unique_ptr<LocalCluster> cluster_;
};

// A database of its own for one test (or fixture), copied from the template and dropped at the end.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& name() const { return name_; }
    std::string superuserConninfo() const;
    std::string appConninfo() const; // as the least-privilege role the application server uses

private:
    std::string name_;
};

// A cluster of its own, started in a fresh private folder, with the program's database `database` on it — for
// benchmarks and tests that stop and start PostgreSQL. Stopped and removed when it goes.
class ThrowawayDatabase {
public:
    explicit ThrowawayDatabase(const std::string& prefix, std::string database = "bench");
    ~ThrowawayDatabase();
    ThrowawayDatabase(const ThrowawayDatabase&) = delete;
    ThrowawayDatabase& operator=(const ThrowawayDatabase&) = delete;

    LocalCluster& cluster() { return *cluster_; }
    const std::string& root() const { return root_; } // the private folder, for the caller's own files
    std::string superuserConninfo() const;
    std::string appConninfo() const;

private:
    void remove();

    std::string root_;
    std::string database_;
    std::unique_ptr<LocalCluster> cluster_;
};
