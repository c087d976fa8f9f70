#pragma once
#include <filesystem>

// Where the files shipped with the program lie (db/, data/, REPORTS/, XLS/, HDSD/). One rule for every
// reader: an installed program (<prefix>/bin, the daemon in <prefix>/sbin) finds them in
// <prefix>/share/zared4; a program folder that carries its own db/ keeps them beside it; anything else is a
// build tree and reads the source tree.
class InstallationLayout {
public:
    static std::filesystem::path dataRoot();
    // The data files shipped with the program (templates, maps, rule tables, published lists):
    // $ZARED4_DATA_DIR when set, else the folder data/ of dataRoot().
    static std::filesystem::path dataFiles();
    static constexpr const char* kDataFilesEnvironment = "ZARED4_DATA_DIR";
    // The rule itself, for a program in `programFolder` built from `sourceRoot`.
    static std::filesystem::path dataRootFor(const std::filesystem::path& programFolder,
                                             const std::filesystem::path& sourceRoot);
};
