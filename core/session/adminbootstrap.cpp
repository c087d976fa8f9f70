#include "adminbootstrap.h"

#include "msgbox.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "wztext.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* passwordEdit(QWidget* parent, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

void refuse(QLineEdit* field, const QString& message) {
    MsgBox(MsgDefault::Ok, message, MsgType::Error, MsgButtons::Ok);
    field->setFocus();
}

} // namespace

bool AdminBootstrap::IsNeeded(PgConnection& superuser) {
    return !superuser.scalar("SELECT 1 FROM kveth.users LIMIT 1").has_value();
}

void AdminBootstrap::CreateAdministrator(PgConnection& superuser, const QString& password) {
    const QString trimmed = TrimText(password);
    if (trimmed.isEmpty())
        throw std::invalid_argument("Chưa nhập mật khẩu");
    superuser.execOne(
        "INSERT INTO kveth.users (ma_dv2, username, ho_ten, useradmin, dev, pwhash, ngay_doimk) "
        "SELECT $1, $2, $3, 1, 0, $4, now() WHERE NOT EXISTS (SELECT 1 FROM kveth.users)",
        {kUnit, kUserName, std::string("Quản trị hệ thống"), PasswordHasher::hash(trimmed.toStdString())});
}

std::optional<QString> AdminBootstrap::AskPassword(QWidget* parent) {
    const QString fromEnvironment = TrimText(qEnvironmentVariable(kPasswordVariable));
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;

    QDialog dialog(parent);
    dialog.setObjectName("AdminPasswordForm");
    dialog.setWindowTitle("Mật khẩu người quản trị");
    auto* note =
        new QLabel(QString("Đây là lần đầu chương trình chạy trên máy này.\nHãy đặt mật khẩu cho người "
                           "quản trị %1 của đơn vị %2.")
                       .arg(kUserName, kUnit),
                   &dialog);
    auto* password = passwordEdit(&dialog, "txtMatKhau");
    auto* repeat = passwordEdit(&dialog, "txtNhapLai");
    auto* accept = new QPushButton("&Chấp nhận", &dialog);
    accept->setObjectName("btChapNhan");
    accept->setDefault(true);
    auto* cancel = new QPushButton("&Hủy bỏ", &dialog);
    cancel->setObjectName("btHuyBo");

    auto* fields = new QFormLayout;
    fields->addRow("Mật khẩu", password);
    fields->addRow("Nhập lại mật khẩu", repeat);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(note);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, &dialog, [&] {
        if (TrimText(password->text()).isEmpty())
            return refuse(password, "Chưa nhập mật khẩu");
        if (password->text() != repeat->text())
            return refuse(repeat, "Mật khẩu nhập lại không khớp");
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return TrimText(password->text());
}
