/*
 * Builds the boxes of the account-policy dialog and carries a PasswordPolicy record into and out
 * of them. The constructor places two limits, four character rules and a minimum length in the
 * client area that the base form supplies. ShowPolicy and ReadPolicy are mirror images over the
 * same seven settings, so a new rule needs a box, a row in the layout and a line in each of them.
 */
#include "tusercfgform.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QSpinBox>

namespace {

QSpinBox* spinBox(const char* name, int lowest, int highest, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // setValue clamps to this range, so a policy value outside it appears, and is read back, as
    // the nearest limit: a stored minimum length of 0 would show as 1 in a box of 1 to 100.
    box->setRange(lowest, highest);
    return box;
}

QCheckBox* checkBox(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

TUserCfgForm::TUserCfgForm(QWidget* parent) : TPolicyForm(parent) {
    setObjectName(QStringLiteral("UserCfgForm"));
    setWindowTitle(QStringLiteral("Cấu hình quản lý tài khoản"));
    resize(560, 300);
    QWidget* area = ClientArea();
    spnSO_LANMK = spinBox("spnSO_LANMK", 0, 32767, area);
    spnTHOI_GIANMK = spinBox("spnTHOI_GIANMK", 0, 32767, area);
    chkMK_UC = checkBox("chkMK_UC", QStringLiteral("Mật khẩu bắt buộc phải chứa ký tự chữ hoa"), area);
    chkMK_DG = checkBox("chkMK_DG", QStringLiteral("Mật khẩu bắt buộc phải có chứa chữ số"), area);
    chkMK_LC = checkBox("chkMK_LC", QStringLiteral("Mật khẩu bắt buộc phải chứa  ký tự chữ thường"), area);
    // In a check box caption a single ampersand marks the shortcut key, so it is doubled here to
    // show as one character.
    chkMK_SC =
        checkBox("chkMK_SC", QStringLiteral("Mật khẩu bắt buộc phải có ký tự đặc biệt (!,#,%,&&,*,@)"), area);
    spnMK_LEN = spinBox("spnMK_LEN", 1, 100, area);

    auto* layout = new QFormLayout(area);
    layout->setContentsMargins(20, 14, 20, 8);
    layout->addRow(QStringLiteral("Cho phép tối đa số lần nhập mật khẩu sai"), spnSO_LANMK);
    layout->addRow(QStringLiteral("Số ngày mật khẩu bắt buộc phải đổi "), spnTHOI_GIANMK);
    for (QCheckBox* rule : {chkMK_UC, chkMK_DG, chkMK_LC, chkMK_SC})
        layout->addRow(rule);
    layout->addRow(QStringLiteral("Độ dài tối thiểu của mật khẩu"), spnMK_LEN);
}

void TUserCfgForm::ShowPolicy(const ServerMessages::PasswordPolicy& policy) {
    spnSO_LANMK->setValue(policy.maxWrongPasswords);
    spnTHOI_GIANMK->setValue(policy.maxPasswordAgeDays);
    chkMK_UC->setChecked(policy.needsUpperCase);
    chkMK_DG->setChecked(policy.needsDigit);
    chkMK_LC->setChecked(policy.needsLowerCase);
    chkMK_SC->setChecked(policy.needsSpecial);
    spnMK_LEN->setValue(policy.minLength);
}

// Writes into the caller's record instead of building a new one: sessionMinutes, which the timeout
// form edits, keeps the value it came with.
void TUserCfgForm::ReadPolicy(ServerMessages::PasswordPolicy& policy) const {
    policy.maxWrongPasswords = spnSO_LANMK->value();
    policy.maxPasswordAgeDays = spnTHOI_GIANMK->value();
    policy.needsUpperCase = chkMK_UC->isChecked();
    policy.needsDigit = chkMK_DG->isChecked();
    policy.needsLowerCase = chkMK_LC->isChecked();
    policy.needsSpecial = chkMK_SC->isChecked();
    policy.minLength = spnMK_LEN->value();
}
