/*
 * Exercises the pivot that spreads stored rows, one per line and classification, over a wide table
 * with a column per classification and measure, then turns edits back into a save plan. The
 * fixture holds the template lines, the stored rows, the wide table and the pivot. A test fills
 * the lines and the stored rows first, because Load builds the wide table from both. Cells are
 * then edited, computed or placed, and totals and plans follow from what the wide table holds at
 * that moment. Ticks live in the pivot, not in the table, and decide which classifications a plan
 * may write.
 */
#include "dataerror.h"
#include "linepass.h"
#include "pivot.h"
#include "pivotsaveplan.h"
#include "testfields.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A null pointer becomes a null Value, not an empty text, so a template line can lack a code or a
// formula.
Value text(const char* s) {
    return s ? Value(s) : Value();
}

// No amount stays null and is not the same as 0; the load and save tests depend on telling the two
// apart.
Value money(std::optional<int> v) {
    return v ? Value(Decimal::fromInt64(*v)) : Value();
}

PivotSpec spec() {
    PivotSpec s;
    // The order matters: measure 0 is the "_DV" one, read from tien_dv and totalled in tong_dv,
    // and measure 1 has no suffix and uses tien and tong. Tests pass these indexes to FieldName,
    // GroupTotal and CopyMeasure.
    s.measures = {{"_DV", "Số đơn vị", "tien_dv", "tong_dv"}, {"", "Số phê duyệt", "tien", "tong"}};
    s.preTicked = {"040041"};
    return s;
}

// Template lines: ma_ct, ma_hieu, chitiet, congthuc, and the two totals at 0.
void loadLines(TWzKbmMemTable& lines, const std::vector<std::vector<const char*>>& rows) {
    std::vector<TWzKbmMemTable::RowValues> values;
    for (const auto& r : rows)
        values.push_back(
            {text(r[0]), text(r[1]), text(r[2]), text(r[3]), Value(Decimal()), Value(Decimal())});
    lines.LoadRows({field("ma_ct", ValueType::Text), field("ma_hieu", ValueType::Text),
                    field("chitiet", ValueType::Text), field("congthuc", ValueType::Text),
                    field("tong", ValueType::Decimal), field("tong_dv", ValueType::Decimal)},
                   std::move(values));
}

struct StoredRow {
    std::int64_t id;
    const char* maCt;
    const char* lk;
    // The reverse of the measure order in spec(): a row ending in 5, 7 puts 5 in C040042 and 7 in
    // C040042_DV.
    std::optional<int> tien, tienDv;
};

// Rows differ only in id, line, classification and amounts. The classification needs at least
// three characters, since substr(3) throws on a shorter one; "040042" splits into loai "040" and
// khoan "042".
void loadStored(TWzKbmMemTable& stored, const std::vector<StoredRow>& rows) {
    std::vector<TWzKbmMemTable::RowValues> values;
    for (const auto& r : rows)
        values.push_back({Value(r.id), Value("DV1"), Value(2024), Value(1), Value("TH01"), Value("B011QT"),
                          text(r.maCt), text(r.lk), Value(std::string(r.lk).substr(0, 3)),
                          Value(std::string(r.lk).substr(3)), money(r.tien), money(r.tienDv)});
    stored.LoadRows({field("id", ValueType::Int), field("ma_dv2", ValueType::Text),
                     field("nam", ValueType::Int), field("qui", ValueType::Int),
                     field("ma_dv", ValueType::Text), field("ma_bc", ValueType::Text),
                     field("ma_ct", ValueType::Text), field("loai_khoan", ValueType::Text),
                     field("loai", ValueType::Text), field("khoan", ValueType::Text),
                     field("tien", ValueType::Decimal), field("tien_dv", ValueType::Decimal)},
                    std::move(values));
}

// The first three characters become the group that GroupTotal adds up; false marks an ordinary
// column, not a group total.
std::vector<PivotColumn> classifications(std::initializer_list<const char*> codes) {
    std::vector<PivotColumn> columns;
    for (const char* c : codes)
        columns.push_back({c, std::string(c).substr(0, 3), false});
    return columns;
}

// Reads the first line with the code. "-" is a null amount and "?" a code that no line has, so a
// mistyped code cannot pass for an empty cell.
std::string cell(const TWzKbmMemTable& table, const char* maCt, const std::string& field) {
    for (int r = 0; r < table.RecordCount(); ++r) {
        const auto row = table.RowAt(r);
        if (row.value("ma_ct").toText() == maCt) {
            const Value v = row.value(field);
            return v.isNull() ? "-" : v.asDecimal().toDisplay();
        }
    }
    return "?";
}

// A missing line fails the assertion and leaves only this helper; the calling test runs on. Locate
// puts the cursor on the line that Edit and Post then act on.
void setCell(TWzKbmMemTable& table, const char* maCt, const std::string& field, std::optional<int> v) {
    ASSERT_TRUE(table.Locate("ma_ct", {Value(maCt)}));
    table.Edit();
    table.SetFieldValue(field, money(v));
    table.Post();
}

// Lines 01, 02 keyed in, 03 = 01 + 02, and the heading 00; classifications 040041, 040042, 070071.
class PivotTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadLines(lines, {{"00", nullptr, "K", nullptr},
                          {"01", "01", "C", nullptr},
                          {"02", "02", "C", nullptr},
                          {"03", "03", "K", "+01;+02;"}});
    }
    TWzKbmMemTable lines, stored, table;
    // GoogleTest builds a new fixture for each test, so ticks and bands do not carry over.
    Pivot pivot{spec(), classifications({"040041", "040042", "070071"})};
};

TEST_F(PivotTest, LoadsStoredRowsTicksTheirClassificationsAndKeepsNulls) {
    loadStored(stored, {{1, "01", "040042", 5, 7}, {2, "99", "070071", 1, 1}, {3, "01", "999999", 8, 8}});
    pivot.Load(table, lines, stored);
    // Six line fields, plus three classifications times two measures.
    EXPECT_EQ(table.FieldCount(), 6 + 6);
    EXPECT_EQ(pivot.FieldName(1, 0), "C040042_DV");
    EXPECT_EQ(cell(table, "01", "C040042"), "5");
    EXPECT_EQ(cell(table, "01", "C040042_DV"), "7");
    EXPECT_EQ(cell(table, "02", "C040042"), "-");
    // A stored row ticks its classification even when its line is gone; an unknown classification is skipped.
    EXPECT_TRUE(pivot.Ticked(0)) << "040041 is ticked from the start";
    EXPECT_TRUE(pivot.Ticked(1));
    EXPECT_TRUE(pivot.Ticked(2));
    // Filling the table must not count as an edit, or a table just opened would look changed.
    EXPECT_FALSE(table.UpdatesPending());

    Pivot zeros(
        [] {
            PivotSpec s = spec();
            s.storedNullAsZero = true;
            return s;
        }(),
        classifications({"040041"}));
    loadStored(stored, {{1, "01", "040041", std::nullopt, 4}});
    zeros.Load(table, lines, stored);
    EXPECT_EQ(cell(table, "01", "C040041"), "0") << "B01.8 loads an empty amount as 0";
}

TEST_F(PivotTest, ThePassAndTotalsRunOverEveryClassificationTickedOrNot) {
    loadStored(stored, {});
    pivot.Load(table, lines, stored);
    setCell(table, "01", "C040041", 10);
    setCell(table, "02", "C040042", 5);
    setCell(table, "02", "C070071_DV", 3);
    FormulaSpec formula;
    formula.enabled = true;
    formula.columns = pivot.MeasureFields();
    formula.match = FormulaMatch::FirstExact;
    // Heading 00 is a K line without a formula, the case this option governs.
    formula.kWithoutFormula = KWithoutFormula::Keep;
    ASSERT_TRUE(LinePass::run(table, formula).ok());
    pivot.WriteTotals(table);
    EXPECT_EQ(cell(table, "03", "C040042"), "5") << "040042 is not ticked and still computed";
    EXPECT_EQ(cell(table, "03", "tong"), "15");
    EXPECT_EQ(cell(table, "03", "tong_dv"), "3");
    EXPECT_EQ(cell(table, "02", "tong"), "5");
    EXPECT_EQ(cell(table, "00", "tong"), "0");
    EXPECT_EQ(pivot.GroupTotal(table, 3, "040", 1), Decimal::fromInt64(15));
    EXPECT_EQ(pivot.GroupTotal(table, 3, "070", 0), Decimal::fromInt64(3));
}

// As a report reads it: amounts of several units add up, lines sharing a code both take them.
TEST_F(PivotTest, AGroupTotalColumnSumsItsLoaiAndStaysOutOfTheLineTotal) {
    Pivot report(spec(), {{"040000", "040", true}, {"040041", "040", false}, {"040042", "040", false}});
    loadLines(lines, {{"01", "01", "C", nullptr}, {"01", "01", "C", nullptr}, {"02", "02", "C", nullptr}});
    loadStored(stored, {{1, "01", "040041", 4, 0}, {2, "01", "040042", 6, 0}, {3, "01", "040042", 5, 0}});
    report.Load(table, lines, stored);
    report.WriteTotals(table);
    for (int r : {0, 1}) {
        EXPECT_EQ(table.RowAt(r).value("C040042").asDecimal(), Decimal::fromInt64(11));
        EXPECT_EQ(table.RowAt(r).value("C040000").asDecimal(), Decimal::fromInt64(15));
        EXPECT_EQ(table.RowAt(r).value("tong").asDecimal(), Decimal::fromInt64(15));
    }
    EXPECT_EQ(cell(table, "02", "C040041"), "-") << "no amount: empty";
}

TEST_F(PivotTest, BandsOnlyGrowInTheOrderTheyWereTicked) {
    loadStored(stored, {{1, "01", "070071", 1, 1}});
    pivot.Load(table, lines, stored);
    // Column 0 is ticked by the spec and column 2 by the stored row. AddBands returns just the
    // bands that this call added.
    EXPECT_EQ(pivot.AddBands(), (std::vector<int>{0, 2}));
    pivot.SetTicked(1, true);
    pivot.SetTicked(0, false);
    EXPECT_EQ(pivot.AddBands(), (std::vector<int>{1}));
    EXPECT_EQ(pivot.Bands(), (std::vector<int>{0, 2, 1})) << "an unticked classification keeps its band";
    EXPECT_TRUE(pivot.AddBands().empty());
}

TEST_F(PivotTest, TheSavePlanUpdatesChangedPairsAddsMissingOnesAndLeavesUntickedAlone) {
    loadStored(stored,
               {{11, "01", "040041", 10, 10}, {12, "02", "040041", 2, 2}, {13, "01", "070071", 9, 9}});
    pivot.Load(table, lines, stored);
    pivot.SetTicked(2, false); // 070071: its stored row stays as it is
    pivot.SetTicked(1, true);  // 040042: every line added, empty ones included
    setCell(table, "01", "C040041", 20);
    setCell(table, "02", "C040041", std::nullopt);
    setCell(table, "01", "C070071", 1);
    setCell(table, "03", "C040042_DV", 4);

    const PivotSavePlan plan = PivotSavePlan::Make(pivot, table, stored);
    // Rows 11 and 12 differ from their cells. Row 13 differs too, 9 against 1, but is not ticked.
    ASSERT_EQ(plan.Updates().size(), 2u);
    EXPECT_EQ(plan.Inserts().size(), 6u) << "the two lines of 040041 not stored, and all four of 040042";
    // One id for each of the six inserts; updates need none.
    plan.ApplyTo(stored, pivot, table, {101, 102, 103, 104, 105, 106},
                 {"DV1", 2024, 1, "TH01", "B011QT", ""});

    auto row = [&](std::int64_t id) {
        EXPECT_TRUE(stored.Locate("id", {Value(id)}));
        return std::make_pair(stored.FieldValue("tien"), stored.FieldValue("tien_dv"));
    };
    EXPECT_EQ(row(11).first, money(20)) << "an update keeps the id";
    EXPECT_TRUE(row(12).first.isNull()) << "an emptied cell writes null";
    EXPECT_EQ(row(13).first, money(9)) << "an unticked pair is untouched";
    // This pair had no stored row, so it shows what an insert fills in: the key values passed
    // above, the split classification and a listed id.
    ASSERT_TRUE(stored.Locate("ma_ct;loai_khoan", {Value("03"), Value("040042")}));
    EXPECT_EQ(stored.FieldValue("tien_dv"), money(4));
    EXPECT_TRUE(stored.FieldValue("tien").isNull());
    EXPECT_EQ(stored.FieldValue("khoan").toText(), "042");
    EXPECT_EQ(stored.FieldValue("ma_bc").toText(), "B011QT");
    EXPECT_GE(stored.FieldValue("id").asInt(), 101);

    // Nothing changed since: nothing to write.
    stored.CommitUpdates();
    // Inserted rows whose amounts are both null now count as stored, so they are not inserted
    // again.
    EXPECT_TRUE(PivotSavePlan::Make(pivot, table, stored).Empty());
    // The old plan still holds six inserts, so a single id is refused.
    EXPECT_THROW(plan.ApplyTo(stored, pivot, table, {1}, {}), DataError);
    // Nothing ticked: nothing to write, whatever the cells hold.
    for (std::size_t c = 0; c < pivot.Columns().size(); ++c)
        pivot.SetTicked(static_cast<int>(c), false);
    // The stored amount is null by now, so this 5 is a real difference that only the missing tick
    // holds back.
    setCell(table, "02", "C040041", 5);
    EXPECT_TRUE(PivotSavePlan::Make(pivot, table, stored).Empty());
}

TEST_F(PivotTest, PlacedAmountsOverwriteInOrderAndEmptyOnesGiveZero) {
    loadStored(stored, {});
    pivot.Load(table, lines, stored);
    TWzKbmMemTable sums;
    sums.LoadRows({field("ma_lk", ValueType::Text), field("loai_khoan", ValueType::Text),
                   field("tien", ValueType::Decimal), field("tien_dv", ValueType::Decimal)},
                  {{Value("02"), Value("040042"), money(3), money(std::nullopt)},
                   {Value("02"), Value("040042"), money(8), money(1)},
                   {Value("77"), Value("040041"), money(5), money(5)},
                   {Value("01"), Value("999999"), money(5), money(5)}});
    EXPECT_EQ(pivot.Place(table, sums, "ma_lk", "loai_khoan"), 2);
    EXPECT_EQ(cell(table, "02", "C040042"), "8");
    EXPECT_EQ(cell(table, "02", "C040042_DV"), "1");

    pivot.CopyMeasure(table, 0, 1);
    EXPECT_EQ(cell(table, "02", "C040042"), "1");
    EXPECT_EQ(cell(table, "01", "C040041"), "0") << "an empty unit amount gives 0";
}

} // namespace
