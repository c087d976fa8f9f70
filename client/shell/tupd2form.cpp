/*
 * Checks the update server for a newer version, shows its release notes, and downloads and
 * installs the package, reporting to a log box, a progress bar and a statistics line. A run goes
 * through IsHaveNewVersion, WhatNewVersion and DoUpdate in that order, each step going on only if
 * the one before returned true; with Checknew set, the form goes straight to DoUpdate once shown.
 * Downloads and unpacking run through RunBehindWait, and what they report reaches the widgets by
 * way of AddLine and ShowProgress, which pass it to the form's thread. NewVer carries the
 * published version from the check to the log line of a finished update.
 */
#include "tupd2form.h"

#include "connectionplan.h"
#include "crandom.h"
#include "dailylog.h"
#include "httpfetcher.h"
#include "installationsettings.h"
#include "msgbox.h"
#include "restartprogram.h"
#include "twait.h"
#include "twhatnewform.h"
#include "updateinstaller.h"
#include "wzfiles.h"
#include "wzversion.h"

#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// Numbers of the statistics line as the program writes them: "1.234,56".
QString number(double value) {
    return QLocale(QLocale::Vietnamese, QLocale::Vietnam).toString(value, 'f', 2);
}

// The program's file version; a program without one counts as the first release.
QString programVersion() {
    const QString version = GetExeVersion();
    return version.isEmpty() ? QStringLiteral("1.0.0") : version;
}

} // namespace

// Only a failure is logged; a reachable address leaves no trace.
bool IsUrlReachable(const QString& url) {
    if (HttpFetcher::isReachable(url.toStdString()))
        return true;
    WriteLog("Không kết nối được máy chủ cập nhật " + url.toStdString());
    return false;
}

// Reads the settings once, so a form already built keeps the addresses, key and version it started
// with. The draw and the restart are held as functions, so a Setup built elsewhere can put its own
// in their place.
TUpd2Form::Setup TUpd2Form::Setup::FromInstallation() {
    const InstallationSettings settings;
    Setup setup;
    setup.bases = ConnectionPlan::UpdateBases(settings.value(InstallationSettings::kUpdateBase));
    setup.publicKey = settings.value(InstallationSettings::kUpdatePublicKey);
    setup.programFolder = GetAppFolder().toStdString();
    setup.runningVersion = programVersion();
    setup.draw = [] { return RandomInt64(); };
    setup.restart = [] { return RestartProgram(); };
    return setup;
}

TUpd2Form::TUpd2Form(QWidget* parent) : TUpd2Form(Setup::FromInstallation(), parent) {}

// checker_ is built from setup_, not from the moved-out parameter, so setup_ must stay declared
// before checker_ in the class. The checker's log lines go through AddLine, which uses Memo1; the
// checker must therefore report nothing before the body below has created it.
TUpd2Form::TUpd2Form(Setup setup, QWidget* parent)
    : TBaseForm(parent), setup_(std::move(setup)),
      checker_(setup_.bases, setup_.draw, [this](const std::string& line) { AddLine(fromUtf8(line)); }) {
    setObjectName(QStringLiteral("Upd2Form"));
    setWindowTitle(QStringLiteral("Kiểm tra phiên bản mới "));
    // With CustomizeWindowHint only the hints named here apply: the window has a title but no
    // close button in its frame.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(554, 371);

    ProgressBar1 = new QProgressBar(ClientArea());
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    Memo1 = new QPlainTextEdit(ClientArea());
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    edtStatistic = new QLineEdit(ClientArea());
    edtStatistic->setObjectName(QStringLiteral("edtStatistic"));
    edtStatistic->setReadOnly(true);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->addWidget(ProgressBar1);
    layout->addWidget(Memo1, 1);
    layout->addWidget(edtStatistic);

    // `last` lives inside the handler and keeps its value from call to call, which is why the
    // lambda is mutable.
    checker_.setProgressHandler([this, last = std::chrono::steady_clock::time_point()](
                                    const HttpFetcher::Progress& progress) mutable {
        // The screen needs a few updates a second, not one per received block.
        const auto now = std::chrono::steady_clock::now();
        // Blocks arriving 100 ms and 260 ms after a shown one give one update, at 260 ms. The last
        // block passes whatever the time, else the bar could stop short of 100.
        if (now - last >= std::chrono::milliseconds(250) || progress.received == progress.total) {
            last = now;
            ShowProgress(progress);
        }
        return true;
    });
}

QString TUpd2Form::lHost() const {
    return fromUtf8(checker_.currentBase());
}

// Callable from either thread. A worker waits until its line is in the box, which keeps the lines
// in order but needs the form's thread to be handling events meanwhile. The direct call for the
// form's own thread is needed because a blocking queued call to oneself would deadlock.
void TUpd2Form::AddLine(const QString& line) {
    if (QThread::currentThread() == thread())
        Memo1->appendPlainText(line);
    else
        QMetaObject::invokeMethod(
            Memo1, [this, line] { Memo1->appendPlainText(line); }, Qt::BlockingQueuedConnection);
}

// The texts and the percentage are worked out in the calling thread and captured by value, since
// `progress` may be gone when the queued call runs. Unlike AddLine it doesn't wait, so drawing
// doesn't hold up the download.
void TUpd2Form::ShowProgress(const HttpFetcher::Progress& progress) {
    const QString statistics =
        QStringLiteral("%1 of %2 Kb, Tốc độ: %3 Kb/sec, thời gian download %4 min")
            .arg(number(double(progress.received) / 1024), number(double(progress.total) / 1024),
                 number(progress.bytesPerSecond / 1024), number(progress.seconds / 60));
    // Multiplied before dividing, as these are whole numbers: 1536 of 6144 bytes gives 153600 /
    // 6144 = 25, while dividing first would give 0. An unknown total of 0 shows 0 percent.
    const int percent = progress.total ? int(progress.received * 100 / progress.total) : 0;
    QMetaObject::invokeMethod(
        this,
        [this, statistics, percent] {
            edtStatistic->setText(statistics);
            ProgressBar1->setValue(percent);
        },
        Qt::QueuedConnection);
}

// On false the callers return at once and don't look at the variables the step was to fill.
bool TUpd2Form::RunBehindWait(const QString& text, const std::function<void()>& step) {
    TWait wait(text);
    return wait.Start1(step);
}

// An empty `detail` leaves only the line naming the file.
void TUpd2Form::ShowDownloadError(const char* fileName, const std::string& detail) {
    QString text = QStringLiteral("Có lỗi trong việc download file ") + QString::fromLatin1(fileName);
    if (!detail.empty())
        text += u'\r' + fromUtf8(detail);
    MsgBox(MsgDefault::Ok, text, MsgType::Error, MsgButtons::Ok, kMsgCaption);
}

// True only when the published version is newer than the running one; a failed fetch and an equal
// version both give false. With `show` false it adds no lines of its own and opens no message box,
// but the running version is still logged.
bool TUpd2Form::IsHaveNewVersion(bool show) {
    const QString fileName = QString::fromLatin1(UpdateChecker::kVersionFile);
    if (show)
        AddLine(QStringLiteral("Download file: ") + fileName);
    std::string published;
    UpdateChecker::Result result;
    if (!RunBehindWait(QStringLiteral("Download file: ") + fileName,
                       [&] { result = checker_.fetchPublishedVersion(published); }))
        return false;
    if (!result.ok()) {
        // A terminated fetch ends without a message. Only a refusal passes on its reason; a plain
        // failure names just the file.
        if (show && result.status != UpdateChecker::Status::Terminated)
            ShowDownloadError(UpdateChecker::kVersionFile, result.status == UpdateChecker::Status::Refused
                                                               ? result.message
                                                               : std::string());
        return false;
    }
    if (show)
        AddLine(QStringLiteral("Phiên bản trên Server: ") + fromUtf8(published));
    WriteLog("version desktop:" + setup_.runningVersion.toStdString());
    if (show)
        AddLine(QStringLiteral("Phiên bản trên máy: ") + setup_.runningVersion);
    // Set before the comparison, so it holds the published version even when that isn't newer.
    NewVer = fromUtf8(published);
    if (UpdateChecker::isNewer(published, setup_.runningVersion.toStdString()))
        return true;
    if (show)
        MsgBox(MsgDefault::Ok, QStringLiteral("Chưa có phiên bản mới"), MsgType::Warning, MsgButtons::Ok,
               kMsgCaption);
    return false;
}

// True only when the user accepts the notes, so notes that can't be fetched also stop the update.
// `show` governs the log line and the error box; the notes dialog opens either way.
bool TUpd2Form::WhatNewVersion(bool show) {
    const QString fileName = QString::fromLatin1(UpdateChecker::kNotesFile);
    if (show)
        AddLine(QStringLiteral("Download file: ") + fileName);
    std::string notes;
    UpdateChecker::Result result;
    if (!RunBehindWait(QStringLiteral("Download file: ") + fileName,
                       [&] { result = checker_.fetchReleaseNotes(notes); }))
        return false;
    if (!result.ok()) {
        if (show && result.status == UpdateChecker::Status::Failed)
            ShowDownloadError(UpdateChecker::kNotesFile);
        return false;
    }
    TWhatNewForm whatNew(this);
    whatNew.LoadNotes(notes);
    return whatNew.exec() == QDialog::Accepted;
}

// Fetches the package to a temporary file, installs it into the program folder and restarts. It
// doesn't compare versions itself, and it logs NewVer, so IsHaveNewVersion has to run on this form
// first for the log to name the version.
void TUpd2Form::DoUpdate() {
    const QString packageName = QString::fromLatin1(UpdateChecker::kPackageFile);
    AddLine(QStringLiteral("Download file: ") + packageName);
    const QString download = CreatePrivateTempFile(QStringLiteral("KVETH12A"), QStringLiteral(".ZIP"));
    if (download.isEmpty()) {
        MsgBox(MsgDefault::Ok, QStringLiteral("Không tạo được tệp tạm để tải gói cập nhật"), MsgType::Error,
               MsgButtons::Ok, kMsgCaption);
        return;
    }
    const std::filesystem::path package = download.toStdString();
    // The download is private to this run and goes whatever the outcome.
    struct Remove {
        // Runs on every return below, including those after a failed download or installation. The
        // error_code overload is used so that a file that can't be deleted doesn't throw out of
        // the destructor.
        std::filesystem::path file;
        ~Remove() {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
    } removeDownload{package};

    UpdateChecker::Result fetched;
    // The package is checked against the public key as part of the fetch, so only status Ok leads
    // on to the installation.
    if (!RunBehindWait(QStringLiteral("Download file: ") + packageName,
                       [&] { fetched = checker_.fetchVerifiedPackage(setup_.publicKey, package); }))
        return;
    switch (fetched.status) {
    case UpdateChecker::Status::Ok:
        break;
    case UpdateChecker::Status::Terminated:
        return;
    case UpdateChecker::Status::Refused:
        // A refused package is no connection fault: say why, and that nothing was changed.
        ShowDownloadError(UpdateChecker::kPackageFile, fetched.message + "\rChương trình không bị thay đổi.");
        return;
    case UpdateChecker::Status::Failed:
        ShowDownloadError(UpdateChecker::kPackageFile);
        MsgBox(MsgDefault::Ok, QStringLiteral("Lỗi kết nối máy chủ"), MsgType::Information, MsgButtons::Ok,
               kMsgCaption);
        return;
    }

    const QString unpacking = QStringLiteral("Đang giải nén file: ") + packageName;
    AddLine(unpacking);
    std::string installError;
    bool folderUnchanged = true;
    // An UpdateError is caught inside the step and handed out through the two variables; an empty
    // installError afterwards means the installation succeeded.
    if (!RunBehindWait(unpacking, [&] {
            try {
                UpdateInstaller(setup_.programFolder).install(package);
            } catch (const UpdateError& error) {
                installError = error.what();
                folderUnchanged = error.folderUnchanged();
            }
        }))
        return;
    if (!installError.empty()) {
        WriteLog(installError + " - File:" + UpdateChecker::kPackageFile);
        AddLine(fromUtf8(installError));
        QString text = QStringLiteral("Lỗi giải nén file: ") + packageName + u'\r' + fromUtf8(installError);
        // The user is told that the program is unchanged only when the installer's error says so;
        // otherwise the sentence is left out.
        if (folderUnchanged)
            text += QStringLiteral("\rChương trình không bị thay đổi.");
        MsgBox(MsgDefault::Ok, text, MsgType::Error, MsgButtons::Ok, kMsgCaption);
        return;
    }
    WriteLog("Đã cập nhật chương trình lên phiên bản " + NewVer.toStdString());
    // Without a restart function the update ends silently here; the message is for a restart that
    // was tried and failed.
    if (setup_.restart && !setup_.restart())
        MsgBox(
            MsgDefault::Ok,
            QStringLiteral("Đã cập nhật xong nhưng không chạy lại được chương trình. Bạn hãy mở lại ZARED4."),
            MsgType::Information, MsgButtons::Ok, kMsgCaption);
}

// The order matters: the notes are fetched only for a newer version, and nothing is installed
// until they are accepted.
void TUpd2Form::btChapNhanClick() {
    if (IsHaveNewVersion(true) && WhatNewVersion(true))
        DoUpdate();
}

void TUpd2Form::FormShow() {
    TBaseForm::FormShow();
    // Later shows of the same form must not start the update again.
    if (shown_)
        return;
    // Checknew is read when the timer fires, not here, so it may still be set until control
    // returns to the event loop. With `this` as context, the call is dropped if the form is
    // destroyed first.
    shown_ = true;
    // After the window is on screen, as the update at once must show its progress.
    QTimer::singleShot(0, this, [this] {
        if (!Checknew)
            return;
        // Disabled first, because the form goes on handling events while the update runs. The form
        // closes afterwards whether or not the update succeeded, as DoUpdate has shown its own
        // errors by then.
        btHuyBo->setEnabled(false);
        DoUpdate();
        close();
    });
}
