/*
 * Collects one user's name, rights flag and password, checks them and hands them to the caller's
 * Save. The mode given to the constructor decides the title, which boxes can be typed into, which
 * rule set applies and where the focus goes after a failed write. The caller fills the boxes with
 * SetEntry() and sets Save before showing the dialog; accepting reads them back through Entry().
 */
#include "tedituserform.h"

#include "dailylog.h"
#include "msgbox.h"
#include "uppercasevalidator.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TEditUserForm::TEditUserForm(Mode mode, QWidget* parent) : TBaseForm(parent), mode_(mode) {
    setObjectName(QStringLiteral("EditUserForm"));
    setWindowTitle(mode == Mode::OwnPassword ? UserFormTexts::kOwnPasswordCaption
                                             : QStringLiteral("Người sử dụng"));
    // Only the dialog's own buttons end it.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint));
    resize(460, 250);

    lblNote = new QLabel(ClientArea());
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    lblNote->hide();

    txtUSERNAME = new QLineEdit(ClientArea());
    txtUSERNAME->setObjectName(QStringLiteral("txtUSERNAME"));
    txtUSERNAME->setMaxLength(30);
    txtUSERNAME->setValidator(new UpperCaseValidator(txtUSERNAME));
    txtHO_TEN = new QLineEdit(ClientArea());
    txtHO_TEN->setObjectName(QStringLiteral("txtHO_TEN"));
    txtHO_TEN->setMaxLength(100);
    chkUSERADMIN = new QCheckBox(QStringLiteral("Là quản trị hệ thống"), ClientArea());
    chkUSERADMIN->setObjectName(QStringLiteral("chkUSERADMIN"));
    txtMatKhau = new QLineEdit(ClientArea());
    txtMatKhau->setObjectName(QStringLiteral("txtMatKhau"));
    txtNhapLai = new QLineEdit(ClientArea());
    txtNhapLai->setObjectName(QStringLiteral("txtNhapLai"));
    for (QLineEdit* password : {txtMatKhau, txtNhapLai}) {
        password->setEchoMode(QLineEdit::Password);
        password->setMaxLength(100);
    }

    auto* boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("Tên đăng nhập"), txtUSERNAME);
    boxes->addRow(QStringLiteral("Họ và tên"), txtHO_TEN);
    boxes->addRow(QString(), chkUSERADMIN);
    boxes->addRow(QStringLiteral("Mật khẩu"), txtMatKhau);
    boxes->addRow(QStringLiteral("Nhập lại mật khẩu"), txtNhapLai);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(20, 14, 20, 8);
    layout->addWidget(lblNote);
    layout->addLayout(boxes);
    layout->addStretch();

    // The name boxes refuse focus as well as typing, so Tab skips them and focusBox() leaves them
    // alone.
    if (mode == Mode::OwnPassword) {
        txtUSERNAME->setReadOnly(true);
        txtHO_TEN->setReadOnly(true);
        HideAdminBox();
        for (QLineEdit* box : {txtUSERNAME, txtHO_TEN})
            box->setFocusPolicy(Qt::NoFocus);
        txtMatKhau->setFocus();
    }
}

void TEditUserForm::SetEntry(const QString& userName, const QString& fullName, bool admin) {
    txtUSERNAME->setText(userName);
    txtHO_TEN->setText(fullName);
    chkUSERADMIN->setChecked(admin);
    // The password boxes are emptied on each call, so nothing typed for an earlier entry carries
    // over to this one.
    txtMatKhau->clear();
    txtNhapLai->clear();
}

UserEntry TEditUserForm::Entry() const {
    return UserEntry{txtUSERNAME->text(), txtHO_TEN->text(), chkUSERADMIN->isChecked(), txtMatKhau->text(),
                     txtNhapLai->text()};
}

// Hidden and disabled, the box still keeps its state, so Entry() returns the flag that SetEntry()
// put there and saving does not change it.
void TEditUserForm::HideAdminBox() {
    chkUSERADMIN->setEnabled(false);
    chkUSERADMIN->hide();
}

void TEditUserForm::SetNote(const QString& note) {
    lblNote->setText(note);
    lblNote->setVisible(!note.isEmpty());
}

QWidget* TEditUserForm::boxOf(UserFormBox box) const {
    switch (box) {
    case UserFormBox::FullName:
        return txtHO_TEN;
    case UserFormBox::Password:
        return txtMatKhau;
    // A box this dialog does not have, such as the group code, falls back to the user name.
    default:
        return txtUSERNAME;
    }
}

void TEditUserForm::focusBox(QWidget* box) {
    // A box that is hidden, disabled or closed to focus is passed over, and the focus then stays
    // where it was.
    if (box->isVisible() && box->isEnabled() && box->focusPolicy() != Qt::NoFocus)
        box->setFocus();
}

void TEditUserForm::btChapNhanClick() {
    // The entry is read once, so the values that were checked are exactly the values written.
    const UserEntry entry = Entry();
    // The rules for a user are also told whether the user is new; changing one's own password has
    // its own check.
    const auto refusal = mode_ == Mode::OwnPassword ? UserFormRules::CheckOwnPassword(entry)
                                                    : UserFormRules::CheckUser(entry, mode_ == Mode::NewUser);
    if (refusal) {
        MsgBox(MsgDefault::Ok, refusal->message, MsgType::Error, MsgButtons::Ok);
        focusBox(boxOf(refusal->box));
        return;
    }
    try {
        // With no Save set, a valid entry is accepted without a write. An exception is logged and
        // shown here, and the return keeps the dialog open with its boxes as typed.
        if (Save)
            Save(entry);
    } catch (const std::exception& e) {
        WriteLog(e.what());
        MsgBox(MsgDefault::Ok, QString::fromUtf8(e.what()), MsgType::Error, MsgButtons::Ok);
        // In OwnPassword mode the user name cannot take the focus, so it goes to the first
        // password box.
        focusBox(mode_ == Mode::OwnPassword ? txtMatKhau : txtUSERNAME);
        return;
    }
    accept();
}
