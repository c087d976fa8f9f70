// The settlement profiles' own rules without a window: the cell rules of B07 and F01-01, the transfers of the
// B06 editors and the heading lines of B01/BCQT.
#include "cellrules.h"
#include "linetransfer.h"
#include "rowpresentation.h"
#include "settlementprofiles.h"
#include "testfields.h"
#include "twzkbmmemtable.h"

#include <gtest/gtest.h>

namespace {

// Compares launcher names exactly and returns a reference into the list of SettlementProfiles(),
// not a copy. An unknown name throws, so a misspelt case fails with that name in the message.
const StatementProfile& profileOf(std::string_view launcher) {
    for (const auto& p : SettlementProfiles())
        if (p.launcherName() == launcher)
            return p;
    throw std::runtime_error("no profile " + std::string(launcher));
}

// The reference points into p.actions and is good for as long as p is.
const Action& actionOf(const StatementProfile& p, std::string_view objectName) {
    for (const auto& a : p.actions)
        if (a.objectName == objectName)
            return a;
    throw std::runtime_error("no action " + std::string(objectName));
}

// A null pointer gives a null Value, which is not the same as amount("0"). Text is read in display
// form: "1.000" is one thousand and "(200)" is minus 200.
Value amount(const char* text) {
    return text ? Value(Decimal::parseDisplay(text)) : Value();
}

// The totals can be followed by hand. COT06 adds COT07 to COT10: 100 + 50 + 20 + 5 = 175, and 185
// once COT09 becomes 30. COT17 is COT11 + COT13 - COT15: 10 + 100 - 120 = -10, shown as "(10)".
// TONG_PS adds the TIEN columns, so clearing TIEN1_PS leaves the -200 of TIEN5_PS. Amounts not
// typed yet are null and count as zero.
TEST(SettlementRulesTest, EachTypedAmountKeepsTheLinesTotalsRight) {
    std::vector<FieldDef> fields;
    for (const char* f : {"cot06", "cot07", "cot08", "cot09", "cot10", "cot11", "cot12", "cot13", "cot15",
                          "cot17", "tien1_ps", "tien2_ps", "tien3_ps", "tien4_ps", "tien5_ps", "tong_ps"})
        fields.push_back(field(f, ValueType::Decimal));
    // The amounts are typed in the order given, and a field named twice is edited again; expected
    // is in display form.
    const struct {
        const char* launcher;
        std::vector<std::pair<const char*, const char*>> typed;
        const char* total;
        const char* expected;
    } cases[] = {
        {"TVB071QT0Form",
         {{"cot07", "100"}, {"cot09", "20"}, {"cot10", "5"}, {"cot08", "50"}},
         "cot06",
         "175"},
        // COT09 and COT10 count at once, not only at the next edit of COT07 or COT08.
        {"TVB071QT0Form",
         {{"cot07", "100"}, {"cot09", "20"}, {"cot10", "5"}, {"cot08", "50"}, {"cot09", "30"}},
         "cot06",
         "185"},
        {"TVB071QT0Form", {{"cot10", "5"}}, "cot06", "5"},
        {"TVB071QT0Form", {{"cot11", "10"}, {"cot13", "100"}, {"cot15", "120"}}, "cot17", "(10)"},
        {"TVB072QT0Form", {{"cot11", "10"}, {"cot13", "100"}, {"cot15", "120"}}, "cot17", "(10)"},
        {"TVB071QT0Form", {{"cot13", "100"}}, "cot17", "100"},
        {"TVB072QT0Form", {{"cot13", "100"}, {"cot13", "0"}}, "cot17", "0"},
        {"TvF0101QT0Form", {{"tien1_ps", "1.000"}, {"tien2_ps", "500"}}, "tong_ps", "1.500"},
        {"TvF0101QT0Form",
         {{"tien1_ps", "1.000"}, {"tien5_ps", "(200)"}, {"tien1_ps", ""}},
         "tong_ps",
         "(200)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.launcher) + " " + c.total + " " + c.expected);
        TWzKbmMemTable line;
        // One row with a null in each column, as on a line where nothing has been typed.
        line.LoadRows(fields, {TWzKbmMemTable::RowValues(fields.size())});
        const auto& rules = profileOf(c.launcher).cellRules;
        for (const auto& [typed, value] : c.typed) {
            // The rules run after the typed value is in the row and before Post, while the row is
            // still being edited, because they write the total into that same row. An empty text
            // is stored as null, like a cleared cell.
            line.Edit();
            line.SetFieldValue(typed, amount(*value ? value : nullptr));
            CellRules::apply(line, rules, typed, 0);
            line.Post();
        }
        // A zero total is displayed as empty text, which a null could give as well; the isNull
        // check below tells the two apart.
        EXPECT_EQ(line.FieldValue(c.total).asDecimal().toDisplay({0, true, true}),
                  std::string(c.expected) == "0" ? "" : c.expected);
        EXPECT_FALSE(line.FieldValue(c.total).isNull());
    }
}

// The B06 part-II lines "01" to "04", then "02A"; each fetched row names a line code and carries amounts.
class B06TransferTest : public ::testing::Test {
protected:
    // The five lines start with equal amounts, 5/1/50/10, so a figure that differs later was
    // written by a transfer. "02A" begins with "02" and shows whether a row for "02" spills over
    // to it.
    void SetUp() override {
        std::vector<FieldDef> fields = {field("ma_hieu", ValueType::Text), field("so_ps", ValueType::Decimal),
                                        field("sn_ps", ValueType::Decimal),
                                        field("so_lk", ValueType::Decimal),
                                        field("sn_lk", ValueType::Decimal)};
        std::vector<TWzKbmMemTable::RowValues> rows;
        for (const char* code : {"01", "02", "03", "04", "02A"})
            rows.push_back({Value(code), amount("5"), amount("1"), amount("50"), amount("10")});
        lines.LoadRows(fields, rows);
    }
    // Fills rows with the same columns as lines. Each inner list needs five entries, the code and
    // four amounts; an amount may be nullptr for null, the code may not.
    void fetched(TWzKbmMemTable& rows, std::vector<std::vector<const char*>> values) {
        std::vector<FieldDef> fields = {field("ma_hieu", ValueType::Text), field("so_ps", ValueType::Decimal),
                                        field("sn_ps", ValueType::Decimal),
                                        field("so_lk", ValueType::Decimal),
                                        field("sn_lk", ValueType::Decimal)};
        std::vector<TWzKbmMemTable::RowValues> out;
        for (const auto& v : values)
            out.push_back({Value(v[0]), amount(v[1]), amount(v[2]), amount(v[3]), amount(v[4])});
        rows.LoadRows(fields, out);
    }
    // "so_ps/sn_ps/so_lk/sn_lk" of every line.
    std::vector<std::string> figures() {
        std::vector<std::string> out;
        for (int r = 0; r < lines.RecordCount(); ++r) {
            std::string text;
            for (const char* f : {"so_ps", "sn_ps", "so_lk", "sn_lk"})
                text += (text.empty() ? "" : "/") +
                        lines.RowAt(r).value(f).asDecimal().toDisplay({0, false, false});
            out.push_back(text);
        }
        return out;
    }
    // The table the transfers write to. GoogleTest creates a new fixture object for each test, so
    // changes do not carry over between tests, though they do between two runs within one test.
    TWzKbmMemTable lines;
};

TEST_F(B06TransferTest, TheYearTakesTheFourthQuarterAndTheLastRowOfALineWins) {
    const TransferSpec& year = actionOf(profileOf("TvB06BH20Form"), "cxButton1").transfer;
    TWzKbmMemTable rows;
    // A row with an empty code would match the first line: it is skipped.
    fetched(rows, {{"", "9", "9", "9", "9"},
                   {"02", "7", "2", "70", "20"},
                   {"03", "8", "3", "80", "30"},
                   {"03", "9", "4", "90", "40"}});
    // The result counts the rows applied, not the lines changed: "02" once and "03" twice make 3,
    // although the second "03" overwrites the first.
    EXPECT_EQ(LineTransfer::run(lines, rows, year), 3);
    EXPECT_EQ(figures(),
              (std::vector<std::string>{"5/1/50/10", "7/2/70/20", "9/4/90/40", "5/1/50/10", "5/1/50/10"}));

    TWzKbmMemTable none;
    fetched(none, {});
    // With no rows fetched, the period columns are copied over the year's: line "01", untouched by
    // the first run, goes from 5/1/50/10 to 5/1/5/1.
    LineTransfer::run(lines, none, year);
    EXPECT_EQ(figures().front(), "5/1/5/1") << "no fourth quarter: the period is the year";
}

TEST_F(B06TransferTest, TheCumulativeAddsTheEarlierQuartersToThePeriodOfItsLine) {
    const TransferSpec& cumulative = actionOf(profileOf("TvB06BH20Form"), "cxButton2").transfer;
    TWzKbmMemTable rows;
    // The fetched 30 and 3 are added to the line's own period figures 5 and 1, giving a cumulative
    // 35 and 4, while the period itself stays 5/1. The 100s on "0" would stand out on whichever
    // line took them.
    fetched(rows, {{"02", "30", "3", nullptr, nullptr}, {"0", "100", "100", nullptr, nullptr}});
    EXPECT_EQ(LineTransfer::run(lines, rows, cumulative), 1);
    EXPECT_EQ(figures(),
              (std::vector<std::string>{"5/1/50/10", "5/1/35/4", "5/1/50/10", "5/1/50/10", "5/1/50/10"}))
        << "\"0\" is no line's code; lines without a row keep their cumulative figures";
}

// Each transfer puts a fetched row on the line whose codes are the row's, whole: never on an earlier line
// whose code only begins with them ("1" is not "10", "6001" is not "60011").
TEST(SettlementRulesTest, TransfersFindTheLineOfTheWholeCode) {
    using Keys = std::vector<const char*>;
    const struct {
        const char* launcher;
        const char* action;
        std::vector<Keys> lines; // their keys, in table order
        Keys row;
        int line; // the line that takes the row; -1: none
    } cases[] = {
        {"TvB06BH20Form", "cxButton1", {{"10"}, {"1"}}, {"1"}, 1},
        {"TvB06BH20Form", "cxButton1", {{"01"}, {"02"}}, {"0"}, -1},
        {"TvB06BH20Form", "cxButton2", {{"10"}, {"1"}}, {"1"}, 1},
        {"TvB06BH20Form", "cxButton2", {{"01"}, {"02"}}, {"0"}, -1},
        {"TVB012QTP20Form", "cxButton2", {{"040041", "60011"}, {"040041", "6001"}}, {"040041", "6001"}, 1},
        {"TVB012QTP20Form", "cxButton2", {{"0400411", "6001"}, {"040041", "6001"}}, {"040041", "6001"}, 1},
        {"TVB012QTP20Form", "cxButton2", {{"040041", "6001"}}, {"04004", "6001"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.launcher) + " " + c.action + " " + c.row.front());
        const TransferSpec& spec = actionOf(profileOf(c.launcher), c.action).transfer;
        // The lines' amounts start at 0 and the row carries 7 in each of its own.
        std::vector<FieldDef> lineFields, rowFields;
        // The columns are built from the spec itself, keys first and amounts after, so the test
        // does not depend on the field names a profile uses.
        for (const auto& key : spec.lineKeys)
            lineFields.push_back(field(key, ValueType::Text));
        for (const auto& key : spec.rowKeys)
            rowFields.push_back(field(key, ValueType::Text));
        for (const auto& t : spec.targets) {
            lineFields.push_back(field(t.target, ValueType::Decimal));
            // A target may add another column of the line to the fetched amount. That column has
            // to exist too, but is not added a second time when it is the target itself.
            if (!t.plusOwn.empty() && t.plusOwn != t.target)
                lineFields.push_back(field(t.plusOwn, ValueType::Decimal));
            rowFields.push_back(field(t.source, ValueType::Decimal));
        }
        std::vector<TWzKbmMemTable::RowValues> lineValues;
        for (const Keys& keys : c.lines) {
            // The keys fill the leading columns and resize pads the rest with zeros, so a case
            // must give exactly as many keys as the spec has; otherwise amounts would land in key
            // columns.
            TWzKbmMemTable::RowValues values(keys.begin(), keys.end());
            values.resize(lineFields.size(), amount("0"));
            lineValues.push_back(values);
        }
        TWzKbmMemTable::RowValues rowValues(c.row.begin(), c.row.end());
        rowValues.resize(rowFields.size(), amount("7"));
        TWzKbmMemTable lines, rows;
        lines.LoadRows(lineFields, lineValues);
        rows.LoadRows(rowFields, {rowValues});
        EXPECT_EQ(LineTransfer::run(lines, rows, spec), c.line < 0 ? 0 : 1);
        const std::string& target = spec.targets.front().target;
        // The untouched lines are checked too. The taking line shows 7 even where its own column
        // is added, since that is 0; with line -1 no index matches and 0 is expected throughout.
        for (int r = 0; r < lines.RecordCount(); ++r)
            EXPECT_EQ(lines.RowAt(r).value(target).asDecimal().toDisplay({0, false, false}),
                      r == c.line ? "7" : "0")
                << "line " << r;
    }
}

// The collapse lists name mục codes: a mục group starts collapsed when its code is a whole item of its
// editor's list; a khoản group never does, nor a code found only inside an item.
TEST(SettlementRulesTest, OnlyMucGroupsOfTheListStartCollapsed) {
    // The lists differ by editor: "7100" starts collapsed in TVB0QTP20Form but not in
    // TVB071QT0Form. "710" and "100" are pieces of "7100" and must not match, nor may an empty
    // code.
    const struct {
        const char* launcher;
        const char* level;
        const char* value;
        bool collapsed;
    } cases[] = {
        {"TVB0QTP20Form", "muc", "7100", true},   {"TVB0QTP20Form", "muc", "7101", false},
        {"TVB0QTP20Form", "muc", "100", false},   {"TVB0QTP20Form", "muc", "710", false},
        {"TVB0QTP20Form", "khoan", "100", false}, {"TVB0QTP20Form", "muc", "", false},
        {"TVB012QTP20Form", "muc", "9700", true}, {"TVB071QT0Form", "muc", "1050", true},
        {"TVB071QT0Form", "muc", "5550", true},   {"TVB071QT0Form", "khoan", "050", false},
        {"TVB071QT0Form", "khoan", "300", false}, {"TVB071QT0Form", "muc", "7100", false},
        {"TVB061BH20Form", "muc", "8050", true},  {"TVB061BH20Form", "muc", "050", false},
        {"TvF0101QT0Form", "muc", "7100", true},  {"TvF0101QT0Form", "khoan", "100", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.launcher) + " " + c.level + " " + c.value);
        const Shape& shape = profileOf(c.launcher).shape;
        // groupStartsCollapsed takes the depth of the group, not its field name. A field that is
        // missing leaves level equal to the size, and the assertion stops the test before that
        // index is used.
        std::size_t level = 0;
        while (level < shape.groups.size() && shape.groups[level].field != c.level)
            ++level;
        ASSERT_LT(level, shape.groups.size());
        EXPECT_EQ(RowPresentation::groupStartsCollapsed(shape, level, c.value), c.collapsed);
    }
}

TEST(SettlementRulesTest, B01qtHeadsItsNumberedAndLetteredComputedLines) {
    const RowRules& rules = profileOf("TvB01QT0Form").rows;
    TWzKbmMemTable lines;
    // The first three lines have "K" in chitiet and cannot take the focus; their stt decides the
    // look: a letter or a Roman numeral makes a heading, a plain number a shaded line. The last
    // has a letter too, but its "C" in chitiet keeps it normal and open to the focus.
    lines.LoadRows(
        {field("stt", ValueType::Text), field("ma_hieu", ValueType::Text), field("chitiet", ValueType::Text)},
        {{"A", "01", "K"}, {"VIII", "02", "K"}, {"1", "03", "K"}, {"C", "04", "C"}});
    // One pair per loaded row, in the same order: the style, then whether the line can take the
    // focus.
    const std::vector<std::pair<RowStyle, bool>> expected = {{RowStyle::Heading, false},
                                                             {RowStyle::Heading, false},
                                                             {RowStyle::Shaded, false},
                                                             {RowStyle::Normal, true}};
    for (int r = 0; r < lines.RecordCount(); ++r) {
        EXPECT_EQ(RowPresentation::style(rules, lines.RowAt(r)), expected[r].first) << r;
        EXPECT_EQ(RowPresentation::canFocus(rules, lines.RowAt(r)), expected[r].second) << r;
    }
}

} // namespace
