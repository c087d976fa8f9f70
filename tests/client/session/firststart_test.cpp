// The first start of the program by an ordinary user: the program folder is read-only, and everything the
// program and its in-process server write goes to the user's own XDG folders.
#include "localcluster.h"
#include "processrunner.h"
#include "qtapp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUser = "zared4test";

std::vector<std::string> filesUnder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    return names;
}

// An unprivileged account for the test when it runs as root; empty when it cannot be had.
std::string ordinaryUser() {
    if (!::getpwnam(kUser))
        ProcessRunner::run("/usr/sbin/useradd",
                           {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", kUser});
    return ::getpwnam(kUser) ? kUser : "";
}

// The lines of the day's logs in `folder`.
QString logText(const fs::path& folder) {
    QString text;
    for (const QFileInfo& file : QDir(QString::fromStdString(folder.string())).entryInfoList(QDir::Files)) {
        QFile log(file.filePath());
        if (log.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(log.readAll());
    }
    return text;
}

} // namespace

// The program itself, from a read-only program folder, as an ordinary user (CI runs as root: the test then
// plays a system account of its own). The administrator's password comes from ZARED4_ADMIN_PASSWORD, as in
// scripted runs; the test waits until the new administrator is logged on.
TEST(FirstStartOfAnInstalledProgram, AnOrdinaryUserStartsItFromAReadOnlyProgramFolder) {
    ensureQtApp();
    const fs::path built = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "../app/zared4";
    if (!fs::exists(built))
        GTEST_SKIP() << "the program is not built beside the tests";
    const std::string user = ::geteuid() == 0 ? ordinaryUser() : std::string();
    if (::geteuid() == 0 && user.empty())
        GTEST_SKIP() << "no unprivileged account could be made for the test";

    char made[] = "/tmp/zared4-firststart-XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    const fs::path root = made;
    const fs::path home = root / "home";
    const fs::path program = root / "program";
    fs::create_directories(home / "run");
    fs::create_directories(program);
    std::error_code linked;
    fs::create_hard_link(built, program / "zared4", linked);
    if (linked)
        fs::copy_file(built, program / "zared4");
    ::chmod((home / "run").c_str(), 0700);
    ::chmod(program.c_str(), 0555);
    ::chmod(root.c_str(), 0755);
    if (!user.empty()) {
        const passwd* account = ::getpwnam(user.c_str());
        for (const fs::path& folder : {home, home / "run"})
            ASSERT_EQ(::chown(folder.c_str(), account->pw_uid, account->pw_gid), 0);
    }

    const QStringList environment = {"-i",
                                     "HOME=" + QString::fromStdString(home.string()),
                                     "PATH=/usr/bin:/bin",
                                     "XDG_DATA_HOME=" + QString::fromStdString((home / "data").string()),
                                     "XDG_STATE_HOME=" + QString::fromStdString((home / "state").string()),
                                     "XDG_CONFIG_HOME=" + QString::fromStdString((home / "config").string()),
                                     "XDG_RUNTIME_DIR=" + QString::fromStdString((home / "run").string()),
                                     "ZARED4_PGPORT=" + QString::number(LocalCluster::freePort()),
                                     "ZARED4_ADMIN_PASSWORD=Mật khẩu đầu tiên",
                                     "QT_QPA_PLATFORM=offscreen"};
    // setpriv and env replace themselves by the program: the process started is the program's own.
    QStringList arguments;
    if (!user.empty()) {
        const passwd* account = ::getpwnam(user.c_str());
        arguments << QStringLiteral("--reuid=%1").arg(account->pw_uid)
                  << QStringLiteral("--regid=%1").arg(account->pw_gid) << "--clear-groups"
                  << "/usr/bin/env";
    }
    arguments << environment << QString::fromStdString((program / "zared4").string());
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(user.empty() ? "/usr/bin/env" : "/usr/bin/setpriv", arguments);
    ASSERT_TRUE(run.waitForStarted(5000));
    const fs::path logs = home / "state/zared4/LOG";
    const bool loggedOn =
        QTest::qWaitFor(
            [&] { return logText(logs).contains("Open qSysvar") || run.state() == QProcess::NotRunning; },
            120000) &&
        logText(logs).contains("Open qSysvar");
    run.terminate();
    if (!run.waitForFinished(10000))
        run.kill();
    run.waitForFinished(5000);
    // The user's cluster keeps running after the program, as a database service does: stop it.
    const std::vector<std::string> stop = {
        "/usr/lib/postgresql/15/bin/pg_ctl",   "stop", "-m", "immediate", "-D",
        (home / "data/zared4/pgdata").string()};
    ProcessRunner::run(stop.front(), {stop.begin() + 1, stop.end()}, user);

    EXPECT_TRUE(loggedOn) << run.readAll().toStdString() << logText(logs).toStdString();
    EXPECT_TRUE(logText(logs).contains("Đã tạo người quản trị ADMIN của đơn vị DEMO"));
    EXPECT_EQ(filesUnder(program), std::vector<std::string>{"zared4"});
    EXPECT_TRUE(fs::is_directory(home / "state/zared4/BKRM"));
    EXPECT_TRUE(fs::exists(home / "data/zared4/pgdata/PG_VERSION"));
    EXPECT_TRUE(fs::exists(home / "config/zared4/zared4.conf"));
    std::error_code ec;
    ::chmod(program.c_str(), 0755);
    fs::remove_all(root, ec);
}
