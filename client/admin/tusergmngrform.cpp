/*
 * Lists the user groups from the data module's shared query and lets the user add, change and
 * delete them or edit their rights. Each change is sent to the server first through
 * UserAdminClient and then repeated on the client's rows, where CommitUpdates clears the pending
 * state. If the server call throws, the rows are still untouched and the list keeps matching the
 * server. The rights buttons describe the current group in a RightsSubject and leave the editing
 * to RightsEditing.
 */
#include "tusergmngrform.h"

#include "msgbox.h"
#include "rightsediting.h"
#include "statements.h"
#include "teditusergform.h"
#include "tthdmdf.h"
#include "useradminclient.h"
#include "userformrules.h"
#include "wztext.h"

#include <QPushButton>

using namespace UserFormTexts;

namespace {} // namespace

// Both queries belong to the form and run on the data module's connection pool: one is handed to
// the report rights editor, the other looks up a group's users before a delete.
TUSERGMNGRFORM::TUSERGMNGRFORM(QWidget* parent)
    : TAccountListForm(parent), qUGBaocao(&THDMDF().CnnPool), qGroupUsers(&THDMDF().CnnPool) {
    setObjectName(QStringLiteral("USERGMNGRFORM"));
    setWindowTitle(QStringLiteral("Quản lý nhóm  người sử dụng"));
    qUGBaocao.SetStatement(Statements::qGroupReportRights);
    qGroupUsers.SetStatement(Statements::qGroupUsers);

    FormCreate();
}

void TUSERGMNGRFORM::FormCreate() {
    OpenList(THDMDF().qUSERGROUPS, {{"MA_HIEU", "Nhóm", false, 16},
                                    {"TEN_HIEU", "Diễn giải", false, 40},
                                    {"ISADMIN", "Quản trị hệ thống", true, 22}});
}

QString TUSERGMNGRFORM::currentCode() const {
    return QString::fromStdString(THDMDF().qUSERGROUPS.FieldByName("MA_HIEU").asText());
}

void TUSERGMNGRFORM::editGroup(const QString& caption, const QString& originalCode) {
    TWzClientQuery& groups = THDMDF().qUSERGROUPS;
    TEditUserGForm dialog(this);
    dialog.setWindowTitle(caption);
    // An empty code means a new group, so the dialog is left unfilled; otherwise it starts with
    // the current row's values.
    if (!originalCode.isEmpty())
        dialog.SetGroup(originalCode, QString::fromStdString(groups.FieldByName("TEN_HIEU").asText()),
                        groups.FieldByName("ISADMIN").asInt() == 1);
    // saveGroup comes first, so a refusal leaves before any row is added or edited. The row is
    // then filled from the request, not from the dialog's arguments, and so shows the trimmed text
    // that was sent: " KT " is listed as "KT".
    dialog.Save = [&groups, originalCode](const QString& code, const QString& description, bool admin) {
        const auto request = UserFormRules::GroupRequest(originalCode, code, description, admin);
        UserAdminClient(THDMDF().CnnPool).saveGroup(request);
        if (originalCode.isEmpty()) {
            groups.Append();
            groups.FieldByName("MA_DV2").setValue(THDMDF().M_MA_DV2.toStdString());
            // The column is optional: FindField is negative when the result lacks it. A new group
            // gets 0 and so passes the UG_SYS test when it is deleted.
            if (groups.FindField("UG_SYS") >= 0)
                groups.FieldByName("UG_SYS").setValue(0);
        } else {
            groups.Edit();
        }
        groups.FieldByName("MA_HIEU").setValue(request.code);
        groups.FieldByName("TEN_HIEU").setValue(request.description);
        groups.FieldByName("ISADMIN").setValue(request.admin ? 1 : 0);
        groups.Post();
        // The server has the row already: nothing is left to send.
        groups.CommitUpdates();
    };
    dialog.exec();
}

void TUSERGMNGRFORM::DBWZNavigator1BtnInsert() {
    editGroup(kAddGroupCaption, QString());
}

void TUSERGMNGRFORM::DBWZNavigator1BtnEdit() {
    if (THDMDF().qUSERGROUPS.IsEmpty())
        return;
    editGroup(kEditGroupCaption, currentCode());
}

void TUSERGMNGRFORM::DBWZNavigator1BtnDelete() {
    TTHDMDF& dm = THDMDF();
    TWzClientQuery& groups = dm.qUSERGROUPS;
    if (groups.IsEmpty())
        return;
    const QString code = TrimText(currentCode());
    // A group marked with UG_SYS 1 is refused before the server is asked anything; without that
    // column the test is skipped.
    if (groups.FindField("UG_SYS") >= 0 && groups.FieldByName("UG_SYS").asInt() == 1) {
        MsgBox(MsgDefault::Ok, kCannotDeleteGroup, MsgType::Error, MsgButtons::Ok);
        return;
    }
    // The query may still hold the users of a group asked about earlier, so it is closed and
    // fetched again for this one. Only whether it is empty matters, as that selects the wording of
    // the question.
    qGroupUsers.Close();
    qGroupUsers.ParamByName("PMA_DV2").setValue(dm.M_MA_DV2.toStdString());
    qGroupUsers.ParamByName("PUSERGROUP").setValue(code.toStdString());
    qGroupUsers.Fetch();
    const QString question = QString::fromStdString(
        UserAdminClient::groupDeleteQuestion(code.toStdString(), !qGroupUsers.IsEmpty()));
    if (MsgBox(MsgDefault::Yes, question, MsgType::Confirmation, MsgButtons::YesNo) != MsgResult::Yes)
        return;
    // The row goes after the server call returns; an exception here keeps the group in the list.
    UserAdminClient(dm.CnnPool).deleteGroup(code.toStdString());
    groups.Delete();
    groups.CommitUpdates();
    // The group's users are gone as well.
    if (dm.qUSERS.Active())
        dm.qUSERS.Fetch();
}

// Shared by both rights buttons. The subject keeps a pointer to the held query, so that query must
// outlive the editing; the callers pass one from the data module or a member of this form.
void TUSERGMNGRFORM::editRights(ServerMessages::RightsKind kind, const QString& caption, TWzClientQuery& held,
                                const char* ownerParam, const char* heldIdField, StatementName items) {
    if (THDMDF().qUSERGROUPS.IsEmpty())
        return;
    const QString code = currentCode();
    RightsEditing::Edit(this,
                        RightsSubject{kind, code, caption + code, &held, ownerParam, heldIdField, items});
}

void TUSERGMNGRFORM::bPhanQuyenClick() {
    editRights(ServerMessages::RightsKind::GroupMenu, kGroupMenuRightsCaption, THDMDF().qUgMenu, "PUSERGNAME",
               "ID", Statements::qRightsMenuItems);
}

void TUSERGMNGRFORM::bPQBaoCaoClick() {
    editRights(ServerMessages::RightsKind::GroupReports, kGroupReportRightsCaption, qUGBaocao, "pusergname",
               "RID", Statements::qGroupRightsReports);
}
