/*
 * Drives the log-on dialog through its own widgets and checks its messages, its focus and the
 * recent lists it saves. Each test first calls open, which ties a program folder, a data module
 * and the form to one port, then fills the fields with type and presses the button with accept. A
 * MsgBoxRecorder collects the messages, so they can be counted and read. Results are taken from
 * the form, from the data module and from two list files in the program folder. Only the test of a
 * successful log-on starts a server.
 */
#include "sessiontestsupport.h"
#include "tlogonform.h"
#include "tthdmdf.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A missing file gives "(none)" and an empty one gives an empty string, so tests can tell "not
// written" from "written empty".
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("(none)");
}

// Qt remembers the focus widget of a window even while that window is inactive, so this works
// without a window manager. In an editable combo box the focus may be on the box or on its inner
// line edit; both count.
bool hasFocusIn(const QWidget& form, const QWidget* widget) {
    const QWidget* focused = form.focusWidget();
    return focused && (focused == widget || widget->isAncestorOf(focused));
}

// A log-on dialog over a data module whose LAN server is 127.0.0.1 on `port`, shown without being modal.
class LogonDialog : public ::testing::Test {
protected:
    // A test that wants entries in the combo boxes must write the list files before this call. The
    // server file comes before the data module, and the port is set before the form is built.
    void open(int port) {
        folder_.writeServerFile("SERVERIP:127.0.0.1\n");
        dm_ = std::make_unique<TTHDMDF>(folder_.path());
        dm_->M_PortLan = port;
        form_ = std::make_unique<TLogonForm>(*dm_);
        form_->show();
        // Lets the pending show and focus events run before a test looks at the form.
        QApplication::processEvents();
    }
    void type(const QString& unit, const QString& user, const QString& password) {
        form_->txtMA_DV2->setEditText(unit);
        form_->txtTen->setEditText(user);
        form_->txtMatKhau->setText(password);
    }
    void accept() { form_->btChapNhan->click(); }
    QString unitList() const { return fileText(folder_.path() + "/Donvi.ini"); }
    QString userList() const { return fileText(folder_.path() + "/User.ini"); }

    // Members are destroyed in reverse order: the form, then the data module it was built on, then
    // the folder. Keep this order.
    ProgramFolder folder_;
    std::unique_ptr<TTHDMDF> dm_;
    std::unique_ptr<TLogonForm> form_;
};

} // namespace

TEST_F(LogonDialog, IsFindableByItsNamesAndKeepsCodesInUpperCase) {
    open(LocalCluster::freePort());
    EXPECT_EQ(form_->windowTitle(), "Đang nhập hệ thống");
    for (const char* name : {"lbl1", "txtMA_DV2", "Label1", "txtTen", "Label2", "txtMatKhau", "btChapNhan",
                             "btHuyBo", "btHienMatKhau"})
        EXPECT_NE(form_->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(form_->btChapNhan->text(), "&Chấp nhận");
    EXPECT_EQ(form_->btHuyBo->text(), "&Hủy bỏ");
    EXPECT_TRUE(hasFocusIn(*form_, form_->txtMA_DV2));

    // Keys are sent one character at a time so that the change to upper case happens during
    // typing. The character carries the text and the key code is left unknown, which also serves
    // letters such as "ế".
    for (QChar c : QString("dv1"))
        QTest::sendKeyEvent(QTest::Click, form_->txtMA_DV2->lineEdit(), Qt::Key_unknown, c, Qt::NoModifier);
    for (QChar c : QString("kế toán"))
        QTest::sendKeyEvent(QTest::Click, form_->txtTen->lineEdit(), Qt::Key_unknown, c, Qt::NoModifier);
    EXPECT_EQ(form_->txtMA_DV2->currentText(), "DV1");
    EXPECT_EQ(form_->txtTen->currentText(), "KẾ TOÁN");

    EXPECT_EQ(form_->txtMatKhau->echoMode(), QLineEdit::Password);
    form_->btHienMatKhau->click();
    EXPECT_EQ(form_->txtMatKhau->echoMode(), QLineEdit::Normal);
    form_->btHienMatKhau->click();
    EXPECT_EQ(form_->txtMatKhau->echoMode(), QLineEdit::Password);
}

TEST_F(LogonDialog, ChecksTheFieldsInOrderAndPutsTheFocusOnTheFirstMissing) {
    open(LocalCluster::freePort());
    struct Case {
        QString unit, user, password;
        QString message;
        QWidget* (*focus)(TLogonForm&);
    };
    // The second row shows that a missing unit is reported first even when the rest is filled in.
    // In the last row a password of three spaces counts as missing.
    const std::vector<Case> cases = {
        {"", "", "", "Chưa nhập mã đơn vị sử dụng ngân sách",
         [](TLogonForm& f) -> QWidget* { return f.txtMA_DV2; }},
        {"", "KT", "x", "Chưa nhập mã đơn vị sử dụng ngân sách",
         [](TLogonForm& f) -> QWidget* { return f.txtMA_DV2; }},
        {"DV1", "", "", "Chưa chọn tên người sử dụng", [](TLogonForm& f) -> QWidget* { return f.txtTen; }},
        {"DV1", "KT", "", "Chưa nhập mật khẩu", [](TLogonForm& f) -> QWidget* { return f.txtMatKhau; }},
        {"DV1", "KT", "   ", "Chưa nhập mật khẩu", [](TLogonForm& f) -> QWidget* { return f.txtMatKhau; }},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so the expected count stays at one.
        MsgBoxRecorder messages;
        // Starting from the user field, the focus has to move in the cases that expect the unit or
        // the password.
        form_->txtTen->setFocus();
        type(c.unit, c.user, c.password);
        accept();
        ASSERT_EQ(messages.requests.size(), 1u) << c.message.toStdString();
        EXPECT_EQ(messages.requests[0].text, c.message);
        EXPECT_EQ(messages.requests[0].dialogType, MsgType::Error);
        EXPECT_EQ(messages.requests[0].caption, "Chú ý");
        EXPECT_TRUE(hasFocusIn(*form_, c.focus(*form_))) << c.message.toStdString();
        EXPECT_TRUE(form_->isVisible());
    }
    EXPECT_EQ(unitList(), "(none)");
}

TEST_F(LogonDialog, AnUnreachableServerKeepsTheDialogOpenForAnotherTry) {
    open(LocalCluster::freePort());
    MsgBoxRecorder messages;
    type("DV1", "KT", "đúng");
    accept();
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(messages.requests[0].text.startsWith("Lỗi kết nối đến máy chủ"));
    EXPECT_TRUE(form_->isVisible());
    // The password stays after a failed connection, so the user can press the button again; a
    // successful log-on empties the field.
    EXPECT_EQ(form_->txtMatKhau->text(), "đúng");
    EXPECT_EQ(unitList(), "(none)");
}

TEST_F(LogonDialog, ASuccessfulLogOnPutsUnitAndUserAtTheHeadOfTheRecentLists) {
    UnitServer unit;
    unit.start();
    // DV1 starts in the middle, so moving it to the head can be told from appending it or adding
    // it twice.
    writeFile(folder_.path() + "/Donvi.ini", "DV0\nDV1\nDV2\n");
    open(unit.port());
    EXPECT_EQ(form_->txtMA_DV2->count(), 3);
    EXPECT_EQ(form_->txtTen->count(), 0);

    MsgBoxRecorder messages;
    type("DV1 ", "KT", " sai ");
    accept();
    EXPECT_EQ(messageTexts(messages), std::vector<QString>{"Mật khẩu không đúng"});
    // A refused password leaves the unit list as it was and creates no user list.
    EXPECT_EQ(unitList(), "DV0\nDV1\nDV2\n");
    EXPECT_EQ(userList(), "(none)");
    EXPECT_TRUE(form_->isVisible());

    type("DV1 ", "KT", "  đúng ");
    accept();
    // The recorder still holds the one message of the refused attempt, so the successful one added
    // none.
    EXPECT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(form_->result(), QDialog::Accepted);
    EXPECT_FALSE(form_->isVisible());
    // DV1 moves up and the others keep their order: DV0, DV1, DV2 becomes DV1, DV0, DV2. The
    // trailing space typed after the code is not saved.
    EXPECT_EQ(unitList(), "DV1\nDV0\nDV2\n");
    EXPECT_EQ(userList(), "KT\n");
    EXPECT_TRUE(form_->txtMatKhau->text().isEmpty());
    EXPECT_EQ(dm_->M_MA_DV2, "DV1");
    EXPECT_EQ(dm_->M_UserName, "KT");
}
