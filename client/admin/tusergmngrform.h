#pragma once
#include "taccountlistform.h"
#include "twzclientquery.h"

// "Quản lý nhóm  người sử dụng": the unit's user groups (the data module's qUSERGROUPS) in a read-only grid
// with the navigator's First, Last, Insert, Edit, Delete and Close and the rights buttons. The form itself
// tests no rights; the server refuses what only an administrator may do. Deleting a group deletes its users
// too, after a question that says so. Shown modally by its command.
class TUSERGMNGRFORM : public TAccountListForm {
    Q_OBJECT
public:
    explicit TUSERGMNGRFORM(QWidget* parent = nullptr);

    TWzClientQuery qUGBaocao;
    TWzClientQuery qGroupUsers;

protected:
    void FormCreate();
    void DBWZNavigator1BtnInsert() override;
    void DBWZNavigator1BtnEdit() override;
    void DBWZNavigator1BtnDelete() override;
    void bPhanQuyenClick() override;
    void bPQBaoCaoClick() override;

private:
    // Shows the group dialog; `originalCode` empty adds a group.
    void editGroup(const QString& caption, const QString& originalCode);
    void editRights(ServerMessages::RightsKind kind, const QString& caption, TWzClientQuery& held,
                    const char* ownerParam, const char* heldIdField, StatementName items);
    QString currentCode() const;
};
