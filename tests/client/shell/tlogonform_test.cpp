#include "adminbootstrap.h"
#include "formtesting.h"
#include "localdatabase.h"
#include "sessiontestsupport.h"
#include "tadminpasswordform.h"
#include "tlogonform.h"
#include "tthdmdf.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A file that cannot be opened gives "(none)" and an empty file gives "", so a test can tell that
// nothing was written at all.
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("(none)");
}

// Types text key by key into the widget, as a keyboard with Vietnamese input would.
void typeKeys(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // The character travels only as the event's text; Key_unknown names no physical key, which
        // suits letters such as "ậ" that have no key code of their own here.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// Asks the form for its focus widget instead of the application, so the answer holds even when the
// window is not the active one. A focused child counts too, such as the line edit inside a combo
// box.
bool hasFocusIn(const QWidget& form, const QWidget* widget) {
    const QWidget* focused = form.focusWidget();
    return focused && (focused == widget || widget->isAncestorOf(focused));
}

// A log-on dialog over a data module whose LAN server is 127.0.0.1 on `port`, shown without being modal.
class LogonDialog : public ::testing::Test {
protected:
    void open(int port) {
        folder_.useLanServer();
        dm_ = std::make_unique<TTHDMDF>(folder_.path());
        dm_->M_PortLan = port;
        form_ = std::make_unique<TLogonForm>(*dm_);
        form_->show();
        QApplication::processEvents();
    }
    void type(const QString& unit, const QString& user, const QString& password) {
        // Sets the texts directly, without key events, and leaves the entries of the combo boxes'
        // lists as they are.
        form_->txtMA_DV2->setEditText(unit);
        form_->txtTen->setEditText(user);
        form_->txtMatKhau->setText(password);
    }
    void accept() { form_->btChapNhan->click(); }
    QString unitList() const { return fileText(folder_.statePath() + "/Donvi.ini"); }
    QString userList() const { return fileText(folder_.statePath() + "/User.ini"); }

    // The order matters: members are destroyed from the last to the first, so the form goes before
    // the data module it was built over, and that module before its folder.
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

    // Lower case goes in key by key and must come out as "DV1"; the second loop does the same with
    // accented letters, "kế toán" to "KẾ TOÁN".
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
        // A plain function pointer, which lambdas without captures convert to; it picks the
        // expected widget from the form when the case is checked.
        QWidget* (*focus)(TLogonForm&);
    };
    // The first row lacks everything, so it shows which check comes first. The later rows fill the
    // fields one after another, and the last shows that a password of three spaces counts as
    // missing.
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
        // A new recorder for each case, so the count of one below belongs to this attempt alone.
        MsgBoxRecorder messages;
        // Starting from the user box means that the unit and password cases pass only if the
        // refusal moved the focus.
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
    // The typed password stays after a failed connection, so another try needs no retyping; a
    // successful log-on empties the box instead.
    EXPECT_EQ(form_->txtMatKhau->text(), "đúng");
    EXPECT_EQ(unitList(), "(none)");
}

TEST_F(LogonDialog, ASuccessfulLogOnPutsUnitAndUserAtTheHeadOfTheRecentLists) {
    UnitServer unit;
    unit.start();
    // A list shipped in the program folder is read; what the program writes goes to its data folder.
    writeFile(folder_.path() + "/Donvi.ini", "DV0\nDV1\nDV2\n");
    // Opened only now, because the unit's port is known once it has started and the list must be
    // on disk when the dialog fills its boxes.
    open(unit.port());
    EXPECT_EQ(form_->txtMA_DV2->count(), 3);
    EXPECT_EQ(form_->txtTen->count(), 0);
    // The last unit used stands in its box.
    EXPECT_EQ(form_->txtMA_DV2->currentText(), "DV0");
    EXPECT_EQ(form_->txtTen->currentText(), "");

    MsgBoxRecorder messages;
    type("DV1 ", "KT", " sai ");
    accept();
    EXPECT_EQ(messageTexts(messages), std::vector<QString>{"Mật khẩu không đúng"});
    // The state folder still has no list: reading the shipped one does not copy it, and a refused
    // log-on records nothing.
    EXPECT_EQ(unitList(), "(none)");
    EXPECT_EQ(userList(), "(none)");
    EXPECT_TRUE(form_->isVisible());

    // Enter in the password box logs on at once.
    type("DV1 ", "KT", "  đúng ");
    showActive(*form_);
    form_->txtMatKhau->setFocus();
    pressKey(*form_, Qt::Key_Return);
    // Still the one message from the wrong password, so this attempt raised none, although spaces
    // surround both the unit and the password.
    EXPECT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(form_->result(), QDialog::Accepted);
    EXPECT_FALSE(form_->isVisible());
    // The shipped order DV0, DV1, DV2 becomes DV1, DV0, DV2: the used unit moves to the head
    // without its trailing space and is not listed twice.
    EXPECT_EQ(unitList(), "DV1\nDV0\nDV2\n");
    EXPECT_EQ(userList(), "KT\n");
    EXPECT_TRUE(form_->txtMatKhau->text().isEmpty());
    EXPECT_EQ(dm_->M_MA_DV2, "DV1");
    EXPECT_EQ(dm_->M_UserName, "KT");
}

// A new installation: no server.txt, no internet server, and a private cluster not made yet.
class FirstStart : public ::testing::Test {
protected:
    void SetUp() override {
        // root_ is empty until this call fills it, so the socket path below can only be built
        // afterwards.
        local_.cluster = TestCluster::throwawayOptions("zared4-firststart-", root_);
        local_.serverSocket = root_ + "/wire/appserver.sock";
        // A password left in the environment of the test run must not influence a start that is
        // meant to ask for one.
        qunsetenv(AdminBootstrap::kPasswordVariable);
        dm_ = std::make_unique<TTHDMDF>(folder_.path());
        dm_->Local = local_;
    }
    void TearDown() override {
        // The data module goes first, while its server still runs; then the cluster is stopped,
        // and only then is its folder removed. With the error code, a failed removal does not
        // throw out of the teardown.
        dm_.reset();
        LocalCluster(local_.cluster).stop();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    ProgramFolder folder_;
    std::string root_;
    TTHDMDF::LocalSetup local_;
    std::unique_ptr<TTHDMDF> dm_;
};

TEST_F(FirstStart, AsksTheAdministratorsPasswordBeforeAnyLogOnAndLogsOnWithIt) {
    MsgBoxRecorder messages;
    // What the person installing types, dialog by dialog: a password too short for the demo unit's
    // policy, then a good one.
    const std::vector<std::pair<QString, QString>> typed = {{"ngắn", "ngắn"},
                                                            {"Mật khẩu đầu tiên", "Mật khẩu đầu tiên"}};
    std::size_t step = 0;
    QStringList seenWindows;
    QTimer driver;
    // exec() below blocks, so the answers come from this timer, which keeps firing inside the
    // dialogs' event loops. A tick that finds another modal window, or no entry left to type, does
    // nothing.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TAdminPasswordForm*>(QApplication::activeModalWidget());
        if (!form || step >= typed.size())
            return;
        seenWindows << form->objectName();
        // The boxes may still hold the refused text from the first round, and typing would add to
        // it.
        form->txtMatKhau->clear();
        form->txtNhapLai->clear();
        form->txtMatKhau->setFocus();
        typeKeys(form->txtMatKhau, typed[step].first);
        QTest::keyClick(form->txtMatKhau, Qt::Key_Tab);
        typeKeys(form->txtNhapLai, typed[step].second);
        // A password the policy refuses is refused at once: no database has been made for it.
        EXPECT_FALSE(std::filesystem::exists(local_.cluster.dataDir + "/PG_VERSION"));
        ++step;
        // Enter in the last box is the accept button's.
        QApplication::setActiveWindow(form);
        form->txtNhapLai->setFocus();
        QTest::keyClick(form->txtNhapLai, Qt::Key_Return);
    });
    driver.start(20);
    TLogonForm logon(*dm_);
    // The driver never touches this dialog, so Accepted means that it logged on by itself with the
    // password just chosen.
    const int result = logon.exec();
    driver.stop();

    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(step, 2u);
    EXPECT_EQ(seenWindows, QStringList({"AdminPasswordForm", "AdminPasswordForm"}));
    // "ngắn" has 4 characters and is refused; "Mật khẩu đầu tiên" has 17 and passes without a
    // message.
    EXPECT_EQ(messageTexts(messages), std::vector<QString>{"Mật khẩu phải dài ít nhất 8 ký tự"});
    EXPECT_EQ(dm_->M_MA_DV2, "DEMO");
    EXPECT_EQ(dm_->M_UserName, "ADMIN");
    EXPECT_TRUE(dm_->M_UserAdmin);
    EXPECT_EQ(fileText(folder_.statePath() + "/Donvi.ini"), "DEMO\n");
    EXPECT_EQ(fileText(folder_.statePath() + "/User.ini"), "ADMIN\n");

    // The next start shows the last unit and user and asks for nothing else.
    TLogonForm again(*dm_);
    QTimer closer;
    bool asked = false;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* w = QApplication::activeModalWidget()) {
            // Once true it stays true, so a password dialog seen at one tick is not forgotten at
            // the next.
            asked = asked || w->objectName() == "AdminPasswordForm";
            if (w == &again) {
                EXPECT_EQ(again.txtMA_DV2->currentText(), "DEMO");
                EXPECT_EQ(again.txtTen->currentText(), "ADMIN");
                EXPECT_TRUE(hasFocusIn(again, again.txtMatKhau));
                // Ends the exec() below; without it the second dialog would wait for input
                // forever.
                again.reject();
            }
        }
    });
    closer.start(20);
    again.exec();
    EXPECT_FALSE(asked);
}

TEST_F(FirstStart, ADatabaseWithoutUsersAsksAtTheLogOnAndDropsThePasswordTypedBefore) {
    // Makes the database beforehand without giving an administrator password, so the question has
    // to come from the log-on attempt and not from the first start.
    LocalDatabase::bringUp(local_.cluster, local_.database);
    ASSERT_TRUE(dm_->LocalDatabaseExists());
    MsgBoxRecorder messages;
    TLogonForm logon(*dm_);
    logon.show();
    QApplication::processEvents();
    logon.txtMA_DV2->setEditText("DEMO");
    logon.txtTen->setEditText("ADMIN");
    logon.txtMatKhau->setText("gõ trước");
    int asked = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TAdminPasswordForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        ++asked;
        typeKeys(form->txtMatKhau, "Đủ tám ký tự");
        typeKeys(form->txtNhapLai, "Đủ tám ký tự");
        form->btChapNhan->click();
    });
    driver.start(20);
    // The click returns only after the password dialog it opens has ended, which is why the driver
    // is already running.
    logon.btChapNhan->click();
    driver.stop();
    EXPECT_EQ(asked, 1);
    // The streamed text is evaluated only when the check fails, and then the list has a first
    // element, so front() is never called on an empty one.
    EXPECT_TRUE(messages.requests.empty()) << messages.requests.front().text.toStdString();
    EXPECT_EQ(logon.result(), QDialog::Accepted);
    EXPECT_EQ(dm_->M_UserName, "ADMIN");
}
