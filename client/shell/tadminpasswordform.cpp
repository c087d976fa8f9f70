/*
 * Takes a password twice and lets a function supplied by the caller decide whether it will do.
 * Nothing is stored here: the accept handler makes its checks in order, hands the text to that
 * function and closes only when no refusal comes back. A refusal goes through one helper that
 * shows the message and puts the user back in the field to correct, so the dialog can be tried
 * again.
 */
#include "tadminpasswordform.h"

#include "adminbootstrap.h"
#include "msgbox.h"
#include "wztext.h"

#include <QFormLayout>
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

// The focus is set after the message box call, so it ends up in the field; with the text selected,
// the next keystroke replaces the refused entry.
void refuse(QLineEdit* field, const QString& message) {
    MsgBox(MsgDefault::Ok, message, MsgType::Error, MsgButtons::Ok);
    field->setFocus();
    field->selectAll();
}

} // namespace

TAdminPasswordForm::TAdminPasswordForm(Create create, QWidget* parent)
    : TBaseForm(parent), create_(std::move(create)) {
    setObjectName(QStringLiteral("AdminPasswordForm"));
    setWindowTitle(QStringLiteral("Mật khẩu người quản trị"));
    btHuyBo->setText(QStringLiteral("&Hủy bỏ"));
    QWidget* area = ClientArea();
    lbGhiChu =
        new QLabel(QStringLiteral("Đây là lần đầu chương trình chạy trên máy này.\nHãy đặt mật khẩu cho "
                                  "người quản trị %1 của đơn vị %2; sau đó chương trình đăng nhập "
                                  "bằng mật khẩu này.")
                       .arg(AdminBootstrap::kUserName, AdminBootstrap::kUnit),
                   area);
    lbGhiChu->setObjectName(QStringLiteral("lbGhiChu"));
    lbGhiChu->setWordWrap(true);
    txtMatKhau = passwordEdit(area, QStringLiteral("txtMatKhau"));
    txtNhapLai = passwordEdit(area, QStringLiteral("txtNhapLai"));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Mật khẩu"), txtMatKhau);
    fields->addRow(QStringLiteral("Nhập lại mật khẩu"), txtNhapLai);
    auto* layout = new QVBoxLayout(area);
    layout->addWidget(lbGhiChu);
    layout->addLayout(fields);
    layout->addStretch();
    setMinimumWidth(460);
    // As high as its few lines need, not the base dialog's size.
    resize(540, 200);
    setTabOrder(txtMatKhau, txtNhapLai);
    setTabOrder(txtNhapLai, btChapNhan);
    txtMatKhau->setFocus();
}

bool TAdminPasswordForm::FormKeyDown(QKeyEvent* event) {
    // The password typed again is the last thing to fill in: Enter creates the administrator.
    if (PressesEnterIn(event, txtNhapLai)) {
        // Going through click() runs the same checks as the mouse does, and does nothing while the
        // button is disabled.
        btChapNhan->click();
        return true;
    }
    return TBaseForm::FormKeyDown(event);
}

// Read from the box at each call, not kept as a copy, so the form object must still exist when the
// caller asks after closing.
QString TAdminPasswordForm::Password() const {
    return TrimText(txtMatKhau->text());
}

void TAdminPasswordForm::btChapNhanClick() {
    if (Password().isEmpty())
        return refuse(txtMatKhau, QStringLiteral("Chưa nhập mật khẩu"));
    // Both entries pass through TrimText, so a difference that it removes is no mismatch.
    if (Password() != TrimText(txtNhapLai->text()))
        return refuse(txtNhapLai, QStringLiteral("Mật khẩu nhập lại không khớp"));
    const QString refusal = create_(Password());
    if (!refusal.isEmpty())
        return refuse(txtMatKhau, refusal);
    accept();
}
