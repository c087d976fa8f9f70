/*
 * Names report files and puts them in place. A caller takes a free name from NewFile(), writes to
 * its PartialName() and then calls Commit(), so the final name appears once the content is
 * complete. Path() supplies the folder and clears out old files.
 */
#include "outputfolder.h"

#include "crandom.h"
#include "programdatafolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace OutputFolder {

QString Path() {
    const QString path = ProgramDataFolder::Folder(QString::fromLatin1(ProgramDataFolder::kOut));
    if (path.isEmpty())
        throw std::runtime_error(QStringLiteral("Không tạo được thư mục %1")
                                     .arg(QDir::toNativeSeparators(ProgramDataFolder::Root() +
                                                                   QString::fromLatin1(ProgramDataFolder::kOut)))
                                     .toStdString());
    // The static is initialised once per process, so later calls skip the sweep.
    static const bool swept = [&path] {
        RemoveOld(path, 7);
        return true;
    }();
    (void)swept;
    return path;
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
    // The partial name lies in the target's own folder, so this stays a rename within one file
    // system; an existing target is replaced.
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
    // Hidden files are included because the leading dot of PartialName() hides abandoned partial
    // files on Unix.
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        if (file.lastModified() < limit)
            QFile::remove(file.absoluteFilePath());
}

} // namespace OutputFolder
