#pragma once
#include "tbaseform.h"

#include <QString>

#include <functional>

class QLabel;
class QLineEdit;

// First start of a new installation: the password of the administrator ADMIN of the demo unit, typed twice.
// "&Chấp nhận" hands the trimmed password to `create`, which answers empty when the administrator exists
// and otherwise the reason (the unit's policy, a failed start), shown while the dialog stays open.
class TAdminPasswordForm : public TBaseForm {
    Q_OBJECT
public:
    using Create = std::function<QString(const QString& password)>;
    explicit TAdminPasswordForm(Create create, QWidget* parent = nullptr);

    // The password the administrator was created with (after an accepted dialog).
    QString Password() const;

    QLabel* lbGhiChu;
    QLineEdit* txtMatKhau;
    QLineEdit* txtNhapLai;

protected:
    void btChapNhanClick() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    Create create_;
};
