#pragma once
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <unistd.h>

// A data folder of the process's own, made fresh in the temporary folder and removed when it goes, so that
// processes running side by side (and two runs on one build) never read or overwrite each other's files: the
// program's data folder (ZARED4_STATE_DIR: logs, report output) and the settings and private-cluster homes
// (XDG_CONFIG_HOME, XDG_DATA_HOME) all point into it. Make it before anything reads those variables.
class ProcessDataFolder {
public:
    explicit ProcessDataFolder(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()) + "-XXXXXX"))
                .string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make the data folder " + pattern);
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

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};
