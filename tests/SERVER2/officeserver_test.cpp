// An office installation end to end: a PostgreSQL cluster of its own and zared4-server as separate
// processes, set up the way an administrator does it, then several clients on loopback.
#include "appserverconnection.h"
#include "clientsettings.h"
#include "installationsettings.h"
#include "localcluster.h"
#include "logdays.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "processrunner.h"
#include "remoteerror.h"
#include "statements.h"
#include "testcluster.h"
#include "twzkbmmemtable.h"
#include "wireerror.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test gets a throwaway PostgreSQL cluster and a folder tree with settings, state, logs and a
// copy of the server program, all removed in TearDown. A test first runs the program with --setup,
// which writes the connection key into the settings file; startDaemon then launches the same
// program without arguments, and logOn reads that key to connect clients. The set-up runs and the
// daemon share one environment vector, so a change to it reaches the later runs. Results are
// checked in the program's output, in client tables and in the database itself through a superuser
// connection.
fs::path buildFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// A file that cannot be opened reads as empty text, so callers see a failed search or comparison
// and no exception.
std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The daemon as a process of its own, stopped with SIGTERM like systemd stops it.
class Daemon {
public:
    Daemon(const fs::path& program, const std::vector<std::string>& environment, const fs::path& output) {
        // Emptied before the fork: a caller waiting for the daemon's words must not read the last daemon's.
        std::FILE* out = std::fopen(output.c_str(), "w");
        // The variables are put in the child alone, so the test's own environment stays as it was.
        // putenv keeps the pointer it is given; the strings live on in the child's copy of memory
        // until execl. Code 127 is reached only when execl fails.
        pid_ = ::fork();
        if (pid_ == 0) {
            for (const auto& entry : environment)
                ::putenv(const_cast<char*>(entry.c_str()));
            ::dup2(::fileno(out), STDOUT_FILENO);
            ::dup2(::fileno(out), STDERR_FILENO);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The child holds its own descriptors, so closing the parent's leaves the daemon's output
        // going to the file.
        std::fclose(out);
    }
    ~Daemon() { stop(); }
    // Gone without a word, as in a crash or a power cut.
    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // With pid_ at 0 a later stop() or the destructor sends no signal to a number the system
        // may have given to another process. status_ is not touched, so stop() after kill()
        // returns -1 for a daemon that was not stopped before.
        pid_ = 0;
    }
    // Waits until the process is gone and returns its exit code. A second call finds pid_ at 0 and
    // returns the code recorded by the first, so a test can check the result and leave the
    // destructor nothing to do.
    int stop() {
        if (pid_ <= 0)
            return status_;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        // A daemon that handles SIGTERM and returns 0 gives 0; one that dies of the signal itself
        // has no exit code and gives -1.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }
    // With WNOHANG waitpid does not block: it answers 0 while the child still runs and something
    // else once it has ended.
    bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    // 0 stands for no child. It must never reach ::kill, where 0 addresses the caller's whole
    // process group.
    pid_t pid_ = 0;
    int status_ = -1;
};

class OfficeServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto options = TestCluster::throwawayOptions("zared4-office", clusterRoot_);
        cluster_ = std::make_unique<LocalCluster>(options);
        cluster_->ensureRunning();
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a literal.
        char pattern[] = "/tmp/zared4-officeXXXXXX";
        folder_ = ::mkdtemp(pattern);
        fs::create_directories(folder_ / "etc");
        fs::create_directories(folder_ / "state");
        fs::create_directories(folder_ / "log");
        fs::create_directories(folder_ / "program");
        // The program folder holds nothing but the program: whatever the daemon writes must go elsewhere.
        program_ = folder_ / "program" / "zared4-server";
        fs::copy_file(buildFolder() / "app" / "zared4-server", program_);
        // Mode 0555, set after the copy because it forbids new files in the folder. Root is not
        // held back by these bits, which is why the count of the folder's entries in the first
        // test still matters.
        fs::permissions(folder_ / "program", fs::perms::owner_read | fs::perms::owner_exec |
                                                 fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec);

        // The port goes into serverdb.txt for the daemon and stays in wirePort_ for logOn, so both
        // ends agree on it, also after a restart.
        wirePort_ = LocalCluster::freePort();
        std::ofstream(folder_ / "etc" / "serverdb.txt")
            << "SERVERIP:127.0.0.1\nSERVERPORT:" << wirePort_ << "\n";
        // As the package ships them: the service's settings in server.conf beside the secrets' file.
        std::ofstream(folder_ / "etc" / "server.conf")
            << "# ZARED4\ndb.port=" << options.port << "\ndb.setup.host=" << options.socketDir
            << "\nserver.session.grace=5\nlog.keep.days=30\n";
        // zared4.conf is only named here, not created: the tests rely on --setup to write it or
        // write it themselves first.
        environment_ = {"ZARED4_SETTINGS=" + settingsFile().string(),
                        "STATE_DIRECTORY=" + (folder_ / "state").string(),
                        "LOGS_DIRECTORY=" + (folder_ / "log").string(), "ZARED4_ADMIN_PASSWORD=quản trị 1"};
    }

    // The order counts: the daemon goes first, while its database still runs, then the clusters,
    // and their folders last. The private cluster's data lies inside folder_, so it must be down
    // before that is removed. The program folder needs its write bit back, or its contents could
    // not be deleted by an ordinary user.
    void TearDown() override {
        daemon_.reset();
        if (privateCluster_)
            privateCluster_->stop();
        if (cluster_)
            cluster_->stop();
        fs::remove_all(clusterRoot_);
        fs::permissions(folder_ / "program", fs::perms::owner_all);
        fs::remove_all(folder_);
    }

    fs::path settingsFile() const { return folder_ / "etc" / "zared4.conf"; }
    std::string superuserConninfo() const { return cluster_->conninfo("zared4"); }

    // Runs the program to its end with the daemon's own environment, so a set-up and the service
    // after it see the same folders and settings.
    ProcessResult runProgram(const std::vector<std::string>& args) {
        return ProcessRunner::run(program_.string(), args, {}, environment_);
    }

    void startDaemon() {
        daemon_ = std::make_unique<Daemon>(program_, environment_, folder_ / "daemon.out");
        // Up to 300 looks 100 ms apart, about 30 seconds, for the words the daemon prints once it
        // serves. A daemon that dies meanwhile ends the wait at once and shows its output; the
        // check after the loop tells a timeout from success.
        for (int i = 0; i < 300 && readAll(folder_ / "daemon.out").find("phục vụ") == std::string::npos;
             ++i) {
            ASSERT_TRUE(daemon_->running()) << readAll(folder_ / "daemon.out");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_NE(readAll(folder_ / "daemon.out").find("phục vụ"), std::string::npos);
    }

    std::unique_ptr<AppServerConnection> logOn(const std::string& unit, const std::string& user,
                                               const std::string& password) {
        // The key is read from the settings file on every call, so after a new set-up the clients
        // use the new key without further steps. A refused key or log-on leaves here as an
        // exception, which the tests catch or expect.
        auto c = std::make_unique<AppServerConnection>();
        c->connect(
            {"127.0.0.1", static_cast<std::uint16_t>(wirePort_),
             InstallationSettings(settingsFile().string()).value(InstallationSettings::kWirePassPhrase)});
        c->logon(unit, user, password);
        return c;
    }

    // Gives an unopened table; the caller opens it through a connection, and that decides whose
    // rows it holds. The year 2025 matches the rows the tests write, and the three key fields tell
    // one row from another.
    static std::unique_ptr<TWzKbmMemTable> sysvars() {
        auto t = std::make_unique<TWzKbmMemTable>();
        t->SetStatement(Statements::qSysvar);
        t->SetTableName("kveth.sysvar");
        t->SetKeyFields("ma_dv2;nam;varname");
        t->ParamByName("pnam").setValue(2025);
        return t;
    }

    std::string clusterRoot_;
    std::unique_ptr<LocalCluster> cluster_;
    fs::path folder_;
    fs::path program_;
    int wirePort_ = 0;
    std::vector<std::string> environment_;
    std::unique_ptr<Daemon> daemon_;
    std::unique_ptr<LocalCluster> privateCluster_;
};

} // namespace

// Covers an installation from start to end: set-up run twice, two units with a user each, a save
// from another process, a wrong key, an orderly stop and the clients' settings file.
TEST_F(OfficeServerTest, SetUpTwiceThenAccountantsOfOneUnitShareTheirDataAndNoOtherUnitSeesIt) {
    // server.conf keeps 30 days of the daily log.
    fs::create_directories(folder_ / "log" / "LOG");
    // One file on each side of the limit of 30: the one 29 days old must survive the daemon's run,
    // the one 31 days old must be gone after it.
    for (int days : {29, 31})
        std::ofstream(folder_ / "log" / "LOG" / ("zared4-server." + LogDayBefore(days) + ".log")) << "x";
    auto first = runProgram({"--setup"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("đã tạo người quản trị ADMIN"), std::string::npos) << first.output;

    // Joins the password hashes, the database role's password, the number of applied scripts and
    // the settings file into one text, so a repeated set-up that alters one of them shows as a
    // difference. The stars need a value from each query; the ADMIN account made by the first
    // set-up provides it for the first.
    const auto snapshot = [&] {
        PgConnection superuser(superuserConninfo());
        return *superuser.scalar(
                   "SELECT string_agg(username || ':' || pwhash, ',' ORDER BY username) FROM kveth.users") +
               "|" + *superuser.scalar("SELECT rolpassword FROM pg_authid WHERE rolname = 'zared4_app'") +
               "|" + *superuser.scalar("SELECT count(*) FROM zared4_meta.applied_script") + "|" +
               readAll(settingsFile());
    };
    const std::string before = snapshot();
    auto second = runProgram({"--setup"});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("áp dụng 0 tệp lệnh."), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("khóa kết nối mới"), std::string::npos) << second.output;
    EXPECT_EQ(snapshot(), before);

    {
        PgConnection superuser(superuserConninfo());
        superuser.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq1, ten_cq2) VALUES ('DV2', 'BỘ C', 'SỞ D')");
        // Both accounts have the same name and the same password hash and differ in the unit
        // alone, so what separates them later is the unit given at log-on.
        superuser.exec("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, pwhash) VALUES "
                       "('DEMO', 'KT', 'Nguyễn Văn Kế', 0, $1), ('DV2', 'KT', 'Trần Thị Toán', 0, $1)",
                       {PasswordHasher::hash("kế toán")});
    }
    startDaemon();

    // The first accountant's machine is a process of its own: it saves and goes.
    const pid_t firstMachine = ::fork();
    if (firstMachine == 0) {
        // Stays 1 until resolve has returned, so an exception on the way counts as a failed save.
        // The child leaves through _exit: otherwise it would run on into the fixture's teardown
        // and stop the daemon and cluster the parent still uses.
        int code = 1;
        try {
            auto administrator = logOn("DEMO", "ADMIN", "quản trị 1");
            auto written = sysvars();
            administrator->open(*written);
            written->Append();
            written->FieldByName("ma_dv2").setValue("DEMO");
            written->FieldByName("nam").setValue(2025);
            written->FieldByName("varname").setValue("VANPHONG");
            written->FieldByName("varvalue").setValue("ghi từ máy một");
            written->Post();
            // Post leaves the new row in the table in memory; resolve is what sends it to the
            // server.
            administrator->resolve(*written);
            code = 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        ::_exit(code);
    }
    int status = -1;
    // Waiting for the child puts the save before the reads below, so a missing row cannot be a
    // matter of timing.
    ASSERT_EQ(::waitpid(firstMachine, &status, 0), firstMachine);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first machine could not save";

    auto accountant = logOn("DEMO", "KT", "kế toán");
    auto stranger = logOn("DV2", "KT", "kế toán");

    auto read = sysvars();
    accountant->open(*read);
    ASSERT_TRUE(read->Locate("varname", {Value("VANPHONG")}));
    EXPECT_EQ(read->FieldByName("varvalue").asText(), "ghi từ máy một");

    auto other = sysvars();
    stranger->open(*other);
    // The same statement and year as for the accountant, so the row is missing because of the
    // unit.
    EXPECT_FALSE(other->Locate("varname", {Value("VANPHONG")}));

    AppServerConnection impostor;
    try {
        impostor.connect({"127.0.0.1", static_cast<std::uint16_t>(wirePort_), "khóa đoán bừa"});
        ADD_FAILURE() << "connected without the key";
    } catch (const WireError& e) {
        EXPECT_EQ(e.kind(), WireError::Kind::WrongKey);
        EXPECT_NE(std::string(e.what()).find("khóa kết nối không khớp"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("wire.passphrase"), std::string::npos) << e.what();
    }

    // The clients go before the daemon is stopped, so its exit code is that of a stop with these
    // two connections gone.
    accountant.reset();
    stranger.reset();
    EXPECT_EQ(daemon_->stop(), 0) << readAll(folder_ / "daemon.out");
    // Everything the daemon kept went to its state and log folders, nothing beside the program.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "program"), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_directory(folder_ / "state" / "BKRM"));
    EXPECT_TRUE(fs::exists(folder_ / "log" / "LOG" / ("zared4-server." + LogDayBefore(29) + ".log")));
    EXPECT_FALSE(fs::exists(folder_ / "log" / "LOG" / ("zared4-server." + LogDayBefore(31) + ".log")));

    // The accountants' settings carry the server's key and the address given.
    const fs::path clientFile = folder_ / "client" / "client.conf";
    auto written = runProgram({"--client-settings", clientFile.string(), "192.0.2.7"});
    ASSERT_EQ(written.exitCode, 0) << written.output;
    // The first path does not exist, so the values have to come from the file just written.
    const ClientSettings client("/nonexistent/client.conf", clientFile.string());
    EXPECT_EQ(client.value(ClientSettings::kServerAddress), "192.0.2.7");
    EXPECT_EQ(client.value(InstallationSettings::kWirePassPhrase),
              InstallationSettings(settingsFile().string()).value(InstallationSettings::kWirePassPhrase));
}

// A purge keeps the database and removes the settings: the set-up after it says what it reused, which
// password it did not apply and that the clients need the new key.
TEST_F(OfficeServerTest, SetUpOnAKeptDatabaseSaysWhatItReusedIgnoredAndMade) {
    const std::string reused = "đã có sẵn: dùng lại nó";
    const std::string unused = "Mật khẩu trong ZARED4_ADMIN_PASSWORD KHÔNG được áp dụng";
    const std::string newKey =
        "Đã tạo khóa kết nối mới (wire.passphrase trong " + settingsFile().string() + ")";
    auto first = runProgram({"--setup"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // On a fresh database there is nothing to reuse and no password to ignore, so of the three
    // messages only the one about the new key may appear.
    EXPECT_EQ(first.output.find(reused), std::string::npos) << first.output;
    EXPECT_EQ(first.output.find(unused), std::string::npos) << first.output;
    EXPECT_NE(first.output.find(newKey), std::string::npos) << first.output;
    const std::string firstKey =
        InstallationSettings(settingsFile().string()).value(InstallationSettings::kWirePassPhrase);

    // server.conf stays, so the second set-up still finds the same cluster and with it the
    // accounts of the first.
    fs::remove(settingsFile());
    // The old entry is taken out before the new one goes in, so the variable is in the environment
    // once and its value is not in doubt.
    std::erase_if(environment_, [](const std::string& e) { return e.starts_with("ZARED4_ADMIN_PASSWORD="); });
    environment_.push_back("ZARED4_ADMIN_PASSWORD=mật khẩu mới 2");
    auto again = runProgram({"--setup"});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    for (const auto& said :
         {reused, unused, newKey, std::string("--client-settings /etc/zared4/client.conf")})
        EXPECT_NE(again.output.find(said), std::string::npos) << said << "\n" << again.output;
    EXPECT_NE(InstallationSettings(settingsFile().string()).value(InstallationSettings::kWirePassPhrase),
              firstKey);

    // What it said holds: the administrator keeps the password he had.
    startDaemon();
    EXPECT_NO_THROW(logOn("DEMO", "ADMIN", "quản trị 1"));
    // logOn has just read the current key, so the connection itself stands and the refusal comes
    // from the server as a RemoteError, not as a WireError.
    EXPECT_THROW(logOn("DEMO", "ADMIN", "mật khẩu mới 2"), RemoteError);
}

TEST_F(OfficeServerTest, SetUpWithoutAnAdministratorsPasswordStopsAndSaysWhatIsMissing) {
    std::erase_if(environment_, [](const std::string& e) { return e.starts_with("ZARED4_ADMIN_PASSWORD="); });
    auto result = runProgram({"--setup"});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("ZARED4_ADMIN_PASSWORD"), std::string::npos) << result.output;
    PgConnection superuser(superuserConninfo());
    // A query without a row gives an empty result: the failed set-up must not leave an account
    // behind.
    EXPECT_FALSE(superuser.scalar("SELECT 1 FROM kveth.users LIMIT 1"));
}

TEST_F(OfficeServerTest, AskedForThePrivateClusterTheServerKeepsItInItsStateFolder) {
    // The cluster's own account must reach the state folder, as it reaches /var/lib/zared4.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    // Written before the first set-up, which has to find the choice of cluster already made. The
    // port is a free one of its own, since the fixture's cluster is running on the port named in
    // server.conf.
    InstallationSettings settings(settingsFile().string());
    settings.setValue("db.cluster", "private");
    settings.setValue("db.port", std::to_string(LocalCluster::freePort()));
    LocalCluster::Options options;
    options.dataDir = (folder_ / "state" / "pgdata").string();
    options.socketDir = (folder_ / "state" / "run").string();
    // The test does not start this cluster; the object points at the folders the server is
    // expected to use under its state folder, to check that the cluster exists and to stop it in
    // TearDown.
    privateCluster_ = std::make_unique<LocalCluster>(options);

    // Two runs in this order: the first creates the administrator, the second finds the scripts
    // applied and has none left to run.
    for (const char* expected : {"đã tạo người quản trị ADMIN", "áp dụng 0 tệp lệnh."}) {
        auto result = runProgram({"--setup"});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find(expected), std::string::npos) << result.output;
    }
    EXPECT_TRUE(privateCluster_->exists());
    startDaemon();
    EXPECT_NO_THROW(logOn("DEMO", "ADMIN", "quản trị 1"));
}

TEST_F(OfficeServerTest, AServiceKilledBetweenTwoSavesOfAnOpenEditorLosesNothingAndAsksNoNewLogOn) {
    auto setup = runProgram({"--setup"});
    ASSERT_EQ(setup.exitCode, 0) << setup.output;
    {
        PgConnection superuser(superuserConninfo());
        superuser.exec("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, pwhash) VALUES "
                       "('DEMO', 'KT', 'Nguyễn Văn Kế', 0, $1)",
                       {PasswordHasher::hash("kế toán")});
    }
    startDaemon();
    auto accountant = logOn("DEMO", "KT", "kế toán");
    auto editor = sysvars();
    accountant->open(*editor);
    // Adds a row to the open table without sending it; until resolve is called it exists in the
    // editor alone.
    auto type = [&](const char* name, const char* value) {
        editor->Append();
        editor->FieldByName("ma_dv2").setValue("DEMO");
        editor->FieldByName("nam").setValue(2025);
        editor->FieldByName("varname").setValue(name);
        editor->FieldByName("varvalue").setValue(value);
        editor->Post();
    };
    type("LAN1", "ghi trước");
    accountant->resolve(*editor);
    // Left pending on purpose: LAN1 is in the database when the daemon dies, LAN2 only in the
    // client's memory.
    type("LAN2", "đang gõ");

    daemon_->kill();
    startDaemon();

    // The same connection object is used and logOn is not called again, so resolve has to get
    // through to the new daemon by itself.
    EXPECT_NO_THROW(accountant->resolve(*editor));
    EXPECT_FALSE(editor->UpdatesPending());
    PgConnection superuser(superuserConninfo());
    // Read straight from the database, past client and daemon. Had LAN1 been sent again as a
    // second row, the text would hold it twice and the comparison would fail.
    EXPECT_EQ(superuser.scalar("SELECT string_agg(varname || '=' || varvalue, ',' ORDER BY varname) FROM "
                               "kveth.sysvar WHERE varname LIKE 'LAN%'"),
              "LAN1=ghi trước,LAN2=đang gõ");
}
