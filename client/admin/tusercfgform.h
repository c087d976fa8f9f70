#pragma once
#include "tpolicyform.h"

class QCheckBox;
class QSpinBox;

// "Cấu hình quản lý tài khoản": wrong passwords before the account locks, the days after which a password
// must change, and the rules a new password must meet.
class TUserCfgForm : public TPolicyForm {
    Q_OBJECT
public:
    explicit TUserCfgForm(QWidget* parent = nullptr);

    QSpinBox* spnSO_LANMK;
    QSpinBox* spnTHOI_GIANMK;
    QCheckBox* chkMK_UC;
    QCheckBox* chkMK_DG;
    QCheckBox* chkMK_LC;
    QCheckBox* chkMK_SC;
    QSpinBox* spnMK_LEN;

protected:
    void ShowPolicy(const ServerMessages::PasswordPolicy& policy) override;
    void ReadPolicy(ServerMessages::PasswordPolicy& policy) const override;
};
