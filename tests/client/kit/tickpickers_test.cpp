/*
 * Runs the two tick-box pickers modally over lists owned by the caller, then tests the TickedRows
 * helpers they can be compared with directly. A picker gets its data sets before it is shown; the
 * steps then run inside its modal loop, and ticks are written through the model as a grid click
 * would write them. Results are read from the caller's own tables after the picker has closed,
 * since that is where the ticks and the current row remain. The pickers accept on a ticked
 * classification, whatever the items say.
 */
#include "formtesting.h"
#include "sampletables.h"
#include "sessiontestsupport.h"
#include "tickedrows.h"
#include "tthemlkform.h"
#include "tthemmucform.h"
#include "twzgrid.h"
#include "twzgridview.h"
#include "twzmemtablemodel.h"

#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A caller's classification list (as its unticked query reads it) or item list, with `count` rows.
std::unique_ptr<TWzKbmMemTable> callerList(bool items, int count) {
    // Both kinds share a layout except for the fifth field, which is left null. Codes differ too:
    // three items get 6000, 6050 and 6100, while three classifications get 101, 102 and 103. CHK
    // starts at 0, so nothing is ticked.
    std::vector<FieldDef> fields = {makeField("MA_DV2", ValueType::Text),
                                    makeField("NAM", ValueType::Int),
                                    makeField("MA_HIEU", ValueType::Text),
                                    makeField("TEN_HIEU", ValueType::Text),
                                    makeField(items ? "MA_HIEU1" : "MA_ME", ValueType::Text),
                                    makeField("CHK", ValueType::Int)};
    std::vector<TWzKbmMemTable::RowValues> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({"DV1", 2025, std::to_string(items ? 6000 + 50 * i : 101 + i),
                        "Tên " + std::to_string(i), Value(), 0});
    auto table = std::make_unique<TWzKbmMemTable>();
    table->LoadRows(std::move(fields), std::move(rows));
    return table;
}

// Ticks the row as a click on its tick box does (the row stays being edited until the cursor leaves it).
void tick(TWzMemTableModel* source, int row) {
    source->setData(source->index(row, source->FieldColumn("CHK")), 1, Qt::EditRole);
}

// Shows the picker modally, runs steps once it is up, and returns its result.
int runModal(QDialog& picker, std::function<void()> steps) {
    // The steps run inside exec(), which blocks, so capturing the picker by reference is valid. If
    // they leave the picker open, for instance because an ASSERT returned early, reject() ends it;
    // otherwise exec() would never return.
    whenModalShows([steps, &picker](QWidget&) {
        steps();
        if (picker.isVisible())
            picker.reject();
    });
    return picker.exec();
}

// A list of codes with the given ticks.
std::unique_ptr<TWzKbmMemTable> tickList(const std::vector<int>& ticks) {
    // Codes count up from 100, so {0, 1} gives row "100" unticked and row "101" ticked.
    std::vector<TWzKbmMemTable::RowValues> rows;
    for (std::size_t i = 0; i < ticks.size(); ++i)
        rows.push_back({std::to_string(100 + i), ticks[i]});
    auto table = std::make_unique<TWzKbmMemTable>();
    table->LoadRows({makeField("MA_HIEU", ValueType::Text), makeField("CHK", ValueType::Int)}, rows);
    return table;
}

} // namespace

TEST(TickPickers, OkNeedsATickedClassificationInBothPickers) {
    ensureQtApp();
    auto lk = callerList(false, 4);
    auto items = callerList(true, 3);
    {
        // The enclosing block ends this picker and its recorder before the second picker sets up
        // its own.
        TTHEMLKForm picker;
        picker.setWindowTitle("Thêm loại khoản");
        picker.ds1->SetDataSet(lk.get());
        MsgBoxRecorder messages;
        const int result = runModal(picker, [&] {
            picker.btChapNhan->click();
            EXPECT_TRUE(picker.isVisible());
            // Row indexes 2 and 3 are records 3 and 4. The cursor is on record 4 after the second
            // tick, so finding it on 3 afterwards shows that OK moved it to the first ticked row.
            tick(picker.ds1, 2);
            tick(picker.ds1, 3);
            picker.btChapNhan->click();
        });
        EXPECT_EQ(result, 1);
        ASSERT_EQ(messageTexts(messages), std::vector<QString>{"Chưa chọn loại khoản"});
        EXPECT_EQ(messages.requests[0].dialogType, MsgType::Error);
        EXPECT_EQ(lk->RecNo(), 3) << "the first ticked row";
        EXPECT_FALSE(picker.GrdBaseDm->View()->isColumnHidden(lk->FindField("TEN_HIEU")));
        EXPECT_TRUE(picker.GrdBaseDm->View()->isColumnHidden(lk->FindField("MA_DV2")));
    }
    // The list used above still carries its ticks, which would satisfy the second picker at once;
    // the refusal needs an unticked one.
    auto freshLk = callerList(false, 2);
    TTHEMMUCForm picker;
    picker.ds1->SetDataSet(freshLk.get());
    picker.ds2->SetDataSet(items.get());
    MsgBoxRecorder messages;
    const int result = runModal(picker, [&] {
        tick(picker.ds2, 1);
        picker.btChapNhan->click();
        EXPECT_TRUE(picker.isVisible()) << "a ticked item is not enough";
        picker.ds2->SetCurrentRow(0); // posts the item's tick
        // Clears the item ticked earlier, so that the acceptance below rests on the classification
        // alone.
        for (int row = 0; row < 3; ++row)
            picker.ds2->setData(picker.ds2->index(row, items->FindField("CHK")), 0, Qt::EditRole);
        tick(picker.ds1, 1);
        // Saved for looking at the window as a user would, maximised on a small screen.
        if (const QByteArray dir = qgetenv("ZARED4_SCREENSHOT_DIR"); !dir.isEmpty()) {
            // Has to come before the OK click, which closes the picker. With the variable unset or
            // empty nothing is resized or written.
            picker.resize(1366, 600);
            picker.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("themmuc.png")));
        }
        picker.btChapNhan->click();
    });
    EXPECT_EQ(result, 1) << "no item ticked is accepted";
    EXPECT_EQ(messageTexts(messages), std::vector<QString>{"Chưa chọn loại khoản"});
    // The classification's name stands beside its code, as in the classification picker.
    const int name = freshLk->FindField("TEN_HIEU");
    EXPECT_FALSE(picker.GrdLK->View()->isColumnHidden(name));
    EXPECT_EQ(picker.ds1->headerData(name, Qt::Horizontal).toString(), "Tên loại khoản");
}

TEST(TickPickers, TickAllKeepsTheTenthRowCurrentAndCancelKeepsTheTicks) {
    ensureQtApp();
    auto lk = callerList(false, 3);
    auto items = callerList(true, 30);
    TTHEMMUCForm picker;
    picker.ds1->SetDataSet(lk.get());
    picker.ds2->SetDataSet(items.get());
    // Connected after both data sets are bound, so the resets caused by binding are not counted.
    int resets = 0;
    QObject::connect(picker.ds2, &QAbstractItemModel::modelReset, [&] { ++resets; });
    const int result = runModal(picker, [&] {
        // Model rows count from 0, so row 9 is record 10.
        picker.ds2->SetCurrentRow(9);
        QCoreApplication::processEvents();
        ASSERT_EQ(items->RecNo(), 10);
        picker.cxButton1->click();
        // Checked both before and after events: neither ticking all rows nor any work it leaves
        // queued may move the cursor.
        EXPECT_EQ(items->RecNo(), 10) << "before events";
        QCoreApplication::processEvents();
        EXPECT_EQ(items->RecNo(), 10);
        EXPECT_EQ(picker.GrdMuc->View()->currentIndex().row(), 9);
        tick(picker.ds1, 1); // left being edited
        picker.btHuyBo->click();
    });
    // Leaving by btHuyBo gives 2, which is not QDialog::Rejected (0).
    EXPECT_EQ(result, 2);
    EXPECT_EQ(resets, 1) << "one change of the grid";
    for (int row = 0; row < items->RecordCount(); ++row)
        EXPECT_EQ(items->RowAt(row).value("CHK").asInt(), 1) << row;
    // The tick was still an unposted edit when the picker was cancelled. Value 1 together with the
    // Browse state shows that leaving posts it and does not drop it.
    EXPECT_EQ(lk->RowAt(1).value("CHK").asInt(), 1) << "ticks survive a cancel";
    EXPECT_EQ(lk->State(), DataSetState::Browse);

    auto none = callerList(true, 0);
    TTHEMMUCForm empty;
    empty.ds2->SetDataSet(none.get());
    // The slot is called without showing the picker or binding ds1. Ticking all over an empty list
    // must not add a row.
    empty.cxButton1Click();
    EXPECT_TRUE(none->IsEmpty());
}

TEST(TickedRows, FindsTheFirstTickedRowOrStaysOnTheFirst) {
    auto none = tickList({0, 0, 0});
    // Starts on the last row, so ending on record 1 proves that a failed search goes to the first
    // row and does not merely stay put.
    none->SetRecNo(3);
    EXPECT_FALSE(TickedRows::FindFirstTicked(*none));
    EXPECT_EQ(none->RecNo(), 1);
    auto some = tickList({0, 0, 1, 1});
    EXPECT_TRUE(TickedRows::FindFirstTicked(*some));
    // The first 1 in {0, 0, 1, 1} is at index 2, which is record 3; the later tick is ignored.
    EXPECT_EQ(some->RecNo(), 3);
    auto empty = tickList({});
    EXPECT_FALSE(TickedRows::FindFirstTicked(*empty));
}

TEST(TickedRows, TickAllKeepsTheCurrentRow) {
    // One row is ticked beforehand and must still be 1 afterwards: ticking all sets the value and
    // does not toggle it.
    auto table = tickList({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    table->SetRecNo(10);
    TickedRows::TickAll(*table);
    EXPECT_EQ(table->RecNo(), 10);
    EXPECT_EQ(table->State(), DataSetState::Browse);
    for (int row = 0; row < table->RecordCount(); ++row)
        EXPECT_EQ(table->RowAt(row).value("CHK").asInt(), 1) << row;
    auto empty = tickList({});
    TickedRows::TickAll(*empty);
    EXPECT_TRUE(empty->IsEmpty());
}
