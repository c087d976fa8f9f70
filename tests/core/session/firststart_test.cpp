// The first start of an installed program by an ordinary user: the program folder is read-only, and
// everything the program and its in-process server write goes to the user's own XDG folders.
#include "localcluster.h"
#include "msgboxrecorder.h"
#include "processrunner.h"
#include "qtapp.h"
#include "tthdmdf.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Doubles as the switch between the two tests. Where it is unset, the installed-program test acts
// and the user's part skips; where it is set, it names the program folder and the roles are
// reversed.
constexpr const char* kProgramVariable = "ZARED4_FIRSTSTART_PROGRAM";
constexpr const char* kUser = "zared4test";
constexpr const char* kPassword = "Mật khẩu đầu tiên";

// Directories are listed as well as files, so an empty result means that nothing at all was
// created below the folder. The folder must exist, or the iterator throws.
std::vector<std::string> filesUnder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    return names;
}

// An unprivileged account for the test; empty when it cannot be had.
std::string ordinaryUser() {
    // Only root can add an account or hand folders to one. Any other caller gets an empty name and
    // the test goes on without changing owners.
    if (::geteuid() != 0)
        return {};
    if (!::getpwnam(kUser))
        ProcessRunner::run("/usr/sbin/useradd",
                           {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", kUser});
    // The account is looked up again instead of relying on the exit code of useradd, so a failed
    // creation comes back as an empty name.
    return ::getpwnam(kUser) ? kUser : "";
}

} // namespace

// Run as the ordinary user by the test below, in the folders it names.
TEST(FirstStartAsAUser, TheProgramStartsWritingOnlyIntoTheUsersOwnFolders) {
    const char* program = std::getenv(kProgramVariable);
    if (!program)
        GTEST_SKIP() << "the user's part of FirstStartOfAnInstalledProgram";
    ensureQtApp();
    MsgBoxRecorder messages;
    TTHDMDF dm(QString::fromLocal8Bit(program));
    ASSERT_TRUE(dm.SingleMachineDefault());
    // The same log-on is made twice: refused here while a first start is pending, and accepted
    // once CreateFirstAdministrator has set this password.
    EXPECT_FALSE(dm.Logon("", "DEMO", "ADMIN", kPassword));
    ASSERT_TRUE(dm.FirstStartPending())
        << (messages.requests.empty() ? std::string() : messages.requests.front().text.toStdString());
    ASSERT_EQ(dm.CreateFirstAdministrator(kPassword), "");
    ASSERT_TRUE(dm.Logon("", "DEMO", "ADMIN", kPassword));
    // The streamed text is evaluated only when the expectation fails, that is when the list has an
    // entry, so front() is not called on an empty list.
    EXPECT_TRUE(messages.requests.empty()) << messages.requests.front().text.toStdString();
}

TEST(FirstStartOfAnInstalledProgram, AnOrdinaryUserStartsItFromAReadOnlyProgramFolder) {
    // The user's part is this same binary started again with the variable set. This check keeps it
    // from starting a further copy of itself.
    if (std::getenv(kProgramVariable))
        GTEST_SKIP() << "inside the user's part";
    const std::string user = ordinaryUser();
    // Root passes over permission bits, so a folder of mode 0555 would prove nothing without
    // another account to run as.
    if (user.empty() && ::geteuid() == 0)
        GTEST_SKIP() << "no unprivileged account could be made for the test";
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char made[] = "/tmp/zared4-firststart-XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    const fs::path root = made;
    const fs::path home = root / "home";
    const fs::path program = root / "program";
    fs::create_directories(home / "run");
    // The modes that follow open root from the 0700 of mkdtemp to 0755, without which another
    // account could not reach home, and take the write bit of the program folder from everyone.
    fs::create_directories(program);
    ::chmod((home / "run").c_str(), 0700);
    ::chmod(program.c_str(), 0555);
    ::chmod(root.c_str(), 0755);
    if (!user.empty()) {
        const passwd* account = ::getpwnam(user.c_str());
        // chown does not descend, so the run folder needs its own entry. The program folder is
        // left out: its owner could give itself the write bit back.
        for (const fs::path& folder : {home, home / "run"})
            ASSERT_EQ(::chown(folder.c_str(), account->pw_uid, account->pw_gid), 0);
    }

    const std::string port = std::to_string(LocalCluster::freePort());
    // These are arguments for env: each -u drops an inherited variable, and the assignments come
    // after them. The start and the stop share the list, so both see the same folders and port.
    const std::vector<std::string> environment = {"-u",
                                                  "ZARED4_STATE_DIR",
                                                  "-u",
                                                  "ZARED4_SETTINGS",
                                                  "-u",
                                                  "ZARED4_ADMIN_PASSWORD",
                                                  "HOME=" + home.string(),
                                                  "XDG_DATA_HOME=" + (home / "data").string(),
                                                  "XDG_STATE_HOME=" + (home / "state").string(),
                                                  "XDG_CONFIG_HOME=" + (home / "config").string(),
                                                  "XDG_RUNTIME_DIR=" + (home / "run").string(),
                                                  "ZARED4_PGPORT=" + port,
                                                  "QT_QPA_PLATFORM=offscreen",
                                                  std::string(kProgramVariable) + "=" + program.string()};
    std::vector<std::string> arguments = environment;
    // The link is resolved here, in the test process. Passed on as it stands, it would name
    // whichever program opened it.
    arguments.push_back(fs::read_symlink("/proc/self/exe").string());
    arguments.push_back("--gtest_filter=FirstStartAsAUser.*");
    const ProcessResult run = ProcessRunner::run("/usr/bin/env", arguments, user);

    // Whatever happened, the user's cluster stops and the folders go.
    std::vector<std::string> stop = environment;
    // Stopping comes before the checks and before the folders are deleted. Immediate mode skips an
    // orderly shutdown, which costs nothing as the data goes too, and the result is ignored
    // because the server may never have started.
    stop.insert(stop.end(), {"/usr/lib/postgresql/15/bin/pg_ctl", "stop", "-m", "immediate", "-D",
                             (home / "data/zared4/pgdata").string()});
    ProcessRunner::run("/usr/bin/env", stop, user);

    EXPECT_EQ(run.exitCode, 0) << run.output;
    // A skipped test also exits with 0, but then the summary counts no passed test, so the exit
    // code alone would not show that the user's part ran.
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    EXPECT_TRUE(filesUnder(program).empty());
    EXPECT_TRUE(fs::is_directory(home / "state/zared4/BKRM"));
    EXPECT_TRUE(fs::exists(home / "data/zared4/pgdata/PG_VERSION"));
    EXPECT_TRUE(fs::exists(home / "config/zared4/zared4.conf"));
    std::error_code ec;
    fs::remove_all(root, ec);
}
