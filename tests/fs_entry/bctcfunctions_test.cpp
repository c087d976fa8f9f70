/*
 * Checks the database functions that create and delete statement lines and trial balance rows,
 * mostly by comparing row counts with the size of the templates. The functions run on the
 * application's connection, and the counts are read through a separate superuser connection that
 * sees committed rows only. Two tests let sessions compete for the same statement, one directly in
 * SQL and one through the application server. The rest cover deletion by quarter and unit, refusal
 * of bad arguments and the consistency of the templates themselves.
 */
#include "passwordhasher.h"
#include "pgconnection.h"
#include "statementrights.h"
#include "statements.h"
#include "testappserver.h"
#include "testcluster.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

// Two subordinate units DV1 and DV2 of unit T1 in 2025; a small chart of accounts.
class BctcFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PgConnection admin(db.superuserConninfo());
        admin.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) VALUES "
                   "('T1', 2025, 'DV1', 'Trường A'), ('T1', 2025, 'DV2', 'Trường B')");
        // For T1 a trial balance should get three rows: 111, 1121 and 008. Account 112 is of type
        // T rather than C and is left out, 211 belongs to T2, and 008 is included although its
        // trong_bang is 2.
        admin.exec("INSERT INTO kveth.dmtk(ma_dv2, nam, ma_hieu, loai_tk, trong_bang) VALUES "
                   "('T1', 2025, '111', 'C', 1), ('T1', 2025, '112', 'T', 1), ('T1', 2025, '1121', 'C', 1), "
                   "('T1', 2025, '008', 'C', 2), ('T2', 2025, '211', 'C', 1)");
    }

    // The argument is whatever follows FROM, so it can be a table with a condition or a subquery.
    // Each call opens its own connection and cannot see work another session has not committed.
    int count(const std::string& where) {
        PgConnection c(db.superuserConninfo());
        return std::stoi(*c.scalar("SELECT count(*) FROM " + where));
    }
    // Expected counts are read from the template table, so the tests hold when a template gains
    // lines.
    int templateLines(const char* maBc) {
        return count(std::string("kveth.dmmaubctc WHERE ma_bc = '") + maBc + "'");
    }

    TestDatabase db;
};

TEST_F(BctcFunctionsTest, CreatingTwiceMakesNoDuplicates) {
    PgConnection app(db.appConninfo());
    const int lines = templateLines("B01TC");
    // Without this floor an empty template would let the comparisons below pass with 0 lines on
    // both sides.
    ASSERT_GT(lines, 30);
    EXPECT_EQ(app.scalar("SELECT kveth.pinsertb01tc('T1', 2025, 0, 'DV1') as sl"), std::to_string(lines));
    // The second call finds every line present and adds none.
    EXPECT_EQ(app.scalar("SELECT kveth.pinsertb01tc('T1', 2025, 0, 'DV1') as sl"), "0");
    // A line the template gained later is added; the stored ones stay as they are.
    app.exec("UPDATE kveth.b0tc SET so_cuoi = 5 WHERE ma_dv = 'DV1' AND ma_ct = '1105'");
    // Removing a stored line puts the statement in the same state as a template that has grown by
    // one line, so the next call must add exactly that one.
    app.exec("DELETE FROM kveth.b0tc WHERE ma_dv = 'DV1' AND ma_ct = '1110'");
    EXPECT_EQ(app.scalar("SELECT kveth.pinsertb01tc('T1', 2025, 0, 'DV1') as sl"), "1");
    // The hand-set 5 has to survive: creation fills gaps and does not rewrite stored lines.
    EXPECT_EQ(count("kveth.b0tc WHERE ma_dv = 'DV1' AND so_cuoi = 5"), 1);
    EXPECT_EQ(count("kveth.b0tc WHERE ma_bc = 'B01TC'"), lines);
    EXPECT_EQ(count("(SELECT ma_ct FROM kveth.b0tc GROUP BY ma_dv, qui, ma_ct HAVING count(*) > 1) d"), 0);
}

TEST_F(BctcFunctionsTest, TwoSessionsAtOnceMakeOneStatement) {
    PgConnection first(db.appConninfo());
    // The first session keeps its transaction open after creating the lines, so the second cannot
    // see them and has to wait rather than create its own.
    first.exec("BEGIN");
    first.scalar("SELECT kveth.pinsertb02tc('T1', 2025, 2, 'DV1') as sl");
    // The second call needs its own thread because it blocks, and its own connection because
    // waiting happens between database sessions.
    auto second = std::async(std::launch::async, [&] {
        PgConnection other(db.appConninfo());
        return other.scalar("SELECT kveth.pinsertb02tc('T1', 2025, 2, 'DV1') as sl");
    });
    // A timeout is the expected outcome here: after 300 ms the second call is still held back by
    // the open transaction.
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    first.exec("COMMIT");
    // Once the first session commits, the waiting call goes on, sees the committed lines and
    // reports that it added 0.
    EXPECT_EQ(second.get(), "0");
    EXPECT_EQ(count("kveth.b0tc WHERE ma_bc = 'B02TC' AND qui = 2"), templateLines("B02TC"));
}

TEST_F(BctcFunctionsTest, TwoUsersOpeningTheSameStatementThroughTheServerMakeItOnce) {
    PgConnection admin(db.superuserConninfo());
    admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('T1', 'Sở Giáo dục')");
    // All three accounts share the one hash passed as $1; only QT is an administrator.
    admin.exec("INSERT INTO kveth.users(ma_dv2, username, useradmin, pwhash) VALUES ('T1', 'A', 0, $1), "
               "('T1', 'B', 0, $1), ('T1', 'QT', 1, $1)",
               {PasswordHasher::hash("x")});
    TestAppServer server(db);
    {
        // The administrator grants both users the create statement before either logs on, and the
        // inner scope ends this connection before the race begins.
        auto administrator = server.logOn("T1", "QT", "x");
        for (const char* user : {"A", "B"})
            grantStatementRights(*administrator, user, {Statements::BctcB03Create});
    }
    // Each thread logs on separately and asks five times for the same statement, so ten requests
    // compete to create one set of lines.
    auto open = [&](const char* user) {
        auto connection = server.logOn("T1", user, "x");
        for (int i = 0; i < 5; ++i) {
            TWzKbmMemTable call;
            call.SetStatement(Statements::BctcB03Create);
            call.ParamByName("pnam").setValue(2025);
            call.ParamByName("pqui").setValue(0);
            call.ParamByName("pma_dv").setValue("DV2");
            connection->open(call);
        }
    };
    auto a = std::async(std::launch::async, open, "A");
    auto b = std::async(std::launch::async, open, "B");
    // get() waits for the thread and rethrows any exception from it, so a failed request fails the
    // test, and the count below is taken after both have finished.
    a.get();
    b.get();
    EXPECT_EQ(count("kveth.b0tc WHERE ma_bc = 'B03TC' AND ma_dv = 'DV2' AND ma_dv2 = 'T1'"),
              templateLines("B03TC"));
}

TEST_F(BctcFunctionsTest, DeletesByQuarterAndLeavesOtherUnits) {
    PgConnection app(db.appConninfo());
    // Two units times three quarters gives six copies of each of the three statements.
    for (const char* unit : {"DV1", "DV2"})
        for (int q : {0, 1, 3}) {
            std::string args = "('T1', 2025, " + std::to_string(q) + ", '" + unit + "')";
            app.exec("SELECT kveth.pinsertb01tc" + args + ", kveth.pinsertb02tc" + args +
                     ", kveth.pinsertb03tc" + args);
        }
    const int b01 = templateLines("B01TC"), b02 = templateLines("B02TC"), b03 = templateLines("B03TC");

    // This function takes a report code and no quarter, so it removes all three quarters of the
    // unit's B01TC at once.
    EXPECT_EQ(app.scalar("SELECT kveth.pdelb0tc('T1', 2025, 'DV1', 'B01TC') as sl"), std::to_string(3 * b01));
    EXPECT_EQ(count("kveth.b0tc WHERE ma_bc = 'B01TC' AND ma_dv = 'DV1'"), 0);
    EXPECT_EQ(count("kveth.b0tc WHERE ma_bc = 'B01TC' AND ma_dv = 'DV2'"), 3 * b01);

    // With a quarter given only that one goes, and two of the three copies remain.
    EXPECT_EQ(app.scalar("SELECT kveth.pdelb02tc('T1', 2025, 1, 'DV1') as sl"), std::to_string(b02));
    EXPECT_EQ(count("kveth.b0tc WHERE ma_bc = 'B02TC' AND ma_dv = 'DV1'"), 2 * b02);
    EXPECT_EQ(app.scalar("SELECT kveth.pdelb03tc('T1', 2025, 3, 'DV1') as sl"), std::to_string(b03));
    EXPECT_EQ(count("kveth.b0tc WHERE ma_bc = 'B03TC' AND ma_dv = 'DV1' AND qui = 3"), 0);
    EXPECT_EQ(count("kveth.b0tc WHERE ma_bc = 'B03TC' AND ma_dv = 'DV1'"), 2 * b03);
    // DV2 keeps everything it had: three quarters of each statement.
    EXPECT_EQ(count("kveth.b0tc WHERE ma_dv = 'DV2'"), 3 * (b01 + b02 + b03));
}

TEST_F(BctcFunctionsTest, TrialBalanceHasOneRowPerDetailAccount) {
    PgConnection app(db.appConninfo());
    // The rows are 111, 1121 and 008. Repeating the call adds nothing, while another quarter or
    // unit gets its own three.
    EXPECT_EQ(app.scalar("SELECT kveth.pinsertcdtk('T1', 2025, 1, 'DV1') as sl"), "3");
    EXPECT_EQ(app.scalar("SELECT kveth.pinsertcdtk('T1', 2025, 1, 'DV1') as sl"), "0");
    EXPECT_EQ(app.scalar("SELECT kveth.pinsertcdtk('T1', 2025, 2, 'DV1') as sl"), "3");
    EXPECT_EQ(app.scalar("SELECT kveth.pinsertcdtk('T1', 2025, 1, 'DV2') as sl"), "3");
    // The summary account 112 gets no row, and new rows start with ps_no NULL rather than 0.
    EXPECT_EQ(count("kveth.cdtk WHERE tk = '112' OR ps_no IS NOT NULL"), 0);
    EXPECT_EQ(app.scalar("SELECT kveth.pdelcdtk('T1', 2025, 1, 'DV1') as sl"), "3");
    // Four creating calls left 3 + 0 + 3 + 3 = 9 rows, and deleting one quarter of DV1 takes away
    // 3.
    EXPECT_EQ(count("kveth.cdtk"), 6);
}

TEST_F(BctcFunctionsTest, RefusesAnUnknownUnitAndQuarter) {
    PgConnection app(db.appConninfo());
    struct Case {
        const char* call;
        const char* message;
    };
    // Units are looked up per year, so DV1 is known in 2025 but refused in 2024. Each message
    // names the offending value, which ties the refusal to the intended check.
    const std::vector<Case> cases = {
        {"SELECT kveth.pinsertb01tc('T1', 2025, 0, 'DV9')",
         "Đơn vị DV9 không có trong danh mục đơn vị năm 2025"},
        {"SELECT kveth.pinsertb01tc('T1', 2024, 0, 'DV1')",
         "Đơn vị DV1 không có trong danh mục đơn vị năm 2024"},
        {"SELECT kveth.pinsertcdtk('T1', 2025, 0, 'DV9')",
         "Đơn vị DV9 không có trong danh mục đơn vị năm 2025"},
        {"SELECT kveth.pinsertb02tc('T1', 2025, 5, 'DV1')", "Quý 5 không hợp lệ"},
    };
    for (const auto& c : cases) {
        try {
            app.exec(c.call);
            // Reached only when the call did not throw, so a call that is wrongly accepted counts
            // as a failure.
            ADD_FAILURE() << c.call;
        } catch (const PgError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A refused call must leave no partial lines behind.
    EXPECT_EQ(count("kveth.b0tc"), 0);
    EXPECT_EQ(count("kveth.cdtk"), 0);
}

// A formula is a list of signed codes, each ended by a semicolon: "+11;-13;" splits into "+11",
// "-13" and an empty last piece, which is skipped. Dropping the first character removes the sign
// before the code is looked up.
TEST_F(BctcFunctionsTest, TemplatesAddUp) {
    // Every code a formula names is a line of its own template, and every line code is unique per template.
    EXPECT_EQ(
        count("kveth.dmmaubctc m, regexp_split_to_table(m.congthuc, ';') AS t(term) "
              "WHERE m.ma_bc IN ('B01TC', 'B02TC', 'B03TC') AND t.term <> '' AND NOT EXISTS "
              "(SELECT 1 FROM kveth.dmmaubctc x WHERE x.ma_bc = m.ma_bc AND x.ma_hieu = substr(t.term, 2))"),
        0);
    // Lines without a code are left out, since grouping would put all their NULLs together and
    // report them as duplicates.
    EXPECT_EQ(count("(SELECT 1 FROM kveth.dmmaubctc WHERE ma_hieu IS NOT NULL "
                    "GROUP BY ma_bc, ma_hieu HAVING count(*) > 1) d"),
              0);
}

} // namespace
