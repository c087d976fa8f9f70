/*
 * Checks where the program keeps its data: how the root is worked out, how subfolders are created,
 * and that the daily log ends up there. The first test only computes paths, while the others work
 * in temporary folders. The last two touch state shared by the whole process, the log instance and
 * an environment variable, and put it back before they end.
 */
#include "dailylog.h"
#include "programdatafolder.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ProgramDataFolder, TheRootFollowsTheUserAndTheStateHome) {
    struct Case {
        QString stateHome;
        QString home;
        QString expected;
    };
    // Root is a user like any other: /var/lib/zared4 is the office service's.
    const std::vector<Case> cases = {
        {"/home/kt/.state", "/home/kt", "/home/kt/.state/zared4/"},
        {"/home/kt/.state/", "/home/kt", "/home/kt/.state/zared4/"},
        {"", "/home/kt", "/home/kt/.local/state/zared4/"},
        {"relative/state", "/home/kt", "/home/kt/.local/state/zared4/"},
        {"/root/.state", "/root", "/root/.state/zared4/"},
        {"", "/root", "/root/.local/state/zared4/"},
    };
    // An absolute state home is used with or without its closing slash. An empty or relative one
    // is passed over for .local/state under the home folder.
    for (const Case& c : cases)
        EXPECT_EQ(ProgramDataFolder::RootFor(c.stateHome, c.home), c.expected) << c.stateHome.toStdString();
}

TEST(ProgramDataFolder, SubFoldersAreMadeOnDemandForTheOwnerAlone) {
    QTemporaryDir home;
    const QString root = home.path() + "/zared4/";
    const QString pdf = ProgramDataFolder::FolderIn(root, ProgramDataFolder::kXmlPdf);
    EXPECT_EQ(pdf, root + "XML/PDF/");
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Qt reports the current user's rights in these bits, besides those of the owner. They are
    // masked out, so what remains equals `ownerOnly` only if group and others have no rights.
    const auto userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    // The folders on the way are checked too, since one call had to create all three levels.
    for (const QString& made : {root, root + "XML/", pdf}) {
        ASSERT_TRUE(QFileInfo(made).isDir()) << made.toStdString();
        EXPECT_EQ(QFile::permissions(made) & ~userBits, ownerOnly) << made.toStdString();
    }
    // Asking again finds it; a name leading outside the folder gets nothing.
    EXPECT_EQ(ProgramDataFolder::FolderIn(root, ProgramDataFolder::kXmlPdf), pdf);
    EXPECT_EQ(ProgramDataFolder::FolderIn(root, "../elsewhere"), QString());
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/elsewhere"));
}

TEST(ProgramDataFolder, TheDailyLogLandsInItsLogFolderNotBesideTheProgram) {
    QTemporaryDir home;
    QTemporaryDir program;
    auto& log = DailyLog::instance();
    // The program's path supplies the "zared4" of the log's file name, while the folder comes from
    // the second argument. The root is given without a closing slash here.
    log.switchOn(program.filePath("zared4").toStdString(),
                 ProgramDataFolder::FolderIn(home.path(), ProgramDataFolder::kLog).toStdString());
    WriteLog("một dòng");
    const QString file = QString::fromStdString(log.currentFile());
    // The log is one instance for the whole process, so it is switched off before the temporary
    // folder disappears.
    log.switchOff();
    EXPECT_TRUE(file.startsWith(home.path() + "/LOG/zared4.")) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(program.filePath("LOG")));
}

TEST(ProgramDataFolder, AChosenRootKeepsTestsAndScriptedRunsApart) {
    QTemporaryDir chosen;
    qputenv(ProgramDataFolder::kRootVariable, chosen.path().toUtf8());
    // The chosen folder is itself the root, with just a slash added and no "zared4/" below it.
    EXPECT_EQ(ProgramDataFolder::Root(), chosen.path() + "/");
    EXPECT_EQ(ProgramDataFolder::Folder(ProgramDataFolder::kLog), chosen.path() + "/LOG/");
    // Later tests in the same process would otherwise see this root. The checks above are EXPECT,
    // which do not leave the test, so this line is reached even when one fails.
    qunsetenv(ProgramDataFolder::kRootVariable);
}
