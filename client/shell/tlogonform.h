#pragma once
#include "tbaseform.h"

#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TTHDMDF;

// The log-on dialog: unit code and user name (upper case, with the recently used ones of Donvi.ini and
// User.ini in the program's data folder, the last used shown), password (hidden, with a button that reveals
// it). "&Chấp nhận" checks the fields, then asks the data module's Logon; the dialog ends accepted once the
// user is logged on and stays open otherwise. On a new single-machine installation it first asks for the
// administrator's password (TAdminPasswordForm), creates him and logs on with that password.
class TLogonForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TLogonForm(TTHDMDF& dataModule, QWidget* parent = nullptr);
    TLogonForm(); // on the program's data module

    enum class Field { Unit, User, Password };
    struct MissingField {
        Field field;
        QString message;
    };
    // The first field the log-on cannot go without, in the order they are checked; nullopt when none.
    static std::optional<MissingField> CheckFields(const QString& unit, const QString& user,
                                                   const QString& password);

    static constexpr const char* kUnitListFile = "Donvi.ini";
    static constexpr const char* kUserListFile = "User.ini";

    QLabel* Image1;
    QLabel* lbl1;
    QComboBox* txtMA_DV2;
    QLabel* Label1;
    QComboBox* txtTen;
    QLabel* Label2;
    QLineEdit* txtMatKhau;
    QToolButton* btHienMatKhau;

protected:
    void btChapNhanClick() override;
    void btHuyBoClick() override;
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    QWidget* widgetOf(Field field) const;
    // The first start: true when the new administrator is logged on (the dialog then ends accepted).
    bool RunFirstStart();
    void finishLogon();
    void loadRecentLists();
    void saveRecentLists();

    TTHDMDF& dataModule_;
};
