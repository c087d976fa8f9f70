/*
 * Tests the trial balance from rows stored in PostgreSQL to printed pages and workbook cells. The
 * main fixture fills a database with amounts made by a formula, and the tests work out the
 * expected sums in C++ from the same formula, apart from the SQL. Forms read through a test
 * application server and hand their output to hooks, which store it for the checks. Other tests
 * call the SQL functions directly to check which rows count and how their marks follow writes.
 * Some compare whole outputs with golden files, and one can save a picture of the preview.
 */
#include "documentconverter.h"
#include "formtesting.h"
#include "goldenfiles.h"
#include "msgboxrecorder.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "producedfiles.h"
#include "qtapp.h"
#include "reportformtesting.h"
#include "reportheadings.h"
#include "reportlauncher.h"
#include "testappserver.h"
#include "testfields.h"
#include "treportpreviewform.h"
#include "trialbalancereports.h"

#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

namespace {

using Amounts = std::array<Decimal, 8>; // du_no1, du_co1, ps_no, ps_co, lk_no, lk_co, du_no2, du_co2

// Gives a two-column table of codes and names. The caller owns it, and open() hands forms only the
// raw pointer, so it has to outlive them.
std::unique_ptr<TWzKbmMemTable> catalogue(const std::vector<std::pair<std::string, std::string>>& rows) {
    auto table = std::make_unique<TWzKbmMemTable>();
    std::vector<TWzKbmMemTable::RowValues> values;
    for (const auto& [code, name] : rows)
        values.push_back({code, name});
    table->LoadRows({field("MA_HIEU"), field("TEN_HIEU")}, std::move(values));
    return table;
}

QString shown(const Decimal& amount) {
    Decimal::DisplayFormat format;
    format.decimals = 0;
    format.negativeInParentheses = true;
    return QString::fromStdString(amount.toDisplay(format));
}

struct Account {
    const char* code;
    const char* name;
    const char* type; // T summary, C detail
    int trongBang;
};
// Accounts of 3, 4, 7 and 14 characters, and an off-balance-sheet pair.
const std::vector<Account> kChart = {
    {"111", "Tiền mặt", "T", 1},
    {"1111", "Tiền Việt Nam", "C", 1},
    {"112", "Tiền gửi ngân hàng", "T", 1},
    {"1121", "Tiền gửi VNĐ", "T", 1},
    {"1121101", "Tiền gửi kho bạc", "T", 1},
    {"11211010000001", "Tiền gửi số 01", "C", 1},
    {"11211010000002", "Tiền gửi số 02", "C", 1},
    {"331", "Phải trả người bán", "C", 1},
    {"008", "Dự toán chi", "T", 2},
    {"0082", "Dự toán chi thường xuyên", "C", 2},
};

// The rows each unit sends: DV2 also sends the parent 1121101 of its detail accounts (with amounts of its
// own that must not count twice); DV3 stops at 1121101.
std::vector<std::string> sentAccounts(int unit) {
    if (unit == 3)
        return {"1111", "1121101", "331", "0082"};
    std::vector<std::string> sent = {"1111", "11211010000001", "11211010000002", "331", "0082"};
    if (unit == 2)
        sent.push_back("1121101");
    return sent;
}

// Opening, movements and year to date of a sent row; the closing balance is left to the report.
Amounts sentAmounts(int unit, const std::string& tk, int quarter) {
    Amounts a{};
    // The unit, the length of the account and the quarter fill separate digits, so a wrong sum
    // hints at where it came from. DV2, 1111, quarter 1 gives 2040100, hence an opening debit of
    // 10200500 and movements of 2040111 and 4080207. Accounts of equal length in one unit get
    // equal bases.
    const std::int64_t base = unit * 1000000 + static_cast<std::int64_t>(tk.size()) * 10000 + quarter * 100;
    // Accounts beginning with 1 or 0 open on the debit side; 331 opens on the credit side, so both
    // signs of the closing balance are met.
    const bool debit = tk[0] == '1' || tk[0] == '0';
    a[0] = Decimal::fromInt64(debit ? base * 5 : 0);
    a[1] = Decimal::fromInt64(debit ? 0 : base * 4);
    a[2] = Decimal::fromInt64(base + 11);
    a[3] = Decimal::fromInt64(base * 2 + 7);
    a[4] = Decimal::fromInt64(base * 3 + 1);
    a[5] = Decimal::fromInt64(base * 4 + 3);
    return a;
}

// A row is lowest when no longer code sent by the same unit begins with it. In DV2 the row 1121101
// begins 11211010000001 and is dropped; DV3 sends 1121101 with nothing under it, so there it
// counts. Demanding a longer code keeps a row from ruling itself out.
bool isLowest(const std::vector<std::string>& sent, const std::string& tk) {
    for (const std::string& other : sent)
        if (other.size() > tk.size() && other.compare(0, tk.size(), tk) == 0)
            return false;
    return true;
}

// What the trial balance must print for an account: the lowest rows of the chosen units under it, each
// closing on the side of its opening balance moved by the period's movements.
Amounts expectedFor(const std::string& account, const std::set<int>& units, int quarter) {
    Amounts sum{};
    for (int unit : units) {
        const auto sent = sentAccounts(unit);
        for (const std::string& tk : sent) {
            // The prefix test makes a parent the sum of its lowest rows: for 112 and DV1 both
            // 14-character accounts are taken, and 1111 is not.
            if (!isLowest(sent, tk) || tk.compare(0, account.size(), account) != 0)
                continue;
            Amounts a = sentAmounts(unit, tk, quarter);
            // The closing is found for each row before summing, so a debit row and a credit row
            // under one parent would not be netted. DV1, 331, quarter 1: 0 - 4120400 + 1030111 -
            // 2060207 = -5150496, which goes to the credit side as 5150496.
            const Decimal net = a[0] - a[1] + a[2] - a[3];
            a[6] = net > Decimal() ? net : Decimal();
            a[7] = net < Decimal() ? Decimal() - net : Decimal();
            for (std::size_t i = 0; i < sum.size(); ++i)
                sum[i] += a[i];
        }
    }
    return sum;
}

std::string sqlAmount(const Decimal& d) {
    return d.toString();
}

// Holds the database, server and catalogues a form needs, and the output its hooks catch.
// GoogleTest makes a new object for each test, so the fetch count starts at zero each time. The
// hooks set in open() point back to this object, so a form must not be used after it.
class TrialBalanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQtApp();
        PgConnection admin(db.superuserConninfo());
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq1, ten_cq2) VALUES ('T1', 'UBND tỉnh', 'Sở Y tế')");
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, pwhash) VALUES "
                   "('T1', 'A', 'Nguyễn Văn Lập', 1, $1), ('T1', 'B', 'Trần Thị Bình', 0, $1)",
                   {PasswordHasher::hash("x")});
        // DV1 and DV2 belong to block K1 and DV3 to K2, so choosing K1 must leave out exactly DV3.
        admin.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu, ma_khoi) VALUES "
                   "('T1', 2025, 'DV1', 'Bệnh viện A', 'K1'), ('T1', 2025, 'DV2', 'Bệnh viện B', 'K1'), "
                   "('T1', 2025, 'DV3', 'Trung tâm C', 'K2')");
        for (const Account& a : kChart)
            admin.exec("INSERT INTO kveth.dmtk(ma_dv2, nam, ma_hieu, ten_hieu, loai_tk, trong_bang) "
                       "VALUES ('T1', 2025, $1, $2, $3, $4)",
                       {a.code, a.name, a.type, std::to_string(a.trongBang)});
        // Only quarters 1 and 4 get rows here. Quarters 2 and 3 stay empty, which lets a test put
        // its own rows in quarter 2 and know the full sum.
        for (int unit = 1; unit <= 3; ++unit)
            for (int quarter : {1, 4})
                for (const std::string& tk : sentAccounts(unit)) {
                    // The closing columns du_no2 and du_co2 are not written, so the closing
                    // figures on the page have to be worked out from the opening and the
                    // movements.
                    const Amounts a = sentAmounts(unit, tk, quarter);
                    admin.exec(
                        "INSERT INTO kveth.cdtk(ma_dv2, nam, qui, ma_dv, tk, du_no1, du_co1, ps_no, ps_co, "
                        "lk_no, lk_co) VALUES ('T1', 2025, $1, $2, $3, $4, $5, $6, $7, $8, $9)",
                        {std::to_string(quarter), "DV" + std::to_string(unit), tk, sqlAmount(a[0]),
                         sqlAmount(a[1]), sqlAmount(a[2]), sqlAmount(a[3]), sqlAmount(a[4]),
                         sqlAmount(a[5])});
                }
        server = std::make_unique<TestAppServer>(db);
        units = catalogue({{"DV1", "Bệnh viện A"}, {"DV2", "Bệnh viện B"}, {"DV3", "Trung tâm C"}});
        blocks = catalogue({{"K1", "Khối bệnh viện"}, {"K2", "Khối dự phòng"}});
        std::vector<std::pair<std::string, std::string>> chart;
        for (const Account& a : kChart)
            chart.emplace_back(a.code, a.name);
        accounts = catalogue(chart);
    }

    ReportSession session(bool administrator) const {
        ReportSession s;
        s.unit2 = "T1";
        s.year = 2025;
        s.userFullName = administrator ? "Nguyễn Văn Lập" : "Trần Thị Bình";
        s.administrator = administrator;
        s.ten1 = "UBND tỉnh";
        s.ten2 = "Sở Y tế";
        // An unknown name gives a null QString and no error, so a system variable missing from
        // this map turns into empty text.
        s.sysvar = [](const QString& name) {
            static const std::map<QString, QString> values = {
                {"MCHUONG_BC", "423"},       {"MSDVSDNS", "1234567"},        {"M_NLB", "Người lập"},
                {"M_TEN_NLB", "Lê Văn Lập"}, {"M_KTT", "Kế toán trưởng"},    {"M_TEN_KTT", "Phạm Thị Kế"},
                {"M_TTDV", "Giám đốc"},      {"M_TEN_TTDV", "Hoàng Văn Đốc"}};
            const auto it = values.find(name);
            return it == values.end() ? QString() : it->second;
        };
        s.sysvarInt = [](const QString& name) { return name == "LOAIDVX" ? 1 : 0; };
        return s;
    }

    // A form of a catalogue id as the chooser opens it, fetching through the application server.
    std::unique_ptr<ReportForm> open(int rid, const char* layout, bool administrator = true) {
        CatalogueRow values;
        values.rname = "Bảng cân đối tài khoản";
        values.rtitle = "Bảng cân đối tài khoản";
        values.rtitle2 = "theo đơn vị";
        values.reportTmp = layout;
        auto form =
            openReportForm(rid, session(administrator), {units.get(), blocks.get(), accounts.get()}, values);
        // Replaces the connection of any earlier open(). Fetch looks the connection up through the
        // fixture when it runs, so an older form would then read as the newer user.
        connection = server->logOn("T1", administrator ? "A" : "B", "x");
        form->Fetch = [this](const std::vector<TWzKbmMemTable*>& tables) {
            ++fetches;
            connection->runTogether(tables);
            return true;
        };
        // Copies the output into the fixture, so it can be read after the form is gone.
        form->PreviewHook = [this](const RenderedDocument& document, const QString& file) {
            pdf = file;
            rendered = document;
        };
        return form;
    }

    // The trial balance of an id for the boxes given, previewed without a message.
    void printTrialBalance(int rid, int level, int quarter, const char* block, const char* unit) {
        auto form = open(rid, "cdtk.xml");
        form->findChild<QSpinBox*>("spnBac")->setValue(level);
        form->spnQui->setValue(quarter);
        form->txtMA_KHOI->setText(block);
        form->txtMA_DV->setText(unit);
        MsgBoxRecorder boxes;
        form->cmdChap_Nhan->click();
        // A failed ASSERT leaves only this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE. The streamed requests[0] is evaluated only on failure, when the
        // list is not empty.
        ASSERT_EQ(boxes.requests.size(), 0u) << boxes.requests[0].text.toStdString();
    }

    // Members are destroyed in reverse order: the connection goes before the server and the server
    // before the database, so neither is left using something already gone. Keep db first.
    TestDatabase db;
    std::unique_ptr<TestAppServer> server;
    std::unique_ptr<AppServerConnection> connection;
    std::unique_ptr<TWzKbmMemTable> units, blocks, accounts;
    int fetches = 0;
    QString pdf;
    RenderedDocument rendered;
};

TEST_F(TrialBalanceTest, PrintsEachAccountToTheChosenLevelWithTheUnitsAmounts) {
    struct Case {
        int rid;
        int level;
        int quarter;
        const char* block;
        const char* unit;
        std::set<int> units;
        const char* object;
        const char* closingHeading;
    };
    // A level prints codes of up to level + 2 characters: 1 gives 3, 5 gives 7 and 12 gives the
    // full 14. Quarter 4 closes the year and so has the year-end heading; quarter 1 has the period
    // heading. The object is the line naming the block or unit, empty when neither is chosen.
    const std::vector<Case> cases = {
        {150010, 1, 4, "", "", {1, 2, 3}, "", "Số dư cuối năm"},
        {20010, 5, 1, "K1", "", {1, 2}, "Khối: Khối bệnh viện", "Số dư cuối kỳ"},
        {150011, 12, 1, "", "DV3", {3}, "Đơn vị: DV3 - Trung tâm C", "Số dư cuối kỳ"},
        {150012, 12, 4, "", "DV2", {2}, "Đơn vị: DV2 - Bệnh viện B", "Số dư cuối năm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rid) + " level " + std::to_string(c.level));
        ASSERT_NO_FATAL_FAILURE(printTrialBalance(c.rid, c.level, c.quarter, c.block, c.unit));
        const QString text = renderedText(rendered);
        EXPECT_TRUE(text.contains("BẢNG CÂN ĐỐI TÀI KHOẢN"));
        EXPECT_TRUE(
            text.contains(c.quarter ? QString("Quí %1 năm 2025").arg(c.quarter) : QString("Năm: 2025")));
        EXPECT_TRUE(text.contains(c.closingHeading)) << text.toStdString();
        EXPECT_TRUE(text.contains("Đơn vị báo cáo: Sở Y tế"));
        EXPECT_TRUE(text.contains("Mã chương: 423"));
        if (*c.object) {
            EXPECT_TRUE(text.contains(c.object)) << text.toStdString();
        }
        for (const Account& a : kChart) {
            const std::string code = a.code;
            const Amounts sums = expectedFor(code, c.units, c.quarter);
            bool any = false;
            for (const Decimal& d : sums)
                any = any || d != Decimal();
            // Needs a space or the start before the code and a space after it, so that 111 is not
            // found inside 1111 or in an amount.
            const QRegularExpression line("(^|\\s)" + QString::fromStdString(code) + "\\s");
            // An account with no amounts in the chosen units is left out, as is one too long for
            // the level. With DV3 alone, the two 14-character accounts have only zeros and must
            // not appear.
            if (!any || static_cast<int>(code.size()) > 2 + c.level) {
                EXPECT_FALSE(text.contains(line)) << code;
                continue;
            }
            QString pattern = QString::fromStdString(code) + "\\s+" + QRegularExpression::escape(a.name);
            // Zeros are skipped because the page leaves them blank; a printed zero between two
            // amounts would break the match. Order matters too, as the amounts must follow one
            // another by column.
            for (const Decimal& d : sums)
                if (d != Decimal())
                    pattern += "\\s+" + QRegularExpression::escape(shown(d));
            EXPECT_TRUE(text.contains(QRegularExpression(pattern))) << pattern.toStdString() << "\n"
                                                                    << text.toStdString();
        }
    }
}

// A unit's row of an account the chart lacks counts once, and its parent row of the chart not at all.
TEST_F(TrialBalanceTest, ASubAccountOutsideTheChartIsCountedOnce) {
    PgConnection admin(db.superuserConninfo());
    admin.exec("INSERT INTO kveth.cdtk(ma_dv2, nam, qui, ma_dv, tk, du_no1, ps_no) VALUES "
               "('T1', 2025, 2, 'DV1', '1111', 999, 999), ('T1', 2025, 2, 'DV1', '11119', 100, 10), "
               "('T1', 2025, 2, 'DV2', '1111', 50, 5)");
    PgConnection app(db.appConninfo());
    const PgResult r =
        app.exec("SELECT tk, du_no1::numeric(20,0), ps_no::numeric(20,0), du_no2::numeric(20,0) "
                 "FROM kveth.pcdtk('T1', 2025, 2, NULL, NULL)");
    std::vector<std::string> rows;
    for (int i = 0; i < r.rows(); ++i)
        rows.push_back(r.value(i, 0) + "|" + r.value(i, 1) + "|" + r.value(i, 2) + "|" + r.value(i, 3));
    // DV1's own 1111 with 999 is dropped since 11119 lies under it. That leaves 100 + 50 = 150
    // opening, 10 + 5 = 15 movement and 165 closing for both parents. 11119 still gets a row of
    // its own. The query has no ORDER BY, so the order is checked as returned.
    EXPECT_EQ(rows, (std::vector<std::string>{"111|150|15|165", "1111|150|15|165", "11119|100|10|110"}));
}

// A chart with a gap and accounts that begin one another at three lengths: each unit counts only its own
// lowest rows, whichever of the shorter ones it sent, and the parents are summed from them.
TEST_F(TrialBalanceTest, LowestRowsAcrossAChartWithGapsAndNestedAccounts) {
    PgConnection admin(db.superuserConninfo());
    admin.exec("INSERT INTO kveth.dmtk(ma_dv2, nam, ma_hieu, ten_hieu, trong_bang) VALUES "
               "('T1', 2030, '111', 'Tiền mặt', 1), ('T1', 2030, '1111', 'Tiền Việt Nam', 1), "
               "('T1', 2030, '11111', 'Tiền tại quỹ', 1)");
    admin.exec("INSERT INTO kveth.cdtk(ma_dv2, nam, qui, ma_dv, tk, du_no1) VALUES "
               "('T1', 2030, 1, 'DV1', '111', 900), ('T1', 2030, 1, 'DV1', '1111', 800), "
               "('T1', 2030, 1, 'DV1', '11111', 100), ('T1', 2030, 1, 'DV1', '11112', 20), "
               "('T1', 2030, 1, 'DV2', '111', 50), ('T1', 2030, 1, 'DV2', '11111', 5), "
               "('T1', 2030, 1, 'DV3', '1', 3000), ('T1', 2030, 1, 'DV3', '1111', 7)");
    PgConnection app(db.appConninfo());
    const auto rowsOf = [&app](const std::string& sql) {
        const PgResult r = app.exec(sql);
        std::vector<std::string> rows;
        for (int i = 0; i < r.rows(); ++i)
            rows.push_back(r.value(i, 0) + "|" + r.value(i, 1) + "|" + r.value(i, 2));
        return rows;
    };
    // DV1 keeps only its two five-character rows. DV2 sent 111 and 11111 but no 1111, and the
    // skipped length must not save 111. DV3's row 1 with 3000 gives way to its 1111.
    const std::vector<std::string> lowest = {"DV1|11111|100", "DV1|11112|20", "DV2|11111|5", "DV3|1111|7"};
    // All four lowest rows lie under 1111, or are 1111 itself, so asking for that account has to
    // give the same list as asking for none.
    for (const char* ptk : {"NULL", "'1111'"}) {
        SCOPED_TRACE(ptk);
        EXPECT_EQ(
            rowsOf(std::string("SELECT ma_dv, tk, du_no2::numeric(20,0) FROM kveth.pcdtk_la('T1', 2030, 1, "
                               "NULL, NULL, ") +
                   ptk + ") ORDER BY 1, 2"),
            lowest);
    }
    // The parents add up to 100 + 20 + 5 + 7 = 132. 11111 takes 100 + 5 from two units, and 11112
    // is shown though the chart lacks it. With no movements the closing equals the opening.
    EXPECT_EQ(
        rowsOf(
            "SELECT tk, du_no1::numeric(20,0), du_no2::numeric(20,0) FROM kveth.pcdtk('T1', 2030, 1, NULL, "
            "NULL)"),
        (std::vector<std::string>{"111|132|132", "1111|132|132", "11111|105|105", "11112|20|20"}));
}

// Each unit's lowest rows are marked when written; after every kind of write, by the editor or by a receipt,
// the marks and the rows the reports count are those found from the rows themselves, without the mark.
TEST_F(TrialBalanceTest, TheLowestRowMarkFollowsEveryWrite) {
    // One write and a name for it in failure messages. Steps build on one another: the fourth
    // deletes the row the first added, and the row 0082 renamed to 3311 is later moved to quarter
    // 2, so their order cannot be changed freely.
    struct Step {
        const char* what;
        const char* sql; // as the application's role
    };
    // Adding 11111 must unmark 1111, while 1112 changes no other mark. 33 is not lowest itself, as
    // DV1 has 331. Renaming 0082 to 3311 unmarks 331 in quarter 4, and moving that row to quarter
    // 2 must mark 331 again.
    const std::vector<Step> steps = {
        {"a sub-account added by the editor", "INSERT INTO kveth.cdtk(ma_dv2, nam, qui, ma_dv, tk, du_no1) "
                                              "VALUES ('T1', 2025, 1, 'DV1', '11111', 5)"},
        {"a sibling that only shares a prefix", "INSERT INTO kveth.cdtk(ma_dv2, nam, qui, ma_dv, tk, du_no1) "
                                                "VALUES ('T1', 2025, 1, 'DV1', '1112', 6)"},
        {"a prefix that is no account of the chart", "INSERT INTO kveth.cdtk(ma_dv2, nam, qui, ma_dv, tk, "
                                                     "du_no1) VALUES ('T1', 2025, 1, 'DV1', '33', 7)"},
        {"the sub-account removed by the editor",
         "DELETE FROM kveth.cdtk WHERE ma_dv = 'DV1' AND qui = 1 AND tk = '11111'"},
        {"the missing detail rows made under a parent row", "SELECT kveth.pinsertcdtk('T1', 2025, 1, 'DV3')"},
        {"an account changed into a sub-account of another",
         "UPDATE kveth.cdtk SET tk = '3311' WHERE ma_dv = 'DV2' AND qui = 4 AND tk = '0082'"},
        {"a row moved to another quarter",
         "UPDATE kveth.cdtk SET qui = 2 WHERE ma_dv = 'DV2' AND qui = 4 AND tk = '3311'"},
        {"amounts only", "UPDATE kveth.cdtk SET du_no1 = du_no1 + 1 WHERE ma_dv = 'DV1'"},
        {"marks written by hand", "UPDATE kveth.cdtk SET thap_nhat = NOT thap_nhat WHERE ma_dv = 'DV3'"},
        {"a unit's quarter deleted by the editor", "SELECT kveth.pdelcdtk('T1', 2025, 1, 'DV2')"},
        {"a receipt of a parent and another account",
         "INSERT INTO expdv.ecdtk(ma_dv2, ma_dv, nam, tk_dv, du_no1) VALUES ('T1', 'DV2', 2025, '1121', 10), "
         "('T1', 'DV2', 2025, '331', 20); SELECT kveth.pnhancdtk('T1', 2025, 4, 'DV2')"},
        {"a later receipt adds a sub-account under the unchanged parent",
         "INSERT INTO expdv.ecdtk(ma_dv2, ma_dv, nam, tk_dv, du_no1) VALUES ('T1', 'DV2', 2025, '1121101', "
         "3); "
         "SELECT kveth.pnhancdtk('T1', 2025, 4, 'DV2')"},
        {"a later receipt without the sub-account",
         "DELETE FROM expdv.ecdtk WHERE tk_dv = '1121101'; SELECT kveth.pnhancdtk('T1', 2025, 4, 'DV2')"},
    };
    PgConnection app(db.appConninfo());
    // Rows whose mark differs from the rows of their unit and period, and the lowest rows the reports read
    // that differ from those the rows themselves give, in every period.
    const std::string lowest =
        "SELECT c.ma_dv, c.nam, c.qui, c.tk FROM kveth.cdtk c WHERE NOT EXISTS (SELECT "
        "FROM kveth.cdtk o WHERE o.ma_dv2 = c.ma_dv2 AND o.nam = c.nam AND o.qui = "
        "c.qui AND o.ma_dv = c.ma_dv AND o.id <> c.id AND starts_with(o.tk, c.tk))";
    // Asks for the counted rows in each year and quarter that has any. Only T1 is asked for, while
    // the query it is compared with covers the whole table; rows of another ma_dv2 would therefore
    // show up as differences.
    const std::string counted = "SELECT l.ma_dv, p.nam, p.qui, l.tk FROM (SELECT DISTINCT nam, qui FROM "
                                "kveth.cdtk) p, kveth.pcdtk_la('T1', p.nam, p.qui, NULL, NULL, NULL) l";
    // Adds the number of rows with a wrong mark to the number of rows found on one side only.
    // EXCEPT ALL is run both ways and keeps duplicates, so a row missing, extra or counted twice
    // raises the sum; 0 means full agreement.
    const auto wrong = [&] {
        return *app.scalar(
            "SELECT (SELECT count(*) FROM kveth.cdtk WHERE thap_nhat <> (id IN (SELECT c.id FROM "
            "kveth.cdtk c WHERE (c.ma_dv, c.nam, c.qui, c.tk) IN (" +
            lowest + ")))) + (SELECT count(*) FROM ((" + counted + " EXCEPT ALL " + lowest + ") UNION ALL (" +
            lowest + " EXCEPT ALL " + counted + ")) x)");
    };
    EXPECT_EQ(wrong(), "0");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        app.exec(step.sql);
        EXPECT_EQ(wrong(), "0");
    }
    // The unchanged parent row the receipts kept: counted while it had no sub-account only.
    EXPECT_EQ(
        *app.scalar("SELECT string_agg(tk, ',' ORDER BY tk) FROM kveth.cdtk WHERE ma_dv = 'DV2' AND qui = 4 "
                    "AND thap_nhat"),
        "1121,331");
}

// Two sessions writing one unit's quarter at once: the later one marks after the first has committed, so it
// sees the first one's row under its own.
TEST_F(TrialBalanceTest, TwoWritersOfOneUnitAtOnceLeaveItsMarksRight) {
    PgConnection first(db.appConninfo()), second(db.appConninfo()), watcher(db.superuserConninfo());
    // Held open so that the second insert meets an uncommitted row of the same unit and quarter.
    first.exec("BEGIN");
    first.exec("INSERT INTO kveth.cdtk(ma_dv2, nam, qui, ma_dv, tk) VALUES ('T1', 2025, 1, 'DV1', '11111')");
    const std::string secondPid = *second.scalar("SELECT pg_backend_pid()");
    std::atomic<bool> written = false;
    std::thread writer([&second, &written] {
        second.exec(
            "INSERT INTO kveth.cdtk(ma_dv2, nam, qui, ma_dv, tk) VALUES ('T1', 2025, 1, 'DV1', '111111')");
        written = true;
    });
    // the second waits for the first to end (or, not waiting, has written already)
    while (!written &&
           watcher.scalar("SELECT count(*) FROM pg_locks WHERE pid = $1 AND NOT granted", {secondPid}) == "0")
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    first.exec("COMMIT");
    // Joined before the marks are read, so the second insert is finished, and before writer goes
    // out of scope, since destroying a joinable thread ends the program.
    writer.join();
    // Had the second marked before the commit, it could not have seen 11111, and that row would
    // have kept its mark beside 111111.
    EXPECT_EQ(
        *watcher.scalar("SELECT string_agg(tk || ':' || thap_nhat::text, ',' ORDER BY tk) FROM kveth.cdtk "
                        "WHERE ma_dv = 'DV1' AND qui = 1 AND tk LIKE '111%'"),
        "1111:false,11111:false,111111:true");
}

// User B is no administrator: with no unit named the form asks for one and fetches nothing, where
// user A gets all units with the same boxes. The block box is disabled as well, so a block cannot
// stand in for the unit.
TEST_F(TrialBalanceTest, AnOrdinaryUserMustNameAUnit) {
    auto form = open(150010, "cdtk.xml", false);
    MsgBoxRecorder boxes;
    form->cmdChap_Nhan->click();
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].text, "Chưa chọn đơn vị");
    EXPECT_EQ(fetches, 0);
    EXPECT_FALSE(form->txtMA_KHOI->isEnabled());
}

TEST_F(TrialBalanceTest, OneAccountAcrossTheUnitsOfABlockWithTotals) {
    auto form = open(150270, "");
    auto* account = form->findChild<QLineEdit*>("txtMA_DV2");
    ASSERT_NE(account, nullptr);
    EXPECT_TRUE(form->txtMA_KHOI->isEnabled());
    form->spnQui->setValue(1);
    form->txtMA_KHOI->setText("K1");
    account->setText("112");
    QString workbook;
    form->ViewXlsHook = [&](const QString& file) { workbook = file; };
    MsgBoxRecorder boxes;
    form->cmdChap_Nhan->click();
    ASSERT_EQ(boxes.requests.size(), 0u) << boxes.requests[0].text.toStdString();
    ASSERT_FALSE(workbook.isEmpty());
    const auto cells = xlsxCells(workbook);
    // Numeric cells come back with a leading '#', which is checked and cut off before parsing. A
    // cell that is missing gives empty text and fails the check.
    const auto number = [&](const QString& ref) {
        const QString v = cells.count(ref) ? cells.at(ref) : QString();
        EXPECT_TRUE(v.startsWith('#')) << ref.toStdString() << " " << v.toStdString();
        return Decimal::parse(v.mid(1).toStdString());
    };
    EXPECT_EQ(cells.at("A1"), "Sở Y tế");
    EXPECT_EQ(cells.at("A3"), "BẢNG CÂN ĐỐI TÀI KHOẢN");
    EXPECT_EQ(cells.at("A4"), "THEO ĐƠN VỊ");
    EXPECT_EQ(cells.at("A5"), "Quí 1 năm 2025");
    EXPECT_EQ(QString(cells.at("A6")).replace("\r\n", "\r").replace('\n', '\r'),
              "Khối: Khối bệnh viện\rTài khoản: 112 - Tiền gửi ngân hàng");
    // Columns C to J hold the eight figures in the order of Amounts, so columns[i] goes with index
    // i.
    const char* columns = "CDEFGHIJ";
    Amounts total{};
    // Data starts in row 11: DV1 there, DV2 in 12, the total in 13. The signature titles and names
    // follow at fixed distances from the total, in rows 16 and 22.
    int row = 11;
    for (int unit : {1, 2}) {
        SCOPED_TRACE(unit);
        EXPECT_EQ(cells.at(QString("A%1").arg(row)), QString("DV%1").arg(unit));
        EXPECT_EQ(cells.at(QString("B%1").arg(row)), unit == 1 ? "Bệnh viện A" : "Bệnh viện B");
        // For DV1 in quarter 1 each 14-character row has the base 1140100, so C11 must hold 2 * 5
        // * 1140100 = 11401000.
        const Amounts expected = expectedFor("112", {unit}, 1);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(number(QString("%1%2").arg(columns[i]).arg(row)), expected[i]) << i;
            total[i] += expected[i];
        }
        ++row;
    }
    EXPECT_EQ(cells.at(QString("A%1").arg(row)), "Tổng cộng");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(number(QString("%1%2").arg(columns[i]).arg(row)), total[i]) << i;
    EXPECT_EQ(cells.at(QString("A%1").arg(row + 3)), "Người lập");
    EXPECT_EQ(cells.at(QString("G%1").arg(row + 9)), "Hoàng Văn Đốc");
}

TEST_F(TrialBalanceTest, OneAccountWithoutAnAccountAsksForIt) {
    auto form = open(150270, "");
    form->spnQui->setValue(2);
    form->txtMA_KHOI->setText("K2");
    QString workbook;
    form->ViewXlsHook = [&](const QString& file) { workbook = file; };
    MsgBoxRecorder boxes;
    form->cmdChap_Nhan->click();
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].text, "Chưa chọn tài khoản");
    EXPECT_EQ(form->focusWidget(), form->findChild<QLineEdit*>("txtMA_DV2"));
    EXPECT_EQ(fetches, 0);
    EXPECT_TRUE(workbook.isEmpty());
    // The header was rebuilt all the same.
    TWzKbmMemTable& dbf2 = form->OwnTable("Dbf2");
    EXPECT_EQ(dbf2.RowAt(0)[dbf2.FindField("THOI_GIAN")].toText(), "Quí 2 năm 2025");
    // Without an account the text holds the block line alone, with no trailing line break.
    EXPECT_EQ(dbf2.RowAt(0)[dbf2.FindField("TEN_CQX")].toText(), "Khối: Khối dự phòng");
}

TEST(TrialBalanceRules, HeaderTextsOfTheAccountListing) {
    struct Case {
        int quarter;
        int year;
        const char* block;
        const char* account;
        const char* period;
        const char* object;
    };
    // Quarter 0 stands for the whole year. Block and account lines are joined by a carriage return
    // only when both are present; either one alone stands without it.
    const std::vector<Case> cases = {
        {0, 2024, "Khối giáo dục", "111", "Năm 2024", "Khối: Khối giáo dục\rTài khoản: 111 - Tiền mặt"},
        {2, 2024, "", "111", "Quí 2 năm 2024", "Tài khoản: 111 - Tiền mặt"},
        {4, 2025, "Khối y tế", "", "Quí 4 năm 2025", "Khối: Khối y tế"},
    };
    for (const Case& c : cases) {
        TrialBalanceReports::B1TKHeader header;
        header.quarter = c.quarter;
        header.year = c.year;
        header.blockName = c.block;
        header.accountCode = c.account;
        header.accountName = *c.account ? "Tiền mặt" : "";
        header.title1 = "tổng hợp";
        TWzKbmMemTable dbf2;
        TrialBalanceReports::FillDbf2(dbf2, header);
        EXPECT_EQ(dbf2.RowAt(0)[dbf2.FindField("THOI_GIAN")].toText(), c.period);
        EXPECT_EQ(dbf2.RowAt(0)[dbf2.FindField("TEN_CQX")].toText(), c.object);
        EXPECT_EQ(dbf2.RowAt(0)[dbf2.FindField("TIEU_DE1")].toText(), "TỔNG HỢP");
        // Only title1 is set here, so TIEU_DE must be null and not an empty text.
        EXPECT_TRUE(dbf2.RowAt(0)[dbf2.FindField("TIEU_DE")].isNull());
    }
    // Quarters 1 to 3 get an empty closing heading from this function; 0 and 4, which both end
    // with the year, get a text.
    for (int q = 0; q <= 4; ++q)
        EXPECT_EQ(ReportHeadings::ClosingHeading(q).isEmpty(), q >= 1 && q <= 3) << q;

    // Totals: a NULL sum (no unit has the account) is 0, amounts keep their decimals.
    TWzKbmMemTable totals;
    std::vector<FieldDef> fields;
    TWzKbmMemTable::RowValues row;
    for (const char* name : TrialBalanceReports::kAmountFields) {
        FieldDef f;
        f.name = name;
        f.type = ValueType::Decimal;
        fields.push_back(f);
        // PS_NO alone has a value; the others are NULL, as in a sum over no rows. Its 15 digits
        // with two decimals would show a rounding to whole amounts.
        row.emplace_back(std::string(name) == "PS_NO" ? Value(Decimal::parse("9876543210123.45")) : Value());
    }
    totals.LoadRows(fields, {row});
    const auto sums = TrialBalanceReports::Totals(totals);
    EXPECT_EQ(sums[2], Decimal::parse("9876543210123.45"));
    EXPECT_EQ(sums[0], Decimal());
}

// Three units of T2 in the first quarter: C1 and C2 balance, C3 does not (opening debit 500.000 more than
// credit) and states a closing balance that does not follow from its figures.
class TrialBalanceCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQtApp();
        PgConnection admin(db.superuserConninfo());
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq1, ten_cq2) VALUES ('T2', 'UBND huyện', 'Phòng Tài "
                   "chính')");
        admin.exec(
            "INSERT INTO kveth.users(ma_dv2, username, ho_ten, dev, pwhash) VALUES ('T2', 'D', 'Dev', 1, $1)",
            {PasswordHasher::hash("x")});
        admin.exec(
            "INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) VALUES "
            "('T2', 2025, 'C1', 'Trường 1'), ('T2', 2025, 'C2', 'Trường 2'), ('T2', 2025, 'C3', 'Trường 3')");
        // C1 opens at 1000000 on each side and closes at 1100000 on each side. Its 0082 has
        // 7000000 with no credit against it, yet C1 must not be reported, so the check has to
        // leave that account out of the totals. The last row lies in quarter 2 and must not reach
        // a check of quarter 1.
        admin.exec("INSERT INTO kveth.cdtk(ma_dv2, nam, qui, ma_dv, tk, du_no1, du_co1, ps_no, ps_co, "
                   "du_no2, du_co2) "
                   "VALUES "
                   "('T2', 2025, 1, 'C1', '1111', 1000000, 0, 300000, 200000, NULL, NULL), "
                   "('T2', 2025, 1, 'C1', '331', 0, 1000000, 200000, 300000, NULL, NULL), "
                   "('T2', 2025, 1, 'C1', '0082', 7000000, 0, 0, 50000, NULL, NULL), "
                   "('T2', 2025, 1, 'C2', '1111', 2000000, 0, 0, 0, 2000000, 0), "
                   "('T2', 2025, 1, 'C2', '331', 0, 2000000, 0, 0, 0, 2000000), "
                   "('T2', 2025, 1, 'C3', '1111', 1500000, 0, 100000, 0, 1650000, 0), "
                   "('T2', 2025, 1, 'C3', '331', 0, 1000000, 0, 100000, NULL, NULL), "
                   "('T2', 2025, 2, 'C3', '331', 0, 9, 0, 0, NULL, NULL)");
    }
    TestDatabase db;
};

TEST_F(TrialBalanceCheckTest, FindsTheUnbalancedUnitAndPrintsItForTheFirstQuarter) {
    PgConnection app(db.appConninfo());
    // Findings about a whole unit have no account; coalesce turns that NULL into the empty third
    // part of the expected text.
    const PgResult rows = app.exec("SELECT ma_dv, ten_dv, coalesce(tk, ''), ma_kt, chenh_lech::numeric(20,0) "
                                   "FROM kveth.pcheck_cdtk2('T2', 2025, 1)");
    std::vector<std::string> found;
    for (int r = 0; r < rows.rows(); ++r)
        found.push_back(rows.value(r, 0) + "|" + rows.value(r, 1) + "|" + rows.value(r, 2) + "|" +
                        rows.value(r, 3) + "|" + rows.value(r, 4));
    // Opening 1.500.000 against 1.000.000; movements 100.000 each side; the closing it states for 1111 is
    // 1.650.000 where opening and movements give 1.600.000, and the closing totals differ by 550.000 (331
    // closes on its own figures at 1.100.000 credit).
    EXPECT_EQ(found, (std::vector<std::string>{"C3|Trường 3||01|500000", "C3|Trường 3||03|550000",
                                               "C3|Trường 3|1111|04|50000"}));

    TestAppServer server(db);
    auto connection = server.logOn("T2", "D", "x");
    ReportSession s;
    s.unit2 = "T2";
    s.year = 2025;
    s.developer = true;
    s.ten1 = "UBND huyện";
    s.ten2 = "Phòng Tài chính";
    s.sysvar = [](const QString& name) { return name == "MCHUONG_BC" ? QString("622") : QString(); };
    s.sysvarInt = [](const QString& name) { return name == "LOAIDVX" ? 1 : 0; };
    CatalogueRow values;
    values.rname = "Kiểm tra bảng cân đối tài khoản";
    values.reportTmp = "check_cdtk2.xml";
    auto made = openReportForm(150013, s, {}, values);
    ReportForm& form = *made;
    EXPECT_EQ(form.spnQui->value(), 1);
    EXPECT_FALSE(form.spnQui->isEnabled());
    form.spnQui->setValue(3); // what the user cannot do: the check still runs for the first quarter
    form.spnQui->setValue(1);
    form.Fetch = [&](const std::vector<TWzKbmMemTable*>& tables) {
        // The parameter is checked where the query is about to run, so it shows what the form
        // really sends.
        EXPECT_EQ(tables[0]->ParamByName("pqui").value, Value(1));
        connection->runTogether(tables);
        return true;
    };
    QString pdf;
    RenderedDocument rendered;
    form.PreviewHook = [&](const RenderedDocument& document, const QString& file) {
        pdf = file;
        rendered = document;
    };
    MsgBoxRecorder boxes;
    form.cmdChap_Nhan->click();
    ASSERT_EQ(boxes.requests.size(), 0u) << boxes.requests[0].text.toStdString();
    const QString text = renderedText(rendered);
    EXPECT_TRUE(text.contains("Quí 1 năm 2025"));
    EXPECT_TRUE(text.contains("Mã chương: 622"));
    EXPECT_TRUE(text.contains("ĐƠN VỊ DỰ TOÁN CẤP 1: PHÒNG TÀI CHÍNH"));
    EXPECT_TRUE(text.contains(QRegularExpression("C3\\s+Trường 3\\s+01\\s+Tổng số dư")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("1111\\s+04\\s+Số dư cuối kỳ")));
    EXPECT_TRUE(text.contains("500.000"));
    EXPECT_FALSE(text.contains("C1"));
    EXPECT_FALSE(text.contains("C2"));
    expectGolden("150013", renderedPages(rendered));
}

TEST_F(TrialBalanceTest, EveryIdPrintsItsGoldenPages) {
    struct Case {
        int rid;
        int level;
        int quarter;
        const char* block;
        const char* unit;
    };
    // Quarter 0, the whole year, is run for 150012 here and not in the level test above.
    for (const Case& c : std::vector<Case>{{20010, 5, 1, "K1", ""},
                                           {150010, 12, 4, "", ""},
                                           {150011, 3, 1, "", "DV3"},
                                           {150012, 12, 0, "", "DV2"}}) {
        SCOPED_TRACE(c.rid);
        ASSERT_NO_FATAL_FAILURE(printTrialBalance(c.rid, c.level, c.quarter, c.block, c.unit));
        expectGolden(QString::number(c.rid), renderedPages(rendered));
    }

    auto form = open(150270, "");
    form->spnQui->setValue(4);
    form->findChild<QLineEdit*>("txtMA_DV2")->setText("112");
    QString workbook;
    form->ViewXlsHook = [&](const QString& file) { workbook = file; };
    form->cmdChap_Nhan->click();
    ASSERT_FALSE(workbook.isEmpty());
    expectGolden("150270", workbookRows(workbook));
}

// The preview a user sees of the trial balance, saved for looking at when ZARED4_SCREENSHOT_DIR is set.
TEST_F(TrialBalanceTest, PreviewOfTheTrialBalance) {
    auto form = open(150010, "cdtk.xml");
    form->spnQui->setValue(4);
    form->cmdChap_Nhan->click();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(rendered.pages.size(), 1u);
    // Without the variable the test ends here, after checking that a file and exactly one page
    // came out.
    if (!qEnvironmentVariableIsSet("ZARED4_SCREENSHOT_DIR"))
        return;
    TReportPreviewForm preview(rendered, pdf);
    preview.resize(1400, 900);
    preview.show();
    // Waits at most about 50 * 20 ms, one second, for the PDF to load; qWait keeps the event loop
    // running, which loading and painting need.
    for (int i = 0; i < 50 && preview.Document()->status() != QPdfDocument::Status::Ready; ++i)
        QTest::qWait(20);
    // Ready tells that the document is loaded, not that the view has been painted, so time is left
    // for that before the grab.
    QTest::qWait(2000);
    preview.grab().save(qEnvironmentVariable("ZARED4_SCREENSHOT_DIR") + "/cdtk_preview.png");
}

} // namespace
