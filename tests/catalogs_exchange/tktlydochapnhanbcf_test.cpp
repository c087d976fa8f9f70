/*
 * Tests the step that asks for a reason before a report with warnings is accepted. The plain
 * functions that decide whether to ask, build the text and trim the reason are checked without a
 * window. The dialog is then driven through its named child widgets, once shown directly and once
 * through the blocking ask call. Message boxes go to a recorder, so none can halt the run.
 */
#include "msgbox.h"
#include "tktlydochapnhanbcf.h"
#include "tktreasonstep.h"
#include "tktrulecheck.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Returns the application object, creating it on first use, so the dialog tests work in any order
// and alongside others that already made one.
QApplication& qtApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    // The platform is read when QApplication is built, so it has to be set before. A value chosen
    // by the caller is respected.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "catalogs-exchange-tests";
    static char* argv[] = {name, nullptr};
    return *new QApplication(argc, argv); // outlives every static of the test program
}

// Keeps the message boxes the dialog would show, answering OK.
struct ShownBoxes {
    // Puts its own handler in place and remembers the previous one, which the destructor sets
    // back; the handler captures this object and must not outlive it.
    ShownBoxes() {
        previous = SetMsgBoxHandler([this](const MsgBoxRequest& request) {
            boxes.push_back(request);
            return MsgResult::Ok;
        });
    }
    ~ShownBoxes() { SetMsgBoxHandler(previous); }
    std::vector<MsgBoxRequest> boxes;
    MsgBoxHandler previous;
};

// Runs `step` on the modal dialog once it is shown.
void whenShown(std::function<void(QWidget*)> step) {
    // The timer fires only once an event loop runs, and that is the dialog's own loop. Call this
    // before the blocking call that opens the dialog.
    QTimer::singleShot(0, [step] { step(QApplication::activeModalWidget()); });
}

} // namespace

TEST(TktReasonStep, AsksOnlyForWarningsWithoutErrorsOutsideDeveloperMode) {
    TktRuleCheckResult warnings;
    warnings.lSoCanhBao = 2;
    // Keeps the 2 warnings and adds an error, to show that an error rules the question out even
    // when warnings exist.
    TktRuleCheckResult errors = warnings;
    errors.lXmlLoi = true;
    errors.lSoLoi = 1;
    TktRuleCheckResult clean;
    // The first call is the one combination that asks; each of the others changes a single
    // condition from it.
    EXPECT_TRUE(TktReasonStep::needed(true, warnings, false));
    EXPECT_FALSE(TktReasonStep::needed(false, warnings, false));
    EXPECT_FALSE(TktReasonStep::needed(true, warnings, true));
    EXPECT_FALSE(TktReasonStep::needed(true, errors, false));
    EXPECT_FALSE(TktReasonStep::needed(true, clean, false));
    EXPECT_EQ(TktReasonStep::warningsText(2, "a\r\nb\r\n"), "Báo cáo có 2 cảnh báo:\r\na\r\nb\r\n");
    EXPECT_EQ(TktReasonStep::reason(" \t\r\n Số liệu đã đối chiếu \r\n"), "Số liệu đã đối chiếu");
    // Text of nothing but white space gives no reason at all, not an empty one.
    EXPECT_FALSE(TktReasonStep::reason(" \t\r\n "));
}

TEST(TLyDoChapNhanBCF, RefusesABlankReasonAndStaysOpen) {
    qtApp();
    ShownBoxes shown;
    TLyDoChapNhanBCF dialog(1, "  [CẢNH BÁO] Tổng khác 0  (trái=0, phải=0)\r\n        {1.1.230.n0}!=0\r\n");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Nhập lý do chấp nhận báo cáo");
    auto* warnings = dialog.findChild<QPlainTextEdit*>("mCanhBao");
    auto* reason = dialog.findChild<QPlainTextEdit*>("mLyDo");
    ASSERT_TRUE(warnings && reason);
    EXPECT_TRUE(warnings->isReadOnly());
    EXPECT_FALSE(reason->isReadOnly());
    // The text goes in with \r\n, but the edit field gives its lines back with \n alone.
    EXPECT_EQ(
        warnings->toPlainText(),
        "Báo cáo có 1 cảnh báo:\n  [CẢNH BÁO] Tổng khác 0  (trái=0, phải=0)\n        {1.1.230.n0}!=0\n");
    EXPECT_EQ(dialog.findChildren<QLabel*>().first()->text(), "Lý do chấp nhận báo cáo:");

    reason->setPlainText("   \n  ");
    dialog.findChild<QPushButton*>("btChapNhan")->click();
    ASSERT_EQ(shown.boxes.size(), 1u);
    EXPECT_EQ(shown.boxes[0].text, "Phải nhập lý do chấp nhận báo cáo mới được kết xuất");
    EXPECT_EQ(shown.boxes[0].dialogType, MsgType::Error);
    EXPECT_EQ(shown.boxes[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(shown.boxes[0].caption, "Chú ý");
    EXPECT_TRUE(dialog.isVisible());
    // Rejected is also the result a QDialog starts with, so it is the visibility check that proves
    // the dialog stayed open.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    reason->setPlainText("  Đã đối chiếu với đơn vị  \n");
    dialog.findChild<QPushButton*>("btChapNhan")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // The blanks and the line break around the typed reason are gone.
    EXPECT_EQ(dialog.reason(), "Đã đối chiếu với đơn vị");
}

TEST(TLyDoChapNhanBCF, AskGivesTheReasonOrNothingWhenTheUserGivesUp) {
    qtApp();
    ShownBoxes shown;
    // Queued first, because ask does not return until the dialog closes.
    whenShown([](QWidget* dialog) {
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPlainTextEdit*>("mLyDo")->setPlainText("Lý do");
        dialog->findChild<QPushButton*>("btChapNhan")->click();
    });
    EXPECT_EQ(TLyDoChapNhanBCF::ask(3, "x\r\n"), "Lý do");

    whenShown([](QWidget* dialog) {
        ASSERT_NE(dialog, nullptr);
        // Text is typed before leaving, to prove that giving up discards it instead of returning
        // it.
        dialog->findChild<QPlainTextEdit*>("mLyDo")->setPlainText("Lý do bị bỏ");
        dialog->findChild<QPushButton*>("btQuayRa")->click();
    });
    EXPECT_EQ(TLyDoChapNhanBCF::ask(3, "x\r\n"), std::nullopt);
    EXPECT_TRUE(shown.boxes.empty());
}
