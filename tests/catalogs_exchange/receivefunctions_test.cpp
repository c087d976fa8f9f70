/*
 * Runs the receive functions against a test database and checks what they store, answer and
 * refuse. Import lines go into the expdv tables, the pcheck functions list codes without a
 * standard one in the map tables, the tests fill in those maps, the pchuan functions write the
 * working codes, and the pnhan functions sum the lines into the kveth tables. Functions are called
 * mostly over the application connection, while superuser connections prepare the catalogues and
 * read the results, so a result is seen once it is committed. The last tests reach the same tables
 * through an application server and through the receive source class.
 */
#include "datamodulereceivesource.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "remoteerror.h"
#include "sessiontestsupport.h"
#include "statementrights.h"
#include "statements.h"
#include "testappserver.h"
#include "testcluster.h"
#include "tthdmdf.h"

#include <QDate>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Unit T1 of 2025 receives the reports of its subordinate DV1 (its superior in the national list, so that
// what DV1 deposits without naming a receiving unit goes to T1); a small chart, classification and item list.
class ReceiveFunctionsTest : public ::testing::Test {
protected:
    // Runs before each test. The codes that tests use as unknown, such as 999, ZZ9, LK9 and M99,
    // must stay out of these inserts, or the refusals they provoke would no longer happen.
    void SetUp() override {
        PgConnection admin(db.superuserConninfo());
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2, ma_cq1) VALUES ('DV1', 'Trường A', 'T1')");
        // The receive functions look the unit up in this yearly catalogue of the receiving unit. A
        // unit without a row here, like DV9 in a later test, is refused.
        admin.exec(
            "INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('T1', 2025, 'DV1', 'Trường A')");
        admin.exec("INSERT INTO kveth.dmtk(ma_dv2, nam, ma_hieu, loai_tk) VALUES "
                   "('T1', 2025, '111', 'C'), ('T1', 2025, '112', 'C'), ('T1', 2025, '211', 'C')");
        admin.exec("INSERT INTO kveth.dmlk(ma_dv2, nam, ma_hieu) VALUES ('T1', 2025, '070071'), "
                   "('T1', 2025, '070072')");
        admin.exec("INSERT INTO kveth.dmmucchi(ma_dv2, nam, ma_hieu) VALUES ('T1', 2025, '6000'), "
                   "('T1', 2025, '6001'), ('T1', 2025, '6050')");
    }

    // Opens a fresh connection for each read, so it sees what `app` has committed and nothing from
    // a transaction still open there. A missing value comes back as the text NULL, which can be
    // compared like any other result.
    std::string value(const std::string& sql) {
        PgConnection c(db.superuserConninfo());
        return c.scalar(sql).value_or("NULL");
    }
    // Takes a table name, optionally followed by a WHERE clause. count(*) gives one number even
    // for an empty table, so std::stoi has digits to read.
    int count(const std::string& where) { return std::stoi(value("SELECT count(*) FROM " + where)); }
    // Runs on `app`, outside any transaction unless merged() has opened one, so a successful call
    // is committed at once and value() can see its effect.
    std::string call(const std::string& sql) {
        return app.scalar("SELECT " + sql + " AS rcc").value_or("NULL");
    }
    // The call's answer, then the codes it summed ("kind standard<originals" per code), read in its
    // transaction.
    std::string merged(const std::string& sql) {
        // For receipts that are expected to succeed: an error would skip the COMMIT and leave
        // `app` in an aborted transaction. Expected refusals go through failure(), which opens
        // none.
        app.exec("BEGIN");
        std::string out = call(sql) + ":";
        // string_agg over no rows gives NULL, so a receipt that summed nothing ends in a bare
        // colon, as in "0:". Sorting by kind and code keeps the text stable: "1:TK 111<111, 1111,
        // 1112" means one line answered and three original accounts joined in 111.
        out += app.scalar("SELECT string_agg(loai_ma || ' ' || ma_chuan || '<' || ma_goc, '; ' "
                          "ORDER BY loai_ma, ma_chuan) FROM tmpnhangop")
                   .value_or("");
        app.exec("COMMIT");
        return out;
    }
    // Returns the database error text, or an empty string if the call succeeded. Searching the
    // empty string finds nothing, so an assertion that looks for a code in the message also fails
    // when no error was raised.
    std::string failure(const std::string& sql) {
        try {
            call(sql);
        } catch (const PgError& e) {
            return e.what();
        }
        return "";
    }

    // Must be declared before `app`, whose initialiser asks it for the connection string. Members
    // are destroyed in reverse order, so the connection closes before the database object goes
    // away.
    TestDatabase db;
    PgConnection app{db.appConninfo()};
};

// Walks the whole path for accounts: check, refused receipt, mapping, second check, standardising,
// then the receipt run twice.
TEST_F(ReceiveFunctionsTest, AccountsCheckedMappedAndSummedOnTheirStandardAccount) {
    EXPECT_EQ(merged("kveth.pnhancdtk('T1', 2025, 0, 'DV1')"), "0:"); // nothing imported: nothing summed
    app.exec("INSERT INTO expdv.ecdtk(ma_dv, nam, tk_dv, ten_tk, du_no1, ps_no) VALUES "
             "('DV1', 2025, '111', 'Tiền mặt', 10, 1), ('DV1', 2025, '1111', 'Tiền Việt Nam', 20, 2), "
             "('DV1', 2025, '1112', 'Ngoại tệ', 30, 3), ('DV1', 2024, '9999', 'Năm khác', 1, 1)");
    // Two codes are open, 1111 and 1112. 111 is already a standard account, and 9999 belongs to
    // 2024, outside the year asked for.
    EXPECT_EQ(call("expdv.pchecknottk('T1', 2025, 'DV1')"), "2");
    // Each open row carries the total of open codes in rcount, here 2 on both rows. Once the check
    // finds none left, it empties the column, as asserted further down.
    EXPECT_EQ(count("expdv.tk_map WHERE ma_dv = 'DV1' AND nam = 2025 AND rcount = 2"), 2);
    EXPECT_EQ(value("SELECT ten_hieu_dv FROM expdv.tk_map WHERE ma_hieu_dv = '1111'"), "Tiền Việt Nam");
    // Unmapped: the receipt is refused by name and the target stays empty.
    EXPECT_NE(failure("kveth.pnhancdtk('T1', 2025, 0, 'DV1')").find("1111"), std::string::npos);
    EXPECT_EQ(count("kveth.cdtk"), 0);

    // Sends both open accounts to 111, so together with the unit's own 111 three import lines meet
    // on one standard account.
    app.exec("UPDATE expdv.tk_map SET ma_chuan = '111' WHERE ma_dv = 'DV1'");
    EXPECT_EQ(call("expdv.pchecknottk('T1', 2025, 'DV1')"), "0");
    EXPECT_EQ(count("expdv.tk_map WHERE ma_dv = 'DV1' AND rcount IS NULL AND ma_chuan = '111'"), 2);
    // Writes the mapped codes into the import lines. Filling in the map alone does not change
    // them, so this has to come between the mapping and the receipt.
    call("expdv.pchuantk('T1', 'DV1', 2025)");
    // The second run must replace the first one's line. Both give 10 + 20 + 30 = 60 and 1 + 2 + 3
    // = 6; adding to the stored line would give 120 and 12.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(merged("kveth.pnhancdtk('T1', 2025, 0, 'DV1')"), "1:TK 111<111, 1111, 1112");
        EXPECT_EQ(value("SELECT du_no1 || '/' || ps_no FROM kveth.cdtk WHERE ma_dv = 'DV1' AND qui = 0 AND "
                        "tk = '111'"),
                  "60.00/6.00");
    }
    EXPECT_EQ(count("kveth.cdtk"), 1);
}

TEST_F(ReceiveFunctionsTest, StandardisingTwiceStartsFromTheUnitsOwnCode) {
    // 1111 maps to 112, and the unit's own 112 to 211: a rewrite in place would carry 1111 on to 211.
    app.exec("INSERT INTO expdv.ecdtk(ma_dv, nam, tk_dv, du_no1) VALUES ('DV1', 2025, '1111', 1), "
             "('DV1', 2025, '112', 2)");
    app.exec("INSERT INTO expdv.tk_map(ma_dv2, ma_dv, nam, ma_hieu_dv, ma_chuan) VALUES "
             "('T1', 'DV1', 2025, '1111', '112'), ('T1', 'DV1', 2025, '112', '211')");
    // An empty tk means that the line still stands on the unit's own account, so coalesce shows
    // the account in effect. Sorting is by text, which puts 1111 before 112.
    const std::string working =
        "SELECT string_agg(tk_dv || '>' || coalesce(tk, tk_dv), ',' ORDER BY tk_dv) FROM expdv.ecdtk";
    for (int run = 0; run < 2; ++run) {
        call("expdv.pchuantk('T1', 'DV1', 2025)");
        EXPECT_EQ(value(working), "1111>112,112>211");
    }
    // A map row emptied again gives the unit's own account back.
    app.exec("UPDATE expdv.tk_map SET ma_chuan = ' ' WHERE ma_hieu_dv = '112'");
    // A blank standard code counts as no mapping. The answer is the number of lines rewritten:
    // 1111 already holds 112 and is left alone, so just the line of 112 changes.
    EXPECT_EQ(call("expdv.pchuantk('T1', 'DV1', 2025)"), "1");
    EXPECT_EQ(value(working), "1111>112,112>112");
}

TEST_F(ReceiveFunctionsTest, StatementReceivedWholeTwiceAsOnceOrNotAtAll) {
    // Taken from the template rather than written as a number, so the test holds whatever lines
    // the B01TC template has.
    const int lines = count("kveth.dmmaubctc WHERE ma_bc = 'B01TC'");
    const std::string first = value("SELECT min(ma_ct) FROM kveth.dmmaubctc WHERE ma_bc = 'B01TC'");
    const std::string last = value("SELECT max(ma_ct) FROM kveth.dmmaubctc WHERE ma_bc = 'B01TC'");
    EXPECT_EQ(call("kveth.pnhanb01tc('T1', 2025, 'DV1')"), "0"); // nothing imported: nothing changes
    app.exec("INSERT INTO expdv.eb01tc(ma_dv, nam, ma_ct, so_dau, so_cuoi) VALUES ('DV1', 2025, $1, 5, 7), "
             "('DV1', 2025, $2, 1, 2)",
             {first, last});
    // Just two lines are imported, yet the answer is the number of template lines, because the
    // receipt stores the full template and fills in the amounts it was sent. Running it twice must
    // not double them.
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(call("kveth.pnhanb01tc('T1', 2025, 'DV1')"), std::to_string(lines));
    EXPECT_EQ(count("kveth.b0tc WHERE ma_bc = 'B01TC' AND ma_dv = 'DV1' AND qui = 0"), lines);
    EXPECT_EQ(value("SELECT so_dau || '/' || so_cuoi FROM kveth.b0tc WHERE ma_bc = 'B01TC' AND ma_ct = '" +
                    first + "'"),
              "5.00/7.00");

    struct Case {
        const char* bad;
        const char* expected;
    };
    // Two reasons for refusal: a line code that is not in the template, and a template line sent a
    // second time. Each message must name its cause and the unit.
    for (const Case& c :
         {Case{"('DV1', 2025, 'ZZ9', 9, 9)", "ZZ9"}, Case{"('DV1', 2025, $1, 9, 9)", "nhiều lần"}}) {
        SCOPED_TRACE(c.bad);
        // Gives the valid lines a new amount, so a receipt that was partly applied before the
        // refusal would show: the stored 7 would have become 100.
        app.exec("UPDATE expdv.eb01tc SET so_cuoi = 100");
        // The parameter is passed just for the text that contains $1, since PostgreSQL rejects a
        // parameter count that does not match the statement.
        app.exec(std::string("INSERT INTO expdv.eb01tc(ma_dv, nam, ma_ct, so_dau, so_cuoi) VALUES ") + c.bad,
                 std::string(c.bad).find("$1") != std::string::npos
                     ? std::vector<std::optional<std::string>>{first}
                     : std::vector<std::optional<std::string>>{});
        const std::string message = failure("kveth.pnhanb01tc('T1', 2025, 'DV1')");
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        EXPECT_NE(message.find("DV1"), std::string::npos) << message;
        EXPECT_EQ(count("kveth.b0tc WHERE ma_bc = 'B01TC' AND so_cuoi = 7"), 1); // the earlier receipt stays
        // Removes the bad line alone, because the valid ones were set to 100 above. The next case
        // then starts from a clean import.
        app.exec("DELETE FROM expdv.eb01tc WHERE so_cuoi = 9");
    }
}

// The receipt stores first and checks after, in one pass: a failed check must still leave nothing behind.
TEST_F(ReceiveFunctionsTest, AReceiptThatFailsItsCheckLeavesTheStoredReportAsItWas) {
    app.exec("INSERT INTO expdv.ecdtk(ma_dv, nam, tk_dv, du_no1) VALUES ('DV1', 2025, '111', 1)");
    call("kveth.pnhancdtk('T1', 2025, 0, 'DV1')");
    // The valid line for 111 stays in the import beside the unknown 999, so the receipt has
    // something it could store before it fails.
    app.exec("INSERT INTO expdv.ecdtk(ma_dv, nam, tk_dv, du_no1) VALUES ('DV1', 2025, '999', 9)");
    EXPECT_NE(failure("kveth.pnhancdtk('T1', 2025, 0, 'DV1')").find("999"), std::string::npos);
    EXPECT_EQ(value("SELECT string_agg(tk || '=' || du_no1, ',') FROM kveth.cdtk"), "111=1.00");

    const std::string line = value("SELECT min(ma_ct) FROM kveth.dmmaubctc WHERE ma_bc = 'B02TC'");
    app.exec("INSERT INTO expdv.eb02tc(ma_dv, nam, ma_ct, so_cuoi) VALUES ('DV1', 2025, $1, 3)", {line});
    call("kveth.pnhanb02tc('T1', 2025, 'DV1')");
    // Counts the stored lines of the report, empty template lines included, so a loss of any of
    // them would be noticed later.
    const int stored = count("kveth.b0tc WHERE ma_bc = 'B02TC'");
    PgConnection admin(db.superuserConninfo());
    // The template is removed inside a transaction on this connection, so the receipt has to be
    // called here too: other connections would still see the template lines.
    admin.exec("BEGIN");
    admin.exec("DELETE FROM kveth.dmmaubctc WHERE ma_bc = 'B02TC'");
    try {
        admin.exec("SELECT kveth.pnhanb02tc('T1', 2025, 'DV1')");
        ADD_FAILURE() << "a report without its template was received";
    } catch (const PgError& e) {
        EXPECT_NE(std::string(e.what()).find("Chưa có mẫu báo cáo B02TC"), std::string::npos) << e.what();
    }
    // After the error PostgreSQL accepts nothing but the end of the transaction. The rollback also
    // brings the deleted template lines back.
    admin.exec("ROLLBACK");
    EXPECT_EQ(count("kveth.b0tc WHERE ma_bc = 'B02TC' AND so_cuoi = 3"), 1);
    EXPECT_EQ(count("kveth.b0tc WHERE ma_bc = 'B02TC'"), stored);
}

// A unit whose map set is gone gets its own accounts back as the working ones.
TEST_F(ReceiveFunctionsTest, StandardisingWithoutAMapSetClearsTheEarlierStandardAccounts) {
    app.exec("INSERT INTO expdv.ecdtk(ma_dv, nam, tk_dv, du_no1) VALUES ('DV1', 2025, '1111', 1), "
             "('DV1', 2025, '112', 2), ('DV1', 2025, '211', 3)");
    app.exec("INSERT INTO expdv.tk_map(ma_dv2, ma_dv, nam, ma_hieu_dv, ma_chuan) VALUES "
             "('T1', 'DV1', 2025, '1111', '111'), ('T1', 'DV1', 2025, '112', '211')");
    // Two of the three lines have a map row and are rewritten. 211 has none, keeps an empty tk and
    // is not counted.
    EXPECT_EQ(call("expdv.pchuantk('T1', 'DV1', 2025)"), "2");
    app.exec("DELETE FROM expdv.tk_map");
    // With the map gone, the same two lines are set back to an empty tk, hence 2 again. The call
    // after that finds nothing left to clear and answers 0.
    EXPECT_EQ(call("expdv.pchuantk('T1', 'DV1', 2025)"), "2");
    EXPECT_EQ(count("expdv.ecdtk WHERE tk IS NOT NULL"), 0);
    EXPECT_EQ(call("expdv.pchuantk('T1', 'DV1', 2025)"), "0");
}

// Gives each import table its own amount, so a function that read the wrong table or stored under
// the wrong report code would show a foreign number.
TEST_F(ReceiveFunctionsTest, EachStatementIsReceivedFromItsOwnImportTable) {
    struct Report {
        const char* call;
        const char* maBc;
        const char* source;
    };
    // The table names do not always follow the function names: B03TC is read from eb03atc, so the
    // pairs are spelled out.
    const std::vector<Report> reports = {
        {"pnhanb01tc", "B01TC", "eb01tc"},  {"pnhanb02tc", "B02TC", "eb02tc"},
        {"pnhanb03tc", "B03TC", "eb03atc"}, {"pnhanb03btc", "B03BTC", "eb03btc"},
        {"pnhanb04tc", "B04TC", "eb04tc"},  {"pnhanb04atc", "B04ATC", "eb04atc"},
        {"pnhanb05tc", "B05TC", "eb05tc"},
    };
    // Loads all tables before any function is called. Otherwise a function reading a neighbour's
    // table might find it empty and the mix-up would stay hidden.
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const std::string first = value(
            std::string("SELECT min(ma_ct) FROM kveth.dmmaubctc WHERE ma_bc = '") + reports[i].maBc + "'");
        app.exec(std::string("INSERT INTO expdv.") + reports[i].source +
                     "(ma_dv, nam, ma_ct, so_cuoi) VALUES ('DV1', 2025, $1, $2)",
                 {first, std::to_string(i + 1)});
    }
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(reports[i].call);
        call(std::string("kveth.") + reports[i].call + "('T1', 2025, 'DV1')");
        // The other template lines are stored with no amount, so joining the filled ones must give
        // exactly one value, such as 3.00 for B03TC, the third entry.
        EXPECT_EQ(
            value(std::string("SELECT string_agg(so_cuoi::text, ',') FROM kveth.b0tc WHERE so_cuoi IS NOT "
                              "NULL AND ma_bc = '") +
                  reports[i].maBc + "'"),
            std::to_string(i + 1) + ".00");
    }
}

TEST_F(ReceiveFunctionsTest, AUnitOutsideTheCatalogueIsRefused) {
    // Covers a check function as well as receipts, and both sides of the pair: DV9 is missing from
    // T1's catalogue, while DV1 is known to T1 but not to T2.
    for (const char* sql : {"kveth.pnhanb02tc('T1', 2025, 'DV9')", "expdv.pchecknotlk('T1', 2025, 'DV9')",
                            "kveth.pnhancdtk('T1', 2025, 0, 'DV9')", "kveth.pnhanb01tc('T2', 2025, 'DV1')"}) {
        SCOPED_TRACE(sql);
        EXPECT_NE(failure(sql).find("không có trong danh mục đơn vị"), std::string::npos);
    }
}

TEST_F(ReceiveFunctionsTest, SettlementReportsTakeTheMappedClassificationsAndItems) {
    // One classification known to the catalogue and one unknown, LK9, on the same report line, so
    // that both can later be summed.
    app.exec("INSERT INTO expdv.eb01qt(ma_dv, nam, ma_ct, loai_khoan_dv, tien) VALUES "
             "('DV1', 2025, '01', 'LK9', 100), ('DV1', 2025, '01', '070071', 5)");
    // M60, M6001 and X1 are missing from the item catalogue, which makes three open codes. Their
    // lines share one classification and differ in the item codes alone.
    app.exec(
        "INSERT INTO expdv.ef0101qt(ma_dv, nam, loai_kp, loai_khoan_dv, muc_dv, tieu_muc_dv, tong_ps) VALUES "
        "('DV1', 2025, '01', '070072', 'M60', 'M6001', 10), ('DV1', 2025, '01', '070072', '6000', 'X1', 20), "
        "('DV1', 2025, '01', '070072', '6000', '6001', 1)");
    EXPECT_EQ(call("expdv.pchecknotlk('T1', 2025, 'DV1')"), "1");
    EXPECT_EQ(call("expdv.pchecknotmuc('T1', 2025, 'DV1')"), "3");
    EXPECT_EQ(count("expdv.muc_map WHERE ma_dv = 'DV1' AND rcount = 3"), 3);
    // Nothing is mapped yet, so the receipt must refuse and name the open classification.
    EXPECT_NE(failure("kveth.pnhanb01qt('T1', 2025, 'DV1')").find("LK9"), std::string::npos);

    app.exec("UPDATE expdv.lk_map SET ma_chuan = '070071' WHERE ma_hieu_dv = 'LK9'");
    // Sends M60 to 6000 and the two others, M6001 and X1, to 6001, which brings all three lines of
    // the item report onto one pair of codes.
    app.exec("UPDATE expdv.muc_map SET ma_chuan = CASE ma_hieu_dv WHEN 'M60' THEN '6000' ELSE '6001' END");
    EXPECT_EQ(call("expdv.pchecknotlk('T1', 2025, 'DV1')"), "0");
    EXPECT_EQ(call("expdv.pchecknotmuc('T1', 2025, 'DV1')"), "0");
    // The first run rewrites every line (their working codes are empty), a repeated one nothing.
    EXPECT_EQ(call("expdv.pchuanlk('T1', 'DV1', 2025)"), "5");
    // One call covers both settlement import tables: the five lines just rewritten were two in
    // eb01qt and three in ef0101qt.
    EXPECT_EQ(call("expdv.pchuanlk('T1', 'DV1', 2025)"), "0");
    for (int run = 0; run < 2; ++run) {
        call("expdv.pchuanlk('T1', 'DV1', 2025)");
        // The item report needs both steps, classifications and items, before it is received.
        // Repeating them in the loop shows that standardising again changes neither the totals nor
        // the list of summed codes.
        call("expdv.pchuanmuc('T1', 'DV1', 2025)");
        EXPECT_EQ(merged("kveth.pnhanb01qt('T1', 2025, 'DV1')"), "1:LK 070071<070071, LK9");
        // 070072 is absent from the answer although three lines use it: they all had it as their
        // original code, so no different codes were joined there.
        EXPECT_EQ(merged("kveth.pnhanf0101qt('T1', 2025, 'DV1')"),
                  "1:MUC 6000<6000, M60; TIEUMUC 6001<6001, M6001, X1");
    }
    // 100 + 5 = 105 on one line. This table keeps the classification in two columns, so 070071 is
    // stored as 070 and 071.
    EXPECT_EQ(value("SELECT loai || '/' || khoan || '/' || tien FROM kveth.b01qt"), "070/071/105.00");
    // 10 + 20 + 1 = 31. Here the classification stays in a single column.
    EXPECT_EQ(
        value("SELECT loai_khoan || '/' || muc || '/' || tieu_muc || '/' || tong_ps FROM kveth.f0101qt"),
        "070072/6000/6001/31.00");
}

// Goes through the application server, as the limit to one's own map set has to hold for what a
// logged-on user can open and write.
TEST_F(ReceiveFunctionsTest, AMapSetIsItsReceivingUnitsOnly) {
    PgConnection admin(db.superuserConninfo());
    admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('T1', 'Sở Giáo dục'), ('T9', 'Sở Y tế')");
    // Two users of T1: QT has the useradmin flag and grants the right, A is the ordinary user
    // whose access is tested.
    admin.exec("INSERT INTO kveth.users(ma_dv2, username, useradmin, pwhash) VALUES ('T1', 'A', 0, $1), "
               "('T1', 'QT', 1, $1)",
               {PasswordHasher::hash("x")});
    // Both sets hold the same account 1111 without a standard code, so a row shown or written
    // under the wrong receiving unit could not be told from the account; the final query therefore
    // prints the units as well.
    admin.exec("INSERT INTO expdv.tk_map(ma_dv2, ma_dv, nam, ma_hieu_dv) VALUES ('T1', 'DV1', 2025, '1111'), "
               "('T9', 'DV9', 2025, '1111')");
    TestAppServer server(db);
    grantStatementRights(*server.logOn("T1", "QT", "x"), "A", {Statements::ReceiveAccountMap});
    auto connection = server.logOn("T1", "A", "x");
    // Asks for a subordinate unit and a year and passes no receiving unit.
    auto open = [&](const char* unit, TWzKbmMemTable& map) {
        map.SetStatement(Statements::ReceiveAccountMap);
        map.SetTableName("expdv.tk_map");
        // The receiving unit is part of the key, as two receiving units can each have a row for
        // the same account and year.
        map.SetKeyFields("ma_dv2;ma_dv;nam;ma_hieu_dv");
        map.ParamByName("pma_dv").setValue(unit);
        map.ParamByName("pnam").setValue(2025);
        connection->open(map);
    };
    TWzKbmMemTable own;
    open("DV1", own);
    // Stops the test here if the row is missing, since the edit below needs a current record.
    ASSERT_EQ(own.RecordCount(), 1);
    own.Edit();
    own.FieldByName("ma_chuan").setValue("111");
    own.Post();
    EXPECT_NO_THROW(connection->resolve(own));

    // DV9 is T9's subordinate: not T1's to name, and listing it shows T1 nothing of T9's set.
    TWzKbmMemTable other;
    EXPECT_THROW(open("DV9", other), RemoteError);
    // Puts DV9 into T1's catalogue too, so the open is now allowed. It must still come back empty,
    // because the existing row belongs to T9.
    admin.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu) VALUES ('T1', 2025, 'DV9')");
    open("DV9", other);
    EXPECT_EQ(other.RecordCount(), 0);
    // A dash stands for an empty standard code: T1's row has taken 111 and T9's row is untouched.
    EXPECT_EQ(value("SELECT string_agg(ma_dv2 || '/' || ma_dv || '=' || coalesce(ma_chuan, '-'), ',' "
                    "ORDER BY ma_dv) FROM expdv.tk_map"),
              "T1/DV1=111,T9/DV9=-");
}

// A report received again ends as a receipt into empty tables would leave it, whatever the new file changed,
// and rewrites only the lines that differ; a refused receipt leaves every stored line, id and all.
TEST_F(ReceiveFunctionsTest, AReceiptAgainRewritesOnlyWhatChangedAndEndsAsAFirstReceipt) {
    struct Step {
        const char* what;
        const char* sql; // run before the receipt: the unit's new file, or an edit of the stored lines
        // Deleted lines do not count here, which is why removing an import line gives 0. A removed
        // template line gives 1, since an empty line is stored in its place.
        int written;     // stored lines with a new id afterwards; -1: the receipt is refused
    };
    struct Report {
        const char* call;
        const char* table; // where the receipt stores, and the unit's lines it replaces there
        const char* unit;
        const char* import;
        // Steps run in order, each on what the previous one left. A refused step has to come last,
        // because its bad import line is not removed again.
        std::vector<Step> steps;
    };
    // Covers two ways a stored line can go stale: a changed import, and an edit of the stored line
    // or its template. Both must be detected, even in a column the import does not supply, such as
    // du_no2. With two customers on 1120, removing one leaves the other holding the template line,
    // so no empty line is added.
    const std::vector<Report> reports = {
        {"kveth.pnhancdtk('T1', 2025, 0, 'DV1')",
         "kveth.cdtk",
         "ma_dv = 'DV1' AND qui = 0",
         "INSERT INTO expdv.ecdtk(ma_dv, nam, tk_dv, du_no1, ps_no) VALUES ('DV1', 2025, '111', 10, 1), "
         "('DV1', 2025, '112', 20, 2), ('DV1', 2025, '211', 30, 3)",
         {{"received again unchanged", "", 0},
          {"a closing balance entered by hand", "UPDATE kveth.cdtk SET du_no2 = 5 WHERE tk = '112'", 1},
          {"a line changed", "UPDATE expdv.ecdtk SET du_no1 = 11 WHERE tk_dv = '111'", 1},
          {"a line removed", "DELETE FROM expdv.ecdtk WHERE tk_dv = '211'", 0},
          {"a line added",
           "INSERT INTO expdv.ecdtk(ma_dv, nam, tk_dv, du_no1) VALUES ('DV1', 2025, '211', 7)", 1},
          {"an unknown account", "INSERT INTO expdv.ecdtk(ma_dv, nam, tk_dv) VALUES ('DV1', 2025, '999')",
           -1}}},
        {"kveth.pnhanb01tc('T1', 2025, 'DV1')",
         "kveth.b0tc",
         "ma_dv = 'DV1' AND ma_bc = 'B01TC' AND qui = 0",
         "INSERT INTO expdv.eb01tc(ma_dv, nam, ma_ct, ma_kh, so_dau, so_cuoi) VALUES "
         "('DV1', 2025, '1105', NULL, 1, 2), ('DV1', 2025, '1110', NULL, 3, 4), "
         "('DV1', 2025, '1120', 'KH1', 5, 6), ('DV1', 2025, '1120', 'KH2', 5, 6)",
         {{"received again unchanged", "", 0},
          {"a stored line doubled by hand",
           "INSERT INTO kveth.b0tc SELECT r.* FROM kveth.b0tc b, jsonb_populate_record(NULL::kveth.b0tc, "
           "to_jsonb(b) || jsonb_build_object('id', nextval('kveth.g_id'))) r WHERE b.ma_ct = '1110'",
           0},
          {"a template line renamed",
           "UPDATE kveth.dmmaubctc SET ten_hieu = 'Tiền (đổi)' WHERE ma_ct = '1105'", 1},
          {"a customer's line changed", "UPDATE expdv.eb01tc SET so_cuoi = 9 WHERE ma_kh = 'KH2'", 1},
          {"a customer's line removed", "DELETE FROM expdv.eb01tc WHERE ma_kh = 'KH1'", 0},
          {"a line removed: its template line stays empty", "DELETE FROM expdv.eb01tc WHERE ma_ct = '1110'",
           1},
          {"a line sent twice",
           "INSERT INTO expdv.eb01tc(ma_dv, nam, ma_ct, so_dau) VALUES ('DV1', 2025, '1105', 8)", -1}}},
        {"kveth.pnhanb01qt('T1', 2025, 'DV1')",
         "kveth.b01qt",
         "ma_dv = 'DV1' AND qui = 0",
         "INSERT INTO expdv.eb01qt(ma_dv, nam, ma_ct, loai_khoan_dv, tien) VALUES ('DV1', 2025, '01', "
         "'070071', "
         "100), ('DV1', 2025, '01', '070072', 5), ('DV1', 2025, '02', '070071', 7), ('DV1', 2025, '03', "
         "NULL, 1)",
         {{"received again unchanged", "", 0},
          {"an amount edited by hand", "UPDATE kveth.b01qt SET tien = 0 WHERE ma_ct = '02'", 1},
          {"a line changed", "UPDATE expdv.eb01qt SET tien = 6 WHERE loai_khoan_dv = '070072'", 1},
          {"a line removed", "DELETE FROM expdv.eb01qt WHERE ma_ct = '02'", 0},
          {"an unknown classification",
           "INSERT INTO expdv.eb01qt(ma_dv, nam, ma_ct, loai_khoan_dv, tien) VALUES ('DV1', 2025, '01', "
           "'LK9', 1)",
           -1}}},
        {"kveth.pnhanf0101qt('T1', 2025, 'DV1')",
         "kveth.f0101qt",
         "ma_dv = 'DV1' AND qui = 0",
         "INSERT INTO expdv.ef0101qt(ma_dv, nam, loai_kp, loai_khoan_dv, muc_dv, tieu_muc_dv, tong_ps) "
         "VALUES "
         "('DV1', 2025, '01', '070072', '6000', '6001', 10), ('DV1', 2025, '01', '070072', '6050', NULL, "
         "20), "
         "('DV1', 2025, '02', '070071', '6000', '6001', 30)",
         {{"received again unchanged", "", 0},
          {"an item code entered by hand", "UPDATE kveth.f0101qt SET ma_muc = 'X' WHERE muc = '6050'", 1},
          {"a line changed", "UPDATE expdv.ef0101qt SET tong_ps = 11 WHERE tong_ps = 10", 1},
          {"a line removed", "DELETE FROM expdv.ef0101qt WHERE loai_kp = '02'", 0},
          {"an unknown item",
           "INSERT INTO expdv.ef0101qt(ma_dv, nam, loai_kp, muc_dv) VALUES ('DV1', 2025, '01', 'M99')", -1}}},
    };
    PgConnection admin(db.superuserConninfo());
    for (const Report& report : reports) {
        SCOPED_TRACE(report.call);
        admin.exec(report.import);
        const std::string from = std::string(" FROM ") + report.table + " t WHERE " + report.unit;
        // Leaves out the id, since lines stored anew get other ids while their content should be
        // the same.
        const std::string lines = "SELECT to_jsonb(t) - 'id'" + from;
        // Keeps the id, for the refused receipts: there the stored lines must be the very same
        // rows.
        const std::string whole = "SELECT string_agg(to_jsonb(t)::text, ',' ORDER BY id)" + from;
        // What the same import leaves in empty tables, against what is stored (rolled back).
        auto differingFromFirstReceipt = [&] {
            admin.exec("BEGIN");
            // Copies the current lines before they are deleted. The temporary table vanishes with
            // the transaction, so the next step can create it again under the same name.
            admin.exec("CREATE TEMP TABLE got ON COMMIT DROP AS " + lines);
            admin.exec("DELETE" + from);
            admin.exec(std::string("SELECT ") + report.call);
            // Compares in both directions, and ALL keeps duplicates apart: a line stored twice
            // instead of once counts as one difference. Zero means equal content.
            const std::string rows = *admin.scalar("SELECT count(*) FROM ((TABLE got EXCEPT ALL " + lines +
                                                   ") UNION ALL (" + lines + " EXCEPT ALL TABLE got)) x");
            // Brings back the stored lines with their old ids, which the count of new ids below
            // depends on.
            admin.exec("ROLLBACK");
            return rows;
        };
        EXPECT_NE(call(report.call), "0");
        for (const Step& step : report.steps) {
            SCOPED_TRACE(step.what);
            // Builds an array literal of the ids present before the step, such as {4,5,6}, for the
            // comparison after the receipt.
            const std::string before = value("SELECT '{' || string_agg(id::text, ',') || '}'" + from);
            const std::string stored = value(whole);
            // An empty text means the same file is received again with nothing changed.
            if (*step.sql)
                admin.exec(step.sql);
            if (step.written < 0) {
                EXPECT_FALSE(failure(report.call).empty());
                EXPECT_EQ(value(whole), stored);
                continue;
            }
            const std::string answer = call(report.call);
            // The answer counts all lines that are stored afterwards, not the ones rewritten: an
            // unchanged receipt writes none and still answers the full number.
            EXPECT_EQ(answer, value("SELECT count(*)" + from));
            EXPECT_EQ(differingFromFirstReceipt(), "0");
            // Lines whose id was not there before are the ones written by this receipt.
            EXPECT_EQ(value("SELECT count(*)" + from + " AND id <> ALL ('" + before + "'::bigint[])"),
                      std::to_string(step.written));
        }
    }
}

// Follows a receipt from the client side: log on, standardise, receive, and read the summed codes
// as objects. DV1 is the receiving unit here and U1 its subordinate.
TEST(ReceiveSourceTest, TheTrialBalanceReceiptAnswersTheAccountsItSummed) {
    ProgramFolder folder;
    UnitServer unit;
    // The rows carry the current year because the calls on the source name a unit but no year.
    const std::string year = std::to_string(QDate::currentDate().year());
    PgConnection admin(unit.db.superuserConninfo());
    admin.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu) VALUES ('DV1', $1, 'U1')", {year});
    admin.exec("INSERT INTO public.dmdv(ma_dv2, ma_cq1) VALUES ('U1', 'DV1')");
    admin.exec("INSERT INTO kveth.dmtk(ma_dv2, nam, ma_hieu, loai_tk) VALUES ('DV1', $1, '111', 'C')",
               {year});
    admin.exec("INSERT INTO expdv.ecdtk(ma_dv, nam, tk_dv, du_no1) VALUES ('U1', $1, '1111', 1), "
               "('U1', $1, '1112', 2)",
               {year});
    // The map is written directly with its standard codes, so no check call is needed before
    // standardising.
    admin.exec("INSERT INTO expdv.tk_map(ma_dv2, ma_dv, nam, ma_hieu_dv, ma_chuan) VALUES "
               "('DV1', 'U1', $1, '1111', '111'), ('DV1', 'U1', $1, '1112', '111')",
               {year});
    folder.useLanServer();
    unit.start();
    TTHDMDF dm(folder.path());
    // Read after the server has started and set before the logon that uses it.
    dm.M_PortLan = unit.port();
    {
        MsgBoxRecorder quiet;
        ASSERT_TRUE(dm.Logon("", "DV1", "KT", "đúng"));
    }
    DataModuleReceiveSource source(dm);
    EXPECT_TRUE(source.call(ReceiveCall::StandardiseAccounts, "U1").empty());
    const auto merges = source.call(ReceiveCall::TrialBalance, "U1");
    // Has to stop the test on a wrong size, as the next lines read the first element.
    ASSERT_EQ(merges.size(), 1u);
    EXPECT_EQ(merges[0].kind, "TK");
    EXPECT_EQ(merges[0].standard, "111");
    EXPECT_EQ(merges[0].originals, "1111, 1112");
    // Both accounts were mapped to 111, so the stored balance is 1 + 2 = 3.
    EXPECT_EQ(admin.scalar("SELECT du_no1 FROM kveth.cdtk WHERE ma_dv = 'U1'").value_or(""), "3.00");
}

} // namespace
