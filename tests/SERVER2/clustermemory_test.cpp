// The memory settings of the private cluster: the user's own follows the machine within bounds; the tests'
// throwaway clusters keep their small fixed ones.
#include "localcluster.h"
#include "pgconnection.h"
#include "testcluster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr unsigned long long kMB = 1ULL << 20;

TEST(ClusterMemory, SettingsFollowTheMachineWithinBounds) {
    struct Case {
        unsigned long long machineMB;
        LocalCluster::Memory expected; // shared_buffers, work_mem, effective_cache_size in MB
    };
    const std::vector<Case> cases = {
        // a small machine keeps the fixed cache and the least work memory
        {512, {64, 4, 256}},
        // an eighth for the cache, half for the file cache the planner counts on
        {4096, {512, 14, 2048}},
        {8192, {1024, 28, 4096}},
        {16384, {2048, 56, 8192}},
        // at most 4 GB of cache and 64 MB per sort or hash
        {65536, {4096, 64, 32768}},
        {262144, {4096, 64, 131072}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalCluster::memoryFor(c.machineMB * kMB), c.expected) << c.machineMB << " MB";
}

TEST(ClusterMemory, OnlyTheClusterInTheUsersDataFolderIsSizedToTheMachine) {
    EXPECT_TRUE(LocalCluster(LocalCluster::defaultOptions()).sizedToMachine());
    std::string root;
    const auto throwaway = TestCluster::throwawayOptions("zared4-memory-", root);
    std::filesystem::remove_all(root);
    EXPECT_FALSE(LocalCluster(throwaway).sizedToMachine());
    EXPECT_GT(LocalCluster::machineMemory(), 0u);

    // The test run's cluster keeps its fixed settings.
    PgConnection c(TestCluster::instance().cluster().conninfo("postgres"));
    EXPECT_EQ(c.scalar("SHOW shared_buffers"), "64MB");
    EXPECT_EQ(c.scalar("SHOW work_mem"), "4MB");
}

} // namespace
