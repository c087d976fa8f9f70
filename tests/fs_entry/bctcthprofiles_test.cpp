/*
 * Checks the registered profiles of the consolidated statements and the row, cell, total and fetch
 * rules they carry, using in-memory tables instead of a database or a window. One test compares
 * the profiles with a table of expected settings and looks their statements up in the catalogue;
 * another applies the row rules to sample lines. The worksheet tests follow an amount from the
 * edited or fetched cell through the remainder to the total, where cell rules must run before the
 * pass over the formulas.
 */
#include "bctcthprofiles.h"
#include "cellrules.h"
#include "fetchmergeaction.h"
#include "linepass.h"
#include "registeredprofiles.h"
#include "rowpresentation.h"
#include "statementcatalogue.h"
#include "testfields.h"
#include "twzkbmmemtable.h"

#include <gtest/gtest.h>

namespace {

Value money(int v) {
    return Value(Decimal::fromInt64(v));
}

// toDisplay writes a decimal comma, so the expected texts read "12,5" although the input is parsed
// from "12.5".
std::string shown(const Value& v) {
    return v.isNull() ? std::string("-") : v.asDecimal().toDisplay();
}

// The launcher must be registered: the pointer is dereferenced whatever the check finds. EXPECT is
// used because the ASSERT macros work only in functions that return void.
const StatementProfile& profile(const char* launcher) {
    const StatementProfile* p = ProfileOfLauncher(launcher);
    EXPECT_NE(p, nullptr) << launcher;
    return *p;
}

TEST(BctcThProfilesTest, LaunchersStatementsAndTablesAreTheOnesTheFormsUse) {
    const auto& catalogue = StatementCatalogue::instance();
    struct Case {
        const char* launcher;
        const char* maBc;
        const char* table;
        bool quarter, unit, list;
    };
    // B03TCTH and B04TCTH each appear twice, once stored in kveth.b0tc and once in kveth.b0tcth,
    // so the launcher name identifies a profile and the statement code does not.
    const std::vector<Case> cases = {
        {"TvB01TCDV0Form", "B01TCTH", "kveth.b0tc", true, true, true},
        {"TvB02TCDV0Form", "B02TCTH", "kveth.b0tc", true, true, true},
        {"TvB03TCDV0Form", "B03TCTH", "kveth.b0tc", true, true, true},
        {"TvB04TCDV0Form", "B04TCTH", "kveth.b0tc", false, true, true},
        {"TvB03TCTH0Form", "B03TCTH", "kveth.b0tcth", false, false, false},
        {"TvB04TCTH0Form", "B04TCTH", "kveth.b0tcth", false, false, false},
        {"TvS02BTH0Form", "S02BTH", "kveth.s02bth", false, false, false},
    };
    // The sizes must agree, so a profile added without a case here fails the test.
    ASSERT_EQ(BctcThProfiles().size(), cases.size());
    for (const auto& c : cases) {
        const StatementProfile& p = profile(c.launcher);
        EXPECT_EQ(p.maBc, c.maBc);
        EXPECT_EQ(p.table, c.table);
        EXPECT_EQ(p.launcher.quarterEnabled, c.quarter) << c.launcher;
        EXPECT_EQ(p.launcher.unitBox, c.unit) << c.launcher;
        // A statement with a null name means the launcher has no list.
        EXPECT_EQ(p.launcher.listStmt.name != nullptr, c.list) << c.launcher;
        // Opening, creating and removing are mandatory for every profile; the list statement joins
        // the loop below and is looked up only when present.
        for (StatementName s : {p.openStmt, p.calls.create, p.calls.remove})
            ASSERT_NE(s.name, nullptr) << c.launcher;
        for (StatementName s : {p.openStmt, p.calls.create, p.calls.remove, p.launcher.listStmt}) {
            if (s.name) {
                EXPECT_NE(catalogue.find(s.name), nullptr) << c.launcher << " " << s.name;
            }
        }
        // Not every action fetches with a fill statement, so an empty name is passed over.
        for (const auto& a : p.actions) {
            if (a.fetch.fill.name) {
                EXPECT_NE(catalogue.find(a.fetch.fill.name), nullptr) << c.launcher;
            }
        }
        EXPECT_NE(catalogue.resolvableTable(p.table), nullptr) << c.launcher;
    }
    // An unknown launcher gives a null pointer rather than some default profile.
    EXPECT_EQ(ProfileOfLauncher("TvB99TC0Form"), nullptr);
}

// stt, ma_hieu, chitiet of a line, and how B01-like, numbered-notes and worksheet rules treat it.
TEST(BctcThProfilesTest, NumberedNotesTakeTheFocusOnlyOnUnnumberedDetailLines) {
    TWzKbmMemTable table;
    table.LoadRows(
        {field("stt", ValueType::Text), field("ma_hieu", ValueType::Text), field("chitiet", ValueType::Text)},
        {{"", Value(), ""},
         {"1", "01", ""},
         {"", "02", "K"},
         {"", "03", ""},
         {"a", "04", "K"},
         {Value(), "05", "C"}});
    const RowRules& notes = profile("TvB04TCTH0Form").rows;
    // The two notes statements must shade their lines alike, so the cases below also speak for the
    // style of the per-unit one.
    EXPECT_EQ(notes.shading, profile("TvB04TCDV0Form").rows.shading);
    struct Case {
        bool focus;
        RowStyle style;
        Align caption;
    };
    // The cases follow the row order above. A numbered line is a heading without focus, with or
    // without "K" (rows 1 and 4), and an unnumbered "K" line is shaded without focus. Row 0 has no
    // code and is centred as a heading, yet takes the focus. A NULL stt counts as unnumbered, as
    // row 5 shows.
    const std::vector<Case> cases = {
        {true, RowStyle::Heading, Align::Centre}, {false, RowStyle::Heading, Align::Left},
        {false, RowStyle::Shaded, Align::Left},   {true, RowStyle::Normal, Align::Left},
        {false, RowStyle::Heading, Align::Left},  {true, RowStyle::Normal, Align::Left},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto row = table.RowAt(static_cast<int>(i));
        EXPECT_EQ(RowPresentation::canFocus(notes, row), cases[i].focus) << i;
        EXPECT_EQ(RowPresentation::style(notes, row), cases[i].style) << i;
        EXPECT_EQ(RowPresentation::captionAlign(notes, row), cases[i].caption) << i;
    }
    // The B03 statements keep the 3.101 rule: a numbered detail line is keyed in.
    EXPECT_TRUE(RowPresentation::canFocus(profile("TvB03TCTH0Form").rows, table.RowAt(1)));
}

// The worksheet: 10 = 11 + 12 − 13 by the template; 12 takes a hand-keyed sum (editcong "C").
class WorksheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A00 has neither code nor amounts and stands for a heading. A10 carries the formula, and
        // its zeros are replaced only when the line pass runs. The eliminations of A12 start as
        // NULL while its remainder is already 50.
        table.LoadRows({field("ma_ct", ValueType::Text), field("ma_hieu", ValueType::Text),
                        field("chitiet", ValueType::Text), field("editcong", ValueType::Text),
                        field("congthuc_mau", ValueType::Text), field("so_cong", ValueType::Decimal),
                        field("so_tru", ValueType::Decimal), field("con_lai", ValueType::Decimal)},
                       {{"A00", Value(), "K", Value(), Value(), Value(), Value(), Value()},
                        {"A10", "10", "K", Value(), "+11;+12;-13;", money(0), money(0), money(0)},
                        {"A11", "11", "", Value(), Value(), money(100), money(10), money(90)},
                        {"A12", "12", "", "C", Value(), money(50), Value(), money(50)},
                        {"A13", "13", "", Value(), Value(), money(5), money(1), money(4)}});
        // The key "a12" differs from the table's "A12" only in case, and the total A10 is absent.
        // There is no con_lai column either, so a remainder must be computed after the merge.
        fetched.LoadRows(
            {field("ma_ct", ValueType::Text), field("so_cong", ValueType::Decimal),
             field("so_tru", ValueType::Decimal)},
            {{"A11", money(200), money(30)}, {"a12", money(7), money(7)}, {"A13", money(9), money(2)}});
    }
    // The text is sum/eliminations/remainder; "?" means no such line, which cannot be mistaken for
    // a line of NULLs, "-/-/-".
    std::string line(const char* maCt) {
        for (int r = 0; r < table.RecordCount(); ++r) {
            auto row = table.RowAt(r);
            if (row.value("ma_ct").toText() == maCt)
                return shown(row.value("so_cong")) + "/" + shown(row.value("so_tru")) + "/" +
                       shown(row.value("con_lai"));
        }
        return "?";
    }
    const StatementProfile& ws = profile("TvS02BTH0Form");
    TWzKbmMemTable table, fetched;
};

TEST_F(WorksheetTest, TheSumIsKeyedOnlyWhereTheTemplateAllowsAndTheRemainderFollowsEachEdit) {
    const ColumnSpec* sum = nullptr;
    for (const auto& c : ws.columns)
        if (c.field == "so_cong")
            sum = &c;
    // Stops the test before the pointer is dereferenced, should the profile have no such column.
    ASSERT_NE(sum, nullptr);
    // RowAt counts from 0: row 2 is A11, which has no edit mark, and row 3 is A12 with "C".
    EXPECT_FALSE(RowPresentation::canFocusCell(*sum, table.RowAt(2)));
    EXPECT_TRUE(RowPresentation::canFocusCell(*sum, table.RowAt(3)));
    EXPECT_FALSE(RowPresentation::canFocus(ws.rows, table.RowAt(1))) << "totals take no focus";

    // Record numbers count from 1, so record 4 is the same A12 that RowAt(3) returns.
    table.SetRecNo(4);
    table.Edit();
    table.SetFieldValue("so_tru", Value(Decimal::parse("12.5")));
    // The rules are applied while the row is still in edit mode and return the fields they
    // changed; here 50 - 12.5 gives a remainder of 37.5.
    EXPECT_EQ(CellRules::apply(table, ws.cellRules, "so_tru", 0), std::vector<std::string>{"con_lai"});
    table.Post();
    EXPECT_EQ(line("A12"), "50/12,5/37,5");
    ASSERT_TRUE(LinePass::run(table, ws.formula).ok());
    // The formula is applied column by column: 100 + 50 - 5 = 145 and 10 + 12.5 - 1 = 21.5. The
    // remainders agree with it, since 90 + 37.5 - 4 is 123.5.
    EXPECT_EQ(line("A10"), "145/21,5/123,5") << "the total carries the eliminations";
    EXPECT_EQ(line("A00"), "-/-/-") << "a heading stays empty";
}

TEST_F(WorksheetTest, AFetchOfTheEliminationsTakesOnlyThemByExactLineThenTotalsFollow) {
    const FetchSpec& spec = ws.actions.front().fetch;
    // The choices are indexed below, so a wrong number of them must end the test here.
    ASSERT_EQ(spec.choices.size(), 3u);
    EXPECT_EQ(spec.presetChoice, 2);
    // Choice 1 takes over only so_tru. The cell rules passed along recompute the remainder of each
    // merged line, as in 100 - 30 = 70 for A11.
    FetchMergeAction::merge(table, fetched, {spec.key, spec.choices[1], {}, ws.cellRules, 0});
    EXPECT_EQ(line("A11"), "100/30/70");
    EXPECT_EQ(line("A12"), "50/-/50") << "a key in other letter case is not the line";
    EXPECT_EQ(line("A13"), "5/2/3");
    ASSERT_TRUE(LinePass::run(table, ws.formula).ok());
    // A12 kept its NULL eliminations and adds nothing: 30 - 2 = 28, and 145 - 28 = 117.
    EXPECT_EQ(line("A10"), "145/28/117");

    // Choice 2 takes both columns, so the sums become 200 and 9 while A12 keeps its 50: 200 + 50 -
    // 9 = 241, less 28 leaves 213.
    FetchMergeAction::merge(table, fetched, {spec.key, spec.choices[2], {}, ws.cellRules, 0});
    ASSERT_TRUE(LinePass::run(table, ws.formula).ok());
    EXPECT_EQ(line("A11"), "200/30/170");
    EXPECT_EQ(line("A10"), "241/28/213");
}

} // namespace
