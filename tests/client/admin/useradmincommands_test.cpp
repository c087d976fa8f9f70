/*
 * Runs the administration commands by method name through a CommandRegistry against a test
 * database, then compares the dialogs, the messages and the stored rows. A handler given to
 * onModal fills in the dialog that the command opens, so it has to be set before the command runs.
 * The data module from logOn is kept for the length of a test and is read afterwards, to show that
 * saved values are visible there without a new logon.
 */
#include "commandregistry.h"
#include "tedituserform.h"
#include "tsysvarform.h"
#include "tusercfgform.h"
#include "tusertoform.h"
#include "useradmincommands.h"
#include "useradminfixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

bool run(const CommandRegistry& commands, const char* method) {
    return commands.Run(QString::fromLatin1(method), CommandContext{});
}

// Hidden tabs still count in count(), so they have to be filtered out one by one.
std::vector<QString> visibleTabs(const QTabWidget& tabs) {
    std::vector<QString> out;
    for (int i = 0; i < tabs.count(); ++i)
        if (tabs.isTabVisible(i))
            out.push_back(tabs.tabText(i));
    return out;
}

} // namespace

TEST(UserAdminCommands, EveryCommandOfTheFormsIsRegistered) {
    CommandRegistry commands;
    RegisterUserAdminCommands(commands);
    // The list is compared in order, by character code: "htThamSoHt2Click" comes before
    // "htThamSoHtClick" because 2 sorts before C.
    EXPECT_EQ(commands.Methods(), (QStringList{"DoiMatKhauClick", "htCHDP", "htCHQLTK", "htThamSoHt2Click",
                                               "htThamSoHtClick", "mnhtUSERGMANClick", "mnhtUSERMANClick"}));
}

TEST_F(UserAdminForms, SystemParametersAreSavedForTheUnitAndYearAndReadAtOnce) {
    auto dm = logOn("NV", kClerkPassword);
    MsgBoxRecorder messages;
    CommandRegistry commands;
    RegisterUserAdminCommands(commands);
    const std::string year = std::to_string(dm->M_Nam);
    // Joins the rows of this unit and year as name=value, sorted by name, so a missing, extra or
    // doubled row shows up in one comparison.
    auto rows = [&] {
        return scalar("SELECT string_agg(varname || '=' || varvalue, ' ' ORDER BY varname) FROM kveth.sysvar "
                      "WHERE ma_dv2 = 'DV1' AND nam = $1",
                      {year});
    };
    QString before;
    // Read before anything is stored, so the read of TEN_KTT after the dialog has to find rows
    // written since this one.
    dm->GetSysvar("NLB", before);
    EXPECT_EQ(before, "");

    // Nothing stored yet: empty boxes, the third kind of unit; accepting stores all fourteen, trimmed.
    onModal<TSYSVARFORM>([&](TSYSVARFORM& form) {
        EXPECT_EQ(form.windowTitle(), "Khai báo tham số hệ thống");
        EXPECT_EQ(visibleTabs(*form.cxPageControl1),
                  (std::vector<QString>{"Thông tin về đơn vị", "Tham số báo cáo"}));
        EXPECT_EQ(form.cxPageControl1->currentWidget(), form.cxTabSheet2);
        EXPECT_EQ(form.LoaiDvIndex(), 2);
        EXPECT_TRUE(form.txtNLB->text().isEmpty());
        EXPECT_TRUE(form.txtUrl->text().isEmpty());
        EXPECT_FALSE(form.txtTEN_DV_CAP1->isVisibleTo(&form));
        EXPECT_FALSE(form.txtMST->isVisibleTo(&form));
        form.txtNLB->setText("  Kế toán viên  ");
        form.txtTen_KTT->setText("Trần Văn Trưởng");
        // Accepting does not close this form. The second press saves over rows that now exist;
        // rows() below still finds each name once.
        form.btChapNhan->click();
        form.btChapNhan->click();
        EXPECT_TRUE(form.isVisible());
    });
    EXPECT_TRUE(run(commands, "htThamSoHtClick"));
    ASSERT_EQ(messages.requests.size(), 2u);
    for (const auto& m : messages.requests) {
        EXPECT_EQ(m.text, "Đã thực hiện xong");
        EXPECT_EQ(m.dialogType, MsgType::Warning);
        EXPECT_EQ(m.caption, "Chú ý");
    }
    // Choices are stored counting from 1, so index 2 becomes LOAIDVX=3. The blanks around "Kế toán
    // viên" are gone, and boxes left empty are stored as empty values.
    EXPECT_EQ(rows(), "DIA_CHI= KTT= LOAIDVX=3 MA_DBHC= MCHUONG_BC= MST= NLB=Kế toán viên TEN_DV_CAP1= "
                      "TEN_KTT=Trần Văn Trưởng TEN_NLB= TEN_TQ= TEN_TTDV= TTDV= URL=");
    QString signer;
    dm->GetSysvar("TEN_KTT", signer);
    EXPECT_EQ(signer, "Trần Văn Trưởng");

    // A stored kind 2 selects "Đơn vị kế toán trung gian 1"; the other variant has no unit tab.
    sql("UPDATE kveth.sysvar SET varvalue = '2' WHERE varname = 'LOAIDVX'");
    sql("UPDATE kveth.sysvar SET varvalue = 'Sổ cái' WHERE varname = 'TEN_DV_CAP1'");
    onModal<TSYSVARFORM>([&](TSYSVARFORM& form) {
        EXPECT_EQ(visibleTabs(*form.cxPageControl1), std::vector<QString>{"Tham số báo cáo"});
        // The stored 2 comes back as index 1, although this variant hides the tab about the unit.
        EXPECT_EQ(form.LoaiDvIndex(), 1);
        EXPECT_EQ(form.rgLOAIDVButtons->checkedButton()->text(), "Đơn vị kế toán trung gian 1");
        EXPECT_EQ(form.txtTEN_DV_CAP1->text(), "Sổ cái");
        EXPECT_EQ(form.txtTen_KTT->text(), "Trần Văn Trưởng");
        form.txtTen_KTT->setText("Lê Thị Mới");
        form.btChapNhan->click();
    });
    EXPECT_TRUE(run(commands, "htThamSoHt2Click"));
    dm->GetSysvar("TEN_KTT", signer);
    EXPECT_EQ(signer, "Lê Thị Mới");
    // Reads as count then value: one row holding 2. Saving from the variant without the unit tab
    // kept the kind and added no second row.
    EXPECT_EQ(
        scalar("SELECT count(*) || varvalue FROM kveth.sysvar WHERE varname = 'LOAIDVX' GROUP BY varvalue"),
        "12");

    // A kind that names no item keeps the default and says so.
    sql("UPDATE kveth.sysvar SET varvalue = 'x' WHERE varname = 'LOAIDVX'");
    messages.requests.clear();
    {
        // The form is never shown here: the message about the bad kind already comes while it is
        // being built.
        TSYSVARFORM form;
        EXPECT_EQ(form.LoaiDvIndex(), 2);
    }
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(messages.requests[0].text.contains("LOAIDVX = \"x\""))
        << messages.requests[0].text.toStdString();
}

TEST_F(UserAdminForms, BothPolicyFormsSaveTheOneRowOfTheUnitAndStayOpen) {
    auto dm = logOn("ADMIN", kAdminPassword);
    MsgBoxRecorder messages;
    CommandRegistry commands;
    RegisterUserAdminCommands(commands);

    onModal<TUserCfgForm>([&](TUserCfgForm& form) {
        EXPECT_EQ(form.windowTitle(), "Cấu hình quản lý tài khoản");
        // The unit has no stored row yet, so this is the starting value, which is also the lowest
        // the box accepts.
        EXPECT_EQ(form.spnMK_LEN->value(), 1);
        EXPECT_EQ(form.spnMK_LEN->minimum(), 1);
        EXPECT_EQ(form.spnMK_LEN->maximum(), 100);
        form.spnMK_LEN->setValue(8);
        form.chkMK_UC->setChecked(true);
        form.spnSO_LANMK->setValue(5);
        form.btChapNhan->click();
    });
    EXPECT_TRUE(run(commands, "htCHQLTK"));
    onModal<TUserToForm>([&](TUserToForm& form) {
        EXPECT_EQ(form.windowTitle(), "Cấu hình thời gian đóng phiên (timeout)");
        form.spnAPPTIMEOUT->setValue(90);
        form.btChapNhan->click();
        form.btChapNhan->click();
        EXPECT_TRUE(form.isVisible());
    });
    EXPECT_TRUE(run(commands, "htCHDP"));
    // One message from the account form and two from the timeout form, which was accepted twice
    // without closing.
    EXPECT_EQ(messageTexts(messages), std::vector<QString>(3, "Đã thực hiện xong"));
    EXPECT_EQ(messages.requests[0].dialogType, MsgType::Information);
    // 5 and 8 and the ticked mk_uc come from the first form, 90 from the second, and mk_dg was
    // left unticked. The timeout form must therefore leave the other form's columns of the shared
    // row as they are.
    EXPECT_EQ(scalar("SELECT so_lanmk || ',' || mk_len || ',' || mk_uc || ',' || mk_dg || ',' || apptimeout "
                     "FROM kveth.usercfg WHERE ma_dv2 = 'DV1'"),
              "5,8,true,false,90");
    // The open data set must already hold the new timeout, without the test reopening it.
    ASSERT_TRUE(dm->qUserCfg.Active());
    EXPECT_EQ(dm->qUserCfg.FieldByName("APPTIMEOUT").asInt(), 90);

    // "&Quay ra" writes nothing.
    onModal<TUserToForm>([&](TUserToForm& form) {
        // Opens with the stored 90; the 5 entered next must be lost on leaving.
        EXPECT_EQ(form.spnAPPTIMEOUT->value(), 90);
        form.spnAPPTIMEOUT->setValue(5);
        form.btHuyBo->click();
    });
    EXPECT_TRUE(run(commands, "htCHDP"));
    EXPECT_EQ(scalar("SELECT apptimeout FROM kveth.usercfg WHERE ma_dv2 = 'DV1'"), "90");
}

TEST_F(UserAdminForms, AClerkCannotChangeThePolicyAndIsToldSo) {
    auto dm = logOn("NV", kClerkPassword);
    MsgBoxRecorder messages;
    CommandRegistry commands;
    RegisterUserAdminCommands(commands);
    // The form opens for a clerk too, and the refusal comes when he saves.
    onModal<TUserToForm>([&](TUserToForm& form) {
        form.spnAPPTIMEOUT->setValue(5);
        form.btChapNhan->click();
        EXPECT_TRUE(form.isVisible());
    });
    EXPECT_TRUE(run(commands, "htCHDP"));
    EXPECT_EQ(messageTexts(messages), std::vector<QString>{"Không có quyền sử dụng chức năng này"});
    // No row at all: neither opening the form nor the refused save created one.
    EXPECT_EQ(scalar("SELECT count(*) FROM kveth.usercfg WHERE ma_dv2 = 'DV1'"), "0");
}

TEST_F(UserAdminForms, AnExpiredPasswordIsChangedInTheUsersOwnDialog) {
    // A password may live 30 days and the next statement makes this one 60 days old, so it has
    // expired. Both statements come before logOn, which still succeeds.
    sql("INSERT INTO kveth.usercfg(ma_dv2, thoi_gianmk) VALUES ('DV1', 30)");
    sql("UPDATE kveth.users SET ngay_doimk = now() - interval '60 days' WHERE username = 'NV'");
    auto dm = logOn("NV", kClerkPassword);
    MsgBoxRecorder messages;
    QString note;
    onModal<TEditUserForm>([&](TEditUserForm& dialog) {
        note = dialog.lblNote->text();
        EXPECT_EQ(dialog.txtUSERNAME->text(), "NV");
        // The password in use is typed twice alike, so it gets past the comparison of the two
        // boxes and is refused for not being new. The dialog stays open for the second try.
        dialog.txtMatKhau->setText(kClerkPassword);
        dialog.txtNhapLai->setText(kClerkPassword);
        dialog.btChapNhan->click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.txtMatKhau->setText("Mật khẩu mới");
        dialog.txtNhapLai->setText("Mật khẩu mới");
        dialog.btChapNhan->click();
    });
    EXPECT_TRUE(ForcePasswordChange(nullptr));
    EXPECT_EQ(note, "Mật khẩu đã hết hạn, hãy đổi mật khẩu trước khi làm việc tiếp");
    EXPECT_EQ(messageTexts(messages), std::vector<QString>{"Mật khẩu mới phải khác mật khẩu đang dùng"});
    EXPECT_TRUE(canLogOn("NV", "Mật khẩu mới"));
    // Sysvar has not been opened so far. That is why the row inserted next is found by the first
    // GetSysvar without any refresh.
    EXPECT_FALSE(dm->qSysvar.Active());
    sql("INSERT INTO kveth.sysvar(ma_dv2, nam, varname, varvalue) VALUES ('DV1', $1, 'NLB', 'Kế toán')",
        {std::to_string(dm->M_Nam)});
    QString title;
    dm->GetSysvar("NLB", title);
    EXPECT_EQ(title, "Kế toán");

    // Leaving the dialog makes ForcePasswordChange return false, so the caller can tell a changed
    // password from one that was not.
    onModal<TEditUserForm>([](TEditUserForm& dialog) { dialog.btHuyBo->click(); });
    EXPECT_FALSE(ForcePasswordChange(nullptr));
}
