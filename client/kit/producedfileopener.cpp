#include "producedfileopener.h"

#include "msgbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace ProducedFileOpener {

namespace {

void tellWhere(const QString& file) {
    MsgBox(MsgDefault::Ok,
           QStringLiteral("Không mở được file. File đã được ghi tại:") + QLatin1Char('\r') +
               QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()),
           MsgType::Information, MsgButtons::Ok);
}

} // namespace

void Open(const QString& file) {
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        tellWhere(file);
        return;
    }
    // xdg-open may wait for the program it starts; nothing of ours waits for it, and without pipes to this
    // process neither it nor that program is hurt when the program here ends first.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, file](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0)
                             tellWhere(file);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, file](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         tellWhere(file);
                         process->deleteLater();
                     });
    process->start(xdgOpen, {QFileInfo(file).absoluteFilePath()});
}

} // namespace ProducedFileOpener
