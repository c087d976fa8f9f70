#pragma once
#include "installationlayout.h"

#include <filesystem>
#include <string_view>

// Where the TKT data files shipped with the program lie: the installation's data files
// (InstallationLayout::dataFiles).
class TktDataFolder {
public:
    static constexpr const char* kEnvironment = InstallationLayout::kDataFilesEnvironment;

    static std::filesystem::path root();
    // A file of the TKT data: <root>/tkt/<name>.
    static std::filesystem::path file(std::string_view name);
};
