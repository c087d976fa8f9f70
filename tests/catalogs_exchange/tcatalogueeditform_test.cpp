/*
 * Exercises the catalogue editing forms for units, budget items, accounts, activities, blocks and
 * funding sources, with real key presses and navigator clicks against a database session. Each
 * fixture seeds its rows, a form edits them through the datasets of the shared data module `dm_`,
 * and the outcome is checked twice: in the dataset's state and by SQL on the stored rows. A
 * message recorder or a modal handler has to be in place before the key or click that brings up
 * the window, or nothing would answer it. Because the datasets outlive a form, several tests also
 * check that a closed form leaves nothing pending in them.
 */
#include "cataloguesession.h"
#include "newsubordinateunit.h"
#include "tcatalogueeditform.h"
#include "tdbwznavigator.h"
#include "tviewtimform.h"
#include "twzdblookupform.h"
#include "twzgrid.h"
#include "twzgridview.h"
#include "twzmemtablemodel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Edit boxes are found by object name, "txt" plus the column name. The result is null when the
// form has no such box.
QLineEdit* box(QWidget& form, const char* field) {
    return form.findChild<QLineEdit*>(QStringLiteral("txt") + field);
}

// Puts text into a box as the user types it, the box focused.
void typeInto(QLineEdit* edit, const QString& text) {
    // Focus comes first because key events and the form's leave-the-box checks depend on it.
    // Selecting all and pressing Delete empties the box, so an empty `text` simply clears it.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    bool ascii = true;
    // One character outside ASCII, as in most Vietnamese names, sends the whole text down the
    // insert path.
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(edit, text); // through the box's validator, key by key
    else
        edit->insert(text);
    QCoreApplication::processEvents();
}

} // namespace

// The form is built after the session is up and destroyed before the session goes down, because it
// works on the session's data module.
class UnitCatalogue : public CatalogueSession {
protected:
    void seed() override {
        // DV2 and DV3 are both on the national list, but the unit's own catalogue holds just DV3.
        // So DV2 is a valid code to add, DV3 a duplicate, and other codes are unknown.
        exec("INSERT INTO public.dmdv(ma_dv2, ten_cq1, ten_cq2) VALUES ('DV2', 'SỞ TÀI CHÍNH B', 'TRƯỜNG "
             "THPT A'), "
             "('DV3', 'SỞ TÀI CHÍNH B', 'BỆNH VIỆN TỈNH')");
        exec("INSERT INTO kveth.dmkhoi(ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('DV1', $1, 'K1', 'Khối giáo "
             "dục'), "
             "('DV1', $1, 'K2', 'Khối y tế')");
        exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu, ten_rg, ma_khoi, loai_dv) VALUES "
             "('DV1', $1, 'DV3', 'BỆNH VIỆN TỈNH', 'BVT', 'K2', 2)");
    }

    void SetUp() override {
        CatalogueSession::SetUp();
        form_ = std::make_unique<TDMDVForm>();
        showActive(*form_);
    }
    void TearDown() override {
        // The form must go before the session whose datasets it uses.
        form_.reset();
        CatalogueSession::TearDown();
    }

    // F4, then the unit code and the names as typed.
    void insertUnit(const QString& code, const QString& name, const QString& shortName) {
        // The ASSERTs here return from this helper only; the calling test carries on after a
        // failure.
        pressKey(*form_, Qt::Key_F4);
        ASSERT_EQ(dm_->qdDMDV.State(), DataSetState::Insert);
        ASSERT_EQ(QApplication::focusWidget(), box(*form_, "MA_HIEU"));
        typeInto(box(*form_, "MA_HIEU"), code);
        // Return leaves the code box, which starts the lookup of the code. The names are typed
        // after it has settled, or the national name would replace them.
        pressKey(*form_, Qt::Key_Return);
        settle();
        typeInto(box(*form_, "TEN_HIEU"), name);
        typeInto(box(*form_, "TEN_RG"), shortName);
    }

    std::unique_ptr<TDMDVForm> form_;
};

TEST_F(UnitCatalogue, OpensDisabledOnTheFirstUnitWithItsBlockName) {
    EXPECT_EQ(form_->windowTitle(), "Danh mục đơn vị");
    // DV3 is the one seeded unit, and its block K2 supplies the name on the next line.
    EXPECT_EQ(box(*form_, "MA_HIEU")->text(), "DV3");
    EXPECT_EQ(form_->BlockName()->text(), "Khối y tế");
    for (const char* field : {"MA_HIEU", "TEN_HIEU", "TEN_RG", "MA_KHOI"})
        EXPECT_FALSE(box(*form_, field)->isEnabled()) << field;
    EXPECT_EQ(form_->findChild<QWidget*>("txtMA_CBQL"), nullptr);
}

TEST_F(UnitCatalogue, ANationalCodeReplacesTheTypedNameAndPostWritesTheUnit) {
    insertUnit("dv2", "Tên gõ tay", "THPT A");
    // The code was typed in lower case and is turned to capitals. The typed name is still there
    // because it was entered after the lookup.
    EXPECT_EQ(box(*form_, "MA_HIEU")->text(), "DV2");
    EXPECT_EQ(box(*form_, "TEN_HIEU")->text(), "Tên gõ tay");
    // Leaving the code box again with its valid code puts the national name back over the typed one.
    box(*form_, "MA_HIEU")->setFocus();
    pressKey(*form_, Qt::Key_Tab);
    settle();
    EXPECT_EQ(box(*form_, "TEN_HIEU")->text(), "TRƯỜNG THPT A");
    typeInto(box(*form_, "MA_KHOI"), "k1");
    MsgBoxRecorder messages;
    pressKey(*form_, Qt::Key_Tab);
    settle();
    EXPECT_EQ(form_->BlockName()->text(), "Khối giáo dục");
    // A forward Tab out of the last box goes straight to Post, so Return on the next line saves.
    EXPECT_EQ(QApplication::focusWidget(), form_->DBWZNavigator1->GetButtons(nbPost)) << "forwards to Post";
    pressKey(*form_, Qt::Key_Return);
    settle();
    // The streamed text is evaluated only when the check fails, and then the list has a first
    // entry.
    EXPECT_TRUE(messages.requests.empty()) << messageTexts(messages).front().toStdString();
    // The stored name is the national one, not the one typed by hand.
    EXPECT_EQ(
        stored("SELECT ten_hieu || '|' || ten_rg || '|' || ma_khoi FROM kveth.dmdv WHERE ma_hieu = 'DV2'"),
        "TRƯỜNG THPT A|THPT A|K1");
    // Asks the form for its own focus widget, which does not depend on the window being active.
    EXPECT_EQ(form_->focusWidget(), form_->DBWZNavigator1->GetButtons(nbInsert));
    EXPECT_TRUE(box(*form_, "MA_HIEU")->isEnabled()) << "a non-empty catalogue stays editable";
}

TEST_F(UnitCatalogue, AnEmptyShortNameIsRefusedAndNothingIsWritten) {
    insertUnit("DV2", "Trường", "");
    MsgBoxRecorder messages;
    pressKey(*form_, Qt::Key_F2);
    ASSERT_EQ(messageTexts(messages), std::vector<QString>{"Chưa vào tên rút gọn"});
    EXPECT_EQ(messages.requests[0].dialogType, MsgType::Error);
    EXPECT_EQ(QApplication::focusWidget(), box(*form_, "TEN_RG"));
    EXPECT_EQ(dm_->qdDMDV.State(), DataSetState::Insert);
    // The one row is the seeded DV3.
    EXPECT_EQ(stored("SELECT count(*) FROM kveth.dmdv"), "1");

    // Two blanks count as a short name and are stored untrimmed. The message count stays at 1
    // because the same recorder is still running.
    typeInto(box(*form_, "TEN_RG"), "  ");
    pressKey(*form_, Qt::Key_F2);
    EXPECT_EQ(messages.requests.size(), 1u) << "blanks pass";
    EXPECT_EQ(stored("SELECT '[' || ten_rg || ']' FROM kveth.dmdv WHERE ma_hieu = 'DV2'"), "[  ]");
}

TEST_F(UnitCatalogue, ADuplicateCodeShowsTheRefusalAndKeepsTheRow) {
    insertUnit("DV3", "Trùng mã", "Trùng");
    MsgBoxRecorder messages;
    pressKey(*form_, Qt::Key_F2);
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(messages.requests[0].text.contains("trùng")) << messages.requests[0].text.toStdString();
    // The refused record stays open with its text in the boxes, so the user can correct it.
    EXPECT_NE(dm_->qdDMDV.State(), DataSetState::Browse);
    EXPECT_TRUE(dm_->qdDMDV.UpdatesPending());
    EXPECT_EQ(box(*form_, "TEN_RG")->text(), "Trùng");
    // Joining the short names shows in one check that DV3 was not overwritten and that no second
    // row was added.
    EXPECT_EQ(stored("SELECT string_agg(ten_rg, ',') FROM kveth.dmdv"), "BVT");
    EXPECT_NE(QApplication::focusWidget(), form_->DBWZNavigator1->GetButtons(nbInsert));
}

// Asking "Có ghi lại không?" about a record the server has just refused could only send it again: every way
// out leaves without it, and nothing of it stays pending in the data module's shared catalogue.
TEST_F(UnitCatalogue, EveryWayOutAfterARefusedSaveDropsTheRecordWithoutAskingAgain) {
    // The three ways out reach the form differently: a button click, a key press and a plain
    // window close.
    const std::vector<std::pair<const char*, std::function<void(TDMDVForm&)>>> exits = {
        {"Thoát", [](TDMDVForm& f) { f.DBWZNavigator1->GetButtons(nbClose)->click(); }},
        {"Esc", [](TDMDVForm& f) { pressKey(f, Qt::Key_Escape); }},
        {"close box", [](TDMDVForm& f) { f.close(); }},
    };
    for (const auto& [way, leave] : exits) {
        // The first pass uses the form from SetUp. Later passes build their own, since each pass
        // destroys its form at the end.
        if (!form_) {
            form_ = std::make_unique<TDMDVForm>();
            showActive(*form_);
        }
        insertUnit("DV3", "Trùng mã", "Trùng");
        {
            // This recorder ends with its block, so a message shown on leaving is counted by the
            // next one alone.
            MsgBoxRecorder refusal;
            pressKey(*form_, Qt::Key_F2);
            ASSERT_EQ(refusal.requests.size(), 1u) << way;
        }
        // Answers Yes on purpose: if the form did ask, the answer would send the refused record
        // again.
        MsgBoxRecorder yes(MsgResult::Yes);
        leave(*form_);
        settle();
        EXPECT_TRUE(yes.requests.empty()) << way << ": " << yes.requests.front().text.toStdString();
        EXPECT_FALSE(form_->isVisible()) << way;
        // The dataset is shared and outlives the form, so a leftover record would also spoil the
        // next pass.
        EXPECT_EQ(dm_->qdDMDV.State(), DataSetState::Browse) << way;
        EXPECT_FALSE(dm_->qdDMDV.UpdatesPending()) << way;
        form_.reset();
    }
    EXPECT_EQ(stored("SELECT string_agg(ten_rg, ',') FROM kveth.dmdv"), "BVT");
}

TEST_F(UnitCatalogue, ARecordChangedAfterItsRefusalIsAskedAboutOnLeaving) {
    insertUnit("DV3", "Trùng mã", "Trùng");
    {
        MsgBoxRecorder refusal;
        pressKey(*form_, Qt::Key_F2);
    }
    // The record now differs from the one the server refused, so saving it again could succeed and
    // the question makes sense.
    typeInto(box(*form_, "TEN_RG"), "KHAC");
    screenshot(*form_, "unit_form_after_refusal.png");
    MsgBoxRecorder cancel(MsgResult::Cancel);
    pressKey(*form_, Qt::Key_Escape);
    EXPECT_EQ(messageTexts(cancel), std::vector<QString>{"Có ghi lại không?"});
    // Cancel keeps the form open with the record still being edited.
    EXPECT_TRUE(form_->isVisible());
    // The record began as an insert, but after the refused save it is changed in Edit state, not
    // in Insert.
    EXPECT_EQ(dm_->qdDMDV.State(), DataSetState::Edit);
}

// Boxes stay open on a saved record; what is typed there starts its edit, as Sửa does, so that leaving asks.
TEST_F(UnitCatalogue, TypingIntoASavedRecordStartsItsEditAndLeavingAsksToSaveIt) {
    // Editing and saving without a change is a quick way to reach a saved record whose boxes are
    // open.
    pressKey(*form_, Qt::Key_F3);
    pressKey(*form_, Qt::Key_F2);
    ASSERT_EQ(dm_->qdDMDV.State(), DataSetState::Browse);
    ASSERT_TRUE(box(*form_, "TEN_RG")->isEnabled());
    typeInto(box(*form_, "TEN_RG"), "BV");
    // Typing alone has started the edit; no edit key was pressed after the save.
    EXPECT_EQ(dm_->qdDMDV.State(), DataSetState::Edit);
    MsgBoxRecorder yes(MsgResult::Yes);
    pressKey(*form_, Qt::Key_Escape);
    settle();
    EXPECT_EQ(messageTexts(yes), std::vector<QString>{"Có ghi lại không?"});
    EXPECT_EQ(stored("SELECT ten_rg FROM kveth.dmdv WHERE ma_hieu = 'DV3'"), "BV");
}

// The message about a code new to the national list hands the focus back to the box the user was going to:
// what he types next is the unit's name, and the code stays.
TEST_F(UnitCatalogue, AfterTheNewUnitMessageTypingGoesIntoTheNameAndTheCodeStays) {
    // The steps are written out instead of calling insertUnit, because that helper would go on to
    // fill in the names itself.
    pressKey(*form_, Qt::Key_F4);
    typeInto(box(*form_, "MA_HIEU"), "DV9");
    QString message;
    // Set before Return is pressed, since the message comes up as a modal window and something has
    // to close it. The text is read before the key closes the window.
    whenModalShows([&](QWidget& modal) {
        message = modal.findChild<QLabel*>("msg")->text();
        pressKey(modal, Qt::Key_Return);
    });
    pressKey(*form_, Qt::Key_Return);
    // The handler fills `message`, so a non-empty text means that the window was seen. The
    // assertion after it stops the test if 60 seconds pass without one.
    QTest::qWaitFor([&] { return !message.isEmpty(); }, 60000);
    ASSERT_FALSE(message.isEmpty());
    settle();
    showActive(*form_); // the window comes back to the front when the message closes
    // Types into whatever holds the focus. Naming the box here would hide a focus that had gone
    // back to the code.
    QTest::keyClicks(QApplication::focusWidget(), "TRUONG");
    EXPECT_EQ(box(*form_, "MA_HIEU")->text(), "DV9");
    EXPECT_EQ(box(*form_, "TEN_HIEU")->text(), "TRUONG");
    screenshot(*form_, "unit_form_after_new_unit_message.png");
}

TEST_F(UnitCatalogue, ShiftTabOutOfTheBlockBoxDoesNotJumpToPost) {
    pressKey(*form_, Qt::Key_F3);
    typeInto(box(*form_, "MA_KHOI"), "K1");
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the test sends that pair.
    pressKey(*form_, Qt::Key_Backtab, Qt::ShiftModifier);
    settle();
    // The form records the backward step as Key_Up, not as the key that was sent. Going back leads
    // to the previous box, while a forward Tab from here leads to Post.
    EXPECT_EQ(form_->LastKeyPress, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), box(*form_, "TEN_RG"));
    // The block name is looked up in this direction too.
    EXPECT_EQ(form_->BlockName()->text(), "Khối giáo dục");
}

TEST_F(UnitCatalogue, DeleteAsksAndNoKeepsTheUnit) {
    {
        // The refusing recorder ends with its block, so the second F6 is answered by the one that
        // says Yes.
        MsgBoxRecorder no(MsgResult::No);
        pressKey(*form_, Qt::Key_F6);
        ASSERT_EQ(messageTexts(no), std::vector<QString>{"Có chắc chắn xóa không?"});
        EXPECT_EQ(no.requests[0].dialogType, MsgType::Confirmation);
    }
    EXPECT_EQ(stored("SELECT count(*) FROM kveth.dmdv"), "1");
    MsgBoxRecorder yes(MsgResult::Yes);
    pressKey(*form_, Qt::Key_F6);
    EXPECT_EQ(yes.requests.size(), 1u);
    EXPECT_EQ(stored("SELECT count(*) FROM kveth.dmdv"), "0");
    // The deleted unit was the last row.
    EXPECT_FALSE(box(*form_, "MA_HIEU")->isEnabled()) << "an empty catalogue disables the boxes";
}

// A pick list that comes up is a failure of its own; it is closed so that the test goes on.
class NoPickList {
public:
    // The polling starts when the object is built and lasts until it is destroyed, so the object's
    // scope marks the steps during which no modal window may appear.
    NoPickList()
        : poll_(whenModalShows([](QWidget& modal) {
              ADD_FAILURE() << "a pick list came up: " << modal.windowTitle().toStdString();
              modal.close();
          })) {}
    // Stops the polling if it is still running. The pointer is null once the timer has been
    // deleted elsewhere, and deleting null does nothing.
    ~NoPickList() { delete poll_.data(); }

private:
    // A QPointer clears itself when its object is deleted, which a plain pointer would not do.
    QPointer<QTimer> poll_;
};

TEST_F(UnitCatalogue, ACodeNewToTheNationalListIsSaidOnceAndSavedWithItsNationalRow) {
    MsgBoxRecorder messages;
    {
        // Covers the entry of the code and the second time its box is left; the guard is gone
        // before the save.
        NoPickList none;
        insertUnit("DV9", "TRƯỜNG MẦM NON B", "MNB");
        // Leaving the box again with the same code says nothing more, and the typed name stays.
        box(*form_, "MA_HIEU")->setFocus();
        pressKey(*form_, Qt::Key_Tab);
        settle();
    }
    // The code box was left twice with DV9 in it, yet there is one notice.
    EXPECT_EQ(messageTexts(messages), std::vector<QString>{NewSubordinateUnit::AddingNotice("DV9")});
    EXPECT_EQ(box(*form_, "TEN_HIEU")->text(), "TRƯỜNG MẦM NON B");
    pressKey(*form_, Qt::Key_F2);
    EXPECT_EQ(messages.requests.size(), 1u) << "nothing more to say on saving";
    // The save also adds the national row. The typed name becomes ten_cq2, while ten_cq1 is filled
    // in although no text was entered for it.
    EXPECT_EQ(stored("SELECT ten_cq1 || '/' || ten_cq2 FROM public.dmdv WHERE ma_dv2 = 'DV9'"),
              "SỞ TÀI CHÍNH B/TRƯỜNG MẦM NON B");
    // The unit's own row gets its owner and year from the session, as the user types neither.
    EXPECT_EQ(stored("SELECT ma_dv2 || '|' || nam || '|' || ten_hieu || '|' || ten_rg FROM kveth.dmdv "
                     "WHERE ma_hieu = 'DV9'"),
              "DV1|" + year_ + "|TRƯỜNG MẦM NON B|MNB");
    EXPECT_EQ(dm_->qdDMDV.State(), DataSetState::Browse);
    EXPECT_FALSE(dm_->qdDMDV.UpdatesPending());
    EXPECT_EQ(box(*form_, "MA_HIEU")->text(), "DV9") << "the form stands on the new unit";
    EXPECT_EQ(form_->focusWidget(), form_->DBWZNavigator1->GetButtons(nbInsert));
    // The row can be found in the list held in memory, not just in the table, so the code counts
    // as known from now on.
    EXPECT_TRUE(dm_->qDonvi.Locate("MA_DV2", {"DV9"})) << "the national list is read again";
}

TEST_F(UnitCatalogue, ARefusedNewUnitShowsTheServersTextAndKeepsTheRecord) {
    // Another consolidating unit put the code into the national list after this form read it.
    exec("INSERT INTO public.dmdv(ma_dv2, ten_cq1, ten_cq2) VALUES ('DV8', 'SỞ KHÁC', 'TRƯỜNG KHÁC')");
    // The row above was added after the form had read the national list, so to the form DV8 still
    // looks new. The conflict comes to light at the save.
    MsgBoxRecorder messages;
    NoPickList none;
    insertUnit("DV8", "TRƯỜNG CỦA TÔI", "TCT");
    pressKey(*form_, Qt::Key_F2);
    ASSERT_FALSE(messages.requests.empty());
    // The last message is the one that matters, since the notice about a new code may come before
    // it.
    EXPECT_EQ(messageTexts(messages).back(), "Mã đơn vị DV8 đã có trong danh mục đơn vị toàn quốc");
    EXPECT_EQ(dm_->qdDMDV.State(), DataSetState::Insert);
    EXPECT_EQ(box(*form_, "TEN_RG")->text(), "TCT");
    // The other unit's national row is untouched, and no row was added to this unit's own
    // catalogue.
    EXPECT_EQ(stored("SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = 'DV8'"), "TRƯỜNG KHÁC");
    EXPECT_EQ(stored("SELECT count(*) FROM kveth.dmdv"), "1");
}

TEST_F(UnitCatalogue, ChangingAUnitToAnUnknownCodeIsSaidOnceAndF5OpensTheNationalList) {
    pressKey(*form_, Qt::Key_F3);
    MsgBoxRecorder messages;
    {
        NoPickList none;
        typeInto(box(*form_, "MA_HIEU"), "ZZ");
        pressKey(*form_, Qt::Key_Tab);
        settle();
    }
    EXPECT_EQ(messageTexts(messages), std::vector<QString>{NewSubordinateUnit::ChangingNotice("ZZ")});
    // An existing unit cannot move to a code that is not on the national list, so box and field
    // both go back to DV3.
    EXPECT_EQ(box(*form_, "MA_HIEU")->text(), "DV3") << "the unit keeps its code";
    EXPECT_EQ(dm_->qdDMDV.FieldByName("MA_HIEU").asText(), "DV3");

    QString caption;
    // The caption is noted and the list is cancelled at once, so the unit is not changed by a
    // choice.
    whenModalShows([&](QWidget& modal) {
        caption = modal.windowTitle();
        static_cast<QDialog&>(modal).reject();
    });
    box(*form_, "MA_HIEU")->setFocus();
    pressKey(*form_, Qt::Key_F5);
    settle();
    EXPECT_EQ(caption, "Chọn đơn vị");
}

class ItemCatalogue : public CatalogueSession {
protected:
    // 6000 and 6050 have no parent and are top-level items. 6001 lies under 6000, so it may not be
    // a parent itself.
    void seed() override {
        exec("INSERT INTO kveth.dmmucchi(ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, chitiet) VALUES "
             "('DV1', $1, '6000', 'Tiền lương', NULL, 'K'), ('DV1', $1, '6001', 'Lương ngạch bậc', '6000', "
             "'C'), "
             "('DV1', $1, '6050', 'Tiền công', NULL, 'K')");
    }
};

TEST_F(ItemCatalogue, ASubItemTypedAsParentOpensThePickListOfTopLevelItems) {
    TDMMUCCHIFORM form;
    showActive(form);
    form.DBWZNavigator1->GetButtons(nbInsert)->click();
    // A new item starts as 'C', the value that the seeded sub-item carries.
    EXPECT_EQ(dm_->qdDMMUCCHI.FieldByName("CHITIET").asText(), "C");
    typeInto(box(form, "MA_HIEU"), "6051");
    typeInto(box(form, "TEN_HIEU"), "Tiền công hợp đồng");
    // The code exists but belongs to a sub-item, so it is turned down as a parent and the pick
    // list opens.
    typeInto(box(form, "MA_HIEU1"), "6001");
    QString searched; // the pick list's caption
    QStringList offered;
    whenModalShows([&](QWidget& modal) {
        auto* pick = qobject_cast<TWzDbLookupForm*>(&modal);
        if (!pick) {
            // Another window is reported and closed, as a modal window left open would hold up the
            // test.
            ADD_FAILURE() << "another window: " << modal.objectName().toStdString();
            modal.close();
            return;
        }
        searched = pick->windowTitle();
        // The rows are read while the list is still open, from the dataset that the list itself
        // shows.
        TWzKbmMemTable& rows = *pick->SrcLookup->DataSet();
        for (int r = 0; r < rows.RecordCount(); ++r)
            offered << QString::fromStdString(rows.RowAt(r).value("MA_HIEU").toText());
        pick->reject();
    });
    pressKey(form, Qt::Key_Tab);
    settle();
    EXPECT_EQ(searched, "Chọn mục");
    // 6001 is missing from the offer because it has a parent.
    EXPECT_EQ(offered, (QStringList{"6000", "6050"}));
    EXPECT_EQ(form.focusWidget(), box(form, "MA_HIEU1")) << "a cancelled pick keeps the box";
    showActive(form); // the window the pick list leaves becomes the active one again

    typeInto(box(form, "MA_HIEU1"), "6050");
    pressKey(form, Qt::Key_Tab);
    settle();
    EXPECT_EQ(box(form, "TEN_HIEU1")->text(), "Tiền công");
    MsgBoxRecorder messages;
    form.DBWZNavigator1->GetButtons(nbPost)->click();
    EXPECT_TRUE(messages.requests.empty());
    // The two columns are joined: parent 6050 followed by 'C'.
    EXPECT_EQ(stored("SELECT ma_hieu1 || chitiet FROM kveth.dmmucchi WHERE ma_hieu = '6051'"), "6050C");
}

TEST_F(ItemCatalogue, ClearingTheParentMakesATopLevelItemWithoutAMessage) {
    TDMMUCCHIFORM form;
    showActive(form);
    dm_->qdDMMUCCHI.Locate("MA_HIEU", {"6001"});
    form.DBWZNavigator1->GetButtons(nbEdit)->click();
    // An empty text just clears the box.
    typeInto(box(form, "MA_HIEU1"), "");
    MsgBoxRecorder messages;
    pressKey(form, Qt::Key_Tab);
    settle();
    form.DBWZNavigator1->GetButtons(nbPost)->click();
    EXPECT_TRUE(messages.requests.empty());
    // The parent is stored as NULL, not as an empty string; coalesce makes that visible as the
    // word 'null'.
    EXPECT_EQ(stored("SELECT coalesce(ma_hieu1, 'null') FROM kveth.dmmucchi WHERE ma_hieu = '6001'"), "null");
}

class AccountCatalogue : public CatalogueSession {};

TEST_F(AccountCatalogue, LetterChecksStopThePostAndTheFormClosesItsQuery) {
    {
        TDMTKForm form;
        showActive(form);
        EXPECT_TRUE(box(form, "MA_HIEU")->isEnabled()) << "always enabled";
        form.DBWZNavigator1->GetButtons(nbInsert)->click();
        typeInto(box(form, "MA_HIEU"), "111");
        typeInto(box(form, "TEN_HIEU"), "Tiền mặt");
        // Typed in lower case but stored as 'T', as the joined value in the last query shows.
        typeInto(box(form, "LOAI_TK"), "t");
        typeInto(box(form, "TRONG_BANG"), "1");
        MsgBoxRecorder messages;
        // TK_DU_NCL has been left empty, so this post is stopped before a row is written.
        form.DBWZNavigator1->GetButtons(nbPost)->click();
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_TRUE(messages.requests[0].text.startsWith("Dạng số dư phải là"));
        EXPECT_EQ(stored("SELECT count(*) FROM kveth.dmtk"), "0");
        typeInto(box(form, "TK_DU_NCL"), "k");
        EXPECT_EQ(box(form, "TK_DU_NCL")->text(), "K");
        form.DBWZNavigator1->GetButtons(nbPost)->click();
        // Still the one earlier message: the second post went through without another.
        EXPECT_EQ(messages.requests.size(), 1u);
        // "TK1" is T, K and 1 from the three columns joined in order.
        EXPECT_EQ(stored("SELECT loai_tk || tk_du_ncl || trong_bang FROM kveth.dmtk WHERE ma_hieu = '111'"),
                  "TK1");
        form.close();
    }
    // The dataset belongs to the data module, so it can still be asked after the form is gone.
    EXPECT_FALSE(dm_->qdDMTK.Active());
}

class ActivityCatalogue : public CatalogueSession {};

TEST_F(ActivityCatalogue, ANewActivityTakesItsIdFromTheSequenceFirst) {
    TDMHDSNForm form;
    showActive(form);
    form.DBWZNavigator1->GetButtons(nbInsert)->click();
    // Read straight after the insert click: the id is there before anything is typed or posted.
    const std::int64_t id = dm_->qdDMHDSN.FieldByName("ID").asInt();
    EXPECT_GT(id, 0);
    EXPECT_EQ(dm_->qdDMHDSN.FieldByName("NAM").asInt(), dm_->M_Nam);
    typeInto(box(form, "MA_HIEU"), "h1");
    typeInto(box(form, "TEN_HIEU"), "Giáo dục");
    MsgBoxRecorder messages;
    form.DBWZNavigator1->GetButtons(nbPost)->click();
    EXPECT_EQ(messageTexts(messages), std::vector<QString>{"Chưa vào tên rút gọn"});
    typeInto(box(form, "TEN_RG"), "GD");
    form.DBWZNavigator1->GetButtons(nbPost)->click();
    // The stored id equals the one read at the start, so the refused post in between did not
    // change it.
    EXPECT_EQ(stored("SELECT id || ma_hieu FROM kveth.dmhdsn"), std::to_string(id) + "H1");
}

class BlockCatalogue : public CatalogueSession {
protected:
    void seed() override {
        exec("INSERT INTO kveth.dmkhoi(ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('DV1', $1, 'K1', 'Khối giáo "
             "dục'), "
             "('DV1', $1, 'K2', 'Khối y tế')");
    }
};

TEST_F(BlockCatalogue, ARefusedPostOrDeleteShowsTheServersTextAndLosesNothing) {
    TDMKHOIForm form;
    showActive(form);
    EXPECT_EQ(form.windowTitle(), "Danh mục khối đơn vị");
    form.DBWZNavigator1->GetButtons(nbInsert)->click();
    typeInto(box(form, "MA_HIEU"), "K2");
    typeInto(box(form, "TEN_HIEU"), "Khối trùng");
    MsgBoxRecorder messages;
    form.DBWZNavigator1->GetButtons(nbPost)->click();
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(messages.requests[0].text.startsWith("Lỗi: Dữ liệu bị trùng"))
        << messages.requests[0].text.toStdString();
    // After the refusal the new row is open in Edit state with its text kept, ready for
    // correction.
    EXPECT_EQ(dm_->qdDMKHOI.State(), DataSetState::Edit);
    EXPECT_EQ(box(form, "TEN_HIEU")->text(), "Khối trùng");
    EXPECT_EQ(stored("SELECT count(*) FROM kveth.dmkhoi"), "2");
    // Changing just the code is enough; the name typed earlier is saved along with it.
    typeInto(box(form, "MA_HIEU"), "K3");
    form.DBWZNavigator1->GetButtons(nbPost)->click();
    EXPECT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(stored("SELECT ten_hieu FROM kveth.dmkhoi WHERE ma_hieu = 'K3'"), "Khối trùng");

    // Another user removed K1 meanwhile: deleting it here is refused and the row comes back.
    dm_->qdDMKHOI.Locate("MA_HIEU", {"K1"});
    // Removes the row directly in the database, so the form's dataset still holds K1.
    exec("DELETE FROM kveth.dmkhoi WHERE ma_hieu = 'K1'");
    MsgBoxRecorder answers(MsgResult::Yes);
    form.DBWZNavigator1->GetButtons(nbDelete)->click();
    // The first request is the question about deleting, the second the error.
    ASSERT_EQ(answers.requests.size(), 2u);
    EXPECT_TRUE(answers.requests[1].text.startsWith("Lỗi: ")) << answers.requests[1].text.toStdString();
    // K1, K2 and K3: the refused delete puts K1 back in the local rows although the table no
    // longer has it.
    EXPECT_EQ(dm_->qdDMKHOI.RecordCount(), 3);
    EXPECT_FALSE(dm_->qdDMKHOI.UpdatesPending());
}

TEST_F(BlockCatalogue, TheListRunsOnTheCatalogueItselfSoItsRowBecomesTheFormsRecord) {
    TDMKHOIForm form;
    showActive(form);
    EXPECT_EQ(box(form, "MA_HIEU")->text(), "K1");
    // Stays false if the list does not come up, so the later check also proves that the handler
    // ran.
    bool maximised = false;
    whenModalShows([&](QWidget& modal) {
        auto* list = qobject_cast<TViewTimForm*>(&modal);
        if (!list) {
            ADD_FAILURE() << "another window: " << modal.objectName().toStdString();
            modal.close();
            return;
        }
        maximised = list->windowState().testFlag(Qt::WindowMaximized);
        EXPECT_TRUE(list->Grd2->isHidden());
        // Compares addresses: the list works on the form's own dataset, not on a copy.
        EXPECT_EQ(list->dsSrc1->DataSet(), &dm_->qdDMKHOI);
        // Row 1 counts from zero, so this is K2. Moving the list's current row moves the shared
        // dataset, and the form follows even though the list is left without a choice.
        list->GrdView1->setCurrentIndex(list->GrdView1->model()->index(1, 0));
        list->btHuyBo->click();
    });
    form.DBWZNavigator1->GetButtons(nbList)->click();
    EXPECT_TRUE(maximised);
    EXPECT_EQ(box(form, "MA_HIEU")->text(), "K2");
    EXPECT_TRUE(box(form, "MA_HIEU")->isEnabled());
}

// The funding sources the demo unit starts with, as this unit's catalogue.
class FundingSourceCatalogue : public CatalogueSession {
protected:
    void seed() override {
        // The year is taken over from each copied row, so no parameter is needed here.
        exec("INSERT INTO kveth.dmnkpk(ma_dv2, nam, ma_hieu, ten_hieu, chitiet) "
             "SELECT 'DV1', nam, ma_hieu, ten_hieu, chitiet FROM kveth.dmnkpk WHERE ma_dv2 = 'DEMO'");
    }
};

TEST_F(FundingSourceCatalogue, ShowsItsRowsAndADuplicateCodeGetsTheRefusalWithTheRowKept) {
    // Confirms that the demo rows exist for this year; without them the checks below would run on
    // an empty catalogue.
    EXPECT_EQ(stored("SELECT count(*) FROM kveth.dmnkpk WHERE ma_dv2 = 'DEMO' AND nam = " + year_), "8");
    TDMNKPForm form;
    showActive(form);
    EXPECT_EQ(box(form, "MA_HIEU")->text(), "10");
    for (TWZNavigateBtn button : {nbNext, nbLast, nbList, nbInsert, nbEdit})
        EXPECT_TRUE(form.DBWZNavigator1->GetButtons(button)->isEnabled()) << static_cast<int>(button);
    form.DBWZNavigator1->GetButtons(nbLast)->click();
    EXPECT_EQ(box(form, "MA_HIEU")->text(), "40");

    pressKey(form, Qt::Key_F4);
    // 11 is already among the copied codes, so the save has to be refused.
    typeInto(box(form, "MA_HIEU"), "11");
    typeInto(box(form, "TEN_HIEU"), "Nguồn trùng mã");
    MsgBoxRecorder messages;
    pressKey(form, Qt::Key_F2);
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(messages.requests[0].text.startsWith("Lỗi: Dữ liệu bị trùng"))
        << messages.requests[0].text.toStdString();
    // The refused row is still open and keeps its text, while the stored row with code 11 keeps
    // its old name.
    EXPECT_NE(dm_->qdDMNKPK2.State(), DataSetState::Browse);
    EXPECT_EQ(box(form, "TEN_HIEU")->text(), "Nguồn trùng mã");
    EXPECT_EQ(stored("SELECT ten_hieu FROM kveth.dmnkpk WHERE ma_dv2 = 'DV1' AND ma_hieu = '11'"),
              "Kinh phí giao tự chủ");
}
