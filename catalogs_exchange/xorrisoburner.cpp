/*
 * Drives the xorriso program as a child process. Device queries block in runAndWait, while a burn
 * runs on process_ and reports through signals. Burn starts the writing run, readLines turns its
 * output into signals and flags, and finished uses those flags with the exit status to start the
 * checking run or end the job. Both runs share process_, pending_ and firstProblem_, so only one
 * job can be active, which phase_ guards.
 */
#include "xorrisoburner.h"

#include "xorrisooutput.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

XorrisoBurner::XorrisoBurner(QObject* parent)
    : DiscBurner(parent), Program(QStandardPaths::findExecutable(QStringLiteral("xorriso"))) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &XorrisoBurner::readLines);
    connect(&process_, &QProcess::finished, this, &XorrisoBurner::finished);
}

// A burn still running is killed with its owner; the wait is limited to five seconds so that
// destruction cannot hang on the program.
XorrisoBurner::~XorrisoBurner() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool XorrisoBurner::Available() const {
    return !Program.isEmpty() && QFileInfo(Program).isExecutable();
}

bool XorrisoBurner::Busy() const {
    return phase_ != Phase::Idle;
}

// Blocks the caller for up to a minute. A program that does not start or finish in time gives -1
// and empty text; one that crashes gives -1 with whatever it had printed.
QString XorrisoBurner::runAndWait(const QStringList& args, int* exitCode) {
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(Program, args);
    if (!run.waitForFinished(60000)) {
        run.kill();
        run.waitForFinished();
        *exitCode = -1;
        return {};
    }
    *exitCode = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    return QString::fromUtf8(run.readAll());
}

QList<DiscBurner::Device> XorrisoBurner::Devices() {
    QList<Device> devices;
    if (Available()) {
        int code = 0;
        const QString output = runAndWait({QStringLiteral("-devices")}, &code);
        // "0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1'"
        static const QRegularExpression drive(QStringLiteral(R"(-dev '([^']+)'\s+\S+\s+:\s+(.*)$)"));
        for (const QString& line : output.split(QLatin1Char('\n'))) {
            // For the sample line the address is /dev/sr0 and the shown name is the address
            // followed by 'HL-DT-ST' 'DVDRAM GH24NSD1'. Lines of other shapes are skipped, and the
            // exit code is not consulted.
            auto m = drive.match(line.trimmed());
            if (m.hasMatch())
                devices.append(
                    {m.captured(1), m.captured(1) + QStringLiteral(" ") + m.captured(2).simplified()});
        }
    }
    // Added even when xorriso is not available, so the list can hold entries while Burn still
    // refuses.
    devices.append(ExtraDevices);
    return devices;
}

bool XorrisoBurner::DeviceReady(const QString& address) {
    if (!Available())
        return false;
    int code = 0;
    const QString output = runAndWait({QStringLiteral("-outdev"), address, QStringLiteral("-toc")}, &code);
    // A zero exit code alone is not enough: the text must also be free of the messages for no
    // medium, a failure or an absent drive.
    return code == 0 && !output.contains(QLatin1String("Media current: none")) &&
           !output.contains(QLatin1String(" : FAILURE : ")) &&
           !output.contains(QLatin1String("is not present"));
}

// Clears what the previous run left, so a half line or an old problem is not attributed to the new
// run.
void XorrisoBurner::start(const QStringList& args) {
    pending_.clear();
    firstProblem_.clear();
    process_.start(Program, args);
}

// True means only that the writing run has started; the outcome comes later through BurnDone, the
// verify signals and JobDone. On false, lastError_ holds the reason.
bool XorrisoBurner::Burn(const QString& address, const QString& file, const QString& volumeLabel) {
    if (!Available()) {
        lastError_ = QStringLiteral("Máy tính chưa cài chương trình ghi đĩa xorriso");
        return false;
    }
    if (Busy()) {
        lastError_ = QStringLiteral("Đang ghi đĩa");
        return false;
    }
    address_ = address;
    discName_ = QFileInfo(file).fileName();
    written_ = false;
    // Set before the process starts, so that Busy already refuses a second burn and early progress
    // lines count as writing.
    phase_ = Phase::Writing;
    emit FileBurning(discName_);
    // The file goes into the root of the disc under its bare name, so "/tmp/a.zip" becomes
    // "/a.zip". Checksums are recorded here because the checking run compares against them.
    start({QStringLiteral("-abort_on"),     QStringLiteral("FAILURE"),
           QStringLiteral("-pkt_output"),   QStringLiteral("on"),
           QStringLiteral("-report_about"), QStringLiteral("UPDATE"),
           QStringLiteral("-outdev"),       address,
           QStringLiteral("-joliet"),       QStringLiteral("on"),
           QStringLiteral("-compliance"),   QStringLiteral("iso_9660_level=1"),
           QStringLiteral("-volid"),        volumeLabel,
           QStringLiteral("-md5"),          QStringLiteral("on"),
           QStringLiteral("-map"),          file,
           QStringLiteral("/") + discName_, QStringLiteral("-commit")});
    // QProcess does not emit finished for a program that failed to start, so the phase is reset
    // here; otherwise Busy would stay true.
    if (!process_.waitForStarted(10000)) {
        phase_ = Phase::Idle;
        lastError_ = QStringLiteral("Không chạy được xorriso: ") + process_.errorString();
        return false;
    }
    return true;
}

void XorrisoBurner::readLines() {
    // Output arrives in arbitrary pieces: "ab\ncd" yields the line "ab" and keeps "cd" for the
    // next call. Decoding whole lines also keeps a multi-byte character from being split.
    pending_ += process_.readAllStandardOutput();
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pending_.left(end));
        pending_.remove(0, end + 1);
        auto event = XorrisoOutput::Parse(line);
        if (!event)
            continue;
        switch (event->kind) {
        case DiscEvent::Progress:
            // Percentages from the checking run are dropped, so progress does not fall back after
            // reaching 100.
            if (phase_ == Phase::Writing)
                emit Progress(event->percent);
            break;
        case DiscEvent::FileAdded:
            emit FileBurning(QFileInfo(event->text).fileName());
            break;
        case DiscEvent::WriteCompleted:
            written_ = true;
            emit Progress(100);
            break;
        case DiscEvent::Problem:
            // Keeps the earliest message of the run as the one to report.
            if (firstProblem_.isEmpty())
                firstProblem_ = event->text;
            break;
        case DiscEvent::Md5Mismatch:
            ++mismatches_;
            emit VerifyError(event->text, QStringLiteral("MD5 không khớp"));
            break;
        case DiscEvent::Md5Match:
            checked_ = true;
            break;
        case DiscEvent::NoMd5:
            // Replaces any earlier problem. checked_ stays false, so finished reports this text as
            // the verify error.
            firstProblem_ = event->text;
            break;
        }
    }
}

void XorrisoBurner::finished(int exitCode, QProcess::ExitStatus status) {
    // Takes in output not yet read before the flags below are judged.
    readLines();
    const bool ok = status == QProcess::NormalExit && exitCode == 0;
    if (phase_ == Phase::Writing) {
        // Exit code 0 without the completion line still counts as a failed burn.
        if (!ok || !written_) {
            // Idle before the signals, so slots reacting to them find Busy false.
            phase_ = Phase::Idle;
            emit BurnDone(!firstProblem_.isEmpty()
                              ? firstProblem_
                              : QStringLiteral("xorriso kết thúc với mã lỗi %1").arg(exitCode));
            emit JobDone();
            return;
        }
        emit BurnDone(QString());
        phase_ = Phase::Checking;
        // Reset for the new run, since the flags may hold the results of an earlier job.
        mismatches_ = 0;
        checked_ = false;
        emit VerifyStarted();
        emit VerifyingFile(discName_);
        // -md5 must be on before the disc is loaded, or its checksums are not read. The disc leaves the drive
        // only after it has been read back.
        start({QStringLiteral("-abort_on"), QStringLiteral("FAILURE"), QStringLiteral("-pkt_output"),
               QStringLiteral("on"), QStringLiteral("-report_about"), QStringLiteral("UPDATE"),
               QStringLiteral("-md5"), QStringLiteral("on"), QStringLiteral("-indev"), address_,
               QStringLiteral("-check_md5_r"), QStringLiteral("FAILURE"), QStringLiteral("/"),
               QStringLiteral("--"), QStringLiteral("-eject"), QStringLiteral("all")});
        return;
    }
    if (phase_ == Phase::Checking) {
        phase_ = Phase::Idle;
        int errors = mismatches_;
        // Mismatches were already reported one by one, so 3 of them give 3 errors. With none, a
        // bad exit or a missing match confirmation adds a single error: silence is not taken as
        // success.
        if (errors == 0 && (!ok || !checked_)) {
            emit VerifyError(discName_,
                             firstProblem_.isEmpty() ? QStringLiteral("không kiểm tra được") : firstProblem_);
            errors = 1;
        }
        emit VerifyDone(errors);
        emit JobDone();
    }
}
