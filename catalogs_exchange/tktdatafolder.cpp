#include "tktdatafolder.h"

#include <cstdlib>

namespace fs = std::filesystem;

fs::path TktDataFolder::root() {
    if (const char* configured = std::getenv(kEnvironment); configured && *configured)
        return configured;
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path besideProgram = program.parent_path() / "data";
        if (fs::is_directory(besideProgram, ec))
            return besideProgram;
    }
    return ZARED4_SOURCE_DATA_DIR;
}

fs::path TktDataFolder::file(std::string_view name) {
    return root() / "tkt" / fs::path(name);
}
