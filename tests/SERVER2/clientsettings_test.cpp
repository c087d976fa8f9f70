/*
 * Checks how ClientSettings joins a machine-wide file with an account's own file, which file modes
 * and values it refuses, and how it writes an account's file. Each test builds its files under a
 * PrivateTempFolder and reads them back through the public methods. The refusal tests compare
 * message text, because the message must name the command or key that puts things right. Two tests
 * act differently under root, since changing accounts and handing files to another owner need it.
 */
#include "clientsettings.h"
#include "privatetempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets the mode last and explicitly, so the umask has no say in it. The stream is a temporary,
// closed at the end of its statement, so the text is on file before the mode changes.
void writeSettings(const fs::path& file, const std::string& text, fs::perms mode) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
    fs::permissions(file, mode);
}

// Gives the message of a refusal, or an empty string when the files are accepted. Construction and
// logKeepDays share the try block, so it doesn't matter which of them throws.
std::string refusal(const fs::path& machine, const fs::path& user) {
    try {
        ClientSettings settings(machine.string(), user.string());
        settings.logKeepDays();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(ClientSettings, TheAccountsFileOverridesTheMachinesKeyByKey) {
    PrivateTempFolder folder;
    const fs::path machine = fs::path(folder.path()) / "etc" / "client.conf";
    const fs::path user = fs::path(folder.path()) / "home" / "client.conf";
    {
        // Neither file exists yet: absent files mean absent values, not an error.
        const ClientSettings none(machine.string(), user.string());
        EXPECT_EQ(none.value(ClientSettings::kServerAddress), std::nullopt);
        EXPECT_EQ(none.logKeepDays(), std::nullopt);
    }
    writeSettings(
        machine,
        "# văn phòng\nserver.address=192.168.1.10\nwire.passphrase=khóa văn phòng\nlog.keep.days=30\n",
        fs::perms(0640));
    // The carriage return must not end up in the address, and the line without an equals sign must
    // not spoil the rest.
    writeSettings(user, "server.address=10.0.0.5\r\nghi chú không có dấu bằng\n", fs::perms(0600));
    const ClientSettings both(machine.string(), user.string());
    EXPECT_EQ(both.value(ClientSettings::kServerAddress), "10.0.0.5");
    EXPECT_EQ(both.value("wire.passphrase"), "khóa văn phòng");
    EXPECT_EQ(both.logKeepDays(), 30);
    EXPECT_EQ(both.value("internet.servers"), std::nullopt);

    // A key written without a value is there: the client says its server is missing.
    writeSettings(user, "server.address=\n", fs::perms(0600));
    EXPECT_EQ(ClientSettings(machine.string(), user.string()).value(ClientSettings::kServerAddress), "");
}

TEST(ClientSettings, FilesOthersMayReadOrChangeAndNonsenseAreRefusedWithTheFix) {
    PrivateTempFolder folder;
    const fs::path machine = fs::path(folder.path()) / "client.conf";
    const fs::path user = fs::path(folder.path()) / "own" / "client.conf";
    struct Case {
        bool machineFile;
        unsigned mode;
        std::string text;
        std::string expected; // empty: accepted
    };
    // The same mode can be right for one file and wrong for the other: 0640 passes for the
    // machine's file, while the account's own must be 0600. In the last two rows the mode is fine
    // and the value is refused, once for trailing text and once for zero.
    const std::vector<Case> cases = {
        {true, 0640, "wire.passphrase=k\n", ""},
        {true, 0644, "wire.passphrase=k\n", "chmod 640 " + machine.string()},
        {true, 0660, "wire.passphrase=k\n", "chmod 640 " + machine.string()},
        {false, 0600, "wire.passphrase=k\n", ""},
        {false, 0640, "wire.passphrase=k\n", "chmod 600 " + user.string()},
        {false, 0600, "log.keep.days=90 ngày\n", "log.keep.days"},
        {false, 0600, "log.keep.days=0\n", "log.keep.days"},
    };
    for (const auto& c : cases) {
        // Both files go before each case, so a refusal can only come from the file written next.
        fs::remove_all(folder.path() + "/own");
        fs::remove(machine);
        writeSettings(c.machineFile ? machine : user, c.text, fs::perms(c.mode));
        const std::string message = refusal(machine, user);
        if (c.expected.empty()) {
            EXPECT_EQ(message, "") << c.mode;
        } else {
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        }
    }
}

TEST(ClientSettings, AnAccountOutsideTheMachinesGroupIsToldHowToGetIn) {
    // Root is needed to switch accounts in the child.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can try the file as another account";
    PrivateTempFolder folder;
    ::chmod(folder.path().c_str(), 0755);
    const fs::path machine = fs::path(folder.path()) / "client.conf";
    writeSettings(machine, "server.address=192.168.1.10\n", fs::perms(0640));
    const pid_t child = ::fork();
    if (child == 0) {
        // The group changes first: once setuid has given up root, setgid would fail. Exit code 2
        // keeps a failed switch apart from a wrong message, which gives 1.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const std::string message = refusal(machine, "/nonexistent/client.conf");
        ::_exit(message.find("usermod -aG zared4-users <tài khoản>") != std::string::npos ? 0 : 1);
    }
    // If waitpid stores nothing, -1 does not count as a normal exit and the test fails.
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ClientSettings, WrittenForOneAccountTheFileIsPrivateAndItsOwn) {
    PrivateTempFolder folder;
    const fs::path home = fs::path(folder.path()) / "home";
    fs::create_directories(home);
    const bool root = ::geteuid() == 0;
    constexpr uid_t kAccount = 65534;
    // Under root the home folder belongs to another account, so the ownership checks below can
    // tell the home's owner from the writer.
    if (root) {
        ASSERT_EQ(::chown(home.c_str(), kAccount, kAccount), 0);
    }
    const fs::path file = home / ".config" / "zared4" / "client.conf";
    ClientSettings::write(file.string(), "192.168.1.10", "khóa chung");
    ClientSettings::write(file.string(), "192.168.1.11", "khóa chung"); // replaces the first
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The folders created on the way are checked too, not just the file.
    for (const fs::path& made : {home / ".config", home / ".config" / "zared4", file}) {
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, root ? kAccount : ::geteuid()) << made;
    }
    const ClientSettings read("/nonexistent/client.conf", file.string());
    EXPECT_EQ(read.value(ClientSettings::kServerAddress), "192.168.1.11");
    EXPECT_EQ(read.value("wire.passphrase"), "khóa chung");
    // No file with the .new suffix may stay beside the finished one.
    EXPECT_FALSE(fs::exists(file.string() + ".new"));
}
