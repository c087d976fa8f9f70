/*
 * Checks how a typed code is validated against a catalogue, first through LookupValidate itself,
 * then through a code box on a form and a grid cell delegate. An exact code passes silently and
 * places the catalogue on its row; other input opens a modal pick list, whose chosen key replaces
 * the text. Because that list blocks the caller, its steps are registered with onPickList before
 * the validating call, and its contents are copied into a PickListView for checking afterwards. A
 * cancelled pick leaves the value as it was.
 */
#include "einvaliddataset.h"
#include "formtesting.h"
#include "sampletables.h"
#include "tbaseform.h"
#include "twzcodeboxlink.h"
#include "twzdblookupform.h"
#include "twzfilterproxy.h"
#include "twzgrid.h"
#include "twzgridview.h"
#include "twzlookup.h"
#include "twzlookupdelegate.h"
#include "twzmemtablemodel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// What the pick list showed when the test looked at it.
struct PickListView {
    // Stays false if no pick list came up, which is how a test tells that a code passed without
    // one.
    bool shown = false;
    QString caption;
    QString searchText;
    QStringList codes; // first column of the rows shown
};

QStringList shownCodes(TWzDbLookupForm& form) {
    QStringList codes;
    QAbstractItemModel* shown = form.GrdLookupDBTableView1->model();
    for (int row = 0; row < shown->rowCount(); ++row)
        codes << shown->index(row, 0).data().toString();
    return codes;
}

// Once the pick list is up: note what it shows, run steps on it, then end it.
QTimer* onPickList(PickListView& seen, std::function<void(TWzDbLookupForm&)> steps) {
    // The callback keeps a reference to seen, which must outlive the timer, but its own copy of
    // steps. The timer is returned so that a test expecting no list can delete it.
    return whenModalShows([&seen, steps](QWidget& modal) {
        auto* form = qobject_cast<TWzDbLookupForm*>(&modal);
        if (!form) {
            ADD_FAILURE() << "another modal window: " << modal.objectName().toStdString();
            return;
        }
        QTest::qWait(250); // the type-ahead of the start text
        // The snapshot is taken before the steps run, since they change the search text and the
        // rows.
        seen.shown = true;
        seen.caption = form->windowTitle();
        seen.searchText = form->EdtSearch->text();
        seen.codes = shownCodes(*form);
        steps(*form);
        // A step that pressed a button has already closed the list and its result stands.
        // Otherwise the list is cancelled here, so the blocked caller can go on.
        if (form->isVisible())
            form->reject();
    });
}

void typeSearch(TWzDbLookupForm& form, const QString& text) {
    form.EdtSearch->setFocus();
    form.EdtSearch->clear();
    form.EdtSearch->insert(text);
    // The search runs with a delay after typing; without this wait the rows read next could still
    // belong to the previous text.
    QTest::qWait(250);
}

class LookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQtApp();
        table = makeCatalogue();
        lookup.LookupDataSet = table.get();
        // Key and search field are the same here, so the text passed in and the code that comes
        // back are both MA_HIEU values.
        lookup.KeyField = "MA_HIEU";
        lookup.SearchField = "MA_HIEU";
    }

    // Both value and force are changed in place: a pick writes its key into value, and a forced
    // opening resets force to false.
    bool validate(QString& value, bool& force, bool popupWhenEmpty = true) {
        return LookupValidate(lookup, true, "MA_HIEU", value, "Chọn đơn vị", force, popupWhenEmpty);
    }

    std::unique_ptr<TWzKbmMemTable> table;
    TWzLookup lookup;
    PickListView seen;
};

TEST_F(LookupTest, AValidCodePassesWithoutThePickListAndTheCatalogueStandsOnIt) {
    QString value = "C03";
    bool force = false;
    // No list is expected, so the timer may still be waiting and is deleted below before seen goes
    // away. QPointer turns null if the timer is already gone, and deleting null does nothing.
    QPointer<QTimer> poll = onPickList(seen, [](TWzDbLookupForm&) {});
    EXPECT_TRUE(validate(value, force));
    settle();
    delete poll.data();
    EXPECT_FALSE(seen.shown);
    EXPECT_EQ(value, "C03");
    EXPECT_EQ(table->RecNo(), 3);
}

TEST_F(LookupTest, ACodeInOtherLettersOpensThePickListWhereTypingFindsIt) {
    // The exact check respects letter case, so "b02" is not accepted as B02. No code starts with
    // it either, so the list opens with an empty search and all four rows. Typing in the list
    // ignores case and finds the row.
    QString value = "b02";
    bool force = false;
    onPickList(seen, [](TWzDbLookupForm& form) {
        typeSearch(form, "b02");
        EXPECT_EQ(shownCodes(form), QStringList{"B02"});
        QTest::keyClick(form.EdtSearch, Qt::Key_Return);
    });
    EXPECT_TRUE(validate(value, force));
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, "Chọn đơn vị");
    EXPECT_EQ(seen.searchText, "") << "no code starts with the text as typed";
    EXPECT_EQ(seen.codes.size(), 4);
    EXPECT_EQ(value, "B02");
    EXPECT_EQ(table->RecNo(), 2);
}

TEST_F(LookupTest, EmptyBoxPassesOnlyWithoutPopupWhenEmpty) {
    // Blanks count as an empty box. Without popupWhenEmpty they pass and are left untrimmed; with
    // it the list opens, and ending it without a choice refuses the value.
    QString value = "  ";
    bool force = false;
    EXPECT_TRUE(validate(value, force, false));
    EXPECT_EQ(value, "  ");
    onPickList(seen, [](TWzDbLookupForm&) {});
    EXPECT_FALSE(validate(value, force, true));
    EXPECT_TRUE(seen.shown);
}

TEST_F(LookupTest, F5OpensThePickListForAValidCodeAndCancelClearsIt) {
    QString value = "A01";
    bool force = true;
    onPickList(seen, [](TWzDbLookupForm& form) { form.cxButton2->click(); });
    // Moves the catalogue away from A01, so that the last check can tell whether looking at A01 in
    // the list left the cursor elsewhere.
    table->SetRecNo(4);
    EXPECT_FALSE(validate(value, force));
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.searchText, "A01");
    EXPECT_FALSE(force);
    EXPECT_EQ(value, "A01");
    EXPECT_EQ(table->RecNo(), 4) << "a cancelled pick leaves the catalogue where it was";
}

TEST_F(LookupTest, AStartThatBeginsACodeFiltersEveryVisibleColumn) {
    // Code TA starts with "T", so the text is kept as the start of the search. The filter then
    // looks in every visible column, and since each name contains a t, all four rows remain.
    QString value = "T";
    bool force = false;
    onPickList(seen, [](TWzDbLookupForm&) {});
    EXPECT_FALSE(validate(value, force));
    EXPECT_EQ(seen.searchText, "T");
    EXPECT_EQ(seen.codes, (QStringList{"A01", "B02", "C03", "TA"})) << "T stands in every row's name";
}

TEST_F(LookupTest, LetterCaseIsIgnoredButAccentsAreNot) {
    QString value;
    bool force = true;
    QStringList unaccented, accented, navigated;
    onPickList(seen, [&](TWzDbLookupForm& form) {
        typeSearch(form, "ta");
        unaccented = shownCodes(form);
        typeSearch(form, "tà");
        accented = shownCodes(form);
        form.cboDangTim->setCurrentIndex(1);
        // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is
        // sent by hand.
        emit form.cboDangTim->activated(1);
        form.EdtSearch->setText("c");
        typeSearch(form, "c");
        navigated = shownCodes(form);
        // In this mode the search moves the current row and hides nothing: "c" leads to C03 at
        // index 2, which the button then returns.
        EXPECT_EQ(form.GrdLookupDBTableView1->currentIndex().row(), 2);
        form.cxButton1->click();
    });
    EXPECT_TRUE(validate(value, force));
    EXPECT_EQ(unaccented, QStringList{"TA"});
    EXPECT_EQ(accented, (QStringList{"A01", "TA"}));
    EXPECT_EQ(navigated.size(), 4) << "navigating shows every row";
    EXPECT_EQ(value, "C03");
}

TEST_F(LookupTest, ThePickListNeverChangesTheCataloguesOwnFilter) {
    // With B02 hidden three records remain, and record 2 is C03. The list must respect this
    // filter, and afterwards the filter, the count and the position must be unchanged.
    table->SetFilter([](const TWzKbmMemTable::RowView& row) { return row[0].asText() != "B02"; });
    table->SetRecNo(2);
    QString value;
    bool force = true;
    onPickList(seen, [](TWzDbLookupForm& form) { form.cxButton2->click(); });
    EXPECT_FALSE(validate(value, force));
    EXPECT_EQ(seen.codes, (QStringList{"A01", "C03", "TA"}));
    EXPECT_TRUE(table->Filtered());
    EXPECT_EQ(table->RecordCount(), 3);
    EXPECT_EQ(table->RecNo(), 2);
}

TEST_F(LookupTest, AnEmptyListChoosesNothing) {
    QString value;
    bool force = true;
    onPickList(seen, [](TWzDbLookupForm& form) {
        typeSearch(form, "không có");
        EXPECT_TRUE(shownCodes(form).isEmpty());
        // There is no row to take, so the button neither closes the list nor returns a code.
        // onPickList then cancels it, which makes the validation fail.
        form.cxButton1->click();
        EXPECT_TRUE(form.isVisible());
    });
    EXPECT_FALSE(validate(value, force));
}

TEST_F(LookupTest, WithoutADataSetItSaysSo) {
    TWzLookup empty;
    QString value = "A";
    bool force = false;
    try {
        LookupValidate(empty, true, "MA_HIEU", value, "", force, true);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidDataset& e) {
        EXPECT_STREQ(e.what(), "Chưa gán Dataset");
    }
}

// A launcher-like dialog with a unit box and the box after it.
class UnitForm : public TBaseForm {
public:
    explicit UnitForm(TWzLookup* lookup) {
        auto* layout = new QVBoxLayout(ClientArea());
        txtMA_DV = new QLineEdit(ClientArea());
        txtNext = new QLineEdit(ClientArea());
        layout->addWidget(txtMA_DV);
        layout->addWidget(txtNext);
        link = new TWzCodeBoxLink(txtMA_DV, lookup, "MA_HIEU", "Chọn đơn vị");
        // Logs the codes that were accepted, so a refused one shows as an unchanged list.
        link->OnAccepted = [this](const QString& code) { accepted << code; };
    }
    QLineEdit* txtMA_DV;
    QLineEdit* txtNext;
    TWzCodeBoxLink* link;
    QStringList accepted;
};

TEST_F(LookupTest, ACancelledPickPutsTheFocusBackIntoTheBox) {
    UnitForm form(&lookup);
    showActive(form);
    form.txtMA_DV->setFocus();
    form.txtMA_DV->setText("ZZ");
    onPickList(seen, [](TWzDbLookupForm& pick) { pick.cxButton2->click(); });
    pressKey(form, Qt::Key_Return);
    settle();
    EXPECT_TRUE(seen.shown);
    // The form's own focusWidget() names its focused child even while the form is not the active
    // window, which may be so just after the modal list has closed.
    EXPECT_EQ(form.focusWidget(), form.txtMA_DV);
    EXPECT_TRUE(form.accepted.isEmpty());
    EXPECT_FALSE(form.link->F5Press);

    // A valid code goes through, and F5 opens the list even then.
    form.txtMA_DV->setText("A01");
    // The pick list was the active window; the form must be active again before its box can
    // receive keyboard focus.
    QApplication::setActiveWindow(&form);
    form.txtMA_DV->setFocus();
    pressKey(form, Qt::Key_Return);
    settle();
    EXPECT_EQ(form.accepted, QStringList{"A01"});
    EXPECT_EQ(form.focusWidget(), form.txtNext);

    PickListView f5;
    onPickList(f5, [](TWzDbLookupForm& pick) {
        // F5 opens the list with the box's text A01 as the search. Clearing it brings all rows
        // back, so index 3 is TA.
        typeSearch(pick, "");
        pick.GrdLookupDBTableView1->setCurrentIndex(pick.GrdLookupDBTableView1->model()->index(3, 0));
        pick.cxButton1->click();
    });
    form.txtMA_DV->setFocus();
    pressKey(form, Qt::Key_F5);
    EXPECT_TRUE(f5.shown);
    EXPECT_EQ(form.txtMA_DV->text(), "TA");
    EXPECT_EQ(form.accepted.last(), "TA");
}

TEST_F(LookupTest, AGridCodeCellTakesTheCatalogueKeyOrKeepsItsValue) {
    // The edited lines are a separate table from the fixture's catalogue, so writing a cell does
    // not change the list that codes are checked against.
    auto lines = makeCatalogue();
    TWzMemTableModel model;
    model.SetDataSet(lines.get());
    TWzLookupDelegate delegate(&lookup, "MA_HIEU", "Chọn mục");
    QLineEdit editor;
    const QModelIndex cell = model.index(0, 0);

    // C03 is an exact code, so it is written without a list opening.
    editor.setText("C03");
    delegate.setModelData(&editor, &model, cell);
    EXPECT_EQ(lines->FieldByName("MA_HIEU").asText(), "C03");

    editor.setText("zz");
    onPickList(seen, [](TWzDbLookupForm& pick) { pick.cxButton2->click(); });
    delegate.setModelData(&editor, &model, cell);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(lines->FieldByName("MA_HIEU").asText(), "C03") << "the refused code is not written";

    PickListView picked;
    onPickList(picked, [](TWzDbLookupForm& pick) {
        // The editor still holds "zz", which starts no code, so the list opens unfiltered and
        // index 1 is B02. Enter in the grid takes the current row, as the button does.
        pick.GrdLookupDBTableView1->setCurrentIndex(pick.GrdLookupDBTableView1->model()->index(1, 0));
        QTest::keyClick(pick.GrdLookupDBTableView1, Qt::Key_Return);
    });
    delegate.setModelData(&editor, &model, cell);
    EXPECT_EQ(lines->FieldByName("MA_HIEU").asText(), "B02");
}

} // namespace
