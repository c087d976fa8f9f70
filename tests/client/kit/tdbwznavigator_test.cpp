/*
 * Clicks the buttons of a navigator bar bound to an in-memory catalogue and checks what happens to
 * the table, the buttons and the questions asked. The table feeds the model, the model feeds the
 * bar, and a click travels back the same way to move, post, delete or cancel. Message boxes are
 * answered by a MsgBoxRecorder that must exist before the click which asks, and which keeps each
 * request for checking. The fixture's four-row catalogue is rebuilt for each test, so edits do not
 * carry over.
 */
#include "formtesting.h"
#include "msgboxrecorder.h"
#include "sampletables.h"
#include "tdbwznavigator.h"
#include "twzmemtablemodel.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Members are destroyed in reverse order: the bar goes first, then the model, then the table.
// Neither the bar nor the model therefore outlives what it was bound to, and a new member should
// keep that order.
class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        table = makeCatalogue();
        source.SetDataSet(table.get());
        nav.SetDataSource(&source);
    }

    // Qt ignores click() on a disabled button, so this path also depends on the enabling being up
    // to date. Tests that must reach the action whatever the button's state call BtnClick
    // directly.
    void click(TWZNavigateBtn button) { nav.GetButtons(button)->click(); }

    QApplication& app = ensureQtApp(); // before the widgets below
    std::unique_ptr<TWzKbmMemTable> table;
    TWzMemTableModel source;
    TDBWZNavigator nav;
};

TEST_F(NavigatorTest, HasItsButtonsWithCaptionsHintsAndVersion) {
    EXPECT_EQ(nav.objectName(), "DBWZNavigator1");
    EXPECT_EQ(nav.GetButtons(nbInsert)->objectName(), "nbInsert");
    EXPECT_EQ(nav.GetButtons(nbFirst)->text(), "Đầ&u");
    EXPECT_EQ(nav.GetButtons(nbPost)->text(), "&Ghi (F2)");
    EXPECT_EQ(nav.GetButtons(nbGotoBookMark)->toolTip(), "Goto bookmark");
    // Exactly one of the two may be hidden; the next check says which.
    EXPECT_FALSE(nav.GetButtons(nbCancel)->isHidden() == nav.GetButtons(nbPost)->isHidden());
    EXPECT_TRUE(nav.GetButtons(nbCancel)->isHidden());
    EXPECT_EQ(nav.VersionText(), "1.0.0.0");

    // The list holds one empty string per button, and just the entry for nbInsert is filled. The
    // others stay empty and must fall back to their defaults.
    QStringList captions(kNavButtonCount);
    captions[nbInsert] = "Mới (Bấm phím F4)";
    nav.SetCaptions(captions);
    EXPECT_EQ(nav.GetButtons(nbInsert)->text(), "Mới (Bấm phím F4)");
    EXPECT_EQ(nav.GetButtons(nbEdit)->text(), "Sửa (F3)") << "an empty line keeps the default caption";
    nav.SetShowCaption(false);
    EXPECT_EQ(nav.GetButtons(nbEdit)->text(), "");

    nav.SetVisibleButtons({nbInsert, nbEdit});
    EXPECT_TRUE(nav.GetButtons(nbFirst)->isHidden());
    EXPECT_FALSE(nav.IsUsable(nbFirst));
    EXPECT_TRUE(nav.IsUsable(nbInsert));
}

TEST_F(NavigatorTest, FollowsTheDataSetForEnabling) {
    // A fresh table stands on its first row, so there is nowhere to go back to but there are rows
    // ahead. Last() turns this round.
    EXPECT_FALSE(nav.GetButtons(nbFirst)->isEnabled());
    EXPECT_TRUE(nav.GetButtons(nbNext)->isEnabled());
    table->Last();
    EXPECT_TRUE(nav.GetButtons(nbFirst)->isEnabled());
    EXPECT_FALSE(nav.GetButtons(nbNext)->isEnabled());
    table->Edit();
    EXPECT_TRUE(nav.GetButtons(nbCancel)->isEnabled());
    EXPECT_FALSE(nav.GetButtons(nbRefresh)->isEnabled());
    table->Cancel();

    // The table is still open but has no row, so actions that need a current row go off while
    // inserting stays possible.
    table->EmptyTable();
    for (TWZNavigateBtn b : {nbDelete, nbEdit, nbPost})
        EXPECT_FALSE(nav.GetButtons(b)->isEnabled()) << int(b);
    EXPECT_TRUE(nav.GetButtons(nbInsert)->isEnabled());

    table->Close();
    EXPECT_FALSE(nav.GetButtons(nbInsert)->isEnabled());
    EXPECT_TRUE(nav.GetButtons(nbClose)->isEnabled());
    // Set while the table is closed and followed by Open(), so the disabled insert button at the
    // end comes from read-only and not from the closed state.
    source.SetReadOnly(true);
    table->Open();
    EXPECT_FALSE(nav.GetButtons(nbInsert)->isEnabled());
}

TEST_F(NavigatorTest, AMoveAsksBeforeLeavingAnEditedRow) {
    struct Case {
        int answer;
        int recNoAfter;
        const char* nameAfter; // of row 1
    };
    // Yes posts the edit and moves on to row 2. No drops the edit, so row 1 has its old name
    // again, and still moves to row 2. Cancel stays on row 1 with the new text still pending.
    for (const Case& c : std::vector<Case>{{MsgResult::Yes, 2, "Đã sửa"},
                                           {MsgResult::No, 2, "Sở Tài chính"},
                                           {MsgResult::Cancel, 1, "Đã sửa"}}) {
        // Each pass needs an unedited row 1. The assignment destroys the previous table, so the
        // model has to be bound to the new one before anything else uses it.
        table = makeCatalogue();
        source.SetDataSet(table.get());
        table->Edit();
        table->FieldByName("TEN_HIEU").setValue("Đã sửa");
        MsgBoxRecorder recorder(c.answer);
        click(nbNext);
        ASSERT_EQ(recorder.requests.size(), 1u);
        EXPECT_EQ(recorder.requests[0].text, "Có ghi lại không?");
        EXPECT_EQ(recorder.requests[0].buttons, MsgButtons::Yes | MsgButtons::No | MsgButtons::Cancel);
        EXPECT_EQ(recorder.requests[0].defaultButton, MsgDefault::Yes);
        EXPECT_EQ(recorder.requests[0].caption, "Chú ý");
        EXPECT_EQ(table->RecNo(), c.recNoAfter) << c.answer;
        // RowAt counts from 0 while RecNo counts from 1, so this is record 1. In the Cancel case
        // it reads the text that has not been posted yet.
        EXPECT_EQ(table->RowAt(0)[1].asText(), c.nameAfter) << c.answer;
        EXPECT_EQ(nav.LastCheckEdit(), c.answer);
    }
    // Nothing pending: no question.
    table->Cancel();
    MsgBoxRecorder recorder;
    click(nbLast);
    EXPECT_TRUE(recorder.requests.empty());
}

TEST_F(NavigatorTest, DeletesOnlyAfterAClearYes) {
    // None stands beside No here: a question that ends without an answer must keep the row just as
    // a refusal does.
    for (int answer : {MsgResult::No, MsgResult::None}) {
        MsgBoxRecorder recorder(answer);
        click(nbDelete);
        ASSERT_EQ(recorder.requests.size(), 1u);
        EXPECT_EQ(recorder.requests[0].text, "Có chắc chắn xóa không?");
        EXPECT_EQ(recorder.requests[0].defaultButton, MsgDefault::No);
        EXPECT_EQ(recorder.requests[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(table->RecordCount(), 4);
    }
    // One recorder covers both deletions. The first asks and takes the count from 4 to 3; the
    // second, with confirmation off, takes it to 2 and leaves the number of requests at one.
    MsgBoxRecorder yes(MsgResult::Yes);
    click(nbDelete);
    EXPECT_EQ(table->RecordCount(), 3);
    nav.SetConfirmDelete(false);
    click(nbDelete);
    EXPECT_EQ(table->RecordCount(), 2);
    EXPECT_EQ(yes.requests.size(), 1u);
}

TEST_F(NavigatorTest, TheOwnSavePostsAndShowsTheNoticeForHalfASecond) {
    table->Edit();
    table->FieldByName("TEN_HIEU").setValue("Sở Tài chính mới");
    QString noticeText;
    // The click below blocks while the notice is up, so the text is read by a timer that fires 100
    // ms into that wait. If the wait ran no event loop, noticeText would stay empty and the check
    // would fail.
    QTimer::singleShot(100, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "WaitNote" && w->isVisible())
                noticeText = w->findChild<QLabel*>("WaitNoteText")->text();
    });
    QElapsedTimer clock;
    clock.start();
    click(nbPost);
    // The notice lasts half a second; the bound of 450 ms leaves 50 ms for timer inaccuracy.
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_EQ(noticeText, " Đã thực hiện xong ");
    EXPECT_EQ(table->State(), DataSetState::Browse);
    EXPECT_EQ(table->FieldByName("TEN_HIEU").asText(), "Sở Tài chính mới");
}

TEST_F(NavigatorTest, HandlersReplaceDefaultsAndHooksRunAroundThem) {
    std::vector<std::string> calls;
    nav.SetOnBtn(nbInsert, [&] { calls.push_back("insert"); });
    // The hooks log the button's enum value, which for nbInsert is 9, hence "before 9" in the
    // expected list.
    nav.BeforeAction = [&](TWZNavigateBtn b) { calls.push_back("before " + std::to_string(b)); };
    nav.AfterAction = [&](TWZNavigateBtn b) { calls.push_back("after " + std::to_string(b)); };
    nav.OnClick = [&](TWZNavigateBtn b) { calls.push_back("click " + std::to_string(b)); };
    click(nbInsert);
    EXPECT_EQ(calls, (std::vector<std::string>{"before 9", "insert", "after 9", "click 9"}));
    EXPECT_EQ(table->RecordCount(), 4) << "no default insert";

    // A closed data set runs nothing but OnClick.
    calls.clear();
    table->Close();
    // Called directly because closing the table disables the button, and click() would then do
    // nothing at all. The insert handler is still set, so its absence from the log shows that it
    // was skipped.
    nav.BtnClick(nbInsert);
    EXPECT_EQ(calls, (std::vector<std::string>{"click 9"}));
}

TEST_F(NavigatorTest, CloseClosesTheFormOnlyWhenTheBarSitsOnIt) {
    QDialog direct;
    // Declared after its parent, so it is destroyed first and removes itself from the dialog. In
    // the opposite order the dialog would delete an object that lives on the stack.
    TDBWZNavigator onForm(&direct);
    onForm.SetDataSource(&source);
    showActive(direct);
    onForm.GetButtons(nbClose)->click();
    EXPECT_FALSE(direct.isVisible());

    QDialog form;
    auto* panel = new QWidget(&form);
    auto* onPanel = new TDBWZNavigator(panel);
    onPanel->SetDataSource(&source);
    showActive(form);
    // The bar's parent is now the panel and not the dialog, so the same button must leave the
    // dialog open.
    onPanel->GetButtons(nbClose)->click();
    EXPECT_TRUE(form.isVisible());

    // Even over a closed data set the form can be left.
    table->Close();
    showActive(direct);
    onForm.GetButtons(nbClose)->click();
    EXPECT_FALSE(direct.isVisible());
}

TEST_F(NavigatorTest, BookmarkReturnsToTheMarkedRow) {
    table->SetRecNo(2);
    EXPECT_FALSE(nav.GetButtons(nbGotoBookMark)->isEnabled());
    nav.BtnClick(nbSetBookmark);
    EXPECT_TRUE(nav.GetButtons(nbGotoBookMark)->isEnabled());
    table->Last();
    nav.BtnClick(nbGotoBookMark);
    EXPECT_EQ(table->RecNo(), 2);
    // Going to the bookmark uses it up: the button is disabled again until a new one is set.
    EXPECT_FALSE(nav.GetButtons(nbGotoBookMark)->isEnabled());
}

} // namespace
