/*
 * Drives the user, own-password and group dialogs as a person would, typing into boxes and
 * pressing the accept button, while a recorder collects the message boxes. A test gives the dialog
 * a Save callback, so what would be stored, and when, is checked without a server. A refused box
 * gives a message, takes the focus and leaves the dialog open. A Save that returns closes the
 * dialog as accepted; one that throws RemoteError has its text shown and the dialog stays. The
 * form has to be active before the focus is read.
 */
#include "formtesting.h"
#include "msgboxrecorder.h"
#include "remoteerror.h"
#include "sessiontestsupport.h"
#include "tedituserform.h"
#include "teditusergform.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// One round of filling the four boxes and pressing accept. The rounds share one form, so type()
// has to replace what the round before left in the boxes.
struct Step {
    QString userName, fullName, password, confirmation;
    QString message;   // shown by this press of "&Chấp nhận"; empty: none
    const char* focus; // box holding the focus afterwards
};

// As typing does: replaces what the box holds, through its validator.
void type(QLineEdit* box, const QString& text) {
    // After the last type() of a round the focus rests in txtNhapLai, so finding it in another box
    // afterwards proves that the refusal moved it.
    box->setFocus();
    box->selectAll();
    // The old text goes first, so an empty text leaves the box empty. insert() is used because
    // setText() would skip the validator.
    box->del();
    box->insert(text);
}

} // namespace

TEST(TEditUserForm, ANewUserIsCheckedBoxByBoxBeforeAnythingIsSaved) {
    ensureQtApp();
    MsgBoxRecorder messages;
    TEditUserForm form(TEditUserForm::Mode::NewUser);
    std::vector<UserEntry> saved;
    form.Save = [&](const UserEntry& entry) { saved.push_back(entry); };
    showActive(form);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.txtMatKhau->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.txtNhapLai->echoMode(), QLineEdit::Password);

    // A single blank counts as empty for the full name and the password. The last row differs by
    // one accent, ậ against â, which is enough to be refused.
    const std::vector<Step> steps = {
        {"", "", "", "", "Chưa vào tên đăng nhập", "txtUSERNAME"},
        {"nv", " ", "", "", "Chưa nhập họ và tên", "txtHO_TEN"},
        {"nv", "Nguyễn Văn Nam", " ", "", "Chưa nhập mật khẩu", "txtMatKhau"},
        {"nv", "Nguyễn Văn Nam", "bí mật", "bí mât", "Mặt khẩu không giống nhau", "txtMatKhau"},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        type(form.txtUSERNAME, s.userName);
        type(form.txtHO_TEN, s.fullName);
        type(form.txtMatKhau, s.password);
        type(form.txtNhapLai, s.confirmation);
        form.btChapNhan->click();
        // ASSERT, because requests[i] is read next. One press gives one message, so step i leaves
        // i + 1 of them, four after the last step.
        ASSERT_EQ(messages.requests.size(), i + 1) << i;
        EXPECT_EQ(messages.requests[i].text, s.message);
        EXPECT_EQ(messages.requests[i].dialogType, MsgType::Error);
        EXPECT_EQ(messages.requests[i].buttons, MsgButtons::Ok);
        EXPECT_EQ(messages.requests[i].caption, "Chú ý");
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), s.focus) << i;
        EXPECT_TRUE(form.isVisible());
    }
    EXPECT_TRUE(saved.empty());
    // The name is kept in upper case as it is typed.
    EXPECT_EQ(form.txtUSERNAME->text(), "NV");

    // The refused press left the other boxes filled, with "bí mật" still in txtMatKhau, so
    // retyping the confirmation is enough.
    type(form.txtNhapLai, "bí mật");
    form.btChapNhan->click();
    EXPECT_EQ(messages.requests.size(), steps.size());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].userName, "NV");
    EXPECT_EQ(saved[0].password, "bí mật");
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(TEditUserForm, ARefusedSaveIsShownAndTheDialogStaysOpenOnTheUserName) {
    ensureQtApp();
    MsgBoxRecorder messages;
    TEditUserForm form(TEditUserForm::Mode::EditUser);
    form.SetEntry("KT", "Nguyễn Văn Kế", false);
    form.HideAdminBox();
    int attempts = 0;
    // Throwing stands for the server's refusal. The counter tells a call that failed from one that
    // was never made.
    form.Save = [&](const UserEntry& entry) {
        ++attempts;
        EXPECT_TRUE(entry.password.isEmpty()) << "both boxes empty keep the stored password";
        throw RemoteError("Người sử dụng KT đã có");
    };
    showActive(form);
    EXPECT_FALSE(form.chkUSERADMIN->isVisible());
    EXPECT_FALSE(form.chkUSERADMIN->isEnabled());
    EXPECT_TRUE(form.txtMatKhau->text().isEmpty());
    // Starts away from the user name, so the focus check below shows that the refusal moved it
    // there.
    form.txtHO_TEN->setFocus();
    form.btChapNhan->click();
    EXPECT_EQ(attempts, 1);
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].text, "Người sử dụng KT đã có");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form.txtUSERNAME);

    // Esc closes through the base form: nothing is saved.
    pressKey(form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(attempts, 1);
}

TEST(TEditUserForm, TheOwnPasswordDialogWantsOnlyANewPasswordTypedTwice) {
    ensureQtApp();
    MsgBoxRecorder messages;
    TEditUserForm form(TEditUserForm::Mode::OwnPassword);
    form.SetEntry("KT", "Nguyễn Văn Kế", true);
    form.SetNote("Mật khẩu đã hết hạn, hãy đổi mật khẩu trước khi làm việc tiếp");
    std::vector<QString> passwords;
    form.Save = [&](const UserEntry& entry) { passwords.push_back(entry.password); };
    showActive(form);
    EXPECT_EQ(form.windowTitle(), "Đổi mật khẩu");
    EXPECT_TRUE(form.lblNote->isVisible());
    EXPECT_TRUE(form.txtUSERNAME->isReadOnly());
    EXPECT_FALSE(form.chkUSERADMIN->isVisible());

    // Three presses: both boxes empty, then "mới" against an empty confirmation, then both alike.
    // The first two give the two messages below and the third is the one that reaches Save.
    form.btChapNhan->click();
    type(form.txtMatKhau, "mới");
    form.btChapNhan->click();
    EXPECT_EQ(QApplication::focusWidget(), form.txtMatKhau);
    type(form.txtNhapLai, "mới");
    form.btChapNhan->click();
    ASSERT_EQ(messages.requests.size(), 2u);
    EXPECT_EQ(messages.requests[0].text, "Chưa nhập mật khẩu");
    EXPECT_EQ(messages.requests[1].text, "Mặt khẩu không giống nhau");
    EXPECT_EQ(passwords, std::vector<QString>{"mới"});
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(TEditUserGForm, CodeThenDescriptionThenTheSaveWhoseErrorIsShownWithItsPrefix) {
    ensureQtApp();
    MsgBoxRecorder messages;
    TEditUserGForm form;
    bool refuse = true;
    std::vector<QString> saved;
    // The throw comes before push_back, so the refused attempt leaves saved empty and the list at
    // the end holds the second attempt alone.
    form.Save = [&](const QString& code, const QString& description, bool admin) {
        if (refuse)
            throw RemoteError("Nhóm NSD KETOAN đã có");
        saved.push_back(code + "|" + description + "|" + (admin ? "1" : "0"));
    };
    showActive(form);
    form.btChapNhan->click();
    EXPECT_EQ(QApplication::focusWidget(), form.txtMA_HIEU);
    type(form.txtMA_HIEU, "ketoan");
    form.btChapNhan->click();
    EXPECT_EQ(QApplication::focusWidget(), form.txtTEN_HIEU);
    type(form.txtTEN_HIEU, "Kế toán");
    form.chkISADMIN->setChecked(true);
    form.btChapNhan->click();
    EXPECT_TRUE(form.isVisible());
    refuse = false;
    form.btChapNhan->click();
    // Three refusals in order: no code, no description, then Save's error behind "Lỗi: ", a prefix
    // the user dialog does not put before its own.
    EXPECT_EQ(messageTexts(messages),
              (std::vector<QString>{"Chưa vào nhóm người sử dụng", "Chưa nhập diễn giải",
                                    "Lỗi: Nhóm NSD KETOAN đã có"}));
    // "ketoan" was typed, so the code too is turned into upper case; the final 1 is the ticked
    // administrator box.
    EXPECT_EQ(saved, std::vector<QString>{"KETOAN|Kế toán|1"});
    EXPECT_EQ(form.result(), QDialog::Accepted);
}
