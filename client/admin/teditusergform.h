#pragma once
#include "tbaseform.h"

#include <functional>

class QCheckBox;
class QLineEdit;

// The user-group dialog: "Nhóm NSD" (upper case), "Diễn giải" and "Là quản trị hệ thống". "&Chấp nhận"
// checks code then description (message, focus, stop), then hands the values to Save, the caller's write;
// when Save throws, "Lỗi: " and its text are shown and the dialog stays open.
class TEditUserGForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TEditUserGForm(QWidget* parent = nullptr);

    void SetGroup(const QString& code, const QString& description, bool admin);

    std::function<void(const QString& code, const QString& description, bool admin)> Save;

    QLineEdit* txtMA_HIEU;
    QLineEdit* txtTEN_HIEU;
    QCheckBox* chkISADMIN;

protected:
    void btChapNhanClick() override;
};
