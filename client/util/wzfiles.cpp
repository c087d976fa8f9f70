/*
 * File and folder helpers for Linux, built on Qt and a few system calls. Folder names are passed
 * around with a trailing "/", so callers join a file name by plain concatenation;
 * NormalizeFolder() and ExtractFolder() keep to that form. The creating functions report failure
 * by an empty name or false, not by an exception.
 */
#include "wzfiles.h"

#include "wztext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr QChar kDelimiter = u'/';

QString programFile() {
    // Qt knows the program's path only once the application object exists; before that, the
    // kernel's link to the running program serves.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

// Whether another open file holds a lock on the file: a record lock (fcntl) or a whole-file lock (flock).
bool lockedByOthers(int fd) {
    // Zeroed because F_OFD_GETLK requires l_pid to be 0, and a length of 0 covers the file to its
    // end.
    struct flock probe {};
    // A write lock conflicts with read and write locks alike, so the probe finds both kinds.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
        return true;
    // LOCK_NB returns at once instead of waiting. Errors other than EWOULDBLOCK do not count as a
    // lock.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK;
    flock(fd, LOCK_UN);
    return false;
}

// LibreOffice keeps ".~lock.<name>#" beside a document it has open.
bool officeLockFileExists(const QFileInfo& file) {
    return QFileInfo::exists(file.absolutePath() + "/.~lock." + file.fileName() + "#");
}

} // namespace

QString GetAppFolder() {
    return ExtractFolder(programFile());
}

bool DeveloperMarkerPresent(const QString& folder) {
    return QFileInfo::exists(folder + QString::fromLatin1(kDeveloperMarkerFile));
}

QString GetTempFolder() {
    return NormalizeFolder(QDir::tempPath());
}

QString NormalizeFolder(const QString& folder) {
    const QString trimmed = TrimText(folder);
    // An empty name stays empty; adding "/" would turn it into the root folder.
    if (trimmed.isEmpty() || trimmed.endsWith(kDelimiter))
        return trimmed;
    return trimmed + kDelimiter;
}

QString ExtractFolder(const QString& fileName) {
    // "/a/b.txt" gives "/a/". Without a "/" the index is -1, so the result is empty.
    return fileName.left(fileName.lastIndexOf(kDelimiter) + 1);
}

bool FolderExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool ForceFolder(const QString& path) {
    if (path.isEmpty())
        return false;
    if (FolderExists(path))
        return true;
    QString folder = path;
    if (folder.endsWith(kDelimiter))
        folder.chop(1);
    // Only "/" becomes empty here, and the root always exists.
    if (folder.isEmpty())
        return true;
    // Parents are made first, since mkdir creates one level only.
    const QString parent = ExtractFolder(folder);
    if (!parent.isEmpty() && !ForceFolder(parent))
        return false;
    // Another process may create the same folder at the same moment; what counts is that it exists.
    return QDir().mkdir(folder) || FolderExists(folder);
}

bool IsFileInUse(const QString& fileName) {
    const QFileInfo file(fileName);
    if (!file.isFile())
        return false;
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CLOEXEC);
    // A file that cannot be opened for reading and writing counts as in use, whatever the reason.
    if (fd < 0)
        return true;
    const bool locked = lockedByOthers(fd);
    ::close(fd);
    return locked || officeLockFileExists(file);
}

QString CreatePrivateTempFile(const QString& prefix, const QString& suffix) {
    // Qt replaces the run of X with random characters and keeps the suffix, so the file can have a
    // fixed extension.
    QTemporaryFile file(GetTempFolder() + prefix + QString(19, u'X') + suffix);
    file.setAutoRemove(false);
    return file.open() ? file.fileName() : QString();
}

QString CreatePrivateFolder(const QString& parent, const QString& prefix) {
    QTemporaryDir folder(NormalizeFolder(parent) + prefix + QString(10, u'X'));
    // The folder must outlive this local object, so removing it is left to the caller, as
    // convertAll() does with its Cleanup.
    folder.setAutoRemove(false);
    return folder.isValid() ? NormalizeFolder(folder.path()) : QString();
}
