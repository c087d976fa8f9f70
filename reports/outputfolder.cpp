#include "outputfolder.h"

#include "crandom.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <unistd.h>

namespace OutputFolder {

QString DataFolder() {
    if (::geteuid() == 0)
        return QStringLiteral("/var/lib/zared4/");
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/zared4/");
}

QString Path() {
    static const QString folder = [] {
        const QString path = DataFolder() + QStringLiteral("out/");
        if (!QDir().mkpath(path))
            throw std::runtime_error(
                QStringLiteral("Không tạo được thư mục %1").arg(QDir::toNativeSeparators(path)).toStdString());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        RemoveOld(path, 7);
        return path;
    }();
    QDir().mkpath(folder); // removed while the program runs: made again
    return folder;
}

QString NewFile(const QString& prefix, const QString& suffix) {
    const QString folder = Path();
    for (;;) {
        const QString name = folder + prefix + RandomPseudoWord(19) + suffix;
        if (!QFileInfo::exists(name))
            return name;
    }
}

QString PartialName(const QString& target) {
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.~") + info.fileName() + QStringLiteral(".part");
}

void Commit(const QString& partial, const QString& target) {
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData(), error);
    if (error) {
        QFile::remove(partial);
        throw std::runtime_error(QStringLiteral("Không ghi được file %1: %2")
                                     .arg(QDir::toNativeSeparators(target), QString::fromStdString(error.message()))
                                     .toStdString());
    }
}

void RemoveOld(const QString& folder, int days) {
    const QDateTime limit = QDateTime::currentDateTime().addDays(-days);
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        if (file.lastModified() < limit)
            QFile::remove(file.absoluteFilePath());
}

} // namespace OutputFolder
