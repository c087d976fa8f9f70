/*
 * Opens the read-only list and the general data set browser over the caller's table and checks
 * what the user sees and what state the table is left in. In the list, the find panel and the
 * filter row narrow the view, and the focused row becomes the table's current row, which the
 * caller reads after Esc. The browser instead lets the data be edited, opens a closed table, and
 * reports through Execute's result whether it was left by its button or by the close box.
 */
#include "einvaliddataset.h"
#include "formtesting.h"
#include "sampletables.h"
#include "tdbbrowser.h"
#include "tdbbrowserform.h"
#include "tviewtimform.h"
#include "twzfilterrow.h"
#include "twzgrid.h"
#include "twzgridview.h"
#include "twzmemtablemodel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Reads the view's model and not the table, so rows removed by a filter are missing and the order
// is the one on screen.
QStringList shownCodes(TWzGridView& view) {
    QStringList codes;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        codes << view.model()->index(row, 0).data().toString();
    return codes;
}

TEST(TViewTimForm, ListsTheCallersDataSetReadOnlyAndLeavesItOnTheFocusedRow) {
    ensureQtApp();
    auto table = makeCatalogue();
    TViewTimForm list;
    list.Grd2->hide();
    list.dsSrc1->SetDataSet(table.get());
    // Never the program's name: a list its caller does not name still says what it is.
    EXPECT_EQ(list.windowTitle(), "Danh sách");
    EXPECT_TRUE(list.btChapNhan->isHidden());
    EXPECT_TRUE(list.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(list.Grd1->FindPanel()->placeholderText(), "Nhập vào đây để tìm kiếm");
    EXPECT_EQ(list.GrdView1->EmptyText(), "<Không có dữ liệu>");
    EXPECT_TRUE(list.GrdView1->isColumnHidden(4)) << "hidden fields stay hidden";
    EXPECT_EQ(list.GrdView1->model()->headerData(0, Qt::Horizontal).toString(), "Mã");
    EXPECT_FALSE(list.GrdView1->model()->flags(list.GrdView1->model()->index(0, 1)) & Qt::ItemIsEditable);
    showActive(list);

    list.Grd1->FindPanel()->setText("tài");
    EXPECT_EQ(shownCodes(*list.GrdView1), QStringList{"A01"});
    list.Grd1->FindPanel()->clear();
    // The find panel was cleared first, so the filter row acts alone. Editor 1 is the name column:
    // "t" occurs in all four names, "trường" just in that of C03.
    list.Grd1->FilterRow()->Editor(1)->setText("t");
    EXPECT_EQ(shownCodes(*list.GrdView1), (QStringList{"A01", "B02", "C03", "TA"}));
    list.Grd1->FilterRow()->Editor(1)->setText("trường");
    EXPECT_EQ(shownCodes(*list.GrdView1), QStringList{"C03"});
    QCoreApplication::processEvents();
    EXPECT_EQ(table->RecNo(), 3) << "the focused row is the data set's current row";
    list.Grd1->FilterRow()->Editor(1)->clear();

    list.GrdView1->setFocus();
    // The filter is gone, so view row 1 is again the table's second record, B02.
    list.GrdView1->setCurrentIndex(list.GrdView1->model()->index(1, 1));
    EXPECT_EQ(table->RecNo(), 2);
    pressKey(list, Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(table->FieldByName("MA_HIEU").asText(), "B02");
}

TEST(TDbBrowser, ShowsAnyDataSetAndTellsHowItWasLeft) {
    ensureQtApp();
    TDbBrowser browser;
    try {
        browser.Execute();
        ADD_FAILURE() << "no error";
    } catch (const EInvalidDataset& e) {
        EXPECT_STREQ(e.what(), "Chưa gán Dataset");
    }

    auto table = makeCatalogue();
    // Closed on purpose, so that Execute has to open the table itself.
    table->Close();
    browser.DataSet = table.get();
    browser.FormCapTion = "Số liệu trung gian";
    // Stays -1 if the browser never showed, which makes the column check fail.
    int columns = -1;
    QString caption;
    whenModalShows([&](QWidget& modal) {
        auto& form = static_cast<TDbBrowserForm&>(modal);
        caption = form.windowTitle();
        columns = form.GrdDBTableView1->model()->columnCount();
        form.close();
    });
    EXPECT_FALSE(browser.Execute()) << "the close box";
    EXPECT_TRUE(table->Active()) << "opened and left open";
    EXPECT_EQ(caption, "Số liệu trung gian");
    EXPECT_EQ(columns, 5);

    table->AppendRecord({"D04", "Kho bạc", Value(), Value(), Value()});
    // Puts the cursor on the row edited below.
    table->First();
    whenModalShows([&](QWidget& modal) {
        auto& form = static_cast<TDbBrowserForm&>(modal);
        QAbstractItemModel* shown = form.GrdDBTableView1->model();
        // The edit is still pending when the button is clicked. The Browse state and the new name
        // afterwards show that leaving this way posts it.
        shown->setData(shown->index(0, 1), QStringLiteral("Sở Tài chính (đã xem)"));
        form.cxButton1->click();
    });
    EXPECT_TRUE(browser.Execute());
    EXPECT_EQ(table->State(), DataSetState::Browse);
    EXPECT_EQ(table->RowAt(0)[1].asText(), "Sở Tài chính (đã xem)");
}

} // namespace
