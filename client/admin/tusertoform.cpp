/*
 * Edits a single setting of the password policy, the session length in minutes, through a spin box
 * that holds it between 0 and 32767.
 */
#include "tusertoform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

TUserToForm::TUserToForm(QWidget* parent) : TPolicyForm(parent) {
    setObjectName(QStringLiteral("UserToForm"));
    setWindowTitle(QStringLiteral("Cấu hình thời gian đóng phiên (timeout)"));
    resize(420, 130);
    spnAPPTIMEOUT = new QSpinBox(ClientArea());
    spnAPPTIMEOUT->setObjectName(QStringLiteral("spnAPPTIMEOUT"));
    spnAPPTIMEOUT->setRange(0, 32767);
    auto* layout = new QHBoxLayout(ClientArea());
    layout->setContentsMargins(20, 14, 20, 8);
    layout->addWidget(new QLabel(QStringLiteral("Phiên làm việc dài tối đa"), ClientArea()));
    layout->addWidget(spnAPPTIMEOUT);
    layout->addWidget(new QLabel(QStringLiteral("(phút)"), ClientArea()));
    layout->addStretch();
}

void TUserToForm::ShowPolicy(const ServerMessages::PasswordPolicy& policy) {
    spnAPPTIMEOUT->setValue(policy.sessionMinutes);
}

// Changes this one field of the caller's record; the password rules stored in the same record stay
// as they were passed in.
void TUserToForm::ReadPolicy(ServerMessages::PasswordPolicy& policy) const {
    policy.sessionMinutes = spnAPPTIMEOUT->value();
}
