/*
 * Checks how the server reads, defaults and guards its settings, how it verifies passwords and how
 * it cleans text for its log. The settings tests save through one InstallationSettings object and
 * read through a fresh one, so a value has to survive the trip through the file. Tests that write
 * files work in a temporary folder named after the process id, which keeps parallel runs apart,
 * and remove it as their last step. The permission tests change owner and mode between openings,
 * because opening is the moment a file is accepted or refused.
 */
#include "applicationserver.h"
#include "installationsettings.h"
#include "passwordhasher.h"
#include "serverdbfile.h"
#include "serverlog.h"
#include "serversetup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Two fallback ports are in play: 6262 when there is no file, and 6161 when a host was read but
// the last line gives no port. In the second row 7000 stands on the first line, so it is ignored
// and 6161 comes out. A carriage return after the host and blanks around the port are dropped.
TEST(ServerDbFile, ReadsHostAndPortAsTheFileLaysThemOut) {
    struct Case {
        const char* text;
        const char* host;
        int port;
    } cases[] = {
        {"SERVERIP:10.0.0.5\nSERVERPORT:7000\n", "10.0.0.5", 7000},
        {"SERVERPORT:7000\nSERVERIP:10.0.0.5\n", "10.0.0.5", 6161}, // the port counts on the last line only
        {"SERVERIP:10.0.0.5\r\n", "10.0.0.5", 6161},
        {"SERVERIP:a\nSERVERIP:b\nSERVERPORT: 6300 \n", "b", 6300}, // the last host wins
        {"", "127.0.0.1", 6262},
    };
    for (const auto& c : cases) {
        auto f = ServerDbFile::parse(c.text);
        EXPECT_EQ(f.databaseHost, c.host) << c.text;
        EXPECT_EQ(f.listenPort, c.port) << c.text;
    }
    // A port that is not a number is an error, while a missing file is not: the latter quietly
    // gives the local host and 6262.
    EXPECT_THROW(ServerDbFile::parse("SERVERPORT:abc\n"), std::invalid_argument);
    auto missing = ServerDbFile::read("/nonexistent/serverdb.txt");
    EXPECT_EQ(missing.databaseHost, "127.0.0.1");
    EXPECT_EQ(missing.listenPort, 6262);
}

TEST(ServerConf, TheLogOnLimitsShippedAreTheServersDefaultsAndTheManPageNamesThem) {
    // A file that cannot be opened gives an empty string, so the searches below fail instead of
    // passing unnoticed.
    const auto readAll = [](const fs::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const fs::path packaging = fs::path(ZARED4_SOURCE_DIR) / "packaging";
    const std::string shipped = readAll(packaging / "server.conf"),
                      page = readAll(packaging / "zared4-server.8");
    const ApplicationServerOptions defaults;
    const std::pair<std::string, long long> limits[] = {
        {ServerSetup::kLogonUserFailures, defaults.logonUserFailures},
        {ServerSetup::kLogonAddressFailures, defaults.logonAddressFailures},
        {ServerSetup::kLogonPause, defaults.logonPause.count()},
    };
    // The line breaks on both sides pin a whole line: a default of 5 is not satisfied by a shipped
    // line ending in 50. Changing a default in ApplicationServerOptions therefore means changing
    // server.conf too.
    for (const auto& [key, value] : limits) {
        EXPECT_NE(shipped.find("\n#" + key + "=" + std::to_string(value) + "\n"), std::string::npos) << key;
        EXPECT_NE(page.find("\n.B " + key + "\n"), std::string::npos) << key;
    }

    // What the office writes there is what the daemon takes.
    const fs::path dir = fs::temp_directory_path() / ("zared4-logon-limits-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // settings are opened.
    std::ofstream(dir / "server.conf") << "server.logon.user.failures=7\nserver.logon.pause=90\n";
    InstallationSettings settings((dir / "zared4.conf").string(), (dir / "server.conf").string());
    EXPECT_EQ(ServerSetup::count(settings, ServerSetup::kLogonUserFailures, 5), 7);
    // This key is not in the file just written, so the caller's fallback of 20 comes back; the two
    // others are found and override theirs.
    EXPECT_EQ(ServerSetup::count(settings, ServerSetup::kLogonAddressFailures, 20), 20);
    EXPECT_EQ(ServerSetup::seconds(settings, ServerSetup::kLogonPause, std::chrono::seconds(30)).count(), 90);
    fs::remove_all(dir);
}

TEST(PasswordHasher, Argon2idAndTheLegacyMd5Form) {
    auto stored = PasswordHasher::hash("Mật khẩu 1");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u);
    EXPECT_NE(stored, PasswordHasher::hash("Mật khẩu 1")); // salted
    EXPECT_TRUE(PasswordHasher::verify(stored, "Mật khẩu 1"));
    EXPECT_FALSE(PasswordHasher::verify(stored, "mật khẩu 1"));
    EXPECT_FALSE(PasswordHasher::verify("", "x"));
    EXPECT_EQ(PasswordHasher::md5Hex("abc"), "9098b617171e5464c43a69093fed6963");
    EXPECT_TRUE(PasswordHasher::verifyLegacyMd5("9098b617171e5464c43a69093fed6963", "abc"));
    // The legacy comparison minds case: the digest accepted above is refused in capitals, so
    // stored digests must be in the lower case that md5Hex writes.
    EXPECT_FALSE(PasswordHasher::verifyLegacyMd5("90DAD17FCFF9DC007EECF3757E79146E", "abc"));
    EXPECT_FALSE(PasswordHasher::verifyLegacyMd5("", ""));
}

TEST(InstallationSettings, SecretsAreMadeOnceAndTheFileIsPrivate) {
    fs::path dir = fs::temp_directory_path() / ("zared4-settings-" + std::to_string(getpid()));
    std::string path = (dir / "zared4.conf").string();
    std::string secret;
    {
        // This object is gone before the file is opened again, so the secret and the value must
        // come back from disk.
        InstallationSettings settings(path);
        secret = settings.secret(InstallationSettings::kWirePassPhrase);
        EXPECT_EQ(secret.size(), 48u);
        settings.setValue(InstallationSettings::kInternetServers, "192.0.2.1,192.0.2.2");
    }
    InstallationSettings again(path);
    EXPECT_EQ(again.secret(InstallationSettings::kWirePassPhrase), secret);
    EXPECT_EQ(again.value(InstallationSettings::kInternetServers), "192.0.2.1,192.0.2.2");
    EXPECT_EQ(again.value("missing", "mặc định"), "mặc định");
    struct stat st {};
    // Must hold before the mode is looked at: a failed stat would leave nothing to check. The mask
    // 0777 then strips the file type bits from the mode.
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fs::remove_all(dir);
}

TEST(InstallationSettings, AFileOthersCanReadIsRefusedWithItsNameAndTheFix) {
    fs::path dir = fs::temp_directory_path() / ("zared4-open-settings-" + std::to_string(getpid()));
    std::string path = (dir / "zared4.conf").string();
    InstallationSettings(path).setValue(InstallationSettings::kDatabasePassword, "bí mật");
    // Group read alone (0640) or access for others alone (0606) is enough for a refusal.
    for (fs::perms mode : {fs::perms(0644), fs::perms(0640), fs::perms(0606)}) {
        fs::permissions(path, mode);
        try {
            // The constructor itself must throw; the next line is reached only if the file was
            // accepted.
            InstallationSettings settings(path);
            ADD_FAILURE() << "used a file of mode " << std::oct << static_cast<int>(mode);
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find("chmod 600 " + path), std::string::npos) << message;
        }
    }
    fs::permissions(path, fs::perms(0600));
    // A refusal leaves the contents alone: once the mode is back to 0600 the password reads as
    // before.
    EXPECT_EQ(InstallationSettings(path).value(InstallationSettings::kDatabasePassword), "bí mật");
    fs::remove_all(dir);
}

// /etc/zared4 root:zared4: root keeps the secrets and the service's group reads them; nobody else's file may
// be shared so. An old folder of the service's own account keeps its owner-only file.
TEST(InstallationSettings, RootKeepsTheServicesSecretsForItsGroupOthersKeepThemToThemselves) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files away";
    constexpr gid_t service = 64321;
    constexpr uid_t account = 64322;
    const fs::path dir = fs::temp_directory_path() / ("zared4-service-" + std::to_string(getpid()));
    const std::string path = (dir / "zared4.conf").string();
    fs::create_directories(dir);
    // Comes before the first save, since the saved file takes its group from the folder: root
    // saving into root:service gives a 0640 file of that same group.
    ASSERT_EQ(::chown(dir.c_str(), 0, service), 0);
    InstallationSettings(path).setValue(InstallationSettings::kDatabasePassword, "bí mật");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, service);
    EXPECT_EQ(InstallationSettings(path).value(InstallationSettings::kDatabasePassword), "bí mật");

    // One row is an owner, a group and a mode put on the same file, and whether it may then be
    // read. The fourth differs from the accepted root:service 0640 only in its group.
    struct Case {
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool read;
    } cases[] = {
        {0, service, 0600, true},        {account, service, 0600, true}, // owner-only is always fine
        {account, service, 0640, false}, {0, service + 1, 0640, false},  // only root's, only for the service
        {0, service, 0660, false},       {0, service, 0644, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        // Both ways out are checked: a successful read must belong to a row marked true, an
        // exception to one marked false.
        try {
            EXPECT_EQ(InstallationSettings(path).value(InstallationSettings::kDatabasePassword), "bí mật");
            EXPECT_TRUE(c.read) << c.owner << ":" << c.group << " " << std::oct << c.mode;
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(c.read) << c.owner << ":" << c.group << " " << std::oct << c.mode << ": "
                                 << e.what();
        }
    }

    // A folder the group may write shares nothing with it.
    ASSERT_EQ(::chmod(dir.c_str(), 0775), 0);
    ASSERT_EQ(::chown(path.c_str(), 0, service), 0);
    // The table left the file at 0644, which would be refused on opening, so it goes back to
    // owner-only before the next save.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    InstallationSettings(path).setValue(InstallationSettings::kWirePassPhrase, "khóa");
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // The same root:service 0640 file was accepted while the folder was not group-writable. The
    // braces matter: with parentheses the statement would declare a new variable called path
    // instead of opening the file.
    EXPECT_THROW(InstallationSettings{path}, std::runtime_error);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);

    // The folder of the service's account (the old layout): root's save leaves the file the account's alone.
    ASSERT_EQ(::chown(dir.c_str(), account, service), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    InstallationSettings(path).setValue(InstallationSettings::kWirePassPhrase, "khóa");
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The file belonged to root before this save, so the save hands it to the folder's owner;
    // otherwise the service could not read its own 0600 file.
    EXPECT_EQ(st.st_uid, account);
    fs::remove_all(dir);
}

TEST(InstallationSettings, TheServicesDefaultsGiveWhatItsOwnFileDoesNotAndStayOutOfIt) {
    const fs::path dir = fs::temp_directory_path() / ("zared4-defaults-" + std::to_string(getpid()));
    const std::string path = (dir / "zared4.conf").string();
    const std::string defaults = (dir / "server.conf").string();
    fs::create_directories(dir);
    std::ofstream(defaults) << "# mặc định\ndb.port=5433\nlog.keep.days=30\n#db.name=khác\n";
    // Set outright so that the umask has no say. Defaults may be readable by everyone, unlike the
    // service's own file.
    fs::permissions(defaults, fs::perms(0644));
    InstallationSettings(path).setValue("db.port", "5432");
    {
        InstallationSettings settings(path, defaults);
        // Both files give this key, and 5432 from the service's own file wins over 5433. The
        // commented-out db.name counts as absent, so the caller's fallback is used.
        EXPECT_EQ(settings.value("db.port"), "5432");
        EXPECT_EQ(settings.value(InstallationSettings::kLogKeepDays), "30");
        EXPECT_EQ(settings.value("db.name", "zared4"), "zared4");
        // Asking for a secret not stored yet makes one, so that the service's own file is saved
        // while the defaults are loaded; the search below then shows that they did not leak into
        // it.
        settings.secret(InstallationSettings::kWirePassPhrase);
    }
    std::ifstream saved(path);
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("log.keep.days"), std::string::npos) << text;
    // Defaults anyone may change would let anyone point the service elsewhere.
    fs::permissions(defaults, fs::perms(0664));
    // Only the group's write bit was added to the 0644 accepted above.
    EXPECT_THROW(InstallationSettings(path, defaults), std::runtime_error);
    fs::remove_all(dir);
}

TEST(InstallationSettings, TheProgramKeepsItsOwnFileForRootTooTheServiceKeepsEtc) {
    // Copied into a string because the variable is changed below, and getenv's pointer need not
    // outlive that. It may also return null, which is kept as empty.
    const std::string saved = std::getenv("ZARED4_SETTINGS") ? std::getenv("ZARED4_SETTINGS") : "";
    ::unsetenv("ZARED4_SETTINGS");
    const std::string own = InstallationSettings::userConfigFolder() + "/zared4.conf";
    EXPECT_EQ(InstallationSettings::defaultPath(), own);
    EXPECT_EQ(InstallationSettings::servicePath(), ::geteuid() == 0 ? "/etc/zared4/zared4.conf" : own);
    ::setenv("ZARED4_SETTINGS", "/srv/zared4.conf", 1);
    // The variable outranks both built-in places, for root as well.
    EXPECT_EQ(InstallationSettings::defaultPath(), "/srv/zared4.conf");
    EXPECT_EQ(InstallationSettings::servicePath(), "/srv/zared4.conf");
    // The environment is shared by the whole process, so later tests must find it as it was. The
    // checks above do not return on failure, so this is still reached.
    if (saved.empty())
        ::unsetenv("ZARED4_SETTINGS");
    else
        ::setenv("ZARED4_SETTINGS", saved.c_str(), 1);
}

TEST(ServerLog, ClientTextCannotForgeALineOrBreakTheFile) {
    const std::pair<std::string, std::string> cases[] = {
        {"KT", "KT"},
        {"Nguyễn Văn Kế", "Nguyễn Văn Kế"},
        {"KT\r\n2026-01-01 00:00:00.000; Đăng nhập", "KT\\r\\n2026-01-01 00:00:00.000; Đăng nhập"},
        {"a\tb\x1b[2Jc\x7f", "a\\tb\\x1B[2Jc\\x7F"},
        {"\xff\xfe", "\\xFF\\xFE"},
        {"x\xc2\x85y\xe2\x80\xa8z", "x\\u0085y\\u2028z"},
    };
    for (const auto& [text, logged] : cases)
        EXPECT_EQ(logSafe(text), logged);
}
