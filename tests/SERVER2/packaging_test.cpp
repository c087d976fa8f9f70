// The installation pieces an administrator gets: the Debian package with its maintainer scripts, its
// configuration file and manual pages, programs built with the distribution's hardening, and the server's
// systemd unit.
#include "processrunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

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

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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

// The unit as shipped, its ExecStart pointed at the program just built, in `folder`.
fs::path unitForThisBuild(const fs::path& folder) {
    const std::string unit = readAll(fs::path(ZARED4_SOURCE_DIR) / "packaging" / "zared4-server.service");
    const fs::path file = folder / "zared4-server.service";
    std::ofstream(file) << std::regex_replace(unit, std::regex("ExecStart=/usr/sbin/zared4-server"),
                                              "ExecStart=" +
                                                  (buildFolder() / "app" / "zared4-server").string());
    return file;
}

} // namespace

TEST(Packaging, TheServersUnitIsValidDocumentedAndHardenedToAnExposureOfFiveAtMost) {
    const fs::path analyze = onPath("systemd-analyze");
    if (analyze.empty())
        GTEST_SKIP() << "systemd-analyze is not installed";
    const std::string unit = readAll(fs::path(ZARED4_SOURCE_DIR) / "packaging" / "zared4-server.service");
    for (const char* line : {"ExecStart=/usr/sbin/zared4-server", "Documentation=man:zared4-server(8)",
                             "User=zared4", "StateDirectory=zared4", "LogsDirectory=zared4",
                             "Restart=on-failure", "ConditionFileNotEmpty=/etc/zared4/zared4.conf"})
        EXPECT_NE(unit.find(std::string(line) + "\n"), std::string::npos) << line;

    TempFolder folder;
    const fs::path file = unitForThisBuild(folder.path());
    // verify looks the Documentation= page up: the one the package installs.
    fs::create_directories(folder.path() / "man" / "man8");
    fs::copy_file(fs::path(ZARED4_SOURCE_DIR) / "packaging" / "zared4-server.8",
                  folder.path() / "man" / "man8" / "zared4-server.8");
    auto verified = ProcessRunner::run(analyze, {"verify", file.string()}, {},
                                       {"MANPATH=" + (folder.path() / "man").string()});
    EXPECT_EQ(verified.exitCode, 0) << verified.output;
    // systemd only warns about a value it cannot parse: any remark is a fault of the unit.
    EXPECT_EQ(verified.output, "");

    auto security = ProcessRunner::run(analyze, {"security", "--offline=true", file.string()});
    std::smatch level;
    ASSERT_TRUE(
        std::regex_search(security.output, level,
                          std::regex(R"(Overall exposure level for zared4-server\.service: ([0-9.]+))")))
        << security.output;
    EXPECT_LE(std::stod(level[1]), 5.0) << security.output;
}

TEST(Packaging, TheDebianPackageInstallsAsADebianServiceAndPassesLintian) {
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
         {"./usr/bin/zared4\n", "./usr/sbin/zared4-server\n", "./usr/share/zared4/db/LOADORDER\n",
          "./usr/share/zared4/db/statements/core.sql\n", "./usr/share/zared4/data/tkt/",
          "./usr/share/zared4/REPORTS/b01tc.xml\n", "./usr/lib/systemd/system/zared4-server.service\n",
          "./usr/share/man/man1/zared4.1.gz\n", "./usr/share/man/man8/zared4-server.8.gz\n",
          "./etc/zared4/server.conf\n", "./usr/share/doc/zared4/copyright\n"})
        EXPECT_NE(contents.output.find(file), std::string::npos) << file;
    std::stringstream lines(contents.output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.find(" ./usr/") != std::string::npos || line.find(" ./etc/") != std::string::npos)
            << line;

    auto control = ProcessRunner::run(dpkgDeb, {"--field", package.string(), "Depends"});
    for (const char* dependency : {"postgresql-15", "libpq5", "libqt6widgets6", "fonts-liberation2"})
        EXPECT_NE(control.output.find(dependency), std::string::npos) << control.output;

    // The maintainer scripts are there, executable and sound shell; the defaults are the one conffile.
    const fs::path scripts = folder.path() / "control";
    const fs::path files = folder.path() / "files";
    ASSERT_EQ(ProcessRunner::run(dpkgDeb, {"--control", package.string(), scripts.string()}).exitCode, 0);
    ASSERT_EQ(ProcessRunner::run(dpkgDeb, {"--extract", package.string(), files.string()}).exitCode, 0);
    for (const char* script : {"postinst", "prerm", "postrm"}) {
        struct stat info {};
        ASSERT_EQ(::stat((scripts / script).c_str(), &info), 0) << script;
        EXPECT_EQ(info.st_mode & 0777, 0755u) << script;
        const std::string text = readAll(scripts / script);
        EXPECT_TRUE(text.starts_with("#!/bin/sh\n") && text.find("\nset -e\n") != std::string::npos)
            << script;
        auto parsed = ProcessRunner::run("/bin/sh", {"-n", (scripts / script).string()});
        EXPECT_EQ(parsed.exitCode, 0) << script << ": " << parsed.output;
    }
    EXPECT_EQ(readAll(scripts / "conffiles"), "/etc/zared4/server.conf\n");
    EXPECT_NE(readAll(files / "etc/zared4/server.conf").find("#log.keep.days=90\n"), std::string::npos);

    // Each manual page formats without a warning and names itself for whatis (groff and lexgrog: man-db).
    const fs::path lexgrog = onPath("lexgrog");
    ASSERT_FALSE(lexgrog.empty() || onPath("groff").empty()) << "man-db is not installed (scripts/install-deps)";
    for (const char* page : {"usr/share/man/man1/zared4.1.gz", "usr/share/man/man8/zared4-server.8.gz"}) {
        auto formatted = ProcessRunner::run(
            "/bin/sh", {"-c", "gzip -dc \"$0\" | groff -man -ww -z -K utf8", (files / page).string()});
        EXPECT_EQ(formatted.exitCode, 0) << page << ": " << formatted.output;
        EXPECT_EQ(formatted.output, "") << page;
        auto whatis = ProcessRunner::run(lexgrog, {(files / page).string()});
        EXPECT_NE(whatis.output.find(" - "), std::string::npos) << page << ": " << whatis.output;
    }

    // Both programs carry the distribution's hardening: relro, bind now, PIE, stack protector, fortify.
    const fs::path readelf = onPath("readelf");
    for (const char* program : {"usr/bin/zared4", "usr/sbin/zared4-server"}) {
        if (readelf.empty())
            break;
        const std::string file = (files / program).string();
        EXPECT_NE(ProcessRunner::run(readelf, {"-lW", file}).output.find("GNU_RELRO"), std::string::npos)
            << program;
        EXPECT_NE(ProcessRunner::run(readelf, {"-dW", file}).output.find("BIND_NOW"), std::string::npos)
            << program;
        EXPECT_NE(ProcessRunner::run(readelf, {"-hW", file}).output.find("DYN (Position-Independent"),
                  std::string::npos)
            << program;
        const std::string symbols = ProcessRunner::run(readelf, {"--dyn-syms", "-W", file}).output;
        EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos) << program;
        EXPECT_TRUE(std::regex_search(symbols, std::regex(R"(__\w+_chk@)"))) << program;
    }

    const fs::path lintian = onPath("lintian");
    if (lintian.empty())
        return;
    auto checked = ProcessRunner::run(lintian, {"--allow-root", package.string()});
    std::stringstream remarks(checked.output);
    for (std::string line; std::getline(remarks, line);)
        EXPECT_FALSE(line.starts_with("E:") || line.starts_with("W:")) << line;
}
