/*
 * Takes the folder typed into txtPath, runs BackupPg on it behind a wait dialog and reports the
 * archive's path or the error text. BackupPg is a replaceable function, set to the local
 * database's backup by the constructor.
 */
#include "tbackupform.h"

#include "localmaintenance.h"
#include "msgbox.h"
#include "tthdmdf.h"
#include "twait.h"
#include "twzeditfolder.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TBackupForm::TBackupForm(QWidget* parent)
    : TBaseForm(parent),
      BackupPg([](const std::string& folder) { return LocalMaintenance::BackupPg(THDMDF().Local, folder); }) {
    setObjectName(QStringLiteral("BackupForm"));
    setWindowTitle(QStringLiteral("Sao lưu dữ liệu"));
    btChapNhan->setText(QStringLiteral("&Sao lưu"));
    resize(520, 100);
    auto* layout = new QGridLayout(ClientArea());
    auto* label = new QLabel(QStringLiteral("Đường dẫn"), ClientArea());
    txtPath = new TWzEditFolder(ClientArea());
    txtPath->setObjectName(QStringLiteral("txtPath"));
    label->setBuddy(txtPath);
    layout->addWidget(label, 0, 0);
    layout->addWidget(txtPath, 0, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
}

void TBackupForm::btChapNhanClick() {
    const std::string folder = txtPath->text().trimmed().toStdString();
    BackupResult result;
    TWait wait(QStringLiteral("Đang thực hiện sao lưu dữ liệu..."));
    // The function fills result by reference, so it is read only after Start1 returned true. On
    // false the click ends here with no message from this form, since result then says nothing
    // about the backup.
    if (!wait.Start1([&] { result = BackupPg(folder); }))
        return;
    if (result.ok())
        MsgBox(MsgDefault::Ok, QStringLiteral("Đã thực hiện xong\r") + QString::fromStdString(result.path),
               MsgType::Information, MsgButtons::Ok);
    else
        MsgBox(MsgDefault::Ok,
               QStringLiteral("Có lỗi trong việc sao lưu dữ liệu\r") + QString::fromStdString(result.error),
               MsgType::Error, MsgButtons::Ok);
}
