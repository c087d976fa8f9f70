/*
 * Exercises the folder and file helpers on real temporary folders. Folder texts follow one
 * convention, a closing '/' on anything not empty, so that a file name can be appended directly.
 * The file tests take real kernel locks, create a lock file as office programs do, and read back
 * the permissions of private entries.
 */
#include "qtapp.h"
#include "qtprinters.h"
#include "wzfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

struct FolderCase {
    QString input;
    QString expected;
};

TEST(WzFiles, FolderTexts) {
    // An empty text stays empty: turning it into "/" would point at the root folder.
    const std::vector<FolderCase> normalized = {
        {"/data", "/data/"}, {"/data/", "/data/"}, {"", ""}, {"  /data  ", "/data/"}, {"XML", "XML/"}};
    for (const FolderCase& c : normalized)
        EXPECT_EQ(NormalizeFolder(c.input), c.expected) << c.input.toStdString();
    const std::vector<FolderCase> extracted = {
        {"/opt/zared4/zared4", "/opt/zared4/"}, {"zared4", ""}, {"/zared4", "/"}, {"a/b/", "a/b/"}};
    for (const FolderCase& c : extracted)
        EXPECT_EQ(ExtractFolder(c.input), c.expected) << c.input.toStdString();
}

TEST(WzFiles, ProgramAndTemporaryFolders) {
    ensureQtApp();
    EXPECT_EQ(GetAppFolder(), QCoreApplication::applicationDirPath() + "/");
    EXPECT_TRUE(GetTempFolder().endsWith('/'));
    EXPECT_TRUE(FolderExists(GetTempFolder()));
}

TEST(WzFiles, ForceFolderCreatesMissingParents) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString nested = root.path() + "/XML/2024/BCTC";
    EXPECT_TRUE(ForceFolder(nested));
    EXPECT_TRUE(FolderExists(nested));
    // A folder that already exists counts as success, with or without the closing slash.
    EXPECT_TRUE(ForceFolder(nested + "/"));
    EXPECT_TRUE(ForceFolder("/"));

    // Below a plain file nothing can be created, and that is reported.
    QFile file(root.path() + "/plain");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(ForceFolder(root.path() + "/plain/sub"));
    EXPECT_FALSE(ForceFolder(""));
}

TEST(WzFiles, IsFileInUseSeesLocksAndOfficeLockFiles) {
    QTemporaryDir root;
    const QString path = root.path() + "/B04TC.DOCX";
    EXPECT_FALSE(IsFileInUse(path)); // missing
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(IsFileInUse(path));
    EXPECT_FALSE(IsFileInUse(root.path()));

    // An flock belongs to the open file, not to the process, so this second descriptor stands in
    // for another program.
    const int holder = ::open(QFile::encodeName(path).constData(), O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    EXPECT_TRUE(IsFileInUse(path));
    flock(holder, LOCK_UN);
    // Linux keeps record locks apart from flock, so each kind has to be detected by itself. The
    // zeroed length covers the file to its end.
    struct flock record {};
    record.l_type = F_WRLCK;
    record.l_whence = SEEK_SET;
    // An open-file-description lock conflicts even within one process, which a classic F_SETLK
    // lock would not. It requires l_pid to be 0, as the empty initializer leaves it.
    ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &record), 0);
    EXPECT_TRUE(IsFileInUse(path));
    ::close(holder);
    EXPECT_FALSE(IsFileInUse(path));

    // The presence of this file beside the document is enough; no kernel lock is held any more.
    QFile officeLock(root.path() + "/.~lock.B04TC.DOCX#");
    ASSERT_TRUE(officeLock.open(QIODevice::WriteOnly));
    officeLock.close();
    EXPECT_TRUE(IsFileInUse(path));
}

TEST(WzFiles, PrivateTemporaryEntriesHaveFreshNames) {
    const QString first = CreatePrivateTempFile("T", ".XLS");
    const QString second = CreatePrivateTempFile("T", ".XLS");
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    const QFileInfo info(first);
    EXPECT_EQ(info.path() + "/", GetTempFolder());
    EXPECT_TRUE(info.fileName().startsWith('T'));
    EXPECT_TRUE(info.fileName().endsWith(".XLS"));
    // One character of prefix, 19 generated ones and 4 for ".XLS" make 24.
    EXPECT_EQ(info.fileName().size(), 1 + 19 + 4);
    EXPECT_EQ(info.permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // These two lie in the common temporary folder and must be removed by hand; the private folder
    // below goes with its parent.
    QFile::remove(first);
    QFile::remove(second);

    QTemporaryDir parent;
    const QString folder = CreatePrivateFolder(parent.path(), "BK");
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.endsWith('/'));
    EXPECT_TRUE(FolderExists(folder));
    // Without the execute right on the folder, group and others cannot reach anything inside it.
    EXPECT_EQ(QFileInfo(folder.chopped(1)).permissions() & (QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());
}

} // namespace
