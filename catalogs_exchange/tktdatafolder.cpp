#include "tktdatafolder.h"

#include "installationlayout.h"

#include <cstdlib>

namespace fs = std::filesystem;

fs::path TktDataFolder::root() {
    if (const char* configured = std::getenv(kEnvironment); configured && *configured)
        return configured;
    return InstallationLayout::dataRoot() / "data";
}

fs::path TktDataFolder::file(std::string_view name) {
    return root() / "tkt" / fs::path(name);
}
