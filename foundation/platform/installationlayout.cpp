/*
 * Finds the shipped files by trying the installed layout, then the program's own folder, then the
 * source tree; the environment can replace only the data folder.
 */
#include "installationlayout.h"

#include <cstdlib>

namespace fs = std::filesystem;

fs::path InstallationLayout::dataRoot() {
    std::error_code ec;
    // The link names the running binary whatever folder it was started from.
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return dataRootFor(ec ? fs::current_path() : program.parent_path(), ZARED4_SOURCE_ROOT);
}

fs::path InstallationLayout::dataRootFor(const fs::path& programFolder, const fs::path& sourceRoot) {
    std::error_code ec;
    // /usr/bin leads to /usr/share/zared4; without that folder the checks below still run.
    if (programFolder.filename() == "bin" || programFolder.filename() == "sbin") {
        fs::path shared = programFolder.parent_path() / "share" / "zared4";
        if (fs::is_directory(shared, ec))
            return shared;
    }
    if (fs::exists(programFolder / "db" / "LOADORDER", ec))
        return programFolder;
    return sourceRoot;
}

fs::path InstallationLayout::dataFiles() {
    if (const char* configured = std::getenv(kDataFilesEnvironment); configured && *configured)
        return configured;
    return dataRoot() / "data";
}
