#pragma once
#include "tbaseform.h"
#include "userformrules.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

// The user dialog: "Tên đăng nhập" (upper case), "Họ và tên", "Là quản trị hệ thống", and the password typed
// twice (masked; the dialog never holds a stored password or hash, both boxes start empty). "&Chấp nhận"
// checks the boxes in order (message, focus on the box, stop), then hands the entry to Save, which is the
// caller's write; when Save throws, its text is shown and the dialog stays open with the focus on the user
// name. In OwnPassword mode only the password boxes can be typed into and a password is required.
class TEditUserForm : public TBaseForm {
    Q_OBJECT
public:
    enum class Mode { NewUser, EditUser, OwnPassword };

    explicit TEditUserForm(Mode mode, QWidget* parent = nullptr);

    void SetEntry(const QString& userName, const QString& fullName, bool admin);
    UserEntry Entry() const;
    // A user who is no administrator can neither see nor change the administrator box.
    void HideAdminBox();
    // A line above the boxes saying why the dialog is shown.
    void SetNote(const QString& note);
    Mode FormMode() const { return mode_; }

    // Writes an accepted entry; throws with the text to show when it cannot.
    std::function<void(const UserEntry&)> Save;

    QLabel* lblNote;
    QLineEdit* txtUSERNAME;
    QLineEdit* txtHO_TEN;
    QCheckBox* chkUSERADMIN;
    QLineEdit* txtMatKhau;
    QLineEdit* txtNhapLai;

protected:
    void btChapNhanClick() override;

private:
    QWidget* boxOf(UserFormBox box) const;
    void focusBox(QWidget* box);

    Mode mode_;
};
