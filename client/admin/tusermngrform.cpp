/*
 * Runs the user list over the data module's shared users query. An action takes the logged-on user
 * from actor() and asks UserFormRules whether it is allowed on the current row; a refusal is shown
 * and ends it. Accepted changes go to the server through UserAdminClient, and storeRow or the
 * delete handler then brings the client's rows into line. This order means a failed server call
 * leaves the list as it was.
 */
#include "tusermngrform.h"

#include "msgbox.h"
#include "rightsediting.h"
#include "statements.h"
#include "tedituserform.h"
#include "tthdmdf.h"
#include "useradminclient.h"

#include <QPushButton>

using namespace UserFormTexts;

namespace {

// True (after showing the message) when the rules refuse the action.
bool refused(const std::optional<QString>& refusal) {
    // An empty optional means the action is allowed, so callers can return at once on true without
    // showing a message of their own.
    if (refusal)
        MsgBox(MsgDefault::Ok, *refusal, MsgType::Error, MsgButtons::Ok);
    return refusal.has_value();
}

} // namespace

TUSERMNGRFORM::TUSERMNGRFORM(QWidget* parent) : TAccountListForm(parent), qUBaocao(&THDMDF().CnnPool) {
    setObjectName(QStringLiteral("USERMNGRFORM"));
    setWindowTitle(QStringLiteral("Quản lý người sử dụng"));
    qUBaocao.SetStatement(Statements::qUserReportRights);
    // Kept where the users know it; granting units to a user is not part of this program.
    bPhanQuyenDV = AddButton(QStringLiteral("bPhanQuyenDV"), QStringLiteral("Phân quyền đơn vị"), nullptr);
    bPhanQuyenDV->setEnabled(false);

    FormCreate();
}

void TUSERMNGRFORM::FormCreate() {
    OpenList(THDMDF().qUSERS, {{"USERNAME", "Người SD", false, 16},
                               {"HO_TEN", "Họ và tên", false, 40},
                               {"USERADMIN", "Quản trị hệ thống", true, 22}});
}

// Built anew for each action from the data module's log-on fields, so nothing about the user's
// rights is cached in the form.
UserActor TUSERMNGRFORM::actor() const {
    const TTHDMDF& dm = THDMDF();
    return UserActor{dm.M_UserName, dm.M_UserAdmin, dm.M_UserDev};
}

// Call it after the server has accepted the request. The password in the request is not copied to
// the list, and userId is used for a new row alone; an edited row keeps the USERID it has.
void TUSERMNGRFORM::storeRow(const ServerMessages::UserSaveRequest& saved, std::int64_t userId, bool newRow) {
    TTHDMDF& dm = THDMDF();
    TWzClientQuery& users = dm.qUSERS;
    if (newRow) {
        users.Append();
        users.FieldByName("MA_DV2").setValue(dm.M_MA_DV2.toStdString());
        users.FieldByName("USERID").setValue(userId);
        // DEV is optional in the result. A new user gets 0, so the edit and delete rules do not
        // treat the row as a protected one.
        if (users.FindField("DEV") >= 0)
            users.FieldByName("DEV").setValue(0);
    } else {
        users.Edit();
    }
    users.FieldByName("USERNAME").setValue(saved.userName);
    users.FieldByName("HO_TEN").setValue(saved.fullName);
    users.FieldByName("USERADMIN").setValue(saved.admin ? 1 : 0);
    users.Post();
    // The server has the row already: nothing is left to send.
    users.CommitUpdates();
}

void TUSERMNGRFORM::DBWZNavigator1BtnInsert() {
    if (refused(UserFormRules::RefuseInsert(actor())))
        return;
    TEditUserForm dialog(TEditUserForm::Mode::NewUser, this);
    dialog.setWindowTitle(kAddUserCaption);
    // The empty original name marks the request as a new user; the id that the server returns
    // becomes the new row's USERID.
    dialog.Save = [this](const UserEntry& entry) {
        const auto request = UserFormRules::UserRequest(entry, QString());
        const std::int64_t id = UserAdminClient(THDMDF().CnnPool).saveUser(request);
        storeRow(request, id, true);
    };
    dialog.exec();
}

void TUSERMNGRFORM::DBWZNavigator1BtnEdit() {
    TWzClientQuery& users = THDMDF().qUSERS;
    if (users.IsEmpty())
        return;
    const QString userName = QString::fromStdString(users.FieldByName("USERNAME").asText());
    // A result without the DEV column counts as an ordinary row, since the field is read only when
    // FindField finds it.
    const bool rowDev = users.FindField("DEV") >= 0 && users.FieldByName("DEV").asInt() == 1;
    const UserActor who = actor();
    // For someone who is not an administrator, logged on as "kt1", the row "kt1" passes and the
    // row "kt2" is refused.
    if (refused(UserFormRules::RefuseEdit(who, userName, rowDev)))
        return;
    TEditUserForm dialog(TEditUserForm::Mode::EditUser, this);
    dialog.setWindowTitle(kEditUserCaption);
    dialog.SetEntry(userName, QString::fromStdString(users.FieldByName("HO_TEN").asText()),
                    users.FieldByName("USERADMIN").asInt() == 1);
    if (!who.IsAdministrator())
        dialog.HideAdminBox();
    // The name is captured by value as it was when the dialog opened. It travels as the original
    // name beside the entered one, so a rename still tells the server which user is meant.
    dialog.Save = [this, userName](const UserEntry& entry) {
        const auto request = UserFormRules::UserRequest(entry, userName);
        const std::int64_t id = UserAdminClient(THDMDF().CnnPool).saveUser(request);
        storeRow(request, id, false);
    };
    dialog.exec();
}

void TUSERMNGRFORM::DBWZNavigator1BtnDelete() {
    TWzClientQuery& users = THDMDF().qUSERS;
    if (users.IsEmpty())
        return;
    const bool rowDev = users.FindField("DEV") >= 0 && users.FieldByName("DEV").asInt() == 1;
    // The rules come before the question, so nobody is asked to confirm a delete that would then
    // be refused.
    if (refused(UserFormRules::RefuseDelete(actor(), rowDev)))
        return;
    if (MsgBox(MsgDefault::Yes, kConfirmDelete, MsgType::Confirmation, MsgButtons::YesNo) != MsgResult::Yes)
        return;
    // The row leaves the list only once the server has deleted the user.
    UserAdminClient(THDMDF().CnnPool).deleteUser(users.FieldByName("USERNAME").asText());
    users.Delete();
    users.CommitUpdates();
}

// The right is tested before the empty list, so a user without it gets the message even when there
// is no row; edit and delete test for rows first.
void TUSERMNGRFORM::editRights(ServerMessages::RightsKind kind, TWzClientQuery& held, const char* heldIdField,
                               StatementName items) {
    if (refused(UserFormRules::RefuseRights(actor())))
        return;
    TWzClientQuery& users = THDMDF().qUSERS;
    if (users.IsEmpty())
        return;
    const QString userName = QString::fromStdString(users.FieldByName("USERNAME").asText());
    RightsEditing::Edit(this, RightsSubject{kind, userName, kUserRightsCaption + userName, &held, "PUSERNAME",
                                            heldIdField, items});
}

void TUSERMNGRFORM::bPhanQuyenClick() {
    editRights(ServerMessages::RightsKind::UserMenu, THDMDF().qUMenu, "ID", Statements::qRightsMenuItems);
}

void TUSERMNGRFORM::bPQBaoCaoClick() {
    editRights(ServerMessages::RightsKind::UserReports, qUBaocao, "RID", Statements::qUserRightsReports);
}
