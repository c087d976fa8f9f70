#pragma once
#include <filesystem>
#include <string_view>

// Where the data files shipped with the program lie (templates, maps, rule tables): $ZARED4_DATA_DIR when
// set, else the folder "data" of the installation's data (InstallationLayout).
class TktDataFolder {
public:
    static constexpr const char* kEnvironment = "ZARED4_DATA_DIR";

    static std::filesystem::path root();
    // A file of the TKT data: <root>/tkt/<name>.
    static std::filesystem::path file(std::string_view name);
};
