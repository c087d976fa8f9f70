/*
 * Exercises the pass that computes statement lines from their formulas, then the cell rules,
 * profiles, row styles and line lookup used beside it. The pass tests fill a table, call
 * LinePass::run with a FormulaSpec and read the amounts back from the same table. FormulaTerms
 * splits a formula into signed codes; the pass looks these up in ma_hieu and writes the result
 * into the K lines or, by another setting, into detail lines with a formula too. A cycle stops the
 * run before a cell is written.
 */
#include "cellrules.h"
#include "formulaterms.h"
#include "linepass.h"
#include "registeredprofiles.h"
#include "testfields.h"
#include "twzkbmmemtable.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A statement line: ma_ct, ma_hieu, chitiet, congthuc, so_dau, so_cuoi (null when absent).
struct L {
    const char* maCt;
    // The code that formulas refer to; the lookup goes by this and not by ma_ct, which gives the
    // order of the lines.
    const char* maHieu;
    const char* chitiet;
    const char* congthuc;
    std::optional<int> soDau;
    std::optional<int> soCuoi;
};

Value text(const char* s) {
    return s ? Value(s) : Value();
}
Value amount(std::optional<int> v) {
    return v ? Value(Decimal::fromInt64(*v)) : Value();
}

void load(TWzKbmMemTable& table, const std::vector<L>& lines) {
    std::vector<TWzKbmMemTable::RowValues> rows;
    for (const auto& l : lines)
        rows.push_back({text(l.maCt), text(l.maHieu), text(l.chitiet), text(l.congthuc), amount(l.soDau),
                        amount(l.soCuoi)});
    table.LoadRows({field("ma_ct", ValueType::Text), field("ma_hieu", ValueType::Text),
                    field("chitiet", ValueType::Text), field("congthuc", ValueType::Text),
                    field("so_dau", ValueType::Decimal), field("so_cuoi", ValueType::Decimal)},
                   std::move(rows));
}

FormulaSpec statementFormula() {
    // The rest stays at the defaults, on which the expected amounts rely: the first match without
    // regard to case, K lines alone computed, and 0 for a K line without a formula.
    FormulaSpec spec;
    spec.enabled = true;
    spec.columns = {"so_dau", "so_cuoi"};
    return spec;
}

// so_dau/so_cuoi of a line by its ma_ct, as "dau/cuoi" with "-" for null.
std::string amountsOf(TWzKbmMemTable& table, const char* maCt) {
    // The first row with this ma_ct answers; "?" comes back when there is none, so a mistyped code
    // fails the comparison.
    for (int i = 0; i < table.RecordCount(); ++i) {
        auto row = table.RowAt(i);
        if (row.value("ma_ct").toText() != maCt)
            continue;
        auto show = [](const Value& v) { return v.isNull() ? std::string("-") : v.asDecimal().toDisplay(); };
        return show(row.value("so_dau")) + "/" + show(row.value("so_cuoi"));
    }
    return "?";
}

TEST(FormulaTermsTest, ReadsTheGrammarAndReportsOddities) {
    struct Case {
        const char* formula;
        std::vector<std::pair<bool, std::string>> terms;
        std::size_t notices;
    };
    // The first character of a term is taken as its sign whatever it is, and a term counts when a
    // semicolon closes it. So "110;" loses its first 1 as a sign and subtracts "10" with a notice,
    // while "+ 10;" keeps the space inside the code without one. The "Đ" of "Đ10;" takes several
    // bytes but is still one sign. An unclosed tail such as "+20" is dropped with a notice.
    const std::vector<Case> cases = {
        {"+10;+20", {{true, "10"}}, 1},
        {"+10", {}, 1},
        {"110;", {{false, "10"}}, 1},
        {"+ 10;", {{true, " 10"}}, 0},
        {";;", {{false, ""}, {false, ""}}, 2},
        {"+110;+120;-130;", {{true, "110"}, {true, "120"}, {false, "130"}}, 0},
        {"-01;", {{false, "01"}}, 0},
        {"", {}, 0},
        {"Đ10;", {{false, "10"}}, 1},
    };
    for (const auto& c : cases) {
        auto parsed = FormulaTerms::parse(c.formula);
        std::vector<std::pair<bool, std::string>> got;
        for (const auto& t : parsed.terms())
            got.emplace_back(t.add, t.code);
        EXPECT_EQ(got, c.terms) << c.formula;
        EXPECT_EQ(parsed.notices().size(), c.notices) << c.formula;
    }
    // With false as the second argument the tail needs no semicolon, so "+20" becomes the second
    // term.
    auto loose = FormulaTerms::parse("+10;+20", false);
    ASSERT_EQ(loose.terms().size(), 2u);
    EXPECT_EQ(loose.terms()[1].code, "20");
}

TEST(LinePassTest, ComputesTheStatementLikeTheUserExpects) {
    struct Case {
        const char* name;
        std::vector<L> lines;
        std::vector<std::pair<const char*, const char*>> expected; // ma_ct → "dau/cuoi"
    };
    const std::vector<Case> cases = {
        {"sum and difference, case-folded match",
         {{"01", "110", "", nullptr, 5, 7},
          {"02", "AB", "", nullptr, 1, 2},
          {"03", "200", "K", "+110;-ab;", 0, 0}},
         {{"03", "4/5"}}},
        {"first duplicate wins",
         {{"01", "10", "", nullptr, 1, 1},
          {"02", "10", "", nullptr, 100, 100},
          {"03", "T", "K", "+10;", {}, {}}},
         {{"03", "1/1"}}},
        {"null counts as 0; all null gives 0 shown empty",
         {{"01", "10", "", nullptr, {}, 3},
          {"02", "20", "", nullptr, {}, {}},
          {"03", "T", "K", "+10;+20;", 9, 9}},
         {{"03", "0/3"}}},
        {"K without formula becomes 0, detail line with formula keeps its amounts",
         {{"01", "H", "K", nullptr, 4, 4}, {"02", "10", "C", "+20;", 6, 6}, {"03", "20", "", nullptr, 1, 1}},
         {{"01", "0/0"}, {"02", "6/6"}}},
        {"no term, missing codes, leading space: 0",
         {{"01", "10", "", nullptr, 2, 2},
          {"02", "A", "K", "+10", 5, 5},
          {"03", "B", "K", "+99;+ 10;", 5, 5}},
         {{"02", "0/0"}, {"03", "0/0"}}},
        {"a term without sign subtracts",
         {{"01", "10", "", nullptr, 2, 3}, {"02", "T", "K", "110;", 0, 0}},
         {{"02", "-2/-3"}}},
        {"forward reference right on the first pass",
         {{"01", "50", "K", "+30;+40;", 0, 0},
          {"02", "10", "", nullptr, 1, 2},
          {"03", "30", "K", "+10;", 0, 0},
          {"04", "40", "K", "+30;+10;", 0, 0}},
         {{"01", "3/6"}, {"03", "1/2"}, {"04", "2/4"}}},
        {"lines out of ma_ct order are taken in ma_ct order",
         {{"02", "10", "", nullptr, 5, 5}, {"01", "10", "", nullptr, 1, 1}, {"03", "T", "K", "+10;", 0, 0}},
         {{"03", "1/1"}}},
    };
    for (const auto& c : cases) {
        TWzKbmMemTable table;
        load(table, c.lines);
        auto result = LinePass::run(table, statementFormula());
        EXPECT_TRUE(result.ok()) << c.name << ": " << result.error;
        for (const auto& [maCt, want] : c.expected)
            EXPECT_EQ(amountsOf(table, maCt), want) << c.name;
        // RecNo counts from 1, whereas RowAt counts from 0; the run must leave the cursor on the
        // first line.
        EXPECT_EQ(table.RecNo(), 1) << c.name;
    }
}

TEST(LinePassTest, WritesOnlyChangedCells) {
    TWzKbmMemTable table;
    load(table, {{"01", "10", "", nullptr, 1, 2},
                 {"02", "20", "K", "+10;", 1, 2},
                 {"03", "H", "K", nullptr, {}, {}}});
    auto result = LinePass::run(table, statementFormula());
    EXPECT_EQ(result.changedCells, 0);
    EXPECT_FALSE(table.UpdatesPending());

    table.SetRecNo(1);
    table.Edit();
    table.SetFieldValue("so_cuoi", Decimal::fromInt64(9));
    result = LinePass::run(table, statementFormula());
    EXPECT_EQ(result.changedCells, 1);
    EXPECT_EQ(amountsOf(table, "02"), "1/9");
    EXPECT_EQ(table.GetDelta().rows.size(), 2u);
}

TEST(LinePassTest, ACycleIsReportedAndNothingChanges) {
    TWzKbmMemTable table;
    load(table, {{"01", "100", "", nullptr, 1, 1},
                 {"02", "110", "K", "+120;+100;", 0, 0},
                 {"03", "120", "K", "+110;", 0, 0},
                 {"04", "130", "K", "+100;", 0, 0}});
    auto result = LinePass::run(table, statementFormula());
    EXPECT_EQ(result.error, "Công thức bị vòng: 110 → 120 → 110");
    EXPECT_FALSE(table.UpdatesPending());

    TWzKbmMemTable self;
    load(self, {{"01", "100", "K", "+100;", 1, 1}});
    EXPECT_EQ(LinePass::run(self, statementFormula()).error, "Công thức bị vòng: 100 → 100");
}

TEST(LinePassTest, VariantsOfMatchAndKRule) {
    TWzKbmMemTable table;
    load(table, {{"01", "a", "", nullptr, 1, 1},
                 {"02", "A", "", nullptr, 10, 10},
                 {"03", "H", "K", nullptr, 4, 4},
                 {"04", "T", "C", "+A;", 0, 0}});
    FormulaSpec spec = statementFormula();
    spec.match = FormulaMatch::FirstExact;
    spec.lines = FormulaLines::AnyWithFormula;
    spec.kWithoutFormula = KWithoutFormula::Null;
    ASSERT_TRUE(LinePass::run(table, spec).ok());
    EXPECT_EQ(amountsOf(table, "04"), "10/10");
    EXPECT_EQ(amountsOf(table, "03"), "-/-");

    // SumAll ignores case and adds up the lines that share the code, so "+a;" gives 1 + 10 = 11.
    // Keep leaves the amounts of a K line without a formula as they were.
    spec.match = FormulaMatch::SumAll;
    spec.kWithoutFormula = KWithoutFormula::Keep;
    TWzKbmMemTable all;
    load(all, {{"01", "A", "", nullptr, 1, 1},
               {"02", "a", "", nullptr, 10, 10},
               {"03", "H", "K", nullptr, 4, 4},
               {"04", "T", "K", "+a;", 0, 0}});
    spec.match = FormulaMatch::SumAll;
    ASSERT_TRUE(LinePass::run(all, spec).ok());
    EXPECT_EQ(amountsOf(all, "04"), "11/11");
    EXPECT_EQ(amountsOf(all, "03"), "4/4");
}

TEST(LinePassTest, NoticesNameTheirLines) {
    TWzKbmMemTable table;
    load(
        table,
        {{"01", "10", "", nullptr, 1, 1}, {"02", "20", "K", "+10;x", 0, 0}, {"03", "30", "K", "*10;", 0, 0}});
    // The "x" has no closing semicolon and "*" is neither plus nor minus, so each formula gives
    // one notice. A notice names its line by ma_hieu, here 20, and not by ma_ct 02.
    auto result = LinePass::run(table, statementFormula());
    ASSERT_EQ(result.notices.size(), 2u);
    EXPECT_EQ(result.notices[0].line, "20");
    EXPECT_EQ(result.notices[1].line, "30");
    EXPECT_NE(LinePass::noticeText(result.notices).find("Dòng 30: "), std::string::npos);
}

TEST(CellRulesTest, MirrorsAndSumsOnTheEditedRow) {
    TWzKbmMemTable table;
    table.LoadRows({field("ps_no", ValueType::Decimal), field("lk_no", ValueType::Decimal),
                    field("cot1", ValueType::Decimal), field("cot2", ValueType::Decimal),
                    field("tong_cong", ValueType::Decimal)},
                   {{Value(), Value(), Decimal::fromInt64(2), Value(), Value()}});
    // Column names match without regard to case: an edit of ps_no sets off the rule written with
    // PS_NO. The Copy rule acts when apply is called with 1 and not when it is called with 3, so
    // the second edit leaves lk_no at 1000 although ps_no is 5.
    const std::vector<CellRule> rules = {
        {CellRuleKind::Copy, {"PS_NO"}, "lk_no", {"ps_no"}, 2},
        {CellRuleKind::Sum, {"cot1", "cot2"}, "tong_cong", {"cot1", "cot2"}},
    };
    table.Edit();
    table.SetFieldValue("ps_no", Decimal::fromInt64(1000));
    // The result lists the columns that were written; an empty list means that no rule acted.
    EXPECT_EQ(CellRules::apply(table, rules, "ps_no", 1), std::vector<std::string>{"lk_no"});
    EXPECT_EQ(table.FieldValue("lk_no").asDecimal(), Decimal::fromInt64(1000));
    table.SetFieldValue("ps_no", Decimal::fromInt64(5));
    EXPECT_TRUE(CellRules::apply(table, rules, "ps_no", 3).empty());
    EXPECT_EQ(table.FieldValue("lk_no").asDecimal(), Decimal::fromInt64(1000));
    table.SetFieldValue("cot2", Decimal::fromInt64(3));
    CellRules::apply(table, rules, "cot2", 0);
    EXPECT_EQ(table.FieldValue("tong_cong").asDecimal(), Decimal::fromInt64(5));
}

} // namespace

#include "bctcprofiles.h"
#include "statementcatalogue.h"

namespace {

TEST(StatementProfilesTest, EveryStatementOfEveryProfileIsInTheCatalogue) {
    const auto& catalogue = StatementCatalogue::instance();
    for (const auto& p : BctcProfiles()) {
        for (StatementName s : {p.openStmt, p.calls.create, p.calls.remove, p.launcher.listStmt}) {
            ASSERT_NE(s.name, nullptr) << p.id;
            EXPECT_NE(catalogue.find(s.name), nullptr) << p.id << " " << s.name;
        }
        EXPECT_NE(catalogue.resolvableTable(p.table), nullptr) << p.id;
    }
    // Two report codes may share one profile, compared here by pointer, and a code without a
    // profile gives null.
    EXPECT_EQ(ProfileOfCode("B03ATC"), ProfileOfCode("B03TC"));
    EXPECT_EQ(ProfileOfCode("B06TC"), nullptr);
}

} // namespace

#include "rowpresentation.h"
#include "statementlinelocator.h"

namespace {

TEST(RowPresentationTest, ShadingFocusAndCaptionFollowTheRules) {
    TWzKbmMemTable table;
    table.LoadRows(
        {field("stt", ValueType::Text), field("ma_hieu", ValueType::Text), field("chitiet", ValueType::Text)},
        {{"", Value(), "K"},
         {"I", "01", "K"},
         {"1", "02", "K"},
         {"a", "03", "C"},
         {"", "50", "K"},
         {"VIII", "80", ""}});
    RowRules byCode;
    byCode.shading = ShadingRule::ByCode;
    byCode.captionAlign = CaptionAlignRule::CentreUncodedAnd50And80;
    RowRules byHeading;
    byHeading.shading = ShadingRule::ByNumberedHeading;
    struct Case {
        RowStyle code, heading;
        bool focus;
        Align caption;
    };
    const std::vector<Case> cases = {
        {RowStyle::Heading, RowStyle::Shaded, false, Align::Centre},
        {RowStyle::Shaded, RowStyle::Heading, false, Align::Left},
        {RowStyle::Shaded, RowStyle::Shaded, false, Align::Left},
        {RowStyle::Normal, RowStyle::Normal, true, Align::Left},
        {RowStyle::Heading, RowStyle::Shaded, false, Align::Centre},
        {RowStyle::Heading, RowStyle::Normal, true, Align::Centre},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto row = table.RowAt(static_cast<int>(i));
        EXPECT_EQ(RowPresentation::style(byCode, row), cases[i].code) << i;
        EXPECT_EQ(RowPresentation::style(byHeading, row), cases[i].heading) << i;
        EXPECT_EQ(RowPresentation::canFocus(byCode, row), cases[i].focus) << i;
        EXPECT_EQ(RowPresentation::captionAlign(byCode, row), cases[i].caption) << i;
    }
    RowRules trial;
    // The limit itself is open: quarter 1 locks the column and quarter 2 does not. A column that
    // is not listed stays open even for 0.
    trial.lockBelowQuarter = 2;
    trial.lockedColumns = {"lk_no"};
    EXPECT_TRUE(RowPresentation::columnLocked(trial, "LK_NO", 1));
    EXPECT_FALSE(RowPresentation::columnLocked(trial, "lk_no", 2));
    EXPECT_FALSE(RowPresentation::columnLocked(trial, "ps_no", 0));
}

TEST(StatementLineLocatorTest, FindsTheLineTheCheckNames) {
    TWzKbmMemTable table;
    table.LoadRows({field("ma_ct", ValueType::Text), field("ma_hieu", ValueType::Text),
                    field("chitiet", ValueType::Text), field("congthuc", ValueType::Text)},
                   {{"100", "10", "K", "+11;"},
                    {"1001", "11", "C", Value()},
                    {"1002", "12", "C", "+11;"},
                    {"1003", "13", "C", Value()},
                    {"2000", "20", "K", Value()}});
    struct Case {
        const char* report;
        const char* line;
        int row;
    };
    // Rows count from 0, and 0 is also the answer when nothing is found. B01TC names a ma_hieu,
    // and a line with a formula gives way to the next one without: "12" stands at row 2 but has
    // "+11;", so the answer is 3. B04TC names an exact ma_ct, and there a line with a formula,
    // such as "1002", gives 0.
    const std::vector<Case> cases = {
        {"B01TC", "10", 1},   {"B01TC", "12", 3},   {"B01TC", "20", 4},   {"B01TC", "99", 0},
        {"B04TC", "1003", 3}, {"B04TC", "1002", 0}, {"B04TC", "2000", 4}, {"B04TC", "2000x", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatementLineLocator::find(table, c.report, c.line), c.row) << c.report << " " << c.line;
}

} // namespace
