// The main() of every test program. Each test process gets a data folder of its own, made fresh in the
// temporary folder before the first test and removed after the last, so that tests running side by side (and
// two test runs on one build) never read or overwrite each other's files: the program's data folder
// (ZARED4_STATE_DIR: logs, report output) and the settings and private-cluster homes (XDG_CONFIG_HOME,
// XDG_DATA_HOME) all point into it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

class ProcessDataFolder {
public:
    ProcessDataFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("zared4-test-" + std::to_string(getpid()) + "-XXXXXX"))
                .string();
        if (!mkdtemp(pattern.data())) {
            std::cerr << "cannot make the test's data folder " << pattern << "\n";
            std::exit(2);
        }
        root_ = pattern;
        setenv("ZARED4_STATE_DIR", (root_ / "state").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    }
    ~ProcessDataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ProcessDataFolder(const ProcessDataFolder&) = delete;
    ProcessDataFolder& operator=(const ProcessDataFolder&) = delete;

private:
    std::filesystem::path root_;
};

} // namespace

int main(int argc, char** argv) {
    const ProcessDataFolder folder;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
