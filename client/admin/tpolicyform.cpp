/*
 * Keeps a whole policy while a descendant shows and reads its boxes, then passes the result to
 * Save.
 */
#include "tpolicyform.h"

#include "msgbox.h"
#include "userformrules.h"

TPolicyForm::TPolicyForm(QWidget* parent) : TBaseForm(parent) {}

void TPolicyForm::SetPolicy(const ServerMessages::PasswordPolicy& policy) {
    policy_ = policy;
    ShowPolicy(policy);
}

ServerMessages::PasswordPolicy TPolicyForm::Policy() const {
    // Starting from the kept policy preserves whatever ReadPolicy() does not set.
    ServerMessages::PasswordPolicy policy = policy_;
    ReadPolicy(policy);
    return policy;
}

void TPolicyForm::btChapNhanClick() {
    const ServerMessages::PasswordPolicy policy = Policy();
    if (Save)
        Save(policy);
    // Not reached when Save throws.
    policy_ = policy;
    MsgBox(MsgDefault::Ok, UserFormTexts::kDone, MsgType::Information, MsgButtons::Ok);
}
