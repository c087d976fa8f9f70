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
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The tests look at the installation from outside, by running the system's own tools on the
// shipped unit, on a package freshly made from the build folder and on the postinst script. Tools
// are looked up on PATH, and a test whose basic tools are absent is skipped. What a test produces
// goes into a TempFolder, which disappears with it. The last test needs root and works on a copy
// of /etc, so the machine's own configuration stays as it is.
fs::path buildFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// The program of that name on PATH, or empty.
fs::path onPath(const std::string& name) {
    // Without PATH the two usual folders are searched. Empty entries are passed over, as the
    // middle one in "/usr/bin::/bin", and the first folder with an executable of that name wins.
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0)
            return fs::path(folder) / name;
    return {};
}

// A missing file reads as empty text and so fails the comparison that uses it, without an
// exception.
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
    // Runs also when a failed ASSERT or a skip leaves the test early, so the folder goes in those
    // cases too.
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The unit as shipped, its ExecStart pointed at the program just built, in `folder`.
fs::path unitForThisBuild(const fs::path& folder) {
    const std::string unit = readAll(fs::path(ZARED4_SOURCE_DIR) / "packaging" / "zared4-server.service");
    const fs::path file = folder / "zared4-server.service";
    // systemd-analyze verify complains when the program in ExecStart is not there, and on a build
    // machine it is not installed. The file keeps its name because the exposure line searched for
    // later contains it. The temporary stream closes at the end of the statement, so the file is
    // complete when the path is returned.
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
    // Checked on the shipped text, before ExecStart is changed. The newline added to each entry
    // makes the value match to its end: "User=zared4" would not accept "User=zared4-users".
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
    // MANPATH leads the lookup of the manual page to the copy in the temporary folder, so the page
    // need not be installed on the machine.
    auto verified = ProcessRunner::run(analyze, {"verify", file.string()}, {},
                                       {"MANPATH=" + (folder.path() / "man").string()});
    EXPECT_EQ(verified.exitCode, 0) << verified.output;
    // systemd only warns about a value it cannot parse: any remark is a fault of the unit.
    EXPECT_EQ(verified.output, "");

    // Offline mode rates the file given here and not a unit loaded by the running systemd.
    auto security = ProcessRunner::run(analyze, {"security", "--offline=true", file.string()});
    std::smatch level;
    ASSERT_TRUE(
        std::regex_search(security.output, level,
                          std::regex(R"(Overall exposure level for zared4-server\.service: ([0-9.]+))")))
        << security.output;
    // A lower level means a tighter unit: 4.9 passes and 5.1 fails. A new permission in the unit
    // can raise the figure over the limit.
    EXPECT_LE(std::stod(level[1]), 5.0) << security.output;
}

TEST(Packaging, TheDebianPackageInstallsAsADebianServiceAndPassesLintian) {
    const fs::path cpack = onPath("cpack");
    const fs::path dpkgDeb = onPath("dpkg-deb");
    if (cpack.empty() || dpkgDeb.empty())
        GTEST_SKIP() << "cpack or dpkg-deb is not installed";
    TempFolder folder;
    // Packs what the build folder holds, so the programs must have been built before. The output
    // goes to the temporary folder and the build folder gets no package.
    auto made =
        ProcessRunner::run(cpack, {"-G", "DEB", "--config", (buildFolder() / "CPackConfig.cmake").string(),
                                   "-B", folder.path().string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    fs::path package;
    // cpack may leave its working files beside the package, so the extension picks it out.
    for (const auto& entry : fs::directory_iterator(folder.path()))
        if (entry.path().extension() == ".deb")
            package = entry.path();
    ASSERT_FALSE(package.empty()) << made.output;

    auto contents = ProcessRunner::run(dpkgDeb, {"--contents", package.string()});
    ASSERT_EQ(contents.exitCode, 0) << contents.output;
    // The newline at the end of an entry demands the full path, so a longer name that merely
    // starts the same does not count. The entry for the tkt folder has none and is met by the
    // folder or by a file in it.
    for (const char* file :
         {"./usr/bin/zared4\n", "./usr/sbin/zared4-server\n", "./usr/share/zared4/db/LOADORDER\n",
          "./usr/share/zared4/db/statements/core.sql\n", "./usr/share/zared4/data/tkt/",
          "./usr/share/zared4/REPORTS/b01tc.xml\n", "./usr/lib/systemd/system/zared4-server.service\n",
          "./usr/share/man/man1/zared4.1.gz\n", "./usr/share/man/man8/zared4-server.8.gz\n",
          "./etc/zared4/server.conf\n", "./usr/share/doc/zared4/copyright\n"})
        EXPECT_NE(contents.output.find(file), std::string::npos) << file;
    // The conffile is root's: the service's account may read its defaults, not change them.
    EXPECT_TRUE(std::regex_search(
        contents.output, std::regex(R"((^|\n)-rw-r--r-- root/root [^\n]* \./etc/zared4/server\.conf\n)")))
        << contents.output;
    std::stringstream lines(contents.output);
    // Nothing may be installed outside /usr and /etc. The space before the dot ties the match to
    // the start of the path: " ./opt/usr/x" would fail.
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.find(" ./usr/") != std::string::npos || line.find(" ./etc/") != std::string::npos)
            << line;

    auto control = ProcessRunner::run(dpkgDeb, {"--field", package.string(), "Depends"});
    for (const char* dependency : {"postgresql-15", "libpq5", "libqt6widgets6", "fonts-liberation2"})
        EXPECT_NE(control.output.find(dependency), std::string::npos) << control.output;

    // The maintainer scripts are there, executable and sound shell; the defaults are the one conffile.
    const fs::path scripts = folder.path() / "control";
    const fs::path files = folder.path() / "files";
    // The scripts and the installed files are unpacked into separate folders without installing
    // anything, and the checks below work on these copies.
    ASSERT_EQ(ProcessRunner::run(dpkgDeb, {"--control", package.string(), scripts.string()}).exitCode, 0);
    ASSERT_EQ(ProcessRunner::run(dpkgDeb, {"--extract", package.string(), files.string()}).exitCode, 0);
    for (const char* script : {"postinst", "prerm", "postrm"}) {
        struct stat info {};
        ASSERT_EQ(::stat((scripts / script).c_str(), &info), 0) << script;
        // The mask drops the file type, so a regular file with mode 0100755 compares as 0755.
        EXPECT_EQ(info.st_mode & 0777, 0755u) << script;
        const std::string text = readAll(scripts / script);
        // Without set -e a script would run on after a failed command and could report success.
        EXPECT_TRUE(text.starts_with("#!/bin/sh\n") && text.find("\nset -e\n") != std::string::npos)
            << script;
        // With -n the shell parses the script and executes none of it, so a syntax error shows
        // without touching the machine.
        auto parsed = ProcessRunner::run("/bin/sh", {"-n", (scripts / script).string()});
        EXPECT_EQ(parsed.exitCode, 0) << script << ": " << parsed.output;
    }
    // The whole file is compared, so a second conffile fails here as well as a missing one.
    EXPECT_EQ(readAll(scripts / "conffiles"), "/etc/zared4/server.conf\n");
    EXPECT_NE(readAll(files / "etc/zared4/server.conf").find("#log.keep.days=90\n"), std::string::npos);

    // Each manual page formats without a warning and names itself for whatis (groff and lexgrog: man-db).
    const fs::path lexgrog = onPath("lexgrog");
    // Past this point these two tools are required: their absence fails the test and does not skip
    // it.
    ASSERT_FALSE(lexgrog.empty() || onPath("groff").empty())
        << "man-db is not installed (scripts/install-deps)";
    for (const char* page : {"usr/share/man/man1/zared4.1.gz", "usr/share/man/man8/zared4-server.8.gz"}) {
        // The page's path arrives as $0, the first argument after the script, so it needs no
        // quoting inside the command. -z suppresses the formatted page and -ww turns on the
        // warnings, so what is still printed is a complaint. The exit code is that of groff, the
        // last command of the pipe.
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
        // Without readelf these checks are left out and the test goes on to lintian.
        if (readelf.empty())
            break;
        const std::string file = (files / program).string();
        EXPECT_NE(ProcessRunner::run(readelf, {"-lW", file}).output.find("GNU_RELRO"), std::string::npos)
            << program;
        EXPECT_NE(ProcessRunner::run(readelf, {"-dW", file}).output.find("BIND_NOW"), std::string::npos)
            << program;
        // A program linked to a fixed address would show as EXEC here.
        EXPECT_NE(ProcessRunner::run(readelf, {"-hW", file}).output.find("DYN (Position-Independent"),
                  std::string::npos)
            << program;
        const std::string symbols = ProcessRunner::run(readelf, {"--dyn-syms", "-W", file}).output;
        EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos) << program;
        // Looks for a checked variant of a library function, such as __memcpy_chk@GLIBC. The stack
        // protector's __stack_chk_fail does not satisfy it, since no @ follows its _chk.
        EXPECT_TRUE(std::regex_search(symbols, std::regex(R"(__\w+_chk@)"))) << program;
    }

    const fs::path lintian = onPath("lintian");
    // What was checked before still counts: without lintian the test ends here with the results so
    // far.
    if (lintian.empty())
        return;
    auto checked = ProcessRunner::run(lintian, {"--allow-root", package.string()});
    std::stringstream remarks(checked.output);
    // Errors and warnings fail the test, one report for each line; remarks of a lower grade, such
    // as those beginning with I:, pass.
    for (std::string line; std::getline(remarks, line);)
        EXPECT_FALSE(line.starts_with("E:") || line.starts_with("W:")) << line;
}

// The maintainer script on a copy of /etc, with the service's account and groups in it, in a mount namespace
// of its own: /etc/zared4 ends root's, passable but not listable by others; the secrets root's and read only
// by the groups they are for; the old layout (all the service's, owner-only) moves over with every value
// kept.
TEST(Packaging, ConfigureLeavesEtcAndItsSecretsRootsForTheirGroupsAndMovesTheOldLayoutOver) {
    if (::geteuid() != 0 || onPath("unshare").empty())
        GTEST_SKIP() << "needs root and unshare to run the maintainer script in a mount namespace";
    // Used both as user and as group number of the service. The entries appended to passwd and
    // group below carry the same numbers, so the owners the script sets by name can be compared as
    // numbers.
    constexpr int service = 64331;
    constexpr int users = 64332;
    TempFolder folder;
    const fs::path etc = folder.path() / "etc";
    const fs::path stubs = folder.path() / "stubs";
    // -a keeps owners and modes, so the script meets an /etc like the real one.
    auto copied = ProcessRunner::run("/bin/cp", {"-a", "/etc", etc.string()});
    ASSERT_EQ(copied.exitCode, 0) << copied.output;
    std::ofstream(etc / "passwd", std::ios::app)
        << "zared4:x:" << service << ":" << service << "::/var/lib/zared4:/usr/sbin/nologin\n";
    std::ofstream(etc / "group", std::ios::app)
        << "zared4:x:" << service << ":\nzared4-users:x:" << users << ":\n";
    // What reaches systemd or the database answers yes and does nothing.
    fs::create_directories(stubs);
    // The stubs' folder comes first in the script's PATH, so these names are found here before the
    // real programs.
    for (const char* stub : {"deb-systemd-helper", "deb-systemd-invoke", "systemctl", "zared4-server"}) {
        std::ofstream(stubs / stub) << "#!/bin/sh\nexit 0\n";
        fs::permissions(stubs / stub, fs::perms(0755));
    }
    const fs::path zared4 = etc / "zared4";
    const std::string settings = "wire.passphrase=khóa cũ\ndb.password=mật khẩu cũ\n";
    const std::string client = "server.address=192.0.2.7\nwire.passphrase=khóa cũ\n";

    struct Case {
        const char* layout;
        int owner; // of the folder and the secrets before
        bool secrets;
    } cases[] = {{"fresh", 0, false}, {"old", service, true}};
    // Both cases share the copied /etc, so the zared4 folder is made anew each time and nothing of
    // the first case reaches the second.
    for (const auto& c : cases) {
        fs::remove_all(zared4);
        fs::create_directories(zared4);
        std::ofstream(zared4 / "server.conf") << "#log.keep.days=90\n";
        // Modes are set explicitly here and below, because those of a new file depend on the umask
        // of whoever runs the test.
        fs::permissions(zared4 / "server.conf", fs::perms(0644));
        ASSERT_EQ(::chown(zared4.c_str(), c.owner, c.owner), 0);
        fs::permissions(zared4, fs::perms(0755));
        if (c.secrets) {
            std::ofstream(zared4 / "zared4.conf") << settings;
            ASSERT_EQ(::chown((zared4 / "zared4.conf").c_str(), service, service), 0);
            fs::permissions(zared4 / "zared4.conf", fs::perms(0600));
            std::ofstream(zared4 / "client.conf") << client;
            ASSERT_EQ(::chown((zared4 / "client.conf").c_str(), service, users), 0);
            fs::permissions(zared4 / "client.conf", fs::perms(0640));
        }
        // After -ec and the script come $0, which is "configure", then $1 the copied /etc, $2 the
        // stubs and $3 postinst. The mounts are made private first; otherwise the bind over /etc
        // could spread to the machine itself. The empty tmpfs mounts keep the script's work in
        // /var/lib and /var/log off the disk, and the mounts vanish when the shell ends.
        auto configured = ProcessRunner::run(
            "/usr/bin/unshare",
            {"--mount", "/bin/sh", "-ec",
             "mount --make-rprivate / && mount --bind \"$1\" /etc && mount -t tmpfs none /var/lib && "
             "mount -t tmpfs none /var/log && PATH=\"$2:$PATH\" /bin/sh \"$3\" configure 9.0.0",
             "configure", etc.string(), stubs.string(),
             (fs::path(ZARED4_SOURCE_DIR) / "packaging" / "postinst").string()});
        ASSERT_EQ(configured.exitCode, 0) << c.layout << ": " << configured.output;

        // Describes the state after the script, the same for both layouts where the file exists.
        // An empty text means the content is not compared, as for the folder itself.
        struct Expected {
            fs::path file;
            mode_t mode;
            gid_t group;
            std::string text;
        } expected[] = {{zared4, 0751, service, {}},
                        {zared4 / "server.conf", 0644, 0, "#log.keep.days=90\n"},
                        {zared4 / "zared4.conf", 0640, service, settings},
                        {zared4 / "client.conf", 0640, users, client}};
        for (const auto& e : expected) {
            struct stat info {};
            // A fresh installation had no secrets before, and the script must not create them: an
            // empty zared4.conf would be wrong as well.
            if (!c.secrets && e.file.filename() != "zared4" && e.file.filename() != "server.conf") {
                EXPECT_FALSE(fs::exists(e.file)) << c.layout << ": " << e.file;
                continue;
            }
            ASSERT_EQ(::stat(e.file.c_str(), &info), 0) << c.layout << ": " << e.file;
            // This mask keeps the setuid, setgid and sticky bits too, so a folder with mode 02751
            // would fail against 0751.
            EXPECT_EQ(info.st_mode & 07777, e.mode) << c.layout << ": " << e.file;
            EXPECT_EQ(info.st_uid, 0u) << c.layout << ": " << e.file;
            EXPECT_EQ(info.st_gid, e.group) << c.layout << ": " << e.file;
            if (!e.text.empty()) {
                EXPECT_EQ(readAll(e.file), e.text) << c.layout << ": " << e.file;
            }
        }
    }
}
