/*
 * Restores the database from a backup archive through the functions of a Machine. Run checks the
 * file, the PostgreSQL installation and the archive, asks for consent, then stops the server and
 * loads the checked backup behind a wait. A failed load brings the server back; a good one
 * restarts the program. LocalMachine binds these steps to the data module and LocalMaintenance.
 */
#include "phuchoipgrules.h"

#include "dailylog.h"
#include "localmaintenance.h"
#include "msgbox.h"
#include "restartprogram.h"
#include "tthdmdf.h"
#include "twait.h"

#include <QApplication>
#include <QFileInfo>
#include <QInputDialog>

namespace {

void tell(const std::string& text, int type) {
    QString message = QString::fromStdString(text);
    // Line feeds become carriage returns, the line break the other messages here pass to MsgBox.
    message.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    MsgBox(MsgDefault::Ok, message, type, MsgButtons::Ok);
}

} // namespace

PhucHoiPgRules::Machine PhucHoiPgRules::LocalMachine() {
    Machine m;
    m.PostgresInstalled = [] { return LocalMaintenance::PostgresInstalled(THDMDF().Local); };
    m.StartCluster = [] { LocalMaintenance::StartCluster(THDMDF().Local); };
    m.ArchivePassword = &LocalMaintenance::ArchivePassword;
    m.AskPassword = []() -> std::optional<std::string> {
        bool ok = false;
        QString typed = QInputDialog::getText(QApplication::activeWindow(), kMsgCaption,
                                              QStringLiteral("Mật khẩu của file sao lưu:"),
                                              QLineEdit::Password, QString(), &ok);
        // An empty password counts as none given, so Run keeps the first check's refusal.
        if (!ok || typed.isEmpty())
            return std::nullopt;
        return typed.toStdString();
    };
    m.CheckArchive = [](const std::string& archive, const std::string& password) {
        return LocalMaintenance::CheckArchive(THDMDF().Local, archive, password);
    };
    m.Replace = [](const CheckedBackup& backup) { return LocalMaintenance::Replace(THDMDF().Local, backup); };
    m.StopServer = [] {
        // The program's own connections are dropped before the server they lead to is stopped.
        THDMDF().CnnPool.disconnect();
        THDMDF().StopLocalServer();
    };
    m.StartServer = [] {
        // A failed reconnect is shown and not thrown, so Run still returns its outcome.
        if (!THDMDF().ConnectSrv(QString()))
            tell(THDMDF().LastConnectError().toStdString(), MsgType::Error);
    };
    m.Restart = [] { RestartProgram(); };
    return m;
}

PhucHoiPgRules::Outcome PhucHoiPgRules::Run(const QString& file) {
    const QString path = file.trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        tell("File: " + path.toStdString() + " không có!", MsgType::Information);
        return Outcome::Refused;
    }
    if (!machine_.PostgresInstalled()) {
        tell("Máy tính không cài PostgreSQL!", MsgType::Information);
        return Outcome::Refused;
    }
    machine_.StartCluster();

    const std::string archive = path.toStdString();
    // The installation's password is tried first, so archives made with it open without a
    // question.
    BackupCheck checked = machine_.CheckArchive(archive, machine_.ArchivePassword());
    if (checked.result.wrongPassword) {
        // An archive of another installation or of the old program: its own password opens it. Only a
        // password that failed its check is asked again, never for a damaged or unsupported archive.
        if (auto typed = machine_.AskPassword())
            checked = machine_.CheckArchive(archive, *typed);
    }
    if (!checked.result.ok()) {
        tell(checked.result.error, MsgType::Information);
        return Outcome::Refused;
    }
    // Asked only once the archive has passed its check, with No as the default button.
    if (MsgBox(MsgDefault::No,
               QStringLiteral("Dữ liệu kế toán cũ sẽ bị mất toàn bộ nếu bạn thực hiện phục hồi dữ liệu.\r"
                              " Có chắc phục hồi dữ liệu không?"),
               MsgType::Confirmation, MsgButtons::YesNo) != MsgResult::Yes)
        return Outcome::Cancelled;

    RestoreResult replaced;
    TWait wait(QStringLiteral("Đang thực hiện phục hồi dữ liệu ZARED4..."));
    const bool ran = wait.Start1([&] {
        WriteLog("Stop Server..");
        machine_.StopServer();
        // Relies on a check that is ok() carrying a backup.
        replaced = machine_.Replace(*checked.backup);
    });
    if (!ran || !replaced.ok()) {
        // When ran is false the load may never have filled replaced, so its text is shown only
        // after a finished run.
        if (ran)
            tell(replaced.error, MsgType::Error);
        machine_.StartServer();
        return Outcome::Failed;
    }
    MsgBox(MsgDefault::Ok, QStringLiteral("Đã phục hồi dữ liệu xong. Phần mềm ZARED4 sẽ thoát và chạy lại"),
           MsgType::Information, MsgButtons::Ok);
    machine_.Restart();
    return Outcome::Restored;
}
