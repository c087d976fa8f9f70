/*
 * Works the user and group managers through their navigator, buttons and keys against a test
 * database, and checks every outcome twice: in the stored rows and in the open data set. Actions
 * apply to the current row, so a test first places it with Locate. The dialog an action opens is
 * served by a handler that must be set with onModal beforehand. Rights are changed in a
 * TQuyenForm, where tickAndAccept finds nodes by caption. Where questions are expected, the
 * recorder answers them with Yes.
 */
#include "rightstreemodel.h"
#include "tdbwznavigator.h"
#include "tedituserform.h"
#include "teditusergform.h"
#include "tquyenform.h"
#include "tusergmngrform.h"
#include "tusermngrform.h"
#include "twzgridview.h"
#include "useradminfixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

namespace {

void click(TAccountListForm& form, TWZNavigateBtn button) {
    form.DBWZNavigator1->GetButtons(button)->click();
}

// setText() skips the validator that typing goes through, so callers pass names already in upper
// case.
void fillUser(TEditUserForm& dialog, const QString& name, const QString& fullName, const QString& password,
              const QString& confirmation) {
    dialog.txtUSERNAME->setText(name);
    dialog.txtHO_TEN->setText(fullName);
    dialog.txtMatKhau->setText(password);
    dialog.txtNhapLai->setText(confirmation);
}

std::vector<QString> visibleHeaders(const TWzGridView& view) {
    std::vector<QString> headers;
    // VisibleColumns gives model column numbers, which is why the captions can be asked of the
    // model directly.
    for (int column : view.VisibleColumns())
        headers.push_back(view.model()->headerData(column, Qt::Horizontal).toString());
    return headers;
}

// Searches depth first, a node before its children, and returns the caption cell of the first
// match. With equal captions the earlier one wins; without a match the index is invalid.
QModelIndex findNode(const QAbstractItemModel& tree, const QString& caption, const QModelIndex& parent = {}) {
    for (int row = 0; row < tree.rowCount(parent); ++row) {
        const QModelIndex node = tree.index(row, RightsTreeModel::kCaptionColumn, parent);
        if (node.data().toString() == caption)
            return node;
        if (QModelIndex inside = findNode(tree, caption, node); inside.isValid())
            return inside;
    }
    return {};
}

// Lists the whole tree in the same order, each caption followed directly by those below it.
std::vector<QString> allCaptions(const QAbstractItemModel& tree, const QModelIndex& parent = {}) {
    std::vector<QString> out;
    for (int row = 0; row < tree.rowCount(parent); ++row) {
        const QModelIndex node = tree.index(row, 0, parent);
        out.push_back(node.data().toString());
        for (const QString& inner : allCaptions(tree, node))
            out.push_back(inner);
    }
    return out;
}

// Ticks (or unticks) the named nodes and accepts the tree; returns the form's caption.
std::function<void(TQuyenForm&)> tickAndAccept(QString& caption, std::vector<QString>& listed,
                                               std::vector<std::pair<QString, bool>> ticks) {
    // The lambda runs later, inside the modal tree, so ticks is copied. The caption and the list
    // are references that the caller has to keep until then, and both are overwritten on every
    // use.
    return [&caption, &listed, ticks](TQuyenForm& tree) {
        caption = tree.windowTitle();
        listed = allCaptions(*tree.cxDBTreeList1->model());
        for (const auto& [name, on] : ticks) {
            const QModelIndex node = findNode(*tree.cxDBTreeList1->model(), name);
            // A missing caption ends the handler here, so the tree is not accepted with half of
            // the ticks.
            ASSERT_TRUE(node.isValid()) << name.toStdString();
            // findNode returns the caption cell, while the tick is in another column of the same
            // row.
            tree.cxDBTreeList1->model()->setData(node.siblingAtColumn(RightsTreeModel::kEnabledColumn),
                                                 on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        }
        tree.btChapNhan->click();
    };
}

} // namespace

TEST_F(UserAdminForms, AnAdministratorAddsChangesAndDeletesUsersThroughTheServer) {
    auto dm = logOn("ADMIN", kAdminPassword);
    MsgBoxRecorder messages(MsgResult::Yes);
    TUSERMNGRFORM form;
    showActive(form);
    EXPECT_EQ(form.windowTitle(), "Quản lý người sử dụng");
    EXPECT_EQ(visibleHeaders(*form.GrdBaseDmView),
              (std::vector<QString>{"Người SD", "Họ và tên", "Quản trị hệ thống"}));
    // The five are ADMIN, KT, NV, NV1 and NV2. Later counts are taken relative to this one.
    const int listed = dm->qUSERS.RecordCount();
    EXPECT_EQ(listed, 5);

    QString caption;
    onModal<TEditUserForm>([&](TEditUserForm& dialog) {
        caption = dialog.windowTitle();
        // The first press has no password and is refused; the second, in the same dialog, goes
        // through. Its two passwords differ in the blanks around them, which are trimmed, so
        // logging on works with "Mới-12345".
        fillUser(dialog, "MOI", "Người Mới", "", "");
        dialog.btChapNhan->click();
        fillUser(dialog, "MOI", "Người Mới", " Mới-12345 ", "Mới-12345");
        dialog.btChapNhan->click();
    });
    click(form, nbInsert);
    EXPECT_EQ(caption, "Thêm người sử dụng");
    EXPECT_EQ(messageTexts(messages), std::vector<QString>{"Chưa nhập mật khẩu"});
    // Joined without separators: the full name, then useradmin 0, then an empty userpass, then
    // true because hmd5 is null.
    EXPECT_EQ(scalar("SELECT ho_ten || useradmin || userpass || (hmd5 IS NULL) FROM kveth.users "
                     "WHERE username = 'MOI'"),
              "Người Mới0true");
    EXPECT_TRUE(canLogOn("MOI", "Mới-12345"));
    // The new user must appear in the open list and be its current row, since the fields are read
    // next without a Locate.
    ASSERT_EQ(dm->qUSERS.RecordCount(), listed + 1);
    EXPECT_EQ(dm->qUSERS.FieldByName("USERNAME").asText(), "MOI");
    EXPECT_EQ(std::to_string(dm->qUSERS.FieldByName("USERID").asInt()),
              scalar("SELECT userid FROM kveth.users WHERE username = 'MOI'"));
    // The server has already stored the user, so the row must not also wait as a change to be
    // sent.
    EXPECT_FALSE(dm->qUSERS.UpdatesPending());

    // Both password boxes empty keep the stored password; the full name and the administrator box change.
    const std::string hash = scalar("SELECT pwhash FROM kveth.users WHERE username = 'MOI'");
    // Taken from the row MOI, which is still current after the insert; the password is not shown,
    // its box is empty.
    onModal<TEditUserForm>([&](TEditUserForm& dialog) {
        caption = dialog.windowTitle();
        EXPECT_EQ(dialog.txtUSERNAME->text(), "MOI");
        EXPECT_TRUE(dialog.txtMatKhau->text().isEmpty());
        EXPECT_TRUE(dialog.chkUSERADMIN->isVisible());
        dialog.txtHO_TEN->setText("Người Mới Đổi Tên");
        dialog.chkUSERADMIN->setChecked(true);
        dialog.btChapNhan->click();
    });
    click(form, nbEdit);
    EXPECT_EQ(caption, "Sửa thông tin người sử dụng");
    EXPECT_EQ(scalar("SELECT ho_ten || useradmin FROM kveth.users WHERE username = 'MOI'"),
              "Người Mới Đổi Tên1");
    // An equal hash shows that the empty boxes left the password alone.
    EXPECT_EQ(scalar("SELECT pwhash FROM kveth.users WHERE username = 'MOI'"), hash);
    EXPECT_EQ(dm->qUSERS.FieldByName("USERADMIN").asInt(), 1);

    // A name the unit already has: the server's text, the dialog stays; leaving it leaves nothing behind.
    onModal<TEditUserForm>([&](TEditUserForm& dialog) {
        fillUser(dialog, "NV", "Trùng tên", "Mới-12345", "Mới-12345");
        dialog.btChapNhan->click();
        EXPECT_TRUE(dialog.isVisible());
        // Asks the dialog for its own focus box, so the answer does not depend on which window is
        // active.
        EXPECT_EQ(dialog.focusWidget(), dialog.txtUSERNAME);
        pressKey(dialog, Qt::Key_Escape);
    });
    click(form, nbInsert);
    EXPECT_EQ(messages.requests.back().text, "Người sử dụng NV đã có");
    EXPECT_EQ(dm->qUSERS.RecordCount(), listed + 1);
    EXPECT_FALSE(dm->qUSERS.UpdatesPending());
    EXPECT_EQ(form.DBWZNavigator1->CheckEdit(), 0) << "no save question after the dialog was left";

    // Delete acts on the current row, so MOI is chosen explicitly after the insert that was given
    // up.
    ASSERT_TRUE(dm->qUSERS.Locate("USERNAME", {"MOI"}));
    click(form, nbDelete);
    EXPECT_EQ(messages.requests.back().text, "Có chắc chắn xóa không?");
    EXPECT_EQ(messages.requests.back().dialogType, MsgType::Confirmation);
    EXPECT_EQ(messages.requests.back().defaultButton, MsgDefault::Yes);
    EXPECT_EQ(scalar("SELECT count(*) FROM kveth.users WHERE username = 'MOI'"), "0");
    EXPECT_EQ(dm->qUSERS.RecordCount(), listed);

    // Nobody edits or deletes a developer's account.
    ASSERT_TRUE(dm->qUSERS.Locate("USERNAME", {"KT"}));
    // Counted first, so the two refusals can be read at before and before + 1. Two new messages
    // for two clicks also mean that no delete question came.
    const auto before = messages.requests.size();
    click(form, nbEdit);
    click(form, nbDelete);
    ASSERT_EQ(messages.requests.size(), before + 2);
    EXPECT_EQ(messages.requests[before].text, "Không sửa được người sử dụng này");
    EXPECT_EQ(messages.requests[before + 1].text, "Không xóa được người sử dụng này");
    EXPECT_EQ(messages.requests[before + 1].dialogType, MsgType::Error);
    EXPECT_EQ(dm->qUSERS.RecordCount(), listed);
}

TEST_F(UserAdminForms, AClerkChangesOnlyHisOwnNameAndPassword) {
    auto dm = logOn("NV", kClerkPassword);
    MsgBoxRecorder messages(MsgResult::Yes);
    TUSERMNGRFORM form;
    showActive(form);
    // Someone else's row is current, so all five actions below have to be refused. Editing has its
    // own text, because the row is what forbids it; the others fail on the missing right.
    ASSERT_TRUE(dm->qUSERS.Locate("USERNAME", {"ADMIN"}));
    click(form, nbInsert);
    click(form, nbEdit);
    click(form, nbDelete);
    form.bPhanQuyen->click();
    form.bPQBaoCao->click();
    EXPECT_EQ(
        messageTexts(messages),
        (std::vector<QString>{"Không có quyền sử dụng chức năng này", "Không sửa được người sử dụng này",
                              "Không có quyền sử dụng chức năng này", "Không có quyền sử dụng chức năng này",
                              "Không có quyền sử dụng chức năng này"}));
    // The recorder would have said Yes, but the refusal comes before any question, and nobody is
    // deleted.
    EXPECT_EQ(users(), "ADMIN,KT,NV,NV1,NV2");

    ASSERT_TRUE(dm->qUSERS.Locate("USERNAME", {"NV"}));
    // Starts as true, so the check below fails if the dialog never opens.
    bool adminBoxShown = true;
    onModal<TEditUserForm>([&](TEditUserForm& dialog) {
        adminBoxShown = dialog.chkUSERADMIN->isVisible();
        // One box is filled and the other empty, which is a mismatch and not a wish to keep the
        // old password. After the confirmation is added the same dialog saves.
        dialog.txtMatKhau->setText("Mới-6789");
        dialog.btChapNhan->click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.txtNhapLai->setText("Mới-6789");
        dialog.btChapNhan->click();
    });
    click(form, nbEdit);
    EXPECT_FALSE(adminBoxShown);
    EXPECT_EQ(messages.requests.back().text, "Mặt khẩu không giống nhau");
    EXPECT_TRUE(canLogOn("NV", "Mới-6789"));
    // The new password replaces the old one and does not stand beside it.
    EXPECT_FALSE(canLogOn("NV", kClerkPassword));
}

TEST_F(UserAdminForms, TheRightsTreesGrantWhatIsTickedAndWriteNothingUnchanged) {
    auto dm = logOn("ADMIN", kAdminPassword);
    MsgBoxRecorder messages;
    TUSERMNGRFORM users;
    showActive(users);
    ASSERT_TRUE(dm->qUSERS.Locate("USERNAME", {"NV"}));

    QString caption;
    std::vector<QString> listed;
    // Ticks one node for NV, whose stored menu rights are then exactly its id, 901000.
    onModal<TQuyenForm>(tickAndAccept(caption, listed, {{"Mục thử một", true}}));
    users.bPhanQuyen->click();
    EXPECT_EQ(caption, "Phân quyền sử dụng cho người sử dụngNV");
    EXPECT_TRUE(std::find(listed.begin(), listed.end(), "-") == listed.end()) << "no separators";
    EXPECT_EQ(scalar("SELECT string_agg(id::text, ',' ORDER BY id) FROM kveth.umenu WHERE username = 'NV'"),
              "901000");

    // Accepting the tree unchanged sends nothing.
    const std::string rowVersion = scalar("SELECT xmin::text FROM kveth.umenu WHERE username = 'NV'");
    onModal<TQuyenForm>(tickAndAccept(caption, listed, {}));
    users.bPhanQuyen->click();
    EXPECT_EQ(scalar("SELECT xmin::text FROM kveth.umenu WHERE username = 'NV'"), rowVersion);

    // One right is withdrawn and another given in a single accept, so 901000 has to disappear and
    // 900000 is left alone.
    onModal<TQuyenForm>(tickAndAccept(caption, listed, {{"Mục thử một", false}, {"Hệ thống thử", true}}));
    users.bPhanQuyen->click();
    EXPECT_EQ(scalar("SELECT string_agg(id::text, ',' ORDER BY id) FROM kveth.umenu WHERE username = 'NV'"),
              "900000");

    // A user's reports are those of kinds 1 and 3 in use; a group's are all in use.
    onModal<TQuyenForm>(tickAndAccept(caption, listed, {{"Báo cáo tình hình tài chính", true}}));
    users.bPQBaoCao->click();
    EXPECT_EQ(caption, "Phân quyền sử dụng cho người sử dụngNV");
    EXPECT_EQ(listed, std::vector<QString>{"Báo cáo tình hình tài chính"});
    // The report's name is stored beside its number, so both are compared: 1, a colon, then the
    // name.
    EXPECT_EQ(scalar("SELECT rid || ':' || rname FROM kveth.ubaocao WHERE username = 'NV'"),
              "1:Báo cáo tình hình tài chính");
    users.close();

    TUSERGMNGRFORM groups;
    showActive(groups);
    ASSERT_TRUE(dm->qUSERGROUPS.Locate("MA_HIEU", {"KETOAN"}));
    // The group's tree offers a second report, which the user's tree above did not list. Ticking
    // it alone stores rid 2.
    onModal<TQuyenForm>(tickAndAccept(caption, listed, {{"Báo cáo kết quả hoạt động", true}}));
    groups.bPQBaoCao->click();
    EXPECT_EQ(caption, "Phân quyền báo cáo cho nhóm NSD KETOAN");
    EXPECT_EQ(listed, (std::vector<QString>{"Báo cáo tình hình tài chính", "Báo cáo kết quả hoạt động"}));
    EXPECT_EQ(scalar("SELECT string_agg(rid::text, ',') FROM kveth.ugbaocao WHERE usergname = 'KETOAN'"),
              "2");

    onModal<TQuyenForm>(tickAndAccept(caption, listed, {{"Mục thử hai", true}}));
    groups.bPhanQuyen->click();
    EXPECT_EQ(caption, "Phân quyền chức năng cho nhóm NSD KETOAN");
    EXPECT_EQ(scalar("SELECT string_agg(id::text, ',') FROM kveth.ugmenu WHERE usergname = 'KETOAN'"),
              "902000");
    // The text after the expectation is evaluated only on failure, when there is a first message
    // to read.
    EXPECT_TRUE(messages.requests.empty()) << messages.requests.front().text.toStdString();
}

TEST_F(UserAdminForms, GroupsAreAddedChangedAndDeletedWithTheirUsers) {
    auto dm = logOn("ADMIN", kAdminPassword);
    MsgBoxRecorder messages(MsgResult::Yes);
    TUSERGMNGRFORM form;
    showActive(form);
    EXPECT_EQ(form.windowTitle(), "Quản lý nhóm  người sử dụng");
    EXPECT_EQ(visibleHeaders(*form.GrdBaseDmView),
              (std::vector<QString>{"Nhóm", "Diễn giải", "Quản trị hệ thống"}));

    QString caption;
    // The first press reuses the code KETOAN and is refused by the server. The dialog stays, and
    // the second press saves the corrected code, so one dialog gives one message and one new
    // group.
    onModal<TEditUserGForm>([&](TEditUserGForm& dialog) {
        caption = dialog.windowTitle();
        dialog.txtMA_HIEU->setText("KETOAN");
        dialog.txtTEN_HIEU->setText("Trùng");
        dialog.btChapNhan->click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.txtMA_HIEU->setText("KHO");
        dialog.txtTEN_HIEU->setText("Thủ kho");
        dialog.btChapNhan->click();
    });
    click(form, nbInsert);
    EXPECT_EQ(caption, "Thêm nhóm người sử dụng");
    EXPECT_EQ(messageTexts(messages), std::vector<QString>{"Lỗi: Nhóm NSD KETOAN đã có"});
    // The description followed by two zeros: isadmin and ug_sys are both 0 for a group added here.
    EXPECT_EQ(scalar("SELECT ten_hieu || isadmin || ug_sys FROM kveth.usergroups WHERE ma_hieu = 'KHO'"),
              "Thủ kho00");
    EXPECT_EQ(dm->qUSERGROUPS.FieldByName("MA_HIEU").asText(), "KHO");

    // KHO is still the current row after the insert, so no Locate is needed before the edit.
    onModal<TEditUserGForm>([&](TEditUserGForm& dialog) {
        caption = dialog.windowTitle();
        EXPECT_EQ(dialog.txtMA_HIEU->text(), "KHO");
        dialog.txtTEN_HIEU->setText("Thủ kho và thủ quỹ");
        dialog.chkISADMIN->setChecked(true);
        dialog.btChapNhan->click();
    });
    click(form, nbEdit);
    EXPECT_EQ(caption, "Sửa nhóm người sử dụng");
    EXPECT_EQ(scalar("SELECT ten_hieu || isadmin FROM kveth.usergroups WHERE ma_hieu = 'KHO'"),
              "Thủ kho và thủ quỹ1");

    // Forgets the insert's error, so the list below holds the messages of the three deletes alone.
    messages.requests.clear();
    ASSERT_TRUE(dm->qUSERGROUPS.Locate("MA_HIEU", {"QUANTRI"}));
    click(form, nbDelete);
    ASSERT_TRUE(dm->qUSERGROUPS.Locate("MA_HIEU", {"KETOAN"}));
    click(form, nbDelete);
    ASSERT_TRUE(dm->qUSERGROUPS.Locate("MA_HIEU", {"KHO"}));
    click(form, nbDelete);
    // One message for each delete. QUANTRI is refused outright, KETOAN gets the longer question
    // because its users go with it, and the freshly added KHO gets the plain one.
    EXPECT_EQ(
        messageTexts(messages),
        (std::vector<QString>{"Không xóa được nhóm NSD này",
                              "Toàn bộ người sử dụng thuộc nhóm KETOAN sẽ bị xóa\rCó chắc chắn xóa không? ",
                              "Có chắc chắn xóa không?"}));
    EXPECT_EQ(scalar("SELECT string_agg(ma_hieu, ',') FROM kveth.usergroups WHERE ma_dv2 = 'DV1'"),
              "QUANTRI");
    // Five users before, three now: NV1 and NV2 went with the group KETOAN.
    EXPECT_EQ(users(), "ADMIN,KT,NV");
    // The open list has to follow the server: of the three groups QUANTRI alone is left.
    EXPECT_EQ(dm->qUSERGROUPS.RecordCount(), 1);
}

TEST_F(UserAdminForms, F3EditsTheCurrentRowWhereverTheFocusIsInTheManagers) {
    auto dm = logOn("ADMIN", kAdminPassword);
    MsgBoxRecorder messages(MsgResult::Yes);
    TUSERMNGRFORM form;
    showActive(form);
    ASSERT_TRUE(dm->qUSERS.Locate("USERNAME", {"NV"}));
    QString caption;
    QString name;
    // Tried from the grid and from a button, because a widget with the focus sees the key before
    // the form does.
    for (QWidget* focus :
         {static_cast<QWidget*>(form.GrdBaseDmView), static_cast<QWidget*>(form.bPhanQuyen)}) {
        // Cleared on every pass, so the caption of the first dialog cannot satisfy the check of
        // the second.
        caption.clear();
        // The handler reads the dialog without accepting it, so the user is left unchanged.
        onModal<TEditUserForm>([&](TEditUserForm& dialog) {
            caption = dialog.windowTitle();
            name = dialog.txtUSERNAME->text();
        });
        focus->setFocus();
        pressKey(form, Qt::Key_F3);
        EXPECT_EQ(caption, "Sửa thông tin người sử dụng") << focus->objectName().toStdString();
        EXPECT_EQ(name, "NV");
    }

    TUSERGMNGRFORM groups;
    showActive(groups);
    caption.clear();
    // No row is chosen here: F3 has to work on the one that is current when the manager opens.
    onModal<TEditUserGForm>([&](TEditUserGForm& dialog) { caption = dialog.windowTitle(); });
    groups.GrdBaseDmView->setFocus();
    pressKey(groups, Qt::Key_F3);
    EXPECT_EQ(caption, "Sửa nhóm người sử dụng");
    EXPECT_TRUE(messages.requests.empty());
}
