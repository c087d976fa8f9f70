/*
 * Converts a batch of documents with one run of LibreOffice. Control passes through stages, each
 * of which must succeed for the whole batch before the next begins: check the sources, run the
 * program into a temporary folder, check its outputs, copy them beside the targets, rename them
 * into place. A failure in any stage leaves as a DocumentConversionError, and local objects clean
 * up in their destructors. While the program runs, the deadline's thread and RunConsoleCapture
 * share one atomic flag, through which the time-out ends the program.
 */
#include "documentconverter.h"

#include "wzconsole.h"
#include "wzfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

[[noreturn]] void fail(const QString& text) {
    throw DocumentConversionError(text.toStdString());
}

// One profile for the whole run, removed when the program ends: a fresh one per call would make LibreOffice
// set itself up every time.
QString privateProfile() {
    // A function-local static is built once, at the first call, even when threads call together,
    // and is destroyed at normal program end.
    static const struct Profile {
        QString folder = CreatePrivateFolder(GetTempFolder(), QStringLiteral("zared4-lo-"));
        ~Profile() {
            // QDir of an empty name means the current directory, so without this test a failed
            // creation would end in deleting the working folder.
            if (!folder.isEmpty())
                QDir(folder).removeRecursively();
        }
    } profile;
    return profile.folder;
}

// Removes the files it holds when it goes out of scope; a file already renamed away is gone anyway.
struct RemovedOnExit {
    std::vector<QString> files;
    ~RemovedOnExit() {
        for (const QString& file : files)
            QFile::remove(file);
    }
};

// Sets `flag` once `timeoutMs` has passed, unless disarmed first.
class Deadline {
public:
    // The flag is held by reference and must outlive this object.
    Deadline(std::atomic_bool& flag, long long timeoutMs)
        : thread_([this, &flag, timeoutMs] {
              std::unique_lock lock(mutex_);
              // Returns false only when the time has passed and disarmed_ is still false, so an
              // early or spurious wake-up does not set the flag.
              if (!wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return disarmed_; })) {
                  expired_ = true;
                  flag.store(true);
              }
          }) {}
    // Disarms under the mutex, so the thread cannot miss the change between its test and its wait.
    // The join keeps the thread from touching destroyed members.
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
    // Declared last because the thread starts in the constructor and uses the members above, which
    // must exist by then.
    std::thread thread_;
};

} // namespace

QString FindLibreOffice(const QString& preferred) {
    QString program = preferred;
    if (program.isEmpty())
        program = qEnvironmentVariable("ZARED4_SOFFICE");
    // A program that was named is never replaced by another: if it is neither an executable path
    // nor found on the PATH, the result is empty.
    if (!program.isEmpty())
        return QFileInfo(program).isExecutable() ? program : QStandardPaths::findExecutable(program);
    for (const char* name : {"soffice", "libreoffice"})
        if (QString found = QStandardPaths::findExecutable(QString::fromLatin1(name)); !found.isEmpty())
            return found;
    return {};
}

void convertAll(const std::vector<Conversion>& documents, const QString& format,
                const ConvertOptions& options) {
    // Comes before the search, so an empty batch succeeds even without LibreOffice.
    if (documents.empty())
        return;
    const QString program = FindLibreOffice(options.program);
    if (program.isEmpty())
        fail(kNoLibreOfficeText);
    QStringList sources;
    QSet<QString> names;
    for (const Conversion& document : documents) {
        const QFileInfo source(document.source);
        if (!source.isFile())
            fail(QStringLiteral("Không có file %1").arg(QDir::toNativeSeparators(document.source)));
        // "report.docx" and "report.xlsx" would both be written as "report.pdf", and the second
        // would overwrite the first. Only the last extension is cut: "a.b.docx" counts as "a.b".
        if (names.contains(source.completeBaseName()))
            fail(QStringLiteral("Không chuyển đổi cùng lúc được hai tài liệu cùng tên %1")
                     .arg(source.completeBaseName()));
        names.insert(source.completeBaseName());
        // An absolute path begins with "/", so a file name that begins with "-" cannot be read as
        // an option.
        sources << source.absoluteFilePath();
    }
    const QString profile = privateProfile();
    const QString outFolder = CreatePrivateFolder(GetTempFolder(), QStringLiteral("zared4-conv-"));
    if (profile.isEmpty() || outFolder.isEmpty())
        fail(QStringLiteral("Không tạo được thư mục tạm để chuyển đổi tài liệu"));
    // Built only after the test for an empty name, for the same reason as in privateProfile().
    // From here on the folder is removed on return and on every throw.
    struct Cleanup {
        QString folder;
        ~Cleanup() { QDir(folder).removeRecursively(); }
    } cleanup{outFolder};

    // LibreOffice expects this setting as a file URL, not as a plain path.
    QStringList arguments{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                          QStringLiteral("--headless"),
                          QStringLiteral("--invisible"),
                          QStringLiteral("--norestore"),
                          QStringLiteral("--nolockcheck"),
                          QStringLiteral("--convert-to"),
                          format,
                          QStringLiteral("--outdir"),
                          outFolder};
    arguments += sources;
    std::atomic_bool cancel = false;
    QString output;
    int code = 0;
    bool expired = false;
    {
        // Three documents at the default of 180000 ms get 540000 ms together. The factors are
        // widened first so that the product does not overflow an int.
        Deadline deadline(cancel, static_cast<long long>(options.timeoutMs) *
                                      static_cast<long long>(documents.size()));
        code = RunConsoleCapture(program, arguments, output, false, {}, &cancel);
        // Read before the closing brace destroys the deadline. A time-out that falls just after
        // the program's end counts too.
        expired = deadline.Expired();
    }
    if (expired)
        fail(kConversionTimeoutText);
    // RunConsoleCapture returns this code for a failed start and also for a program ended by a
    // signal. Printed output shows that it did start; then, as with any other exit code, the files
    // it produced decide.
    if (code == kConsoleStartFailed && output.isEmpty())
        fail(kNoLibreOfficeText);

    // Every output is checked before any target is touched.
    const QString extension = format.section(QLatin1Char(':'), 0, 0);
    std::vector<QString> produced;
    QStringList failed;
    for (const Conversion& document : documents) {
        // outFolder already ends in "/". For "/x/a.b.docx" and "pdf" the name is "a.b.pdf" in that
        // folder.
        const QFileInfo file(outFolder + QFileInfo(document.source).completeBaseName() + QLatin1Char('.') +
                             extension);
        if (!file.isFile() || file.size() == 0)
            failed << QDir::toNativeSeparators(document.source);
        produced.push_back(file.filePath());
    }
    if (!failed.isEmpty())
        fail(QStringLiteral("Không chuyển đổi được tài liệu %1\r%2")
                 .arg(failed.join(QStringLiteral(", ")), output.trimmed()));

    // Lives until the function ends, so a throw in either loop below removes the copies not yet
    // renamed.
    RemovedOnExit partials;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const QFileInfo target(documents[i].target);
        // "/out/a.pdf" is first written as "/out/.~a.pdf.part". Being in the target's own folder
        // keeps the later rename within one file system, which the temporary folder could not
        // promise.
        const QString partial =
            target.absolutePath() + QStringLiteral("/.~") + target.fileName() + QStringLiteral(".part");
        // QFile::copy does not overwrite, so a leftover of an earlier run would make it fail.
        QFile::remove(partial);
        if (!QFile::copy(produced[i], partial))
            fail(QStringLiteral("Không ghi được file %1").arg(QDir::toNativeSeparators(documents[i].target)));
        partials.files.push_back(partial);
    }
    for (std::size_t i = 0; i < documents.size(); ++i) {
        std::error_code error;
        // Unlike QFile::rename, this replaces an existing target.
        std::filesystem::rename(QFile::encodeName(partials.files[i]).constData(),
                                QFile::encodeName(documents[i].target).constData(), error);
        if (error)
            fail(QStringLiteral("Không ghi được file %1: %2")
                     .arg(QDir::toNativeSeparators(documents[i].target),
                          QString::fromStdString(error.message())));
    }
}

void convert(const QString& src, const QString& dst, const QString& format, const ConvertOptions& options) {
    convertAll({{src, dst}}, format, options);
}
