/*
 * Hands out file names for finished reports and moves completed files into place. NewFile reserves
 * a name by creating the empty file under Path, whose first successful call in a process also
 * clears out week-old files. For a target chosen by the caller, PartialName gives a scratch name,
 * the caller writes that file, and Commit renames it over the target. A folder, file or rename
 * that fails ends in a std::runtime_error with a Vietnamese text.
 */
#include "outputfolder.h"

#include "programdatafolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>

namespace OutputFolder {

QString Path() {
    const QString path = ProgramDataFolder::Folder(QString::fromLatin1(ProgramDataFolder::kOut));
    if (path.isEmpty())
        throw std::runtime_error(
            QStringLiteral("Không tạo được thư mục %1")
                .arg(QDir::toNativeSeparators(ProgramDataFolder::Root() +
                                              QString::fromLatin1(ProgramDataFolder::kOut)))
                .toStdString());
    // A static initialiser runs once per process, so later calls skip the directory scan.
    static const bool swept = [&path] {
        RemoveOld(path, 7);
        return true;
    }();
    (void)swept;
    return path;
}

namespace {

// Upper-case letters, vowel or consonant with equal chance, from the system's generator: two processes
// started in the same second draw different names.
QString randomWord(int length) {
    static const QString vowels = QStringLiteral("AEIOUY");
    static const QString consonants = QStringLiteral("BCDFGHJKLMNPQRSTVWXZ");
    QRandomGenerator* random = QRandomGenerator::system();
    QString word;
    for (int i = 0; i < length; ++i) {
        const QString& letters = random->bounded(2) ? vowels : consonants;
        word += letters[static_cast<qsizetype>(random->bounded(static_cast<quint32>(letters.size())))];
    }
    return word;
}

} // namespace

QString NewFile(const QString& prefix, const QString& suffix) {
    const QString folder = Path();
    for (;;) {
        const QString name = folder + prefix + randomWord(19) + suffix;
        QFile file(name);
        // NewOnly fails when the name exists, which makes the check and the creation one step.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        // A name that exists means a collision, so the loop draws another word. If it does not
        // exist the folder itself refuses the file, and retrying would never end.
        if (!QFileInfo::exists(name))
            throw std::runtime_error(QStringLiteral("Không tạo được file %1: %2")
                                         .arg(QDir::toNativeSeparators(name), file.errorString())
                                         .toStdString());
    }
}

QString PartialName(const QString& target) {
    const QFileInfo info(target);
    // Staying in the target's directory keeps Commit's rename within one file system. "/a/b.xlsx"
    // gives "/a/.~b.xlsx.", eight letters, then ".part".
    return info.absolutePath() + QStringLiteral("/.~") + info.fileName() + QLatin1Char('.') + randomWord(8) +
           QStringLiteral(".part");
}

void Commit(const QString& partial, const QString& target) {
    std::error_code error;
    // Unlike QFile::rename, this replaces a target that already exists.
    std::filesystem::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData(),
                            error);
    if (error) {
        QFile::remove(partial);
        throw std::runtime_error(
            QStringLiteral("Không ghi được file %1: %2")
                .arg(QDir::toNativeSeparators(target), QString::fromStdString(error.message()))
                .toStdString());
    }
}

void RemoveOld(const QString& folder, int days) {
    const QDateTime limit = QDateTime::currentDateTime().addDays(-days);
    // Hidden entries are listed too, so that abandoned partial files, whose names start with a
    // dot, also age out.
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        if (file.lastModified() < limit)
            QFile::remove(file.absoluteFilePath());
}

} // namespace OutputFolder
