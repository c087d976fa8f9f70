/*
 * Checks how a list of menu items and a set of held rights become a tree of ticks and turn back
 * into a set of ids. RightsEditing fills a working set from the items, the form shows it through
 * DataSource1 and a RightsTreeModel, and ticks go back into that same working set. Accepting
 * finishes the edit in progress, leaving cancels it, and TickedIds then reads the outcome. The
 * working set has to be filled before it is given to the form.
 */
#include "formtesting.h"
#include "msgboxrecorder.h"
#include "rightsediting.h"
#include "rightstreemodel.h"
#include "testfields.h"
#include "tquyenform.h"
#include "twzmemtablemodel.h"

#include <QPushButton>
#include <QStyle>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Menu items as the server lists them: "Hệ thống" with two children, one of which has a child; a report
// group without a parent in the list; an item whose parent points back at itself.
std::unique_ptr<TWzKbmMemTable> menuItems() {
    auto items = std::make_unique<TWzKbmMemTable>();
    // Values are id, pid, caption and mnname. The row order matters to the tests, which name nodes
    // by source row: 0 is 100, 1 is 110, 2 is 111 and 3 is 120.
    items->LoadRows({field("id", ValueType::Int), field("pid", ValueType::Int),
                     field("caption", ValueType::Text), field("mnname", ValueType::Text)},
                    {{100, Value(), "Hệ thống", "mnHT"},
                     {110, 100, "Người sử dụng", "mnNSD"},
                     {111, 110, "Đổi mật khẩu", "mnDMK"},
                     {120, 100, "Nhóm người sử dụng", "mnNhom"},
                     {200, 999, "Báo cáo", "mnBC"},
                     {300, 300, "Vòng lặp", "mnVL"}});
    return items;
}

// Lists one level, without going into children; the default parent stands for the top level.
std::vector<QString> captions(const RightsTreeModel& tree, const QModelIndex& parent = {}) {
    std::vector<QString> out;
    for (int row = 0; row < tree.rowCount(parent); ++row)
        out.push_back(tree.index(row, RightsTreeModel::kCaptionColumn, parent).data().toString());
    return out;
}

} // namespace

TEST(RightsEditing, TheWorkingSetIsTickedWhereARightIsHeldAndHandsBackTheTicks) {
    auto items = menuItems();
    TWzKbmMemTable workingSet;
    // 555 is held but is no menu item, so it adds no row: six items give six records, and the
    // ticks read back are 110 and 200.
    RightsEditing::FillWorkingSet(workingSet, *items, {110, 200, 555});
    ASSERT_EQ(workingSet.RecordCount(), 6);
    EXPECT_EQ(workingSet.FieldCount(), 4);
    EXPECT_TRUE(workingSet.RowAt(0)[1].isNull());
    EXPECT_EQ(RightsEditing::TickedIds(workingSet), (std::set<std::int64_t>{110, 200}));
    // The column was loaded as "id" and is asked for as "ID", so the lookup ignores case.
    EXPECT_EQ(RightsEditing::Ids(*items, "ID").size(), 6u);
}

TEST(TQuyenForm, TheTreeFollowsTheParentsAndATickChangesThatNodeOnly) {
    ensureQtApp();
    MsgBoxRecorder messages;
    auto items = menuItems();
    TWzKbmMemTable workingSet;
    RightsEditing::FillWorkingSet(workingSet, *items, {100});
    TQuyenForm form;
    form.setWindowTitle("Phân quyền sử dụng cho người sử dụngKT");
    form.DataSource1->SetDataSet(&workingSet);
    showActive(form);

    auto& tree = *static_cast<RightsTreeModel*>(form.cxDBTreeList1->model());
    // Rows leave room for accents, descenders and the check box, in a larger font too.
    for (int points : {0, 16}) {
        // 0 keeps the form's own font for the first pass; 16 is set on the view before its row is
        // measured again.
        if (points)
            form.cxDBTreeList1->setFont(QFont(form.font().family(), points));
        const QRect row = form.cxDBTreeList1->visualRect(tree.index(0, RightsTreeModel::kEnabledColumn));
        const int indicator = form.cxDBTreeList1->style()->pixelMetric(QStyle::PM_IndicatorHeight);
        EXPECT_GE(row.height(), form.cxDBTreeList1->fontMetrics().lineSpacing() + 4) << points;
        EXPECT_GE(row.height(), indicator + 4) << points;
    }
    // Three ways to reach the top level: 100 has a null parent, 999 is not in the list, and 300
    // names itself, which must not loop or hide the row.
    EXPECT_EQ(captions(tree), (std::vector<QString>{"Hệ thống", "Báo cáo", "Vòng lặp"}));
    const QModelIndex system = tree.index(0, 0);
    EXPECT_EQ(captions(tree, system), (std::vector<QString>{"Người sử dụng", "Nhóm người sử dụng"}));
    EXPECT_EQ(captions(tree, tree.index(0, 0, system)), std::vector<QString>{"Đổi mật khẩu"});
    EXPECT_EQ(tree.parent(tree.index(0, 0, system)), system);
    // The caption column cannot be ticked; the tick sits in column 1 of the same row.
    EXPECT_FALSE(tree.flags(system) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(tree.index(0, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // Ticking a child grants that child only; its parent stays as it was.
    const QModelIndex grandchild = tree.index(0, 1, tree.index(0, 0, system));
    ASSERT_TRUE(tree.setData(grandchild, Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(tree.setData(tree.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    // Row 0 under "Hệ thống" is 110, between the two nodes just changed: its child 111 was ticked
    // and its parent 100 unticked, and neither spreads to it.
    EXPECT_EQ(tree.index(0, 1, system).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // Enter and Tab go on to the next node's tick; space turns it over.
    form.cxDBTreeList1->setFocus();
    form.cxDBTreeList1->setCurrentIndex(tree.index(0, 0));
    // Column 0 was asked for, but the view puts the current cell on the tick, where space can act.
    EXPECT_EQ(form.cxDBTreeList1->currentIndex().column(), RightsTreeModel::kEnabledColumn);
    pressKey(form, Qt::Key_Return);
    EXPECT_EQ(tree.SourceRow(form.cxDBTreeList1->currentIndex()), 1);
    pressKey(form, Qt::Key_Tab);
    EXPECT_EQ(tree.SourceRow(form.cxDBTreeList1->currentIndex()), 2);
    EXPECT_EQ(form.cxDBTreeList1->currentIndex().column(), RightsTreeModel::kEnabledColumn);
    // Source row 2 is 111, ticked above, so this space unticks it. Return moves on to row 3, which
    // is 120, and the next space ticks that.
    pressKey(form, Qt::Key_Space);
    pressKey(form, Qt::Key_Return);
    pressKey(form, Qt::Key_Space);
    EXPECT_EQ(tree.SourceRow(form.cxDBTreeList1->currentIndex()), 3);

    form.btChapNhan->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(workingSet.State(), DataSetState::Browse);
    // 100 was unticked, 111 ticked and unticked again, 120 ticked last. Browse above shows that
    // accepting left no edit open, so that last tick counts.
    EXPECT_EQ(RightsEditing::TickedIds(workingSet), (std::set<std::int64_t>{120}));
    EXPECT_TRUE(messages.requests.empty());
}

TEST(TQuyenForm, LeavingDropsTheTickBeingEdited) {
    ensureQtApp();
    auto items = menuItems();
    TWzKbmMemTable workingSet;
    RightsEditing::FillWorkingSet(workingSet, *items, {});
    TQuyenForm form;
    form.DataSource1->SetDataSet(&workingSet);
    showActive(form);
    auto* tree = form.cxDBTreeList1->model();
    // Row 1 of the top level is "Báo cáo", id 200. No accept follows, so the tick is still being
    // edited when Esc arrives.
    ASSERT_TRUE(tree->setData(tree->index(1, 1), Qt::Checked, Qt::CheckStateRole));
    pressKey(form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(RightsEditing::TickedIds(workingSet).empty());
}
