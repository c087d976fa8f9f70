/*
 * Converts a document by running LibreOffice headless and putting the file it produces in place of
 * the destination. convert() checks the program and the source, lets the child write into a
 * private folder, then copies the result beside the destination and renames it. A Deadline thread
 * and the child runner share one cancel flag, which is how the time limit reaches the child.
 * Failures found on the way are thrown as DocumentConversionError through fail().
 */
#include "documentconverter.h"

#include "wzconsole.h"
#include "wzfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

[[noreturn]] void fail(const QString& text) { throw DocumentConversionError(text.toStdString()); }

// One profile for the whole run: a fresh one per call would make LibreOffice set itself up every time.
QString privateProfile() {
    static const QString folder = CreatePrivateFolder(GetTempFolder(), QStringLiteral("zared4-lo-"));
    return folder;
}

// Sets `flag` once `timeoutMs` has passed, unless disarmed first.
class Deadline {
public:
    Deadline(std::atomic_bool& flag, int timeoutMs)
        : thread_([this, &flag, timeoutMs] {
              std::unique_lock lock(mutex_);
              // The predicate form returns false only when the time is up and disarmed_ is still
              // false, so disarming in time leaves `flag` untouched.
              if (!wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return disarmed_; })) {
                  expired_ = true;
                  flag.store(true);
              }
          }) {}
    // Joining matters because the thread holds a reference to the caller's flag, which must
    // outlive it.
    ~Deadline() {
        {
            std::lock_guard lock(mutex_);
            disarmed_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    bool Expired() {
        std::lock_guard lock(mutex_);
        return expired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool disarmed_ = false;
    bool expired_ = false;
    // Declared last: members are constructed in this order, and the thread uses all those above as
    // soon as it starts.
    std::thread thread_;
};

} // namespace

QString FindLibreOffice(const QString& preferred) {
    QString program = preferred;
    if (program.isEmpty())
        program = qEnvironmentVariable("ZARED4_SOFFICE");
    // A program named by the caller or the environment is final: if it cannot be found, the result
    // is empty and the usual names below are not tried.
    if (!program.isEmpty())
        return QFileInfo(program).isExecutable() ? program : QStandardPaths::findExecutable(program);
    for (const char* name : {"soffice", "libreoffice"})
        if (QString found = QStandardPaths::findExecutable(QString::fromLatin1(name)); !found.isEmpty())
            return found;
    return {};
}

void convert(const QString& src, const QString& dst, const QString& format, const ConvertOptions& options) {
    const QString program = FindLibreOffice(options.program);
    if (program.isEmpty())
        fail(kNoLibreOfficeText);
    if (!QFileInfo(src).isFile())
        fail(QStringLiteral("Không có file %1").arg(QDir::toNativeSeparators(src)));
    const QString profile = privateProfile();
    const QString outFolder = CreatePrivateFolder(GetTempFolder(), QStringLiteral("zared4-conv-"));
    if (profile.isEmpty() || outFolder.isEmpty())
        fail(QStringLiteral("Không tạo được thư mục tạm để chuyển đổi tài liệu"));
    // Runs on each way out, including the exceptions that fail() throws below.
    struct Cleanup {
        QString folder;
        ~Cleanup() { QDir(folder).removeRecursively(); }
    } cleanup{outFolder};

    const QStringList arguments{
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
        QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"), QStringLiteral("--convert-to"), format,
        QStringLiteral("--outdir"), outFolder, QFileInfo(src).absoluteFilePath()};
    std::atomic_bool cancel = false;
    QString output;
    int code = 0;
    bool expired = false;
    {
        // The inner block ends the deadline thread as soon as the child is done; Expired() has to
        // be asked before that.
        Deadline deadline(cancel, options.timeoutMs);
        code = RunConsoleCapture(program, arguments, output, false, {}, &cancel);
        expired = deadline.Expired();
    }
    if (expired)
        fail(kConversionTimeoutText);
    if (code == kConsoleStartFailed && output.isEmpty())
        fail(kNoLibreOfficeText);

    // A format may name a filter after a colon: "pdf:name" gives the extension "pdf", so
    // "a.b.docx" is expected as "a.b.pdf". outFolder is joined as it stands and must end in a
    // separator.
    const QString extension = format.section(QLatin1Char(':'), 0, 0);
    const QString produced = outFolder + QFileInfo(src).completeBaseName() + QLatin1Char('.') + extension;
    // The file decides, not the exit code: a missing or empty result is a failure, reported with
    // what the program printed.
    if (!QFileInfo(produced).isFile() || QFileInfo(produced).size() == 0)
        fail(QStringLiteral("Không chuyển đổi được tài liệu %1\r%2")
                 .arg(QDir::toNativeSeparators(src), output.trimmed()));

    const QFileInfo target(dst);
    // In the destination's own folder, so that the rename stays within one file system and readers
    // never see a half-written destination.
    const QString temporary = target.absolutePath() + QStringLiteral("/.~") + target.fileName() + QStringLiteral(".part");
    // QFile::copy() refuses to overwrite, so a file left by an interrupted run has to go first.
    QFile::remove(temporary);
    if (!QFile::copy(produced, temporary))
        fail(QStringLiteral("Không ghi được file %1").arg(QDir::toNativeSeparators(dst)));
    std::error_code error;
    // Unlike QFile::rename(), this one replaces an existing destination.
    std::filesystem::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(dst).constData(), error);
    if (error) {
        QFile::remove(temporary);
        fail(QStringLiteral("Không ghi được file %1: %2")
                 .arg(QDir::toNativeSeparators(dst), QString::fromStdString(error.message())));
    }
}
