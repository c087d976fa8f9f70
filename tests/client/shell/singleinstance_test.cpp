#include "qtapp.h"
#include "restartprogram.h"
#include "singleinstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A program path of the test's own, so that tests never meet a real running copy.
QString programIn(const QTemporaryDir& dir, const QString& name = "zared4") {
    return dir.filePath(name);
}

TEST(SingleInstance, CopiesOfOneProgramFileShareAKeyWhateverTheCase) {
    EXPECT_EQ(SingleInstance::KeyFor("/opt/ZARED4/Zared4"), SingleInstance::KeyFor("/opt/zared4/zared4"));
    EXPECT_NE(SingleInstance::KeyFor("/opt/zared4/zared4"), SingleInstance::KeyFor("/srv/zared4/zared4"));
    EXPECT_LT(SingleInstance::KeyFor(QString(300, 'a')).size(), 100);
}

TEST(SingleInstance, ASecondCopyHandsOverToTheFirst) {
    ensureQtApp();
    QTemporaryDir dir;
    SingleInstance first(programIn(dir));
    ASSERT_TRUE(first.Claim());
    QSignalSpy activations(&first, &SingleInstance::ActivationRequested);

    bool secondClaimed = true;
    std::thread second([&] { secondClaimed = SingleInstance(programIn(dir)).Claim(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return activations.count() == 1; }, 5000));
    second.join();
    EXPECT_FALSE(secondClaimed);

    // A copy of another program file is no second copy.
    QTemporaryDir elsewhere;
    SingleInstance other(programIn(elsewhere));
    EXPECT_TRUE(other.Claim());
}

TEST(SingleInstance, ASocketLeftByACrashedCopyIsTakenOver) {
    ensureQtApp();
    QTemporaryDir dir;
    const QString key = SingleInstance::KeyFor(programIn(dir));
    // Bound and closed without being removed, as a killed process leaves it.
    const QString path = SingleInstance::SocketFor(programIn(dir));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.toLocal8Bit().constData(), sizeof(address.sun_path));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));

    SingleInstance copy(programIn(dir));
    EXPECT_TRUE(copy.Claim());
}

// A copy started anew after a restore (RestartProgram) finds the old copy still holding the claim while it
// ends: it waits for that process and takes over, instead of handing over to it and ending.
TEST(SingleInstance, ACopyRestartedByTheRunningOneWaitsForItAndTakesOver) {
    ensureQtApp();
    QTemporaryDir dir;
    const QByteArray path = SingleInstance::SocketFor(programIn(dir)).toLocal8Bit();
    const pid_t old = ::fork();
    if (old == 0) {
        // The old copy: still listening for a while as it shuts down.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 4) != 0)
            ::_exit(1);
        ::usleep(1500 * 1000);
        ::_exit(0);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(QString::fromLocal8Bit(path)); }, 5000));
    qputenv(kRestartedFromVariable, QByteArray::number(old));
    QElapsedTimer clock;
    clock.start();
    SingleInstance restarted(programIn(dir));
    EXPECT_TRUE(restarted.Claim());
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_FALSE(qEnvironmentVariableIsSet(kRestartedFromVariable)) << "spent once read";
    ::waitpid(old, nullptr, 0);

    // A copy started by hand while this one runs still hands over to it.
    bool secondClaimed = true;
    std::thread second([&] { secondClaimed = SingleInstance(programIn(dir)).Claim(); });
    QSignalSpy activations(&restarted, &SingleInstance::ActivationRequested);
    EXPECT_TRUE(QTest::qWaitFor([&] { return activations.count() == 1; }, 5000));
    second.join();
    EXPECT_FALSE(secondClaimed);
}

// The real program, started while a copy of it runs: it hands over and ends with code 0 before any window.
// Both live in a runtime folder of the test, so a copy the user has open is never met.
TEST(SingleInstance, TheProgramStartedTwiceEndsWithCodeZero) {
    ensureQtApp();
    const QString program =
        QDir(QCoreApplication::applicationDirPath() + "/../app").absoluteFilePath("zared4");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    QTemporaryDir runtime;
    QTemporaryDir state;
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString socket = SingleInstance::SocketFor(program);
    EXPECT_TRUE(socket.startsWith(runtime.path() + "/"));
    SingleInstance running(program);
    if (previousRuntime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
    ASSERT_TRUE(running.Claim()) << "a copy of the program runs on this machine";
    QSignalSpy activations(&running, &SingleInstance::ActivationRequested);

    QProcess second;
    second.setProcessEnvironment([&] {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("ZARED4_STATE_DIR", state.path());
        return env;
    }());
    QElapsedTimer clock;
    clock.start();
    second.start(program, {});
    ASSERT_TRUE(second.waitForStarted(5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(activations.count(), 1);
    EXPECT_TRUE(QFileInfo(state.path() + "/LOG").isDir());
}

} // namespace
