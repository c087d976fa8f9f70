#pragma once
#include "tpolicyform.h"

class QSpinBox;

// "Cấu hình thời gian đóng phiên (timeout)": the longest a session may last, in minutes (0: no limit).
class TUserToForm : public TPolicyForm {
    Q_OBJECT
public:
    explicit TUserToForm(QWidget* parent = nullptr);

    QSpinBox* spnAPPTIMEOUT;

protected:
    void ShowPolicy(const ServerMessages::PasswordPolicy& policy) override;
    void ReadPolicy(ServerMessages::PasswordPolicy& policy) const override;
};
