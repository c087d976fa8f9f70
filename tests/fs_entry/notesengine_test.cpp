/*
 * Runs LinePass with the settings for notes, then leads NotesSectionLayout through a series of
 * sections. In the engine tests the lines are loaded, the pass runs over eleven amount columns,
 * and rows are compared as text by position. In the layout test each layout is built from the code
 * of the focused line and the layout before it, so captions and customer columns can carry over
 * and the order of the steps matters.
 */
#include "linepass.h"
#include "notessectionlayout.h"
#include "twzkbmmemtable.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> kElevenColumns = {"so_dau", "so_cuoi", "cot1", "cot2", "cot3",     "cot4",
                                                 "cot5",   "cot6",    "cot7", "cot8", "tong_cong"};

FormulaSpec notesFormula() {
    FormulaSpec spec;
    spec.enabled = true;
    spec.columns = kElevenColumns;
    spec.match = FormulaMatch::SumAll;
    spec.lines = FormulaLines::AnyWithFormula;
    // On a K line without a formula these two columns become 0, while the detail columns stay as
    // they are.
    spec.kColumns = {"so_dau", "so_cuoi"};
    // Each amount is rounded before it is added: 0.4 + 0.4 gives 0, where rounding the sum 0.8
    // would give 1.
    spec.roundTerms = true;
    // The total is built from the detail columns, so a wrong total on a named line, such as 999
    // beside a detail of 4, does not spread.
    spec.derived = {{"tong_cong", {"cot1", "cot2", "cot3", "cot4", "cot5", "cot6", "cot7", "cot8"}}};
    return spec;
}

// A notes line: code, kind, formula, then so_dau, cot1, cot2, tong_cong as text ("" null); other amounts 0.
struct N {
    const char* maCt;
    const char* maHieu;
    const char* chitiet;
    const char* congthuc;
    const char* soDau;
    const char* cot1;
    const char* cot2;
    const char* tongCong;
};

void load(TWzKbmMemTable& table, const std::vector<N>& lines) {
    std::vector<FieldDef> fields;
    for (const char* name : {"ma_ct", "ma_hieu", "chitiet", "congthuc"}) {
        FieldDef f;
        f.name = name;
        f.type = ValueType::Text;
        fields.push_back(f);
    }
    for (const auto& name : kElevenColumns) {
        FieldDef f;
        f.name = name;
        f.type = ValueType::Decimal;
        fields.push_back(f);
    }
    // Amounts come as text so that 1234.4 is parsed as an exact decimal; "" gives null, unlike the
    // 0 in the columns that a case does not list.
    auto amount = [](const char* s) { return *s ? Value(Decimal::parse(s)) : Value(); };
    std::vector<TWzKbmMemTable::RowValues> rows;
    for (const auto& l : lines) {
        TWzKbmMemTable::RowValues row = {Value(l.maCt), Value(l.maHieu), Value(l.chitiet),
                                         l.congthuc ? Value(l.congthuc) : Value()};
        // The values follow kElevenColumns, the same list that made the fields, so each one lands
        // in its own column.
        for (const auto& name : kElevenColumns) {
            if (name == "so_dau")
                row.push_back(amount(l.soDau));
            else if (name == "cot1")
                row.push_back(amount(l.cot1));
            else if (name == "cot2")
                row.push_back(amount(l.cot2));
            else if (name == "tong_cong")
                row.push_back(amount(l.tongCong));
            else
                row.push_back(Value(Decimal()));
        }
        rows.push_back(std::move(row));
    }
    table.LoadRows(fields, std::move(rows));
}

// "so_dau/cot1/cot2/tong_cong" of the row at a position, "-" for null.
std::string at(TWzKbmMemTable& table, int position) {
    auto row = table.RowAt(position);
    std::string out;
    for (const char* name : {"so_dau", "cot1", "cot2", "tong_cong"}) {
        const Value& v = row.value(name);
        out += (out.empty() ? "" : "/") + (v.isNull() ? std::string("-") : v.asDecimal().toString());
    }
    return out;
}

TEST(NotesEngineTest, SumAllOverElevenColumns) {
    struct Case {
        const char* name;
        std::vector<N> lines;
        int position; // the row checked
        const char* expected;
    };
    // In the first case 10 + 20 = 30, 1 + 3 = 4, 2 + null = 2, and the total is 4 + 2 = 6. In the
    // rounding case the total is 1235, the rounding of 1234.6 + 0.5 = 1235.1; adding the rounded
    // 1235 and 1 would give 1236. In "150;" the 1 is taken as the sign, so code 50 is subtracted.
    // The K line without a formula keeps its null cot2 as null, shown as "-".
    const std::vector<Case> cases = {
        {"two lines share a code, both count",
         {{"01", "150", "", nullptr, "10", "1", "2", "0"},
          {"02", "150", "", nullptr, "20", "3", "", "0"},
          {"03", "T", "K", "+150;", "0", "0", "0", "0"}},
         2,
         "30/4/2/6"},
        {"a sign other than + subtracts code 50",
         {{"01", "50", "", nullptr, "7", "1", "1", "0"}, {"02", "T", "K", "150;", "0", "0", "0", "0"}},
         1,
         "-7/-1/-1/-2"},
        {"terms round half away from zero",
         {{"01", "A", "", nullptr, "1234.4", "1234.6", "0.5", "0"}, {"02", "T", "K", "+A;", "", "", "", ""}},
         1,
         "1234/1235/1/1235"},
        {"each term is rounded before it is added",
         {{"01", "A", "", nullptr, "0.4", "0", "0", "0"},
          {"02", "B", "", nullptr, "0.4", "0", "0", "0"},
          {"03", "T", "K", "+A;+B;", "9", "0", "0", "0"}},
         2,
         "0/0/0/0"},
        {"no ; sets all columns to 0",
         {{"01", "A", "", nullptr, "5", "5", "5", "10"}, {"02", "T", "K", "+A", "9", "9", "9", "9"}},
         1,
         "0/0/0/0"},
        {"the total comes from the details, not the named line's total",
         {{"01", "A", "", nullptr, "0", "4", "", "999"}, {"02", "T", "K", "+A;", "0", "0", "0", "0"}},
         1,
         "0/4/0/4"},
        {"a detail line with a formula is computed",
         {{"01", "A", "", nullptr, "3", "0", "0", "0"}, {"02", "B", "", "+A;", "100", "0", "0", "0"}},
         1,
         "3/0/0/0"},
        {"a K line without a formula: so_dau 0, the details kept",
         {{"01", "H", "K", nullptr, "55", "6", "", "6"}},
         0,
         "0/6/-/6"},
        {"a code with an apostrophe matches only itself",
         {{"01", "1'5", "", nullptr, "8", "0", "0", "0"},
          {"02", "15", "", nullptr, "100", "0", "0", "0"},
          {"03", "T", "K", "+1'5;", "0", "0", "0", "0"}},
         2,
         "8/0/0/0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWzKbmMemTable table;
        load(table, c.lines);
        ASSERT_TRUE(LinePass::run(table, notesFormula()).ok());
        EXPECT_EQ(at(table, c.position), c.expected);
    }
}

TEST(NotesEngineTest, SeveralLinesOfOneCodeGetTheirOwnResults) {
    // Customer lines share ma_ct; each formula line is written on its own row.
    TWzKbmMemTable table;
    load(table, {{"01", "A", "", nullptr, "10", "0", "0", "0"},
                 {"02", "B", "", nullptr, "20", "0", "0", "0"},
                 {"03", "X", "", "+A;", "0", "0", "0", "0"},
                 {"03", "Y", "", "+B;", "0", "0", "0", "0"}});
    ASSERT_TRUE(LinePass::run(table, notesFormula()).ok());
    EXPECT_EQ(at(table, 2), "10/0/0/0");
    EXPECT_EQ(at(table, 3), "20/0/0/0");
}

TEST(NotesSectionLayoutTest, FollowsTheSectionOfTheFocusedLine) {
    using V = std::vector<std::string>;
    struct Step {
        const char* maCt;
        V shown;
        const char* caption1; // after the step
        bool customers;
        int lineBand;
        // Each shown amount, tong_cong included, takes 140, and 20 is added: two give 300, four
        // 580, six 860 and seven 1000.
        int amountBand; // with so_dau 140 wide
    };
    const V two = {"so_cuoi", "so_dau"};
    const V four = {"cot1", "cot2", "cot3", "cot4"};
    // A 303 line turns the customer columns neither on nor off: after 304 or 306 they stay shown,
    // after 30x1 they stay hidden, and the line band is 600 either way. 304 is a section by
    // itself, but 308 needs a further character. A code outside the sections falls back to so_cuoi
    // and so_dau and leaves the captions alone.
    const std::vector<Step> steps = {
        {"100", two, "", false, 600, 300},
        {"3021", four, "Số cuối năm - Giá trị ghi sổ", false, 600, 580},
        {"304", four, "Số cuối năm - Giá trị ghi sổ", true, 1000, 580},
        {"3031", four, "Số cuối năm - Giá trị ghi sổ", true, 600, 580}, // 303 keeps the customer columns
        {"3081", four, "Số cuối năm - Giá gốc", false, 600, 580},
        {"306", two, "Số cuối năm - Giá gốc", true, 1000, 300}, // captions persist
        {"3031", four, "Số cuối năm - Giá trị ghi sổ", true, 600, 580},
        {"308", two, "Số cuối năm - Giá trị ghi sổ", false, 600, 300}, // 308 alone is no section
        {"30X1", four, "Số cuối năm - Giá gốc", false, 600, 580},      // "30X" is literal
        {"30x1", two, "Số cuối năm - Giá gốc", false, 600, 300},
        {"3031", four, "Số cuối năm - Giá trị ghi sổ", false, 600, 580},
        {"30911",
         {"cot1", "cot2", "cot3", "cot4", "cot5", "cot6", "tong_cong"},
         "Nhà, công trình xây dựng",
         false,
         600,
         1000},
        {"30921",
         {"cot1", "cot2", "cot3", "cot4", "cot5", "cot6", "tong_cong"},
         "Quyền sử dụng đất",
         false,
         600,
         1000},
        {"3101", {"cot1", "cot2", "cot3", "cot4", "cot5", "tong_cong"}, "TSHT đường bộ", false, 600, 860},
        {"313", two, "TSHT đường bộ", true, 1000, 300},
        {"3072", four, "Số cuối năm - Giá trị ghi sổ", false, 600, 580},
    };
    NotesSectionLayout layout;
    // Before a line is focused, the layout shows the two balance columns.
    EXPECT_EQ(layout.shownAmounts(), two);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.maCt);
        // The old layout is read to build the new one before the assignment replaces it.
        layout = NotesSectionLayout(s.maCt, layout);
        EXPECT_EQ(layout.shownAmounts(), s.shown);
        EXPECT_EQ(layout.caption(1), s.caption1);
        EXPECT_EQ(layout.customersShown(), s.customers);
        EXPECT_EQ(layout.lineBandWidth(), s.lineBand);
        EXPECT_EQ(layout.amountBandWidth(140), s.amountBand);
    }
    EXPECT_EQ(layout.caption(6), "Tài sản cố định vô hình khác"); // set by 30921, not cleared by 3101
}

} // namespace
