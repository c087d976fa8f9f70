/*
 * Checks how a cross table is built from a line list, an amount list and a column list, then cut
 * into page blocks and written into a report layout. Two helpers make the small in-memory inputs,
 * and the tests follow the data in order: buildCrossTab joins and sums, planBlocks cuts the cell
 * fields into runs, headingCells merges group headings within a run, and applyCrossBlock puts one
 * run into the layout's items. The number 7 that recurs is the field count of lineList, so the
 * first cell field has index 7.
 */
#include "crosstab.h"
#include "qtapp.h"
#include "reportlayout.h"
#include "testfields.h"

#include <gtest/gtest.h>

namespace {

// Columns of loại groups of the given sizes: the first of each is the "000" total.
std::unique_ptr<TWzKbmMemTable> columnList(const std::vector<int>& groups) {
    auto table = std::make_unique<TWzKbmMemTable>();
    std::vector<TWzKbmMemTable::RowValues> rows;
    // Sizes {2, 1} give the column codes 100000, 100101 and 101000. These LOAI_KHOAN values are
    // what the amounts must match to land in a cell.
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (int k = 0; k < groups[g]; ++k) {
            const std::string loai = std::to_string(100 + g);
            const std::string khoan = k == 0 ? "000" : std::to_string(100 + k);
            // Only the first row of a group carries the group's size in SOKHOANPS; the others hold
            // 0.
            rows.push_back({"Loại " + loai, "Khoản " + khoan, khoan, k == 0 ? Value(groups[g]) : Value(0),
                            loai + khoan});
        }
    table->LoadRows({field("TEN_LOAI", ValueType::Text), field("TEN", ValueType::Text),
                     field("KHOAN", ValueType::Text), field("SOKHOANPS", ValueType::Int),
                     field("LOAI_KHOAN", ValueType::Text)},
                    std::move(rows));
    return table;
}

std::unique_ptr<TWzKbmMemTable> lineList(const std::vector<std::string>& codes) {
    auto table = std::make_unique<TWzKbmMemTable>();
    std::vector<TWzKbmMemTable::RowValues> rows;
    // The code goes into both MA_CT, the key that amounts refer to, and MA_HIEU. Duplicates are
    // kept as separate rows.
    for (const std::string& code : codes)
        rows.push_back({code, "1", "Chỉ tiêu " + code, code, "1", "C", Decimal()});
    // Adding or removing a field here shifts each cell, so the 7s in the tests must change with
    // it.
    table->LoadRows({field("MA_CT", ValueType::Text), field("STT", ValueType::Text),
                     field("TEN_HIEU", ValueType::Text), field("MA_HIEU", ValueType::Text),
                     field("KIEUIN", ValueType::Text), field("CHITIET", ValueType::Text),
                     field("TIEN", ValueType::Decimal)},
                    std::move(rows));
    return table;
}

TEST(CrossTab, CellsSumExactlyAndKeepNullApartFromZero) {
    auto columns = columnList({2, 1});
    auto lines = lineList({"01", "02", "02", "03"});
    auto amounts = std::make_unique<TWzKbmMemTable>();
    amounts->LoadRows({field("MA_CT", ValueType::Text), field("LOAI_KHOAN", ValueType::Text),
                       field("TIEN", ValueType::Decimal)},
                      {{"01", "100000", Decimal::parse("0.1")},
                       {"01", "100000", Decimal::parse("0.2")},
                       {"01", "100101", Value()},             // a null amount counts 0: the cell exists
                       {"01", "999999", Decimal::parse("5")}, // a column the list lacks: skipped
                       {"02", "101000", Decimal::parse("-7")},
                       {"03", "100101", Decimal::parse("0")}});
    const CrossTab tab = buildCrossTab(*lines, *amounts, *columns);
    // These are asserts because the checks below index into the fields and columns: 7 line fields
    // plus 3 columns make 10.
    ASSERT_EQ(tab.fixedCount, 7);
    ASSERT_EQ(tab.table->FieldCount(), 10);
    ASSERT_EQ(tab.columns.size(), 3u);
    EXPECT_EQ(tab.columns[0].field, "SL1");
    EXPECT_EQ(tab.columns[2].groupLabel, "Loại 101");
    EXPECT_EQ(tab.columns[1].label, "Khoản 101");
    EXPECT_EQ(tab.table->FieldDefs()[7].displayLabel, "Khoản 000");
    EXPECT_EQ(tab.table->FieldDefs()[9].name, "SL3") << "the layouts' slots address cells by position";
    // One row comes out per line row, so the repeated code 02 gives 4 rows, not 3.
    EXPECT_EQ(tab.table->RecordCount(), 4);
    const auto cell = [&](int row, int column) { return tab.table->RowAt(row)[7 + column]; };
    EXPECT_EQ(cell(0, 0), Value(Decimal::parse("0.3")));
    EXPECT_EQ(cell(0, 1), Value(Decimal::parse("0")));
    EXPECT_TRUE(cell(0, 2).isNull());
    EXPECT_EQ(cell(1, 2), Value(Decimal::parse("-7")));
    EXPECT_EQ(cell(2, 2), Value(Decimal::parse("-7"))) << "a repeated line code gets the full sums as well";
    EXPECT_EQ(cell(3, 1), Value(Decimal::parse("0")));
    EXPECT_TRUE(cell(3, 0).isNull());
    EXPECT_EQ(tab.table->RowAt(0)[2].asText(), "Chỉ tiêu 01");
}

TEST(CrossTab, AnEmptyColumnListGivesTheLineFieldsOnlyAndOneBlock) {
    auto columns = columnList({});
    auto lines = lineList({"01"});
    TWzKbmMemTable amounts;
    amounts.LoadRows({field("MA_CT", ValueType::Text)}, {});
    const CrossTab tab = buildCrossTab(*lines, amounts, *columns);
    EXPECT_EQ(tab.table->FieldCount(), 7);
    // With no cell fields there is still one block, of zero fields, rather than an empty plan.
    EXPECT_EQ(planBlocks(7, 7, 4, 4).size(), 1u);
}

TEST(CrossTab, PlanBlocks) {
    struct Case {
        int fields, fixed, first, further;
        std::vector<std::pair<int, int>> blocks; // first field, fields
    };
    // Cells are fields minus fixed: 20 - 7 = 13 splits into 4 + 4 + 4 + 1. The case with 11 fields
    // fills its block exactly and must not add an empty one after it.
    const std::vector<Case> cases = {
        {20, 7, 4, 4, {{7, 4}, {11, 4}, {15, 4}, {19, 1}}},
        {11, 7, 4, 4, {{7, 4}}},
        {17, 7, 4, 4, {{7, 4}, {11, 4}, {15, 2}}},
        {17, 7, 6, 6, {{7, 6}, {13, 4}}},
        {7, 7, 4, 4, {{7, 0}}},
    };
    for (const Case& c : cases) {
        const auto blocks = planBlocks(c.fields, c.fixed, c.first, c.further);
        // The sizes must match before the loop indexes both lists by the same i.
        ASSERT_EQ(blocks.size(), c.blocks.size()) << c.fields;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].firstField, c.blocks[i].first) << c.fields << " block " << i;
            EXPECT_EQ(blocks[i].fields, c.blocks[i].second) << c.fields << " block " << i;
        }
    }
}

TEST(CrossTab, HeadingCellsSpanGroupsAndCarryCutGroupsOver) {
    struct Case {
        std::vector<int> groups;
        int block;                               // 0-based block at 4 slots
        std::vector<std::pair<int, bool>> cells; // span, hidden per slot
    };
    // A heading cell spans the columns of its group that lie in this block, and the slots it
    // covers are hidden with span 1. For {5, 2, 1}, block 0 takes four columns of the first group,
    // so block 1 starts with its fifth (span 1), then the pair (span 2 and a hidden slot), then
    // the last group.
    const std::vector<Case> cases = {
        // 3 + 4 + 3 columns: the second group is cut after its first column.
        {{3, 4, 3}, 0, {{3, false}, {1, true}, {1, true}, {1, false}}},
        {{3, 4, 3}, 1, {{3, false}, {1, true}, {1, true}, {1, false}}},
        {{3, 4, 3}, 2, {{2, false}, {1, true}}},
        // A group wider than two blocks: the middle block is all one cell, the rest follows.
        {{1, 9}, 0, {{1, false}, {3, false}, {1, true}, {1, true}}},
        {{1, 9}, 1, {{4, false}, {1, true}, {1, true}, {1, true}}},
        {{1, 9}, 2, {{2, false}, {1, true}}},
        // A later group in a block after a cut keeps its full span.
        {{5, 2, 1}, 1, {{1, false}, {2, false}, {1, true}, {1, false}}},
    };
    for (const Case& c : cases) {
        auto list = columnList(c.groups);
        auto lines = lineList({});
        // Headings depend on the column list alone, so lines and amounts can stay empty.
        TWzKbmMemTable amounts;
        amounts.LoadRows({field("MA_CT", ValueType::Text)}, {});
        const CrossTab tab = buildCrossTab(*lines, amounts, *list);
        const auto blocks = planBlocks(tab.table->FieldCount(), 7, 4, 4);
        const auto cells = headingCells(tab.columns, 7, blocks.at(static_cast<std::size_t>(c.block)));
        ASSERT_EQ(cells.size(), c.cells.size()) << "block " << c.block;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].span, c.cells[i].first) << "block " << c.block << " slot " << i + 1;
            EXPECT_EQ(cells[i].hidden, c.cells[i].second) << "block " << c.block << " slot " << i + 1;
        }
    }
}

TEST(CrossTab, ABlockFillsItsSlotsAndWidensGroupHeadings) {
    ensureQtApp();
    // RH01 to RH04 are the group headings and RH1 to RH4 the column headings below them. There are
    // only two RDATA items for three columns, so a slot without an item has to be tolerated.
    ReportLayout layout = ReportLayout::Parse(R"(<report><band kind="columnHeader" height="10">
        <item name="RH01" x="100" w="20" text="?"/><item name="RH02" x="120" w="20"/>
        <item name="RH03" x="140" w="20"/><item name="RH04" x="160" w="20" text="mẫu"/>
        <item name="RH1" x="100" w="20"/><item name="RH2" x="120" w="20"/>
        <item name="RH3" x="140" w="20"/><item name="RH4" x="160" w="20" text="mẫu"/>
        </band><band kind="data" dataset="P1" height="5"><item name="RDATA1" x="100" w="20"/>
        <item name="RDATA2" x="120" w="20"/></band></report>)",
                                              "x.xml");
    auto list = columnList({2, 1});
    auto lines = lineList({"01"});
    TWzKbmMemTable amounts;
    amounts.LoadRows({field("MA_CT", ValueType::Text)}, {});
    const CrossTab tab = buildCrossTab(*lines, amounts, *list);
    // The layout is changed in place. The one block holds 3 columns for 4 slots.
    applyCrossBlock(layout, tab, planBlocks(tab.table->FieldCount(), 7, 4, 4)[0]);
    EXPECT_EQ(layout.item("RH01")->text, "Loại 100");
    // The first group spans two slots of width 20, giving 40, and RH02 beneath the widened heading
    // is hidden.
    EXPECT_DOUBLE_EQ(layout.item("RH01")->rect.width(), 40);
    EXPECT_FALSE(layout.item("RH02")->visible);
    EXPECT_TRUE(layout.item("RH03")->visible);
    EXPECT_EQ(layout.item("RH2")->text, "Khoản 101");
    // The data text joins the band's dataset name with the field of the column in that slot.
    EXPECT_EQ(layout.item("RDATA2")->text, "[P1.SL2]");
    // A slot beyond the last column prints nothing: no empty framed column at the right.
    EXPECT_FALSE(layout.item("RH4")->visible);
    EXPECT_FALSE(layout.item("RH04")->visible);
    EXPECT_TRUE(layout.item("RH3")->visible);
}

} // namespace
