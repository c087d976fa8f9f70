/*
 * Exports table models to workbooks in a temporary folder and reads the produced files back cell
 * by cell. One test goes by the model's own columns, another by a view's header with its moved and
 * hidden sections, and the last makes the export fail. Both the success and the failure paths also
 * list the folder, so that a leftover temporary file is noticed.
 */
#include "gridworkbookexport.h"
#include "producedfiles.h"
#include "qtapp.h"
#include "sampletables.h"
#include "twzmemtablemodel.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(GridWorkbookExport, WritesVisibleColumnsWithAmountsAsNumbers) {
    ensureQtApp();
    QTemporaryDir dir;
    auto table = makeCatalogue();
    TWzMemTableModel model;
    model.SetDataSet(table.get());
    const QString file = dir.filePath("danh sách.xlsx");
    GridWorkbookExport::Export(model, file);

    const auto cells = xlsxCells(file);
    EXPECT_EQ(cells.at("A1"), "Mã");
    EXPECT_EQ(cells.at("C1"), "SO_TIEN");
    EXPECT_EQ(cells.at("B2"), "Sở Tài chính");
    // Amounts are expected with a leading #, which sets them apart from text; the date in D2 is
    // expected without it.
    EXPECT_EQ(cells.at("C2"), "#1234.5");
    EXPECT_EQ(cells.at("C3"), "#-20");
    EXPECT_EQ(cells.count("C4"), 0u) << "a null amount stays an empty cell";
    EXPECT_EQ(cells.at("C5"), "#0");
    EXPECT_EQ(cells.at("D2"), "05/03/2025");
    EXPECT_EQ(cells.count("E1"), 0u) << "the hidden field is not exported";
    EXPECT_TRUE(zipEntry(file, "xl/styles.xml").contains("#,##0;(#,##0)"));
    // Hidden files are listed too, so a temporary file with a dotted name would show up beside the
    // workbook.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"danh sách.xlsx"});
}

TEST(GridWorkbookExport, FollowsTheHeaderOfAView) {
    ensureQtApp();
    QTemporaryDir dir;
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({"Một", "Hai", "Ba"});
    model.setItem(0, 0, new QStandardItem("x"));
    model.setData(model.index(0, 1), 42);
    model.setData(model.index(0, 2), 2.5);
    QTableView view;
    view.setModel(&model);
    // Moving visual section 2 to the front gives Ba, Một, Hai. Hiding takes the logical index, so
    // column 0 is still Một, which leaves Ba in A and Hai in B.
    view.horizontalHeader()->moveSection(2, 0);
    view.setColumnHidden(0, true);
    const QString file = dir.filePath("a.xlsx");
    GridWorkbookExport::Export(model, file, view.horizontalHeader());
    const auto cells = xlsxCells(file);
    EXPECT_EQ(cells.at("A1"), "Ba");
    EXPECT_EQ(cells.at("A2"), "#2.5");
    EXPECT_EQ(cells.at("B1"), "Hai");
    EXPECT_EQ(cells.at("B2"), "#42");
    EXPECT_EQ(cells.count("C1"), 0u);
}

TEST(GridWorkbookExport, AnUnwritableTargetRaisesAndLeavesNothing) {
    ensureQtApp();
    QTemporaryDir dir;
    QStandardItemModel model(1, 1);
    // The folder in this path does not exist, so no file can be created there.
    EXPECT_THROW(GridWorkbookExport::Export(model, dir.filePath("thiếu/a.xlsx")), WorkbookWriteError);
    // A folder in the way of the target: the rename fails, the temporary file is removed.
    QDir(dir.path()).mkdir("b.xlsx");
    EXPECT_THROW(GridWorkbookExport::Export(model, dir.filePath("b.xlsx")), WorkbookWriteError);
    // The filter leaves out folders, so the b.xlsx folder made above does not count and the list
    // must be empty.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

} // namespace
