// The main() of every test program. Each test process gets a data folder of its own (ProcessDataFolder), made
// fresh before the first test and removed after the last, so that tests running side by side (and two test
// runs on one build) never read or overwrite each other's files.
#include "processdatafolder.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const ProcessDataFolder folder("zared4-test-");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
