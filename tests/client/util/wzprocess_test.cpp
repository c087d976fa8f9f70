#include "qtapp.h"
#include "wzprocess.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A copy of sleep under a name and folder of the test's own, so that only its processes match.
class Sleeper {
public:
    Sleeper() {
        path = folder.path() + "/zared4-sleeper";
        QFile::copy("/bin/sleep", path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QTemporaryDir folder;
    QString path;
};

TEST(WzProcess, FindsAndEndsProcessesOfTheSameExecutable) {
    ensureQtApp();
    Sleeper sleeper;
    Sleeper sameNameElsewhere;
    EXPECT_EQ(FindProcessByName(sleeper.path), 0);
    EXPECT_FALSE(KillProcessByName(sleeper.path));

    QProcess running;
    running.start(sleeper.path, {"30"});
    ASSERT_TRUE(running.waitForStarted());
    EXPECT_EQ(FindProcessByName(sleeper.path), running.processId());
    EXPECT_EQ(FindProcessByName(sameNameElsewhere.path), 0);

    EXPECT_TRUE(KillProcessByName(sleeper.path));
    EXPECT_TRUE(running.waitForFinished(2000));
    EXPECT_EQ(FindProcessByName(sleeper.path), 0);
    EXPECT_FALSE(KillProcessByName(sleeper.path));
}

TEST(WzProcess, NeverFindsItself) {
    ensureQtApp();
    // Other copies of this test program may run beside it; this one is never the answer.
    EXPECT_NE(FindProcessByName(QCoreApplication::applicationFilePath()), QCoreApplication::applicationPid());
    EXPECT_EQ(FindProcessByName("/nonexistent/zared4"), 0);
    EXPECT_EQ(FindProcessByName(""), 0);
}

} // namespace
