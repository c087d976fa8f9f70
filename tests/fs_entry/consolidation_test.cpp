// The consolidated lines, the S02/BTH worksheet and the consolidated-statement functions over a fixture of
// three units, one of which sent both its consolidated and its own statements.
#include "passwordhasher.h"
#include "pgconnection.h"
#include "statements.h"
#include "testappserver.h"
#include "testcluster.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace {

using Params = std::vector<std::optional<std::string>>;

// Unit T1 in 2025 consolidates DV1 and DV2 (block K1) and DV3 (block K2), which is an intermediate unit that
// keeps its consolidated B0xTCTH beside its own B0xTC. DV9 stores lines but is not in T1's catalogue.
class ConsolidationTest : public ::testing::Test {
protected:
    void SetUp() override {
        admin.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu, ma_khoi) VALUES "
                   "('T1', 2025, 'DV1', 'Trường A', 'K1'), ('T1', 2025, 'DV2', 'Trường B', 'K1'), "
                   "('T1', 2025, 'DV3', 'Phòng Giáo dục', 'K2'), ('T2', 2025, 'DV1', 'Trường A', NULL)");
        // B03: line 01 and its total 20; DV3's own B03TC must not count beside its B03TCTH.
        lines("DV1", "B03TC", {{"01", "10", "100"}, {"20", "10", "100"}});
        lines("DV2", "B03TC", {{"01", "0", "200"}, {"20", "0", "200"}});
        lines("DV3", "B03TCTH", {{"01", "1", "1000"}, {"20", "1", "1000"}});
        lines("DV3", "B03TC", {{"01", "5", "7"}, {"20", "5", "7"}});
        // Quarter 2 belongs to DV1 alone, so a sum asked for that quarter must give exactly 99999,
        // and a whole-year sum that ignored qui would be far off.
        lines("DV1", "B03TC", {{"01", "0", "99999"}}, 2); // a quarter does not count
        admin.exec("INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ma_hieu, so_cuoi) VALUES "
                   "('T1', 2025, 0, 'DV9', 'B03TC', '0103', '01', 5000)");
        // B04 matched by ma_ct: 301010 (ma_hieu 02), and the customer detail 303010 kept out of the notes.
        lines("DV1", "B04TC", {{"02", "0", "3"}, {"21", "0", "50"}});
        lines("DV3", "B04TCTH", {{"02", "0", "4"}, {"21", "0", "60"}});
        lines("DV3", "B04TC", {{"02", "0", "100"}});
        // B01: cash (01) and receivables (11), the latter partly within the group.
        lines("DV1", "B01TC", {{"01", "20", "50"}, {"11", "0", "8"}, {"50", "20", "58"}});
        lines("DV2", "B01TC", {{"01", "30", "70"}, {"11", "0", "12"}, {"50", "30", "82"}});
        lines("DV3", "B01TCTH", {{"01", "40", "30"}, {"50", "40", "30"}});
        lines("DV3", "B01TC", {{"01", "0", "1000"}, {"50", "0", "1000"}});
        // B02 line 02 (from the budget); DV3 only its own statement.
        lines("DV1", "B02TC", {{"02", "1", "11"}});
        // DV3 has no B02TCTH in this setup, so its own statement has to be used in its place: 11 +
        // 22 = 33. Adding a B02TCTH for DV3 here would change that expectation.
        lines("DV3", "B02TC", {{"02", "2", "22"}});
        // Notes-like reports of the units, whole year.
        cells("DV1", "B04ATC", "3101010", "so_cuoi = 10, cot1 = 1, tong_cong = 100");
        cells("DV2", "B04ATC", "3101010", "so_cuoi = 20, cot1 = 2, tong_cong = 200");
        cells("DV3", "B04ATC", "3101010", "so_cuoi = 40, cot1 = 4, tong_cong = 400");
        cells("DV1", "B05TC", "0100", "tk411 = 5, tk4688 = 1");
        cells("DV3", "B05TC", "0100", "tk411 = 7");
        cells("DV1", "C08", "401", "so_dau = 1, so_cuoi = 3");
        cells("DV2", "C08", "401", "so_dau = 2, so_cuoi = 6");
    }

    // Creates the unit's statement from its template and sets {ma_hieu, so_dau, so_cuoi} on its lines.
    void lines(const char* unit, const char* maBc, const std::vector<std::vector<const char*>>& amounts,
               int quarter = 0) {
        // The lines must exist first, because the updates below only change rows and a ma_hieu
        // absent from the template would be passed over silently. Calling this again for a
        // statement that already exists keeps the amounts not named in the new call; tests rely on
        // that to alter a single line.
        admin.exec("SELECT kveth.ptaodong_b0tc('T1', 2025, $1, $2, $3)",
                   {std::to_string(quarter), unit, maBc});
        for (const auto& a : amounts)
            admin.exec(
                "UPDATE kveth.b0tc SET so_dau = $1, so_cuoi = $2 WHERE ma_dv2 = 'T1' AND nam = 2025 AND "
                "qui = $3 AND ma_dv = $4 AND ma_bc = $5 AND ma_hieu = $6",
                {a[1], a[2], std::to_string(quarter), unit, maBc, a[0]});
    }
    // The same two steps for whole-year reports whose amounts sit in other columns, with the line
    // picked by ma_ct instead of ma_hieu. The set text is joined into the SQL because column names
    // cannot be bound as parameters, so it must be valid assignments.
    void cells(const char* unit, const char* maBc, const char* maCt, const std::string& set) {
        admin.exec("SELECT kveth.ptaodong_b0tc('T1', 2025, 0, $1, $2)", {unit, maBc});
        admin.exec("UPDATE kveth.b0tc SET " + set +
                       " WHERE ma_dv2 = 'T1' AND nam = 2025 AND qui = 0 AND ma_dv = $1 AND ma_bc = $2 AND "
                       "ma_ct = $3",
                   {unit, maBc, maCt});
    }

    // The text after FROM may carry a WHERE clause or be a function call. It runs on the admin
    // connection, so work that another connection has not yet committed is not counted. The result
    // can be dereferenced directly because count(*) returns one row even when nothing matches.
    int count(const std::string& from) { return std::stoi(*admin.scalar("SELECT count(*) FROM " + from)); }
    // Expected line counts are read from the template table, so the tests hold when a template
    // gains or loses lines.
    int templateLines(const std::string& maBc) {
        return count("kveth.dmmaubctc WHERE ma_bc = '" + maBc + "'");
    }
    // An amount as the accountant reads it ("1300", "0"), or "null".
    static std::string amount(PgConnection& c, const std::string& sql, const Params& params = {}) {
        // The query is embedded as a scalar subquery, so it may return at most one row and one
        // column. A subquery that finds nothing yields NULL and therefore also reads "null"; where
        // the difference matters, a test has to count the rows as well. trim_scale drops trailing
        // zeros, so 1300.00 reads "1300".
        return c.scalar("SELECT coalesce(trim_scale((" + sql + "))::text, 'null')", params)
            .value_or("no row");
    }
    // The column name is joined into the text while the codes are bound. A ma_hieu must occur once
    // in the statement, or the subquery in amount raises an error.
    std::string consolidated(const char* maBc, const char* maHieu, const char* column = "so_cuoi") {
        return amount(admin,
                      std::string("SELECT ") + column +
                          " FROM kveth.b0tcth WHERE ma_dv2 = 'T1' AND nam = "
                          "2025 AND ma_bc = $1 AND ma_hieu = $2",
                      {maBc, maHieu});
    }

    TestDatabase db;
    // Must stay declared after db, whose connection string it needs. Members are destroyed in
    // reverse order, so this connection closes before the database object goes.
    PgConnection admin{db.superuserConninfo()};
};

TEST_F(ConsolidationTest, ConsolidatedLinesCountAUnitThatSentBothStatementsOnce) {
    PgConnection app(db.appConninfo());
    // The function returns the number of lines it created, here one for each template line,
    // including those to which no unit contributes.
    EXPECT_EQ(app.scalar("SELECT kveth.pinsertb03tcth('T1', 2025, NULL)"),
              std::to_string(templateLines("B03TCTH")));
    EXPECT_EQ(consolidated("B03TCTH", "01"), "1300"); // 100 + 200 + DV3's consolidated 1000
    // The opening column follows the same choice of statement: 10 + 0 + 1 = 11. With DV3's own
    // B03TC added it would be 16.
    EXPECT_EQ(consolidated("B03TCTH", "01", "so_dau"), "11");
    EXPECT_EQ(consolidated("B03TCTH", "20"), "1300"); // the totals agree with their lines
    EXPECT_EQ(consolidated("B03TCTH", "02"), "0");    // no unit has it
    EXPECT_EQ(amount(admin, "SELECT so_cuoi FROM kveth.b0tcth WHERE ma_bc = 'B03TCTH' AND ma_ct = '0101'"),
              "null"); // a heading has no code to add by

    // The third argument is left out here, which must create the lines just as passing NULL does
    // in the other tests.
    EXPECT_EQ(app.scalar("SELECT kveth.pinsertb04tcth('T1', 2025)"),
              std::to_string(templateLines("B04TCTH")));
    EXPECT_EQ(consolidated("B04TCTH", "02"), "7");   // by ma_ct: DV1's B04TC 3 and DV3's B04TCTH 4
    EXPECT_EQ(consolidated("B04TCTH", "21"), "110"); // kept out of the notes, stored all the same
}

// The sums are taken in one pass over the units' lines, not unit by unit: the cases where the two could
// answer differently. DV4 is in the catalogue and stored nothing; DV2 sent only its consolidated B02; DV2's
// cash at the end of the year is missing (null) and line 02 of B03 has no amount anywhere; DV3, which counts
// with its consolidated B01 in the sum, also has receivables in its own B01, which the rule on B01TC names.
TEST_F(ConsolidationTest, SumsInOnePassAnswerAsUnitByUnit) {
    admin.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu, ma_khoi) VALUES "
               "('T1', 2025, 'DV4', 'Trường D', 'K2')");
    lines("DV2", "B02TCTH", {{"02", "5", "50"}});
    // One missing amount must not turn the whole sum into null: 100 + 1000 = 1100 remains.
    admin.exec(
        "UPDATE kveth.b0tc SET so_cuoi = NULL WHERE ma_dv = 'DV2' AND ma_bc = 'B03TC' AND ma_hieu = '01'");
    admin.exec(
        "UPDATE kveth.b0tc SET so_dau = NULL, so_cuoi = NULL WHERE ma_bc LIKE 'B03TC%' AND ma_hieu = '02'");
    // The rule added next names B01TC, so DV3's own statement is read for so_tru although its
    // B01TCTH is used for so_cong: 8 + 12 + 1000 = 1020 against 50 + 70 + 30 = 150.
    admin.exec(
        "UPDATE kveth.b0tc SET so_cuoi = 1000 WHERE ma_dv = 'DV3' AND ma_bc = 'B01TC' AND ma_hieu = '11'");
    admin.exec("INSERT INTO kveth.dmquytac_lay VALUES ('S02BTH', '1105', 'so_tru', 'B0TC', 'B01TC', '11', "
               "'so_cuoi', 1)");
    PgConnection app(db.appConninfo());
    // Runs after all the changes above, because the cases that read b0tcth see the amounts stored
    // by this call. The ptonghop_b0tc and pgetsls02bth cases compute theirs when queried.
    app.exec("SELECT kveth.pinsertb03tcth('T1', 2025, 1)");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SELECT so_cuoi FROM kveth.ptonghop_b0tc('T1', 2025, 0, 'B02TCTH') WHERE khoa = '02'", "83"},
        {"SELECT so_dau FROM kveth.ptonghop_b0tc('T1', 2025, 0, 'B02TCTH') WHERE khoa = '02'", "8"},
        {"SELECT so_cuoi FROM kveth.b0tcth WHERE ma_bc = 'B03TCTH' AND ma_hieu = '01'", "1100"},
        {"SELECT so_cuoi FROM kveth.b0tcth WHERE ma_bc = 'B03TCTH' AND ma_hieu = '02'", "0"},
        {"SELECT so_cuoi FROM kveth.ptonghop_b0tc('T1', 2025, 0, 'B03TCTH') WHERE khoa = '02'", "null"},
        {"SELECT count(*) FROM kveth.ptonghop_b0tc('T1', 2025, 0, 'B03TCTH') WHERE khoa = '02'", "1"},
        {"SELECT so_cuoi FROM kveth.ptonghop_b0tc('T1', 2025, 2, 'B03TCTH') WHERE khoa = '01'", "99999"},
        {"SELECT count(*) FROM kveth.ptonghop_b0tc('T1', 2025, NULL, 'B03TCTH')", "0"},
        {"SELECT so_cong FROM public.pgetsls02bth(2025, 0, 'T1') WHERE ma_ct = '1105'", "150"},
        {"SELECT so_tru FROM public.pgetsls02bth(2025, 0, 'T1') WHERE ma_ct = '1105'", "1020"},
        {"SELECT so_tru FROM public.pgetsls02bth(2025, NULL, 'T1') WHERE ma_ct = '1105'", "1020"},
        {"SELECT so_cong FROM public.pgetsls02bth(2025, 0, 'T9') WHERE ma_ct = '1105'", "0"},
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(amount(app, sql), expected) << sql;
}

// The last argument decides: with NULL, existing lines are left alone and 0 is returned; with 1,
// the amounts are taken from the units again.
TEST_F(ConsolidationTest, OpeningKeepsACorrectionAndTakingTheFiguresAgainReplacesIt) {
    PgConnection app(db.appConninfo());
    app.exec("SELECT kveth.pinsertb03tcth('T1', 2025, NULL)");
    app.exec("UPDATE kveth.b0tcth SET so_cuoi = 5 WHERE ma_bc = 'B03TCTH' AND ma_hieu = '01'");
    // The unit's figure changes after the correction, so the next open could overwrite the 5 if it
    // recalculated. Only the later call with 1 may use it: 100 + 250 + 1000 = 1350.
    lines("DV2", "B03TC", {{"01", "0", "250"}});
    EXPECT_EQ(app.scalar("SELECT kveth.pinsertb03tcth('T1', 2025, NULL)"), "0");
    EXPECT_EQ(consolidated("B03TCTH", "01"), "5");
    app.exec("SELECT kveth.pinsertb03tcth('T1', 2025, 1)");
    EXPECT_EQ(consolidated("B03TCTH", "01"), "1350");
    // Taking the figures again must not add a second set of lines.
    EXPECT_EQ(count("kveth.b0tcth"), templateLines("B03TCTH"));
}

TEST_F(ConsolidationTest, DeletingThenOpeningMakesTheStatementAgain) {
    PgConnection app(db.appConninfo());
    const std::string b03 = std::to_string(templateLines("B03TCTH")),
                      b04 = std::to_string(templateLines("B04TCTH"));
    app.exec("SELECT kveth.pinsertb03tcth('T1', 2025, NULL), kveth.pinsertb04tcth('T1', 2025, NULL)");
    // Spoils the lines of both statements, so the 1300 found after reopening B03 can only come
    // from the units and not from what was stored before.
    app.exec("UPDATE kveth.b0tcth SET so_cuoi = 5");
    EXPECT_EQ(app.scalar("SELECT kveth.pdelb03tcth('T1', 2025)"), b03);
    // Deleting one statement must leave the other of the same group and year in place.
    EXPECT_EQ(count("kveth.b0tcth WHERE ma_bc = 'B04TCTH'"), templateLines("B04TCTH"));
    EXPECT_EQ(app.scalar("SELECT kveth.pinsertb03tcth('T1', 2025, NULL)"), b03);
    EXPECT_EQ(consolidated("B03TCTH", "01"), "1300");
    EXPECT_EQ(app.scalar("SELECT kveth.pdelb04tcth('T1', 2025)"), b04);
    // Deleting a statement that is already gone reports 0 lines and is not an error.
    EXPECT_EQ(app.scalar("SELECT kveth.pdelb04tcth('T1', 2025)"), "0");
}

TEST_F(ConsolidationTest, TwoSessionsCreatingAtOnceMakeOneSet) {
    PgConnection first(db.appConninfo());
    first.exec("BEGIN");
    // The transaction stays open, so the new lines are not yet visible to the other session, which
    // must wait and not create its own set.
    first.exec("SELECT kveth.pinsertb04tcth('T1', 2025, NULL)");
    auto second = std::async(std::launch::async, [&] {
        PgConnection other(db.appConninfo());
        return other.scalar("SELECT kveth.pinsertb04tcth('T1', 2025, NULL)");
    });
    // A timeout is the expected result: the second call is still blocked after 300 ms. The commit
    // has to come before get(), since the second call cannot finish while the first transaction is
    // open and the test would hang.
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    first.exec("COMMIT");
    // Once released, the second session finds the committed lines and creates none.
    EXPECT_EQ(second.get(), "0");
    EXPECT_EQ(count("kveth.b0tcth"), templateLines("B04TCTH"));
}

TEST_F(ConsolidationTest, NoUnitsGiveZeroLinesAndBadArgumentsAVietnameseMessage) {
    PgConnection app(db.appConninfo());
    app.exec("SELECT kveth.pinsertb03tcth('T9', 2025, 1)");
    EXPECT_EQ(count("kveth.b0tcth WHERE ma_dv2 = 'T9' AND ma_hieu IS NOT NULL AND so_cuoi <> 0"), 0);
    EXPECT_EQ(count("kveth.b0tcth WHERE ma_dv2 = 'T9'"), templateLines("B03TCTH"));
    // Caught by hand and not with EXPECT_THROW, because the text of the message is checked too.
    try {
        app.exec("SELECT kveth.pinsertb04tcth('T1', NULL, 1)");
        FAIL() << "a missing year was accepted";
    } catch (const PgError& e) {
        EXPECT_NE(std::string(e.what()).find("Thiếu đơn vị tổng hợp hoặc năm"), std::string::npos)
            << e.what();
    }
    // The refused call must leave no lines behind.
    EXPECT_EQ(count("kveth.b0tcth WHERE ma_bc = 'B04TCTH'"), 0);
}

TEST_F(ConsolidationTest, IntermediateUnitsStatementsArePerQuarterAndDeletedOneQuarterAtATime) {
    PgConnection app(db.appConninfo());
    const std::vector<std::pair<const char*, const char*>> members = {
        {"b01", "B01TCTH"}, {"b02", "B02TCTH"}, {"b03", "B03TCTH"}, {"b04", "B04TCTH"}};
    // The short name is joined into the function names, giving for example pinsertb01tcdv and
    // pdelb01tcdv. Quarters 2 and 3 are both created before quarter 2 is deleted, so a delete that
    // ignored the quarter would show in the count for quarter 3.
    for (const auto& [fn, maBc] : members) {
        SCOPED_TRACE(maBc);
        const std::string lines = std::to_string(templateLines(maBc));
        EXPECT_EQ(app.scalar(std::string("SELECT kveth.pinsert") + fn + "tcdv('T1', 2025, 2, 'DV1')"), lines);
        EXPECT_EQ(app.scalar(std::string("SELECT kveth.pinsert") + fn + "tcdv('T1', 2025, 2, 'DV1')"), "0");
        EXPECT_EQ(app.scalar(std::string("SELECT kveth.pinsert") + fn + "tcdv('T1', 2025, 3, 'DV1')"), lines);
        EXPECT_EQ(app.scalar(std::string("SELECT kveth.pdel") + fn + "tcdv('T1', 2025, 2, 'DV1')"), lines);
        EXPECT_EQ(count(std::string("kveth.b0tc WHERE ma_dv = 'DV1' AND ma_bc = '") + maBc + "' AND qui = 3"),
                  templateLines(maBc));
        // A missing quarter deletes nothing rather than every quarter.
        EXPECT_THROW(app.exec(std::string("SELECT kveth.pdel") + fn + "tcdv('T1', 2025, NULL, 'DV1')"),
                     PgError);
    }
    // DV9 has stored lines but no catalogue entry under T1, and the call must be refused.
    EXPECT_THROW(app.exec("SELECT kveth.pinsertb01tcdv('T1', 2025, 0, 'DV9')"), PgError);
}

TEST_F(ConsolidationTest, WorksheetRowsComeFromTheTemplateAndTheFetchAppliesTheEliminationRule) {
    PgConnection app(db.appConninfo());
    const std::string rows = std::to_string(templateLines("S02BTH"));
    EXPECT_EQ(app.scalar("SELECT kveth.pinserts02bth('T1', 2025, NULL)"), rows);
    EXPECT_EQ(app.scalar("SELECT kveth.pinserts02bth('T1', 2025, NULL)"), "0");
    EXPECT_EQ(count("kveth.s02bth WHERE editcong = 'C' AND chitiet = 'K'"), 0);
    // Keeps the check above from passing merely because no line at all has editcong 'C'.
    EXPECT_GT(count("kveth.s02bth WHERE editcong = 'C'"), 0);

    // Receivables from units of the group (line 11 of their B01) are eliminated from cash line 01.
    admin.exec("INSERT INTO kveth.dmquytac_lay VALUES ('S02BTH', '1105', 'so_tru', 'B0TC', 'B01TC', '11', "
               "'so_cuoi', 1)");
    const std::string fetch =
        "SELECT trim_scale(%s)::text FROM public.pgetsls02bth(2025, 0, 'T1') WHERE ma_ct = $1";
    // Puts the column name into a copy of the query, as an identifier cannot be bound, and binds
    // the line code. Each call runs the fetch afresh, so a rule or balance added between two calls
    // shows at once.
    auto fetched = [&](const char* column, const char* maCt) {
        std::string sql = fetch;
        sql.replace(sql.find("%s"), 2, column);
        return app.scalar(sql, {maCt}).value_or("no row");
    };
    EXPECT_EQ(count("public.pgetsls02bth(2025, 0, 'T1')"), templateLines("S02BTH"));
    EXPECT_EQ(fetched("so_cong", "1105"), "150"); // 50 + 70 + DV3's consolidated 30
    EXPECT_EQ(fetched("so_tru", "1105"), "20");   // 8 + 12
    EXPECT_EQ(fetched("so_cong", "1195"), "170"); // the total line is added as stored
    EXPECT_EQ(fetched("so_tru", "1195"), "0");
    EXPECT_EQ(fetched("so_cong", "1110"), "0");
    // A rule on the trial balance adds the accounts under its prefix, of the catalogue's units only.
    admin.exec("INSERT INTO kveth.dmquytac_lay VALUES ('S02BTH', '1105', 'so_tru', 'CDTK', 'CDTK', '136', "
               "'du_no1', 1)");
    // Only the 3 qualifies: 1111 lacks the prefix 136, the 50 belongs to quarter 1 and the 60 to
    // DV9. Both rules aim at the same cell and add up, 20 + 3 = 23.
    admin.exec("INSERT INTO kveth.cdtk(ma_dv2, nam, qui, ma_dv, tk, du_no1) VALUES ('T1', 2025, 0, 'DV2', "
               "'1361', 3), "
               "('T1', 2025, 0, 'DV2', '1111', 40), ('T1', 2025, 1, 'DV2', '1361', 50), "
               "('T1', 2025, 0, 'DV9', '1361', 60)");
    EXPECT_EQ(fetched("so_tru", "1105"), "23");

    EXPECT_EQ(app.scalar("SELECT kveth.pdels02bth('T1', 2025)"), rows);
    EXPECT_EQ(count("kveth.s02bth"), 0);
}

// The rows a consolidated-statement function left in its temporary table, as "ma_ct=amount" per line with
// an amount other than 0, in code order.
std::vector<std::string> filled(PgConnection& c, const std::string& call, const std::string& table,
                                const std::string& column) {
    // The function has to run first and on the same connection, because a temporary table is
    // visible only to the session that made it. Callers keep a transaction open around both
    // statements.
    c.exec("SELECT " + call);
    // A null amount is left out as well, since NULL <> 0 is not true. The "C" collation sorts
    // codes by bytes, so the order does not depend on the database's locale.
    auto r = c.exec("SELECT ma_ct || '=' || trim_scale(" + column + ")::text FROM " + table + " WHERE " +
                    column + " <> 0 ORDER BY ma_ct COLLATE \"C\"");
    std::vector<std::string> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(r.value(i, 0));
    return out;
}

TEST_F(ConsolidationTest, TheSevenConsolidatedStatementsAddTheUnitsByHand) {
    PgConnection app(db.appConninfo());
    using Lines = std::vector<std::string>;
    struct Case {
        const char* call;
        const char* table;
        const char* column;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"kveth.pb01tcth(2025, 'T1')", "tmpb01tc1", "so_cuoi", {"1105=150", "1120=20", "1195=170"}},
        {"kveth.pb01tcth(2025, 'T1')", "tmpb01tc1", "so_dau", {"1105=90", "1195=90"}},
        {"kveth.pb02tcth(2025, 'T1')", "tmpb01tc1", "so_cuoi", {"410=33"}},
        {"kveth.pb03btcth(2025, 'T1')", "tmpb01tc1", "so_cuoi", {"0103=1300", "0112=1300"}},
        {"kveth.pb04tcth2(2025, 'T1')", "tmpb04tc", "so_cuoi", {"301010=7"}},
        {"kveth.pb04atc(2025, 0, 'T1', NULL, NULL)", "tmpb01tc1", "so_cuoi", {"3101010=70"}},
        {"kveth.pb04atc(2025, 0, 'T1', NULL, 'K1')", "tmpb01tc1", "tong_cong", {"3101010=300"}},
        {"kveth.pb04atc(2025, 0, 'T1', 'DV3', 'K1')", "tmpb01tc1", "cot1", {"3101010=4"}},
        {"kveth.pb05tc(2025, 0, 'T1', NULL, NULL, 1)", "tmpb05tc", "tk411", {"0100=12"}},
        {"kveth.pb05tc(2025, 0, 'T1', 'DV1')", "tmpb05tc", "tk4688", {"0100=1"}},
        {"kveth.pc08(2025, 'T1', NULL, NULL)", "tmpc08", "so_cuoi", {"401=9"}},
        {"kveth.pc08(2025, 'T1', NULL, 'K2')", "tmpc08", "so_cuoi", {}},
        {"kveth.pc08(2025, 'T1')", "tmpc08", "so_dau", {"401=3"}},
    };
    // All the cases share one transaction, and several functions leave their rows in tmpb01tc1.
    // Each call must therefore replace what the previous one left there.
    app.exec("BEGIN");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(filled(app, c.call, c.table, c.column), c.expected);
    }
    // Every template line has its row; B04/BCTC-TH without the lines kept out of the notes.
    EXPECT_EQ(app.scalar("SELECT kveth.pb01tcth(2025, 'T1')"), std::to_string(templateLines("B01TC")));
    EXPECT_EQ(app.scalar("SELECT * FROM kveth.pb04tcth2(2025, 'T1')"),
              std::to_string(count("kveth.dmmaubctc WHERE ma_bc = 'B04TCTH' AND cot_tc IS NULL")));
    // Needed before the count below, which runs on another connection.
    app.exec("COMMIT");
    EXPECT_EQ(count("kveth.b0tcth WHERE ma_bc IN ('B03TCTH', 'B04TCTH')"),
              templateLines("B03TCTH") + templateLines("B04TCTH")); // made for the report, nobody opened them
}

TEST_F(ConsolidationTest, B01TakesTheWorksheetAfterEliminationsOnceItExists) {
    PgConnection app(db.appConninfo());
    app.exec("SELECT kveth.pinserts02bth('T1', 2025, NULL)");
    admin.exec("INSERT INTO kveth.dmquytac_lay VALUES ('S02BTH', '1105', 'so_tru', 'B0TC', 'B01TC', '11', "
               "'so_cuoi', 1)");
    // What the worksheet holds after a fetch of both amounts, then one line keyed in by hand.
    admin.exec("UPDATE kveth.s02bth s SET so_cong = f.so_cong, so_tru = f.so_tru "
               "FROM public.pgetsls02bth(2025, 0, 'T1') f WHERE s.ma_dv2 = 'T1' AND s.ma_ct = f.ma_ct");
    admin.exec("UPDATE kveth.s02bth SET so_cong = 15 WHERE ma_hieu = '12'");
    // Removes one worksheet line so that the fallback can be seen on it alone while the others
    // still come from the worksheet.
    admin.exec("DELETE FROM kveth.s02bth WHERE ma_hieu = '20'");
    lines("DV1", "B01TC", {{"20", "0", "4"}}); // a line the worksheet lacks takes the units' sum
    app.exec("BEGIN");
    EXPECT_EQ(filled(app, "kveth.pb01tcth(2025, 'T1')", "tmpb01tc1", "so_cuoi"),
              (std::vector<std::string>{"1105=130", "1120=20", "1125=15", "1140=4", "1195=170"}));
    // The opening amounts still come from the units, 20 + 30 + 40 = 90, untouched by the
    // elimination.
    EXPECT_EQ(filled(app, "kveth.pb01tcth(2025, 'T1')", "tmpb01tc1", "so_dau"),
              (std::vector<std::string>{"1105=90", "1195=90"}));
    app.exec("COMMIT");
}

TEST_F(ConsolidationTest, TwoCallsInOneRequestGiveTheSameRowsAndSessionsDoNotShareThem) {
    // Both transactions are open together, so each session has its own tmpc08 at the same time.
    PgConnection a(db.appConninfo()), b(db.appConninfo());
    a.exec("BEGIN");
    b.exec("BEGIN");
    const auto first = filled(a, "kveth.pc08(2025, 'T1')", "tmpc08", "so_cuoi");
    // A repeated call must give 9 again and not the 18 that rows piling up would give.
    EXPECT_EQ(filled(a, "kveth.pc08(2025, 'T1')", "tmpc08", "so_cuoi"), first);
    EXPECT_EQ(filled(b, "kveth.pc08(2025, 'T2')", "tmpc08", "so_cuoi"), std::vector<std::string>{});
    EXPECT_EQ(filled(a, "kveth.pc08(2025, 'T1', 'DV2')", "tmpc08", "so_cuoi"),
              std::vector<std::string>{"401=6"});
    // Exactly one template's worth of rows in each session, though the first has made three calls
    // and the second one.
    EXPECT_EQ(*b.scalar("SELECT count(*) FROM tmpc08"), std::to_string(templateLines("C08")));
    EXPECT_EQ(*a.scalar("SELECT count(*) FROM tmpc08"), std::to_string(templateLines("C08")));
    a.exec("COMMIT");
    b.exec("COMMIT");
}

TEST_F(ConsolidationTest, EditorsCallTheFunctionsThroughTheServer) {
    admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('T1', 'Sở Giáo dục')");
    // The password is stored hashed, and the logon below supplies the plain text it was made from.
    admin.exec("INSERT INTO kveth.users(ma_dv2, username, pwhash) VALUES ('T1', 'A', $1)",
               {PasswordHasher::hash("x")});
    admin.exec("INSERT INTO kveth.umenu(ma_dv2, username, id) SELECT 'T1', 'A', id FROM kveth.menud "
               "WHERE method IN ('dxBarButton56Click', 'dxBarButton54Click')");
    TestAppServer server(db);
    auto connection = server.logOn("T1", "A", "x");
    // Sets the year and the given integers, opens the statement through the server connection and
    // returns the table for inspection. A parameter not named in ints is left unset, and the unit
    // is not among those set here.
    auto run = [&](const auto& statement, std::vector<std::pair<const char*, int>> ints = {}) {
        auto table = std::make_unique<TWzKbmMemTable>();
        table->SetStatement(statement);
        table->ParamByName("pnam").setValue(2025);
        for (const auto& [name, value] : ints)
            table->ParamByName(name).setValue(value);
        connection->open(*table);
        return table;
    };
    run(Statements::BctcThB03Create); // ptinh_sl left null
    run(Statements::S02BthCreate);
    auto lines = run(Statements::BctcThB03Lines);
    EXPECT_EQ(lines->RecordCount(), templateLines("B03TCTH"));
    // Stands for a correction by the user. Creating again with ptinh_sl 1 must replace the 5 with
    // the units' 1300.
    admin.exec("UPDATE kveth.b0tcth SET so_cuoi = 5 WHERE ma_hieu = '01'");
    run(Statements::BctcThB03Create, {{"ptinh_sl", 1}});
    EXPECT_EQ(consolidated("B03TCTH", "01"), "1300");

    admin.exec("UPDATE kveth.s02bth SET so_cong = 9, so_tru = 4 WHERE ma_hieu = '01'");
    auto worksheet = run(Statements::S02BthLines);
    // Stops the test at once on a wrong count, as the loop below would only add confusing
    // failures.
    ASSERT_EQ(worksheet->RecordCount(), templateLines("S02BTH"));
    bool seen = false;
    for (int i = 0; i < worksheet->RecordCount(); ++i) {
        const auto row = worksheet->RowAt(i);
        if (row.value("ma_hieu").toText() == "01") {
            seen = true;
            // The remainder is worked out from the two amounts just set: 9 - 4 = 5, delivered with
            // two decimals.
            EXPECT_EQ(row.value("con_lai").toText(), "5.00");
            EXPECT_EQ(row.value("editcong").toText(), "C");
        }
        if (row.value("ma_hieu").toText() == "50") {
            EXPECT_EQ(row.value("congthuc_mau").toText(), "+01;+05;+10;+20;+25;+30;+40;+45;");
        }
    }
    EXPECT_TRUE(seen);
    auto fetched = run(Statements::S02BthFetch, {{"pqui", 0}});
    EXPECT_EQ(fetched->RecordCount(), templateLines("S02BTH"));
}

} // namespace
