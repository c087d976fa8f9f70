/*
 * Sends real key presses to the catalogue form and the list form, and checks the effect on the
 * table, the focus and the message boxes. Keys go through the navigator, so a hidden or disabled
 * button also disarms its key. The two forms differ on leaving: with an open edit the catalogue
 * form asks whether to save, and Yes posts, No cancels and Cancel stays, while the list form
 * cancels without asking. The data set is shared and outlives the form, so after closing it must
 * be back in browse state.
 */
#include "formtesting.h"
#include "msgboxrecorder.h"
#include "samplecatalogueform.h"
#include "sampletables.h"
#include "tbasedmform.h"
#include "tbaseeditform.h"
#include "tdbwznavigator.h"
#include "twzgrid.h"
#include "twzgridview.h"
#include "twzmemtablemodel.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The form keeps a pointer to the table. It is declared after the table and so destroyed before
// it.
class BaseEditFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQtApp();
        table = makeCatalogue();
        form = std::make_unique<SampleCatalogueForm>(table.get());
        showActive(*form);
        form->txtTEN_HIEU->setFocus();
    }
    std::unique_ptr<TWzKbmMemTable> table;
    std::unique_ptr<SampleCatalogueForm> form;
};

TEST_F(BaseEditFormTest, FunctionKeysDriveTheNavigator) {
    pressKey(*form, Qt::Key_PageDown);
    EXPECT_EQ(table->RecNo(), 2);
    EXPECT_EQ(form->txtMA_HIEU->text(), "B02");
    pressKey(*form, Qt::Key_PageUp);
    EXPECT_EQ(table->RecNo(), 1);

    pressKey(*form, Qt::Key_F3);
    EXPECT_EQ(table->State(), DataSetState::Edit);
    form->txtTEN_HIEU->setFocus();
    // insert() replaces the selection, so the old name is overwritten and not extended.
    form->txtTEN_HIEU->selectAll();
    form->txtTEN_HIEU->insert("Sở Tài chính tỉnh");
    pressKey(*form, Qt::Key_F2);
    EXPECT_EQ(table->State(), DataSetState::Browse);
    EXPECT_EQ(table->FieldByName("TEN_HIEU").asText(), "Sở Tài chính tỉnh");
    EXPECT_EQ(form->focusWidget(), form->DBWZNavigator1->GetButtons(nbInsert)) << "ready for the next record";

    pressKey(*form, Qt::Key_F4);
    EXPECT_EQ(table->State(), DataSetState::Insert);
    pressKey(*form, Qt::Key_F7); // nbNewItem is hidden: nothing happens
    EXPECT_EQ(table->State(), DataSetState::Insert);
}

TEST_F(BaseEditFormTest, DeleteKeyOnlyWhenTheButtonShowsAndIsEnabled) {
    // Answers Yes to whatever is asked, so a delete that got as far as its question would go
    // through. The rows kept below therefore show that the key itself was stopped.
    MsgBoxRecorder yes(MsgResult::Yes);
    // This set has no nbDelete, so F6 has no visible button to click.
    form->DBWZNavigator1->SetVisibleButtons({nbFirst, nbNext, nbInsert, nbPost, nbClose});
    QWidget* focusBefore = QApplication::focusWidget();
    pressKey(*form, Qt::Key_F6);
    EXPECT_EQ(table->RecordCount(), 4);
    EXPECT_EQ(QApplication::focusWidget(), focusBefore);

    form->DBWZNavigator1->SetVisibleButtons(kDefaultVisibleButtons);
    // The button is visible again but disabled, which must stop the key just as well.
    form->DBWZNavigator1->SetDeleteDisabled(true);
    pressKey(*form, Qt::Key_F6);
    EXPECT_EQ(table->RecordCount(), 4);

    form->DBWZNavigator1->SetDeleteDisabled(false);
    pressKey(*form, Qt::Key_F6);
    EXPECT_EQ(table->RecordCount(), 3);
    // One question for three presses of F6: the first two did not even ask.
    EXPECT_EQ(yes.requests.size(), 1u);
}

TEST_F(BaseEditFormTest, CtrlEnterStaysWhileShiftEnterMovesOn) {
    // The focus starts on the code, stays there on Ctrl+Enter, goes to the name on Shift+Enter,
    // back with Up, and forward again with Ctrl+Shift+Enter.
    form->txtMA_HIEU->setFocus();
    pressKey(*form, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(form->txtMA_HIEU->hasFocus());
    pressKey(*form, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(form->txtTEN_HIEU->hasFocus());
    pressKey(*form, Qt::Key_Up);
    EXPECT_TRUE(form->txtMA_HIEU->hasFocus());
    pressKey(*form, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(form->txtTEN_HIEU->hasFocus());
}

TEST_F(BaseEditFormTest, CancelToTheSaveQuestionKeepsTheFormAndTheNewRow) {
    pressKey(*form, Qt::Key_F4);
    MsgBoxRecorder cancel(MsgResult::Cancel);
    pressKey(*form, Qt::Key_Escape);
    ASSERT_EQ(cancel.requests.size(), 1u);
    EXPECT_EQ(cancel.requests[0].text, "Có ghi lại không?");
    EXPECT_EQ(cancel.requests[0].defaultButton, MsgDefault::Yes);
    EXPECT_TRUE(form->isVisible());
    // Cancel applies to leaving, not to the row: the insert stays open and can be completed.
    EXPECT_EQ(table->State(), DataSetState::Insert);

    // A button ignores Esc, so the key would travel on to the dialog, which closes on it.
    form->DBWZNavigator1->GetButtons(nbPost)->setFocus();
    pressKey(*form, Qt::Key_Escape);
    // Exactly one more question, so the key is handled once even though the focused button passes
    // it on.
    EXPECT_EQ(cancel.requests.size(), 2u);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(table->State(), DataSetState::Insert);
}

TEST_F(BaseEditFormTest, YesToTheSaveQuestionPostsAndCloses) {
    pressKey(*form, Qt::Key_F4);
    form->txtMA_HIEU->setFocus();
    QTest::keyClicks(form->txtMA_HIEU, "D04");
    MsgBoxRecorder yes(MsgResult::Yes);
    pressKey(*form, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(table->State(), DataSetState::Browse);
    // The sample has 4 rows, so posting the new one makes 5, and it is the current row.
    EXPECT_EQ(table->RecordCount(), 5);
    EXPECT_EQ(table->FieldByName("MA_HIEU").asText(), "D04");
}

TEST_F(BaseEditFormTest, NoToTheSaveQuestionClosesAndLeavesNoHalfDoneRow) {
    pressKey(*form, Qt::Key_F3);
    form->txtTEN_HIEU->setFocus();
    // Moves the cursor to the end without selecting, so the text is appended and the edit is left
    // half done.
    form->txtTEN_HIEU->end(false);
    form->txtTEN_HIEU->insert(" (sửa dở)");
    MsgBoxRecorder no(MsgResult::No);
    pressKey(*form, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(no.requests.size(), 1u);
    EXPECT_EQ(table->State(), DataSetState::Browse) << "the shared data set is not left in edit state";
    EXPECT_EQ(table->FieldByName("TEN_HIEU").asText(), "Sở Tài chính");
}

TEST_F(BaseEditFormTest, ClosingWithoutAPendingRowAsksNothing) {
    MsgBoxRecorder recorder;
    pressKey(*form, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(recorder.requests.empty());
}

TEST(TBaseDmForm, EscClosesWithoutAQuestionAndCancelsAnOpenEdit) {
    ensureQtApp();
    auto table = makeCatalogue();
    TBaseDmForm form;
    // The table is declared before the form, so it still exists when the form is destroyed.
    form.SrcDm->SetDataSet(table.get());
    showActive(form);
    EXPECT_EQ(form.GrdBaseDmView->model()->rowCount(), 4);
    // With the focus on a button, the grid cannot be the one that moves the row, so the step to
    // row 2 comes from the form's handling of PageDown.
    form.DBWZNavigator1->GetButtons(nbClose)->setFocus();
    pressKey(form, Qt::Key_PageDown);
    EXPECT_EQ(table->RecNo(), 2);
    pressKey(form, Qt::Key_F3); // not a key of the list form
    EXPECT_EQ(table->State(), DataSetState::Browse);

    // The edit is opened on the table itself because F3 does not start one on this form.
    table->Edit();
    table->FieldByName("TEN_HIEU").setValue("dở dang");
    MsgBoxRecorder recorder;
    pressKey(form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(recorder.requests.empty());
    EXPECT_EQ(table->State(), DataSetState::Browse);
    // The second row has its old name again, so Esc cancelled the edit and did not post it.
    EXPECT_EQ(table->FieldByName("TEN_HIEU").asText(), "Bệnh viện tỉnh");
}

TEST(TBaseDmForm, TheNewItemLineAsksTheNavigatorToInsert) {
    ensureQtApp();
    auto table = makeCatalogue();
    TBaseDmForm form;
    form.SrcDm->SetDataSet(table.get());
    EXPECT_EQ(form.GrdBaseDm->NewItemBar()->text(), "Kích chuột vào đây để nhập mới");
    form.GrdBaseDm->NewItemBar()->click();
    EXPECT_EQ(table->State(), DataSetState::Insert);
    // Back to browse state, so that a second insert would show as a change of state.
    table->Cancel();
    form.DBWZNavigator1->SetInsertDisabled(true);
    // The line goes through the navigator, so disabling insert there stops this click as well.
    form.GrdBaseDm->NewItemBar()->click();
    EXPECT_EQ(table->State(), DataSetState::Browse);
}

} // namespace
