// The installation pieces an administrator gets: the Debian package and the server's systemd unit.
#include "processrunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

fs::path buildFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// The program of that name on PATH, or empty.
fs::path onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0)
            return fs::path(folder) / name;
    return {};
}

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/zared4-packageXXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

} // namespace

TEST(Packaging, SystemdAcceptsTheServersUnitFile) {
    const fs::path analyze = onPath("systemd-analyze");
    if (analyze.empty())
        GTEST_SKIP() << "systemd-analyze is not installed";
    // The unit names the installed program; the check runs it against the program just built.
    TempFolder folder;
    std::ifstream in(fs::path(ZARED4_SOURCE_DIR) / "packaging" / "zared4-server.service");
    std::stringstream text;
    text << in.rdbuf();
    const std::string unit = text.str();
    ASSERT_NE(unit.find("ExecStart=/usr/bin/zared4-server\n"), std::string::npos);
    for (const char* line : {"User=zared4", "StateDirectory=zared4", "LogsDirectory=zared4",
                             "Restart=on-failure", "ProtectSystem=strict", "NoNewPrivileges=true"})
        EXPECT_NE(unit.find(std::string(line) + "\n"), std::string::npos) << line;
    std::ofstream(folder.path() / "zared4-server.service")
        << std::regex_replace(unit, std::regex("ExecStart=/usr/bin/zared4-server"),
                              "ExecStart=" + (buildFolder() / "app" / "zared4-server").string());
    auto result = ProcessRunner::run(analyze, {"verify", (folder.path() / "zared4-server.service").string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // systemd only warns about a value it cannot parse: any remark is a fault of the unit.
    EXPECT_EQ(result.output, "");
}

TEST(Packaging, TheDebianPackageShipsTheProgramsTheDataAndTheUnitUnderUsrOnly) {
    const fs::path cpack = onPath("cpack");
    const fs::path dpkgDeb = onPath("dpkg-deb");
    if (cpack.empty() || dpkgDeb.empty())
        GTEST_SKIP() << "cpack or dpkg-deb is not installed";
    TempFolder folder;
    auto made =
        ProcessRunner::run(cpack, {"-G", "DEB", "--config", (buildFolder() / "CPackConfig.cmake").string(),
                                   "-B", folder.path().string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    fs::path package;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        if (entry.path().extension() == ".deb")
            package = entry.path();
    ASSERT_FALSE(package.empty()) << made.output;

    auto contents = ProcessRunner::run(dpkgDeb, {"--contents", package.string()});
    ASSERT_EQ(contents.exitCode, 0) << contents.output;
    for (const char* file :
         {"./usr/bin/zared4\n", "./usr/bin/zared4-server\n", "./usr/share/zared4/db/LOADORDER\n",
          "./usr/share/zared4/db/statements/core.sql\n", "./usr/share/zared4/data/tkt/",
          "./usr/share/zared4/REPORTS/b01tc.xml\n", "./usr/lib/systemd/system/zared4-server.service\n",
          "./usr/share/doc/zared4/copyright\n"})
        EXPECT_NE(contents.output.find(file), std::string::npos) << file;
    std::stringstream lines(contents.output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.find(" ./usr/"), std::string::npos) << line;

    auto control = ProcessRunner::run(dpkgDeb, {"--field", package.string(), "Depends"});
    for (const char* dependency : {"postgresql-15", "libpq5", "libqt6widgets6", "fonts-liberation2"})
        EXPECT_NE(control.output.find(dependency), std::string::npos) << control.output;

    const fs::path lintian = onPath("lintian");
    if (lintian.empty())
        return;
    auto checked = ProcessRunner::run(lintian, {"--allow-root", package.string()});
    std::stringstream remarks(checked.output);
    for (std::string line; std::getline(remarks, line);)
        EXPECT_FALSE(line.starts_with("E:")) << line;
}
