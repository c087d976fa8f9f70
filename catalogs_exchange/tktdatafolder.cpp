/*
 * Builds paths under the installation's data folder without checking that they exist.
 */
#include "tktdatafolder.h"

namespace fs = std::filesystem;

fs::path TktDataFolder::root() {
    return InstallationLayout::dataFiles();
}

fs::path TktDataFolder::file(std::string_view name) {
    return root() / "tkt" / fs::path(name);
}
