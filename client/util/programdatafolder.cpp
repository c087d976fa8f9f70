/*
 * Works out the program's data root from the environment and makes sub-folders under it on demand.
 * Folder() passes Root() to FolderIn(), which checks that the name stays inside the root and lets
 * makePrivate() create what is missing; an empty string reports failure.
 */
#include "programdatafolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString withSlash(QString folder) {
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// Every folder made on the way is its owner's alone: logs and exports hold the unit's figures.
bool makePrivate(const QString& folder) {
    const QFileInfo info(folder);
    // An existing folder keeps its permissions; it only has to be writable.
    if (info.isDir())
        return info.isWritable();
    const QString parent = info.absolutePath();
    // The comparison ends the recursion at "/", which is its own parent.
    if (parent != folder && !QFileInfo(parent).isDir() && !makePrivate(parent))
        return false;
    // A failed mkdir is accepted if another process has made the folder meanwhile.
    if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
        return false;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFileInfo(folder).isWritable();
}

} // namespace

QString ProgramDataFolder::RootFor(const QString& stateHome, const QString& homeFolder) {
    if (!stateHome.isEmpty() && QDir::isAbsolutePath(stateHome))
        return withSlash(stateHome) + QStringLiteral("zared4/");
    return withSlash(homeFolder) + QStringLiteral(".local/state/zared4/");
}

QString ProgramDataFolder::FolderIn(const QString& root, const QString& name) {
    const QString base = withSlash(QDir::cleanPath(root));
    const QString folder = QDir::cleanPath(base + name);
    // "../x" is refused. Comparing with the slash also refuses "/s/zared4x" for the root
    // "/s/zared4/".
    if (!withSlash(folder).startsWith(base))
        return QString();
    return makePrivate(folder) ? withSlash(folder) : QString();
}

QString ProgramDataFolder::Root() {
    const QString chosen = qEnvironmentVariable(kRootVariable);
    if (!chosen.isEmpty() && QDir::isAbsolutePath(chosen))
        return withSlash(QDir::cleanPath(chosen));
    return RootFor(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
}

QString ProgramDataFolder::Folder(const QString& name) {
    return FolderIn(Root(), name);
}
