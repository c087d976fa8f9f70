#pragma once
#include "taccountlistform.h"
#include "twzclientquery.h"
#include "userformrules.h"

class QPushButton;

// "Quản lý người sử dụng": the unit's users (the data module's qUSERS) in a read-only grid, with the
// navigator's First, Last, Insert, Edit, Delete and Close and the rights buttons beside it. Administrators
// add, change and delete users and give them menu and report rights; anybody else may change only his own
// full name and password. Every change goes to the server through UserAdminClient, which checks it again;
// the list then shows the client copy without reading the table again. Shown modally by its command.
class TUSERMNGRFORM : public TAccountListForm {
    Q_OBJECT
public:
    explicit TUSERMNGRFORM(QWidget* parent = nullptr);

    QPushButton* bPhanQuyenDV;
    TWzClientQuery qUBaocao;

protected:
    void FormCreate();
    void DBWZNavigator1BtnInsert() override;
    void DBWZNavigator1BtnEdit() override;
    void DBWZNavigator1BtnDelete() override;
    void bPhanQuyenClick() override;
    void bPQBaoCaoClick() override;

private:
    UserActor actor() const;
    // Puts what the server stored into the list: a new row when `newRow`, else the current one.
    void storeRow(const ServerMessages::UserSaveRequest& saved, std::int64_t userId, bool newRow);
    void editRights(ServerMessages::RightsKind kind, TWzClientQuery& held, const char* heldIdField,
                    StatementName items);
};
