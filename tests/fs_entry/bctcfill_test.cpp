/*
 * Runs the database functions that fill statement tables from mapping rules and compares the rows
 * they leave with figures worked out by hand. The fixture seeds a small trial balance, a few
 * statement lines and the rules through a superuser connection, while the functions under test run
 * on the application's connection. A fill puts its result in a temporary table, so the call and
 * the read that follows must share one connection and one transaction. The later tests create and
 * delete whole statements and run one fill through the application server.
 */
#include "passwordhasher.h"
#include "pgconnection.h"
#include "statements.h"
#include "testappserver.h"
#include "testcluster.h"
#include "twzmultiqueryclient.h"

#include <gtest/gtest.h>

namespace {

// Unit T1 with subordinates DV1 and DV2 in 2025; DV1 has a whole-year trial balance and a B02.
class BctcFillTest : public ::testing::Test {
protected:
    // The seed mixes rows the fills must use with rows they must ignore, so the expected figures
    // depend on every filter being applied.
    void SetUp() override {
        PgConnection admin(db.superuserConninfo());
        admin.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) VALUES "
                   "('T1', 2025, 'DV1', 'Trường A'), ('T1', 2025, 'DV2', 'Trường B')");
        // Only the first four rows belong to T1, DV1, quarter 0. The three rows of 1000 differ in
        // quarter, unit or owning unit, so a fill that forgets one of those filters comes out 1000
        // too high. Account 3311 matches no rule prefix, and the NULL debit of 4111 must not turn
        // a sum into NULL.
        admin.exec("INSERT INTO kveth.cdtk(ma_dv2, nam, qui, ma_dv, tk, du_no1, du_co1) VALUES "
                   "('T1', 2025, 0, 'DV1', '4111', NULL, 100), ('T1', 2025, 0, 'DV1', '4112', 0, 50.4), "
                   "('T1', 2025, 0, 'DV1', '4211', 5, 30), ('T1', 2025, 0, 'DV1', '3311', 7, 7), "
                   "('T1', 2025, 1, 'DV1', '4111', 0, 1000), ('T1', 2025, 0, 'DV2', '4111', 0, 1000), "
                   "('T2', 2025, 0, 'DV1', '4111', 0, 1000)");
        admin.exec(
            "INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ma_hieu, so_dau, so_cuoi) VALUES "
            "('T1', 2025, 0, 'DV1', 'B02TC', '4000', '01', 11, 22), "
            "('T1', 2025, 0, 'DV1', 'B02TC', '4010', '02', NULL, 3), "
            "('T1', 2025, 1, 'DV1', 'B02TC', '4000', '01', 500, 500)");
        // Three rules each: B05 capital and surplus from the trial balance, B03b from B02 lines.
        admin.exec("INSERT INTO kveth.dmquytac_lay VALUES "
                   "('B05TC', '0100', 'tk411', 'CDTK', 'CDTK', '411', 'du_co1', 1), "
                   "('B05TC', '0100', 'tk421', 'CDTK', 'CDTK', '421', 'du_co1', 1), "
                   "('B05TC', '0100', 'tk421', 'CDTK', 'CDTK', '421', 'du_no1', -1), "
                   "('B03BTC', '0101', 'so_cuoi', 'B0TC', 'B02TC', '01', 'so_cuoi', 1), "
                   "('B03BTC', '0101', 'so_cuoi', 'B0TC', 'B02TC', '02', 'so_cuoi', -1), "
                   "('B03BTC', '0105', 'so_dau', 'B0TC', 'B02TC', '02', 'so_dau', 1)");
    }

    // The rows a fill leaves in its temporary table, read in the same transaction.
    std::vector<std::string> fill(const std::string& call, const std::string& read) {
        // One connection serves the whole sequence, because a temporary table is visible only to
        // the session that created it. The result is fetched before COMMIT, so the read does not
        // depend on the table outliving the transaction.
        PgConnection app(db.appConninfo());
        app.exec("BEGIN");
        app.exec(call);
        auto result = app.exec(read);
        app.exec("COMMIT");
        std::vector<std::string> rows;
        for (int r = 0; r < result.rows(); ++r) {
            std::string row;
            // NULL is written as "-", which keeps it distinct from 0 and from an empty text. A row
            // with NULL in its third column reads "0101|601|-|19.00".
            for (int c = 0; c < result.columns(); ++c)
                row += (c ? "|" : "") + (result.isNull(r, c) ? std::string("-") : result.value(r, c));
            rows.push_back(row);
        }
        return rows;
    }

    // GoogleTest builds a new fixture object for each test, so this member is constructed again
    // each time and its rows are seeded again by SetUp.
    TestDatabase db;
};

TEST_F(BctcFillTest, FillsEqualHandComputedFigures) {
    // An account prefix is a prefix, not a pattern: "4_1" names no account.
    PgConnection(db.superuserConninfo())
        .exec("INSERT INTO kveth.dmquytac_lay VALUES ('B05TC', '0100', 'tk413', 'CDTK', 'CDTK', '4_1', "
              "'du_co1', 1)");
    // tk411 adds the credits of 4111 and 4112, 100 + 50.4 = 150.40. tk421 takes the credit of 4211
    // less its debit, 30 - 5 = 25.00, through two rules with opposite signs. Were "4_1" read as a
    // LIKE pattern, it would match 4111, 4112 and 4211 and tk413 would show 180.40 instead of
    // NULL.
    EXPECT_EQ(fill("SELECT * FROM kveth.playb05tc('T1', 2025, 'DV1')",
                   "SELECT ma_ct, tk411, tk413, tk421 FROM tmpb05tc ORDER BY ma_ct"),
              std::vector<std::string>{"0100|150.40|-|25.00"});
    EXPECT_EQ(fill("SELECT * FROM kveth.pb03b2tc(2025, 0, 'T1', 'DV1', NULL)",
                   "SELECT ma_ct, ma_hieu, so_dau, so_cuoi FROM tmpb01tc1 ORDER BY 1"),
              (std::vector<std::string>{"0101|601|-|19.00", "0105|605|0|-"}));
}

// The last two arguments of the fill narrow it by unit and by block; the cases cover each alone,
// both together and neither.
TEST_F(BctcFillTest, TheB03bFillSumsTheUnitsOfABlock) {
    PgConnection admin(db.superuserConninfo());
    admin.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ma_khoi) VALUES ('T1', 2025, 'DV3', 'K2')");
    admin.exec("UPDATE kveth.dmdv SET ma_khoi = 'K1' WHERE ma_hieu IN ('DV1', 'DV2')");
    // With DV1 worth 19, each sum shows which units went into it: DV2 adds 100, DV3 adds 1000, and
    // the 5000 of T2 would betray a missing filter on the owning unit.
    admin.exec(
        "INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ma_hieu, so_cuoi) VALUES "
        "('T1', 2025, 0, 'DV2', 'B02TC', '4000', '01', 100), ('T1', 2025, 0, 'DV3', 'B02TC', '4000', '01', "
        "1000), ('T2', 2025, 0, 'DV2', 'B02TC', '4000', '01', 5000)");
    struct Case {
        // Both fields are SQL text with their quotes included, because they are spliced into the
        // call; that is how a case can pass a bare NULL.
        const char* unit;
        const char* block;
        const char* line0101; // so_cuoi of line 0101, "" when the fill leaves no row
    };
    // Block K1 holds DV1 and DV2, so 19 + 100 = 119; no filter gives 19 + 100 + 1000 = 1119. A
    // unit and a block given together must both match, so DV1 with K2 leaves no row. A blank text
    // counts as no filter, just like NULL.
    for (const Case& c :
         {Case{"'DV1'", "NULL", "19.00"}, Case{"NULL", "'K1'", "119.00"}, Case{"'DV1'", "'K1'", "19.00"},
          Case{"'DV1'", "'K2'", ""}, Case{"NULL", "'K2'", "1000.00"}, Case{"NULL", "NULL", "1119.00"},
          Case{"' '", "' '", "1119.00"}}) {
        SCOPED_TRACE(std::string(c.unit) + "/" + c.block);
        const auto rows =
            fill(std::string("SELECT * FROM kveth.pb03b2tc(2025, 0, 'T1', ") + c.unit + ", " + c.block + ")",
                 "SELECT so_cuoi FROM tmpb01tc1 WHERE ma_ct = '0101'");
        // A missing row becomes "", while a row holding NULL would arrive as "-", so the two
        // outcomes cannot be confused.
        EXPECT_EQ(rows.empty() ? "" : rows[0], c.line0101);
    }
}

TEST_F(BctcFillTest, NoSourceDataFillsNothingAndBadRulesAreRefused) {
    // Quarter 3 and, below, year 2024 have no source rows. The temporary table must still be
    // created in that case, since the read that follows names it.
    EXPECT_TRUE(
        fill("SELECT * FROM kveth.pb03b2tc(2025, 3, 'T1', 'DV1', NULL)", "SELECT * FROM tmpb01tc1").empty());
    EXPECT_TRUE(fill("SELECT * FROM kveth.playb05tc('T1', 2024, 'DV1')", "SELECT * FROM tmpb05tc").empty());
    PgConnection admin(db.superuserConninfo());
    // Each row spoils one value of a valid rule: the target column, the kind of source, the source
    // column or the sign. No transaction is open here, so a refused insert does not block the next
    // one.
    for (const char* bad : {"('B05TC', '0100', 'tk999', 'CDTK', 'CDTK', '411', 'du_co1', 1)",
                            "('B05TC', '0100', 'tk411', 'XXXX', 'CDTK', '411', 'du_co1', 1)",
                            "('B05TC', '0100', 'tk411', 'CDTK', 'CDTK', '411', 'so_tru', 1)",
                            "('B05TC', '0100', 'tk411', 'CDTK', 'CDTK', '411', 'du_co1', 2)"})
        EXPECT_THROW(admin.exec(std::string("INSERT INTO kveth.dmquytac_lay VALUES ") + bad), PgError) << bad;
}

TEST_F(BctcFillTest, CreatesAndDeletesTheNewStatements) {
    PgConnection app(db.appConninfo());
    // The lines are counted for DV2 only, a unit that SetUp gives no statement lines, so every
    // line found was made by this test.
    auto lines = [&](const std::string& where) {
        return std::stoi(*app.scalar("SELECT count(*) FROM kveth.b0tc WHERE ma_dv = 'DV2' AND " + where));
    };
    // The count stays text because the create functions' results also arrive as text and are
    // compared with it directly.
    auto templ = [&](const char* maBc) {
        return *app.scalar(std::string("SELECT count(*) FROM kveth.dmmaubctc WHERE ma_bc = '") + maBc + "'");
    };
    // Each create function returns the number of lines it added, which for a new statement is the
    // size of its template. The names are compared through std::string, since comparing two const
    // char pointers would compare addresses.
    for (const char* report : {"b04tc", "b03btc", "b04atc", "b05tc"})
        for (int q : {1, 2})
            EXPECT_EQ(app.scalar(std::string("SELECT kveth.pinsert") + report + "('T1', 2025, " +
                                 std::to_string(q) + ", 'DV2')"),
                      templ(report == std::string("b03btc")   ? "B03BTC"
                            : report == std::string("b04tc")  ? "B04TC"
                            : report == std::string("b04atc") ? "B04ATC"
                                                              : "B05TC"));
    // The C08 functions take no quarter: the statement belongs to the whole year.
    EXPECT_EQ(app.scalar("SELECT kveth.pinsertc08('T1', 2025, 'DV2')"), templ("C08"));
    // One line is moved to another quarter so that the delete below has to remove it by year and
    // unit alone.
    app.exec("UPDATE kveth.b0tc SET qui = 3 WHERE ma_bc = 'C08' AND ma_ct = '400'");
    for (const char* report : {"b04tc", "b03btc", "b04atc", "b05tc"})
        app.exec(std::string("SELECT kveth.pdel") + report + "('T1', 2025, 1, 'DV2')");
    // Deleting quarter 1 of the four reports must empty that quarter and leave quarter 2 in place.
    EXPECT_EQ(lines("qui = 1"), 0);
    EXPECT_GT(lines("qui = 2"), 0);
    app.exec("SELECT kveth.pdelc08('T1', 2025, 'DV2')");
    EXPECT_EQ(lines("ma_bc = 'C08'"), 0);
}

TEST_F(BctcFillTest, TheFetchRunsAsOneRequestThroughTheServer) {
    PgConnection admin(db.superuserConninfo());
    admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('T1', 'Sở Giáo dục')");
    admin.exec("INSERT INTO kveth.users(ma_dv2, username, pwhash) VALUES ('T1', 'A', $1)",
               {PasswordHasher::hash("x")});
    // User A gets the menu entry with this method before logging on, in addition to having an
    // account.
    admin.exec("INSERT INTO kveth.umenu(ma_dv2, username, id) "
               "SELECT 'T1', 'A', id FROM kveth.menud WHERE method = 'dxBarButton50Click'");
    // The server is declared before the connection, so the connection is destroyed first when the
    // test ends.
    TestAppServer server(db);
    auto connection = server.logOn("T1", "A", "x");
    TWzKbmMemTable fillTable, fetched;
    fillTable.SetStatement(Statements::BctcB05Fill);
    // Only the year and the unit are set; no parameter here names T1, the unit the user logs on
    // with.
    fillTable.ParamByName("pnam").setValue(2025);
    fillTable.ParamByName("pma_dv").setValue("DV1");
    fetched.SetStatement(Statements::BctcB05Fetched);
    TWzMultiQueryClient client;
    client.Client = connection.get();
    // The order of the list matters: the first statement fills the temporary table that the second
    // one reads, so both must reach the same database session.
    ASSERT_TRUE(client.GetMultiQueryData({&fillTable, &fetched}));
    ASSERT_EQ(fetched.RecordCount(), 1);
    // This is the same 100 + 50.4 as in the direct call. The column checked next has no rule in
    // the seed and therefore comes back NULL.
    EXPECT_EQ(fetched.RowAt(0).value("tk411").asDecimal().toString(), "150.40");
    EXPECT_TRUE(fetched.RowAt(0).value("tk4681").isNull());
}

} // namespace
