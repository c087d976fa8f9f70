// The checks, the reconciliation of internal transactions, the per-unit listings, the item listing and the
// part-I/part-II comparisons: their functions against the real database, and their forms through the real
// application server down to the rendered page or the filled workbook, on a fixture whose expected figures
// the test spells out.
#include "checkreports.h"
#include "documentconverter.h"
#include "goldenfiles.h"
#include "listingreports.h"
#include "msgboxrecorder.h"
#include "outputfolder.h"
#include "serverreporttest.h"
#include "statementcatalogue.h"
#include "statements.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// DV2 and DV3 break the B01.1 pairing (part I 70 against part II 60; part II only), DV6 the B01.4 one (part I
// only), DV3 the B01.8 one too (part II only); DV1, DV4 and DV5 agree, DV4 with an amount on the item's own
// row. B01.5 carries a template of three lines, one computed, for the listings.
class CheckReportsTest : public ServerReportTest {
protected:
    // Stores the figures that the tests below spell out, then starts the server and prepares the
    // catalogues, system variables and hook that open() and accept() rely on. A changed amount
    // moves expected values in several tests.
    void SetUp() override {
        SetUpUnits();
        PgConnection admin(db_.superuserConninfo());
        admin.exec(
            "INSERT INTO kveth.dmlk(ma_dv2, nam, ma_hieu, ten_hieu) VALUES "
            "('TH01', 2025, '070071', 'Giáo dục mầm non'), ('TH01', 2025, '070072', 'Giáo dục tiểu học')");
        admin.exec("INSERT INTO kveth.dmmucthu(ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, chitiet) VALUES "
                   "('TH01', 2025, '2051', 'Phí thẩm định', NULL, 'C'), "
                   "('TH01', 2025, '2052', 'Phí kiểm định', NULL, 'C')");
        admin.exec(
            "INSERT INTO kveth.dmmaubc_d(ma_bc, ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet, congthuc) "
            "VALUES ('B015QT', '01', '1', 'Kinh phí đã nhận', '01', '1', 'C', NULL), "
            "('B015QT', '02', '2', 'Dự toán còn dư', '02', '1', 'C', NULL), "
            "('B015QT', '03', 'I', 'Cộng (03=01+02)', '03', '2', 'K', '+01;+02;')");
        admin.exec("INSERT INTO kveth.b0qtp1(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, loai_khoan, tien) VALUES "
                   "('TH01', 2025, 0, 'DV1', 'B011QT', '09', '070071', 100), "
                   "('TH01', 2025, 0, 'DV1', 'B011QT', '09', '070072', 50), "
                   "('TH01', 2025, 0, 'DV2', 'B011QT', '09', '070071', 70), "
                   "('TH01', 2025, 0, 'DV4', 'B011QT', '09', '100101', 30), "
                   "('TH01', 2025, 0, 'DV1', 'B015QT', '01', '070071', 10), "
                   "('TH01', 2025, 0, 'DV1', 'B015QT', '01', '100101', 1), "
                   "('TH01', 2025, 0, 'DV1', 'B015QT', '02', '070071', 20), "
                   "('TH01', 2025, 0, 'DV3', 'B015QT', '02', '070072', 7), "
                   "('TH01', 2025, 3, 'DV2', 'B015QT', '01', '070071', 3)");
        // DV4 has 10 on item 6000 itself and 20 on its sub-item 6001, which together match its 30
        // in part I. Its cumulative column is NULL, to show that a missing amount stays missing
        // and does not become 0.
        admin.exec(
            "INSERT INTO kveth.b0qtp2(ma_dv2, nam, qui, ma_dv, ma_bc, loai_khoan, muc, tieu_muc, tong_ps, "
            "tong_lk) VALUES "
            "('TH01', 2025, 0, 'DV1', 'B011QT', '070071', '6000', '6001', 100, 100), "
            "('TH01', 2025, 0, 'DV1', 'B011QT', '070072', '6000', '6003', 50, 60), "
            "('TH01', 2025, 0, 'DV2', 'B011QT', '070071', '6000', '6001', 60, 60), "
            "('TH01', 2025, 0, 'DV3', 'B011QT', '070071', '6100', NULL, 5, 5), "
            "('TH01', 2025, 0, 'DV4', 'B011QT', '100101', '6000', NULL, 10, NULL), "
            "('TH01', 2025, 0, 'DV4', 'B011QT', '100101', '6000', '6001', 20, NULL)");
        // DV5 has the same 200 in part II below. DV6 has no part II row, so its whole 10 is a
        // difference.
        admin.exec(
            "INSERT INTO kveth.b014qtp1(ma_dv2, nam, qui, ma_dv, ma_bc, ma_dt, ma_ct, loai_khoan, tien) "
            "VALUES ('TH01', 2025, 0, 'DV5', 'B014QT', '2051', '05', '070071', 200), "
            "('TH01', 2025, 0, 'DV6', 'B014QT', '2052', '05', '070071', 10)");
        admin.exec(
            "INSERT INTO kveth.b014qtp2(ma_dv2, nam, qui, ma_dv, ma_bc, ma_dt, loai_khoan, muc, tieu_muc, "
            "tong_ps) VALUES ('TH01', 2025, 0, 'DV5', 'B014QT', '2051', '070071', '6000', '6001', 200)");
        // Gives DV3 a second failed rule beside its B011QT one. The tests that expect a unit to
        // appear only once depend on this.
        admin.exec(
            "INSERT INTO kveth.b018qtp2(ma_dv2, nam, qui, ma_dv, ma_bc, ma_dt, loai_khoan, muc, tieu_muc, "
            "tong_ps) VALUES ('TH01', 2025, 0, 'DV3', 'B018QT', 'K01', '070071', '6000', '6001', 9)");
        // The statements: a line rule of KT99 that DV2 breaks; the internal receivables and payables.
        admin.exec("INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ma_hieu, so_cuoi) VALUES "
                   "('TH01', 2025, 0, 'DV1', 'B01TC', '100', '100', 500), "
                   "('TH01', 2025, 0, 'DV1', 'B01TC', '200', '200', 500), "
                   "('TH01', 2025, 0, 'DV2', 'B01TC', '100', '100', 400), "
                   "('TH01', 2025, 0, 'DV2', 'B01TC', '200', '200', 300), "
                   "('TH01', 2025, 0, 'DV1', 'B01BSTT2', '071', '071', 300), "
                   "('TH01', 2025, 0, 'DV2', 'B01BSTT2', '072', '072', 250), "
                   "('TH01', 2025, 0, 'DV4', 'B01BSTT2', '071', '071', 40), "
                   "('TH01', 2025, 0, 'DV4', 'B01BSTT2', '072', '072', 40)");
        // Names no table, column or operator, unlike the rule P1 that a test adds later. DV1
        // passes with 500 against 500, DV2 is flagged with 400 against 300.
        admin.exec(
            "INSERT INTO kveth.dmkiemtra(nhom, kieu, ma_kt, mo_ta, ma_bc_trai, ma_ct_trai, ma_bc_phai, "
            "ma_ct_phai) VALUES ('KT99', 'D', 'TS-NV', 'Tổng tài sản khác tổng nguồn vốn', 'B01TC', '100', "
            "'B01TC', '200')");
        StartServer();
        classifications_ = codeCatalogue({{"070071", "Giáo dục mầm non"}, {"070072", "Giáo dục tiểu học"}});
        fees_ = codeCatalogue({{"2051", "Phí thẩm định"}, {"2052", "Phí kiểm định"}});
        items_ = codeCatalogue({{"6000", "Tiền lương"}, {"6001", "Lương theo ngạch, bậc"}});
        // Answers names it does not know with an empty string. TEN_KTT and M_TEN_KTT hold
        // different people on purpose, so a signature shows which variable a form has read.
        sysvar_ = [](const QString& name) {
            static const std::map<QString, QString> values = {{"KTT", "Kế toán trưởng"},
                                                              {"TEN_KTT", "Lê Thị Kế"},
                                                              {"TEN_TTDV", "Phạm Văn Trưởng"},
                                                              {"M_TEN_NLB", "Đỗ Lập Biểu"},
                                                              {"M_TEN_KTT", "Vũ Kế Toán"}};
            const auto found = values.find(name);
            return found == values.end() ? QString() : found->second;
        };
        // Takes the place of opening the finished workbook: the path is only noted, and accept()
        // hands it to the test.
        ListingReports::OpenHook() = [this](const QString& file) { opened_.push_back(file); };
    }

    // Leaves a hook that does nothing, because the one from SetUp captures this fixture and would
    // point to a destroyed object.
    void TearDown() override {
        ListingReports::OpenHook() = [](const QString&) {};
    }

    // The form of a catalogue row with the catalogues of its code boxes; the catalogue's XLS column too.
    std::unique_ptr<ReportForm> open(int rid) {
        // Builds the form from its row in the report catalogue, so the tests run with the settings
        // stored in the database and name only the id.
        CatalogueRow row = catalogueRow(rid);
        PgConnection admin(db_.superuserConninfo());
        // A NULL template name becomes an empty string. The value is read from row 0 below, so the
        // id must exist in kveth.baocao.
        const PgResult xls =
            admin.exec("SELECT coalesce(xls, '') FROM kveth.baocao WHERE rid = $1", {std::to_string(rid)});
        row.xls = QString::fromStdString(xls.value(0, 0));
        ReportForm::Catalogues catalogues;
        catalogues.feeItems = fees_.get();
        catalogues.classifications = classifications_.get();
        catalogues.expenseItems = items_.get();
        return form(rid, true, row, catalogues);
    }

    // Accepts the form; the workbook it opened (empty when none) and the messages it showed.
    QString accept(ReportForm& f, std::vector<QString>* messages = nullptr) {
        // Forgets the workbooks of earlier presses, so an empty result means that this press
        // opened none.
        opened_.clear();
        // Catches message boxes while the button is pressed. Without a `messages` list each one is
        // reported as a failure, so a test that expects a message has to pass the list.
        MsgBoxRecorder boxes;
        f.cmdChap_Nhan->click();
        if (messages)
            for (const auto& request : boxes.requests)
                messages->push_back(request.text);
        else
            for (const auto& request : boxes.requests)
                ADD_FAILURE() << request.text.toStdString();
        return opened_.empty() ? QString() : opened_.back();
    }

    // Runs `sql` in a transaction as the application role; the rows as "a|b|c" (NULL as "-").
    std::vector<std::string> rows(const std::string& call, const std::string& select) {
        // A fresh connection per call, under the application's own role and not the superuser's,
        // so missing rights on a function would show up here.
        PgConnection app(db_.appConninfo());
        // The call and the select share one transaction, since many of these functions leave their
        // result in a table such as tmpcheck for the select to read.
        app.exec("BEGIN");
        app.exec(call);
        const PgResult r = app.exec(select);
        std::vector<std::string> out;
        for (int i = 0; i < r.rows(); ++i) {
            std::string line;
            for (int c = 0; c < r.columns(); ++c)
                line += (c ? "|" : "") + (r.isNull(i, c) ? std::string("-") : r.value(i, c));
            out.push_back(line);
        }
        // Discards whatever the call wrote, so no result is left behind for the next call.
        app.exec("ROLLBACK");
        return out;
    }
    // For functions that return their rows directly: a harmless SELECT 1 stands in for the
    // preparing call.
    std::vector<std::string> rows(const std::string& select) { return rows("SELECT 1", select); }

    // open() hands out plain pointers to these catalogues, so they must live longer than the
    // forms. The forms are locals of the tests and go first.
    std::unique_ptr<TWzKbmMemTable> classifications_, fees_, items_;
    std::vector<QString> opened_;
};

using Rows = std::vector<std::string>;

// The heights the workbook's rows carry: row -> "ht" (empty without one) and "!" when customHeight is set.
std::map<int, QString> rowHeights(const QString& workbook) {
    // Reads the first worksheet only. A row without an element in the sheet has no entry, which is
    // why callers test count() or expect at() to find it. A row with ht="18" and customHeight="1"
    // gives "18!".
    std::map<int, QString> heights;
    QXmlStreamReader sheet(zipEntry(workbook, "xl/worksheets/sheet1.xml"));
    while (!sheet.atEnd())
        if (sheet.readNext() == QXmlStreamReader::StartElement && sheet.name() == u"row") {
            const auto a = sheet.attributes();
            heights[a.value("r").toInt()] =
                a.value("ht").toString() + (a.value("customHeight") == u"1" ? "!" : "");
        }
    return heights;
}

// A cell's text; a number as "#" and its value without trailing zeros ("#150" for 150.00).
QString cell(const std::map<QString, QString>& cells, const QString& ref) {
    // A cell that is not in the workbook reads as an empty string, so tests can compare blank
    // cells without looking them up first.
    const auto found = cells.find(ref);
    if (found == cells.end())
        return {};
    QString value = found->second;
    // Only numbers with a decimal point are shortened. "#1.50" becomes "#1.5" and "#150.00"
    // becomes "#150", while "#200" keeps its zeros because they count.
    if (value.startsWith('#') && value.contains('.')) {
        while (value.endsWith('0'))
            value.chop(1);
        if (value.endsWith('.'))
            value.chop(1);
    }
    return value;
}

// Returns the formula text of a cell, without an equals sign, or an empty string when the cell has
// none.
QString formula(const QString& workbook, const QString& ref) {
    QXmlStreamReader sheet(zipEntry(workbook, "xl/worksheets/sheet1.xml"));
    bool inCell = false;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Set anew at each cell element, so a formula of the following cell is not taken for that
        // of a cell without one.
        if (sheet.name() == u"c")
            inCell = sheet.attributes().value("r") == ref;
        else if (inCell && sheet.name() == u"f")
            return sheet.readElementText();
    }
    return {};
}

TEST_F(CheckReportsTest, EachSeededRuleFlagsTheUnitThatBreaksItAndOnlyThatOne) {
    // Left side minus right side, with a side that has no amount counted as 0: DV2 has 70 - 60 =
    // 10 and DV3 has 0 - 5 = -5. DV1, DV4 and DV5 agree and are not listed.
    const Rows expected = {
        "DV2|Đơn vị số 2|B011QT-09|70.00|60.00|10.00",
        "DV3|Đơn vị số 3|B011QT-09|0|5.00|-5.00",
        "DV3|Đơn vị số 3|B018QT-09|0|9.00|-9.00",
        "DV6|Đơn vị số 6|B014QT-05|10.00|0|10.00",
    };
    EXPECT_EQ(
        rows("SELECT ma_dv, ten_dv, ma_kt, ve_trai, ve_phai, chenh_lech FROM kveth.pcheck107(2025, 'TH01')"),
        expected);
    // The function also leaves its rows in tmpcheck, where the report's own statements read them.
    EXPECT_EQ(rows("SELECT 1 FROM kveth.pcheck107(2025, 'TH01')",
                   "SELECT ma_dv, ten_dv, ma_kt, ve_trai, ve_phai, chenh_lech FROM tmpcheck ORDER BY 1"),
              expected);
    // The other group's line rule: only DV2; the data check reads neither group.
    EXPECT_EQ(rows("SELECT ma_dv, ma_kt, noi_dung, chenh_lech FROM kveth.pcheck99(2025, 'TH01')"),
              Rows{"DV2|TS-NV|Tổng tài sản khác tổng nguồn vốn|100.00"});
    // None of the rules belongs to the group of this check yet, so the broken TS-NV rule must not
    // show up in it.
    EXPECT_EQ(rows("SELECT count(*) FROM kveth.fn_kiemtra_bctc_th2_ext(2025, 'TH01', NULL)"), Rows{"0"});
    // The data check's own group still works: the same rule as KTSL is reported by it.
    PgConnection admin(db_.superuserConninfo());
    // Moves the one rule to the other group. The change is committed at once, so the separate
    // connections that rows() opens see it.
    admin.exec("UPDATE kveth.dmkiemtra SET nhom = 'KTSL' WHERE ma_kt = 'TS-NV'");
    EXPECT_EQ(
        rows("SELECT ma_dv, mo_ta, ve_trai, ve_phai FROM kveth.fn_kiemtra_bctc_th2_ext(2025, 'TH01', NULL)"),
        Rows{"DV2|Tổng tài sản khác tổng nguồn vốn|400.00|300.00"});
    // The rule has left KT99 and now counts in one group only.
    EXPECT_EQ(rows("SELECT count(*) FROM kveth.pcheck99(2025, 'TH01')"), Rows{"0"});
    // A line against a line of another table, as data: part I of B01.5 line 02 against line 01.
    admin.exec(
        "INSERT INTO kveth.dmkiemtra(nhom, kieu, ma_kt, mo_ta, bang_trai, ma_bc_trai, ma_ct_trai, cot_trai, "
        "toan_tu, bang_phai, ma_bc_phai, ma_ct_phai, cot_phai) VALUES ('KT99', 'D', 'P1', 'Dòng 02 lớn hơn "
        "dòng 01', 'b0qtp1', 'B015QT', '02', 'tien', '<=', 'b0qtp1', 'B015QT', '01', 'tien')");
    EXPECT_EQ(rows("SELECT ma_dv, ve_trai, ve_phai FROM kveth.pcheck99(2025, 'TH01')"),
              (Rows{"DV1|20.00|11.00", "DV3|7.00|0"}));
}

TEST_F(CheckReportsTest, ReconciliationPairsTheTwoSidesOfEachUnitAndTotalsThem) {
    const std::string select = "SELECT ma_hieu, ten_hieu, cot1, cot2, cot3 FROM tmpb01tc1 ORDER BY ma_ct";
    // The receivable less the payable for each unit, and a total row that has no code: 300 + 40 =
    // 340 and 250 + 40 = 290, which leaves 50. A unit with only one side is kept with 0 on the
    // other.
    const Rows expected = {"DV1|Đơn vị số 1|300.00|0|300.00", "DV2|Đơn vị số 2|0|250.00|-250.00",
                           "DV4|Đơn vị số 4|40.00|40.00|0.00", "-|Tổng cộng|340.00|290.00|50.00"};
    EXPECT_EQ(rows("SELECT kveth.pdcslbstt(2025, 0, 'TH01', '07')", select), expected);
    // The second function must give the very same rows for this content.
    EXPECT_EQ(rows("SELECT kveth.pdcsl2(2025, 0, 'TH01', '07')", select), expected);
    // Here and for the unlisted content 99 the result is empty altogether, without even a total
    // row.
    EXPECT_TRUE(rows("SELECT kveth.pdcslbstt(2025, 0, 'TH01', '01')", select).empty());
    EXPECT_TRUE(rows("SELECT kveth.pdcslbstt(2025, 0, 'TH01', '99')", select).empty());
    EXPECT_EQ(rows("SELECT ten_ma1, ten_ma2 FROM kveth.dmdcsl WHERE ma_hieu = '07'"),
              Rows{"Phải thu nội bộ|Phải trả nội bộ"});
}

TEST_F(CheckReportsTest, ListingFunctionsGiveEachUnitItsLinesAndItems) {
    // The unit code travels in the ma_dt column of this result, so sorting by it keeps the lines
    // of a unit together.
    const std::string p1 = "SELECT ma_dt, ma_hieu, tien FROM tmpb01qt1 ORDER BY ma_dt, ma_ct";
    EXPECT_EQ(rows("SELECT kveth.pb0qtp1kt(2025, 0, 'TH01', 'B015QT', NULL)", p1),
              (Rows{"DV1|01|11.00", "DV1|02|20.00", "DV1|03|31.00", "DV1|09|-", "DV3|01|-", "DV3|02|7.00",
                    "DV3|03|7.00", "DV3|09|-"}));
    // One khoản, and a loại (khoản 000) with all its khoản.
    EXPECT_EQ(rows("SELECT kveth.pb0qtp1kt(2025, 0, 'TH01', 'B015QT', '070071')", p1),
              (Rows{"DV1|01|10.00", "DV1|02|20.00", "DV1|03|30.00", "DV1|09|-"}));
    // 070000 takes in both 070071 and 070072, so DV1 and DV3 each appear with four lines.
    EXPECT_EQ(rows("SELECT kveth.pb0qtp1kt(2025, 0, 'TH01', 'B015QT', '070000')", p1).size(), 8u);
    // Quarter 3 finds the one quarterly row, which the whole-year calls above left out.
    EXPECT_EQ(rows("SELECT kveth.pb0qtp1kt(2025, 3, 'TH01', 'B015QT', NULL)", p1).front(), "DV2|01|3.00");
    // The fee narrows the listing to DV6; DV5 has its amount under fee 2051.
    EXPECT_EQ(rows("SELECT kveth.pb014qtp1kt(2025, 0, 'TH01', '2052', NULL, 'B014QT')", p1),
              Rows{"DV6|05|10.00"});
    const std::string p2 = "SELECT ma_dv, muc, tieu_muc, tien1_ps, tien1_lk FROM tmpf0101qtx "
                           "ORDER BY ma_dv, muc, tieu_muc";
    // The row with "-" as its sub-item is the total of the item. NULL sorts last in PostgreSQL, so
    // it follows its sub-items. For DV1 it holds 100 + 50 = 150 and 100 + 60 = 160. For DV4 it
    // takes in the 10 stored on the item itself, so 10 + 20 = 30.
    EXPECT_EQ(rows("SELECT kveth.pb0qtp2kt(2025, 0, 'TH01', 'B011QT', NULL)", p2),
              (Rows{"DV1|6000|6001|100.00|100.00", "DV1|6000|6003|50.00|60.00", "DV1|6000|-|150.00|160.00",
                    "DV2|6000|6001|60.00|60.00", "DV2|6000|-|60.00|60.00", "DV3|6100|-|5.00|5.00",
                    "DV4|6000|6001|20.00|-", "DV4|6000|-|30.00|-"}));
    // Only K01 is stored for this report, and another source gives an empty listing rather than an
    // error.
    EXPECT_EQ(rows("SELECT kveth.pb018qtp2kt(2025, 0, 'TH01', 'K02', NULL, 'B018QT')", p2), Rows{});
}

TEST_F(CheckReportsTest, ItemListingPerKindWithTotalsOnEveryRow) {
    // The last three columns repeat the grand totals and the row count on every row, so each row
    // carries them along with its own amounts.
    const std::string cols = "SELECT ma_bc, ma_dv, so_ps, so_lk, tong_ps, tong_lk, rcount FROM ";
    // The totals are 150 + 60 + 30 = 240 and 160 + 60 = 220, with the NULL of DV4 passed over. DV3
    // is missing because its amount is on item 6100.
    EXPECT_EQ(rows(cols + "kveth.pbf2muc('TH01', 2025, 0, 1, '6000', NULL, 'B011QT')"),
              (Rows{"B011QT|DV1|150.00|160.00|240.00|220.00|3", "B011QT|DV2|60.00|60.00|240.00|220.00|3",
                    "B011QT|DV4|30.00|-|240.00|220.00|3"}));
    // A sub-item alone; the fee travels in pma_nkp; an other funding source.
    EXPECT_EQ(rows(cols + "kveth.pbf2muc('TH01', 2025, 0, 1, '6003', NULL, 'B011QT')"),
              Rows{"B011QT|DV1|50.00|60.00|50.00|60.00|1"});
    // Kind 3 reads the rows kept by fee. The fixture stored no cumulative amount for them, so both
    // that column and its total are NULL.
    EXPECT_EQ(rows(cols + "kveth.pbf2muc('TH01', 2025, 0, 3, '6001', '2051', 'B014QT')"),
              Rows{"B014QT|DV5|200.00|-|200.00|-|1"});
    EXPECT_EQ(rows(cols + "kveth.pbf2muc('TH01', 2025, 0, 2, '6000', 'K01', 'B018QT')").size(), 1u);
    EXPECT_EQ(rows(cols + "kveth.pbf2muc('TH01', 2025, 0, 2, '6000', 'K02', 'B018QT')"), Rows{});
}

TEST_F(CheckReportsTest, ComparisonPicksTheFundsUsedLineAndKeepsUnitsOfOneSide) {
    // A unit with one side only is kept, and its other side is NULL here, where the check
    // functions show 0. DV1 adds up its classifications on both sides: 100 + 50.
    EXPECT_EQ(rows("SELECT * FROM kveth.pdcp1_2(2025, 'TH01', 1, 'B011QT', '09')"),
              (Rows{"DV1|Đơn vị số 1|150.00|150.00", "DV2|Đơn vị số 2|70.00|60.00", "DV3|Đơn vị số 3|-|5.00",
                    "DV4|Đơn vị số 4|30.00|30.00"}));
    // This variant has one row per unit and fee, so the code and name of the fee come along.
    EXPECT_EQ(rows("SELECT * FROM kveth.pdcp1_2x(2025, 'TH01', 4, 'B014QT', '05')"),
              (Rows{"DV5|Đơn vị số 5|2051|Phí thẩm định|200.00|200.00",
                    "DV6|Đơn vị số 6|2052|Phí kiểm định|10.00|-"}));
    // A line the template lacks is refused rather than compared with nothing.
    PgConnection app(db_.appConninfo());
    EXPECT_THROW(app.exec("SELECT * FROM kveth.pdcp1_2(2025, 'TH01', 1, 'B011QT', '05')"), std::exception);
}

// The check by unit: each unit with failed rules once, its rows under it; units without any are not there.
TEST_F(CheckReportsTest, CheckByUnitPrintsEachUnitOnceWithItsRows) {
    auto f = open(150050);
    RenderedDocument rendered;
    QString pdf;
    // Keeps the rendered document and the path of its PDF. The hook writes into locals of the
    // test, so it must not be called after the test ends.
    f->PreviewHook = [&](const RenderedDocument& document, const QString& file) {
        rendered = document;
        pdf = file;
    };
    accept(*f);
    ASSERT_FALSE(rendered.pages.empty());
    // The picture is for people to look at and is made only when the variable names a folder. No
    // check depends on it.
    if (qEnvironmentVariableIsSet("ZARED4_SCREENSHOT_DIR")) {
        QPdfDocument document;
        document.load(pdf);
        document.render(0, QSize(1754, 1240))
            .save(qEnvironmentVariable("ZARED4_SCREENSHOT_DIR") + "/check107.png");
    }
    const QString text = renderedPages(rendered);
    // DV3 has two failed rules but may have only one heading. The text after the code is part of
    // the search, so the count is of headings and not of other places where the code occurs.
    for (const char* unit : {"DV2", "DV3", "DV6"})
        EXPECT_EQ(text.count(QStringLiteral("Đơn vị: %1 - ").arg(unit)), 1) << unit;
    EXPECT_FALSE(text.contains("Đơn vị: DV1"));
    expectGolden("150050", text);

    // No failure at all: an empty report, no message.
    PgConnection admin(db_.superuserConninfo());
    // Removes the rules and not the amounts, so the units still differ but nothing is left to flag
    // them.
    admin.exec("DELETE FROM kveth.dmkiemtra WHERE nhom = 'KT107'");
    // Emptied so that the check below cannot read the pages of the first press.
    rendered = {};
    accept(*f);
    EXPECT_FALSE(renderedPages(rendered).contains("Đơn vị: DV"));
}

// The units of the check by unit are one per code, whatever spellings of its name the unit's rows carry.
TEST_F(CheckReportsTest, CheckByUnitListsEachUnitCodeOnce) {
    // The report's own statement for its list of units, run on what pcheck107 leaves in tmpcheck.
    const std::string units = StatementCatalogue::instance().text("qCheckUnits");
    // When the rows of a unit differ in its name, the spelling that sorts first is expected: "Đơn
    // vị số 3" comes before "Đơn vị số 3 (tên cũ)", but "Đơn vị số 03" comes before "Đơn vị số 3".
    const struct {
        const char* spelling; // a second name on one of DV3's two rows
        Rows expected;
    } cases[] = {
        {nullptr, {"DV2|Đơn vị số 2", "DV3|Đơn vị số 3", "DV6|Đơn vị số 6"}},
        {"Đơn vị số 3 (tên cũ)", {"DV2|Đơn vị số 2", "DV3|Đơn vị số 3", "DV6|Đơn vị số 6"}},
        {"Đơn vị số 03", {"DV2|Đơn vị số 2", "DV3|Đơn vị số 03", "DV6|Đơn vị số 6"}},
    };
    for (const auto& c : cases) {
        // A null spelling marks the unchanged case and needs a text of its own, since a null
        // pointer cannot be used as one.
        SCOPED_TRACE(c.spelling ? c.spelling : "one spelling");
        // The update is joined to the call so that it runs in the same transaction, after tmpcheck
        // is filled and before the select reads it. It renames one of DV3's two rows, the one with
        // the smaller rule code, B011QT-09.
        std::string call = "SELECT kveth.pcheck107(2025, 'TH01')";
        if (c.spelling)
            call += std::string("; UPDATE tmpcheck SET ten_dv = '") + c.spelling +
                    "' WHERE ma_dv = 'DV3' AND ma_kt = (SELECT min(ma_kt) FROM tmpcheck WHERE ma_dv = 'DV3')";
        EXPECT_EQ(rows(call, units), c.expected);
    }
}

TEST_F(CheckReportsTest, ReconciliationFormNamesTheSidesOfItsContent) {
    struct Case {
        int rid;
        QString first, second;
    };
    // The first and third form show the same pair of sides. The second has a content without
    // stored amounts, to show that the side names do not depend on there being figures.
    for (const Case& c : std::vector<Case>{{50116, "Phải thu nội bộ", "Phải trả nội bộ"},
                                           {50113, "Cho đơn vị nội bộ vay", "Vay của đơn vị nội bộ"},
                                           {50130, "Phải thu nội bộ", "Phải trả nội bộ"}}) {
        SCOPED_TRACE(c.rid);
        auto f = open(c.rid);
        RenderedDocument rendered;
        f->PreviewHook = [&](const RenderedDocument& document, const QString&) { rendered = document; };
        accept(*f);
        // The names are set on the items of the report itself, so they are read from there and not
        // from the page text.
        EXPECT_EQ(f->rp.item("txtMA1")->text, c.first);
        EXPECT_EQ(f->rp.item("txtMA2")->text, c.second);
        const QString text = renderedPages(rendered);
        EXPECT_TRUE(text.contains("Năm: 2025"));
        // The total row exists only when there is something to add up, so it is expected for two
        // of the three forms.
        EXPECT_EQ(text.contains("Tổng cộng"), c.rid != 50113) << "content 04 has no figures";
    }
    // A content the catalogue lacks: empty side names.
    TWzKbmMemTable none;
    // Asked with an empty catalogue, the lookup gives two empty names instead of failing.
    EXPECT_EQ(CheckReports::SideNames(0, none), (std::pair<QString, QString>{}));
}

TEST_F(CheckReportsTest, PerUnitListingWritesEveryUnitsLinesInOrderAndFitsFromRowFive) {
    auto f = open(60150);
    // The outer spaces are deliberate: the title is put in upper case but otherwise kept as typed,
    // as cell A3 shows.
    f->txtTitle2->setText("  chi tiết  ");
    const QString workbook = accept(*f);
    ASSERT_FALSE(workbook.isEmpty());
    EXPECT_TRUE(workbook.endsWith(".xlsx"));
    auto cells = xlsxCells(workbook);
    EXPECT_EQ(cell(cells, "A1"), "Phòng Kế hoạch");
    EXPECT_EQ(cell(cells, "A2"), "BÁO CÁO QUYẾT TOÁN KINH PHÍ");
    EXPECT_EQ(cell(cells, "A3"), "  CHI TIẾT  ") << "upper case, not trimmed";
    EXPECT_EQ(cell(cells, "A4"), "Năm 2025");
    EXPECT_EQ(cell(cells, "A5"), "");
    const std::vector<std::array<const char*, 3>> lines = {
        {"DV1", "01", "#11"}, {"DV1", "02", "#20"}, {"DV1", "03", "#31"}, {"DV1", "09", ""},
        {"DV3", "01", ""},    {"DV3", "02", "#7"},  {"DV3", "03", "#7"},  {"DV3", "09", ""}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The listing starts at row 8, so the eight lines fill rows 8 to 15.
        const int row = 8 + static_cast<int>(i);
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(cells, QString("A%1").arg(row)), lines[i][0]);
        EXPECT_EQ(cell(cells, QString("C%1").arg(row)), lines[i][1]);
        EXPECT_EQ(cell(cells, QString("E%1").arg(row)), lines[i][2]);
    }
    EXPECT_EQ(cell(cells, "B8"), "Đơn vị số 1");
    EXPECT_EQ(cell(cells, "D10"), "Cộng (03=01+02)");
    // The signatures stand eight rows below the last line of the listing.
    EXPECT_EQ(cell(cells, "A23") + "|" + cell(cells, "C23"), "Trần Quản Trị|Lê Thị Kế")
        << "the signatures as the item listing fills them";
    // Tells fitted rows from untouched ones: a fitted row has a height without the custom mark,
    // shown by a missing "!" at the end.
    const auto heights = rowHeights(workbook);
    // Rows 1 to 4 lie above the fitted part and must come out without a height. count() is asked
    // first because a row may have no entry at all.
    for (int row = 1; row < 5; ++row)
        EXPECT_EQ(heights.count(row) ? heights.at(row) : QString(), "") << row;
    // From row 5 on every row with a text is fitted (row 5 is empty here), the headings' fixed height too.
    for (int row = 6; row <= 15; ++row) {
        EXPECT_FALSE(heights.at(row).isEmpty()) << row;
        EXPECT_FALSE(heights.at(row).endsWith('!')) << row;
    }

    // A quarter and a classification: its name, its rows only; a second press writes another file.
    f->spnQui->setValue(3);
    const QString quarter = accept(*f);
    // The name differs from that of the first press, so a workbook the user still has open is not
    // overwritten.
    EXPECT_NE(quarter, workbook);
    EXPECT_TRUE(QFileInfo(workbook).isFile());
    cells = xlsxCells(quarter);
    EXPECT_EQ(cell(cells, "A4"), "Quí 3 năm 2025");
    // Only DV2 has a quarterly amount. Its four lines take rows 8 to 11, so row 12 is blank.
    EXPECT_EQ(cell(cells, "A8"), "DV2");
    EXPECT_EQ(cell(cells, "A12"), "");
    f->spnQui->setValue(0);
    f->findChild<QLineEdit*>("txtMA_LK")->setText("070071");
    cells = xlsxCells(accept(*f));
    EXPECT_EQ(cell(cells, "A5"), "Loại khoản: Giáo dục mầm non");
    EXPECT_EQ(cell(cells, "E10"), "#30");
    EXPECT_EQ(cell(cells, "A12"), "");
}

TEST_F(CheckReportsTest, ListingTextsOfClassificationAndFeeAndPartTwoRows) {
    // Sets both a classification and a fee, which share cell A5 on two lines.
    auto fee = open(60140);
    fee->findChild<QLineEdit*>("txtMA_LK")->setText("070071");
    fee->txtMA_DT->setText("2052");
    auto cells = xlsxCells(accept(*fee));
    // The line break may be stored in either form, so both are turned into "|" before comparing.
    EXPECT_EQ(cell(cells, "A5").replace("\r\n", "|").replace('\n', '|'),
              "Loại khoản: Giáo dục mầm non|Phí, lệ phí: 2052 - Phí kiểm định");
    EXPECT_EQ(cell(cells, "A8"), "DV6");
    EXPECT_EQ(cell(cells, "E8"), "#10");
    fee->findChild<QLineEdit*>("txtMA_LK")->clear();
    cells = xlsxCells(accept(*fee));
    // With the classification cleared the fee text stands alone, without an empty first line.
    EXPECT_EQ(cell(cells, "A5"), "Phí, lệ phí: 2052 - Phí kiểm định");

    auto partTwo = open(60112);
    cells = xlsxCells(accept(*partTwo));
    // Cells are joined to check a row at once: DV1, item 6000, sub-item 6001 and the amount 100.
    EXPECT_EQ(cell(cells, "A8") + cell(cells, "C8") + cell(cells, "D8") + cell(cells, "E8"),
              "DV160006001#100");
    // Row 10 is the item total of DV1. Its sub-item cell is empty, so only the two amounts appear
    // in the joined text.
    EXPECT_EQ(cell(cells, "D10") + cell(cells, "E10") + cell(cells, "F10"), "#150#160");
    // Row 15 is reached after three rows of DV1, two of DV2, one of DV3 and the sub-item row of
    // DV4, so it is the item total of DV4: 10 + 20.
    EXPECT_EQ(cell(cells, "A15") + cell(cells, "E15"), "DV4#30");

    // B06: the classification row hidden and not sent; nothing stored gives the header and no rows.
    auto b06 = open(60170);
    // isHidden() tells that the box itself was hidden, which holds even though the form is never
    // shown.
    EXPECT_TRUE(b06->findChild<QLineEdit*>("txtMA_LK")->isHidden());
    cells = xlsxCells(accept(*b06));
    EXPECT_EQ(cell(cells, "A2"), "BÁO CÁO TÌNH HÌNH SỬ DỤNG KINH PHÍ BẢO HIỂM XÃ HỘI");
    EXPECT_EQ(cell(cells, "A8"), "");
    EXPECT_EQ(cell(cells, "E9"), "Lập, ngày ..... tháng ..... năm .......");
}

TEST_F(CheckReportsTest, ItemListingAsksForTheItemAndTotalsOnTheClient) {
    auto f = open(60212);
    EXPECT_TRUE(f->findChild<QLineEdit*>("txtMA_NKP")->isHidden());
    std::vector<QString> messages;
    // The list is passed because a message is expected here; without it accept() would report the
    // message as a failure.
    EXPECT_TRUE(accept(*f, &messages).isEmpty());
    ASSERT_EQ(messages, std::vector<QString>{"Chưa chọn mục"});
    // The form refuses before it asks the server for anything.
    EXPECT_EQ(fetches_, 0);
    // focusWidget() remembers the child that was given the focus even while the form is not the
    // active window.
    EXPECT_EQ(f->focusWidget(), f->findChild<QLineEdit*>("txtMuc"));
    // The header was filled before the item was asked for.
    EXPECT_EQ(f->OwnTable("Dbf2").RowAt(0)[f->OwnTable("Dbf2").FindField("THOI_GIAN")].toText(), "Năm 2025");

    f->findChild<QLineEdit*>("txtMuc")->setText("6001");
    f->findChild<QLineEdit*>("txtMA_PLP")->setText("2051");
    const QString workbook = accept(*f);
    ASSERT_FALSE(workbook.isEmpty());
    TWzKbmMemTable* rowsTable = f->Statement("tmp");
    ASSERT_NE(rowsTable, nullptr);
    // As many as the arguments that kveth.pbf2muc takes in the test of the item listing functions.
    EXPECT_EQ(rowsTable->Params().size(), 7u);
    const auto cells = xlsxCells(workbook);
    EXPECT_EQ(cell(cells, "A5"), "Mục: 6001");
    EXPECT_EQ(cell(cells, "A6"), "Phí, lệ phí: 2051 - Phí thẩm định");
    // In this workbook the rows start at row 9, one lower than in the per-unit listings, because
    // the fee has row 6 to itself.
    EXPECT_EQ(cell(cells, "A9") + cell(cells, "C9"), "DV5#200");
    // The total comes directly under the last row, here the second row of the table part.
    EXPECT_EQ(cell(cells, "C10"), "#200");
    EXPECT_EQ(cell(cells, "A18"), "Trần Quản Trị");
    // The mark of a custom height is still there, so this form leaves the row heights of its
    // template alone.
    EXPECT_TRUE(rowHeights(workbook).at(8).endsWith('!')) << "no row fit";

    auto all = open(60204);
    all->findChild<QLineEdit*>("txtMuc")->setText("6000");
    const auto totals = xlsxCells(accept(*all));
    EXPECT_EQ(cell(totals, "A6"), "");
    // Three units fill rows 9 to 11 and the totals follow in row 12. The cumulative 220 leaves out
    // DV4, which has no such amount.
    EXPECT_EQ(cell(totals, "C12") + cell(totals, "D12"), "#240#220");
}

TEST_F(CheckReportsTest, ComparisonWorkbookSendsTheChosenReportAndComputesTheDifference) {
    auto f = open(150301);
    auto* group = f->findChild<QWidget*>("ogBC");
    ASSERT_NE(group, nullptr);
    // The buttons are used by position below, and each position must match the entry of the same
    // index in ListingReports::Comparisons.
    const auto items = group->findChildren<QRadioButton*>();
    ASSERT_EQ(items.size(), 5);
    EXPECT_TRUE(items[0]->isChecked());
    const QString workbook = accept(*f);
    ASSERT_FALSE(workbook.isEmpty());
    auto cells = xlsxCells(workbook);
    EXPECT_EQ(cell(cells, "A5"), "Báo cáo B01.1/BCQT");
    EXPECT_EQ(cell(cells, "A18") + cell(cells, "C18") + cell(cells, "D18"), "DV1#150#150");
    EXPECT_EQ(cell(cells, "A20") + cell(cells, "C20") + cell(cells, "D20"), "DV3#5");
    // The difference is written as a formula and not as a number. Each row must refer to its own
    // cells, so a row further down is checked as well.
    EXPECT_EQ(formula(workbook, "E18"), "C18-D18");
    EXPECT_EQ(formula(workbook, "E21"), "C21-D21");
    EXPECT_EQ(cell(cells, "A29"), "Đỗ Lập Biểu");
    const auto heights = rowHeights(workbook);
    EXPECT_TRUE(heights.at(16).endsWith('!')) << "rows above 18 keep their heights";
    EXPECT_FALSE(heights.at(18).isEmpty());

    // Ties the buttons to what is sent: entry 2 must be B015QT, because the press below chooses
    // button 2 and expects the title of B01.5.
    const auto& table = ListingReports::Comparisons("TDCP1_2Form");
    EXPECT_STREQ(table[2].reportCode, "B015QT");
    EXPECT_EQ(table[2].family, 1);
    EXPECT_STREQ(table[4].lineCode, "05");
    items[2]->setChecked(true);
    cells = xlsxCells(accept(*f));
    EXPECT_EQ(cell(cells, "A5"), "Báo cáo B01.5/BCQT");
    EXPECT_EQ(cell(cells, "A18"), "") << "nothing of B01.5 in both parts";

    auto x = open(150302);
    x->findChild<QWidget*>("ogBC")->findChildren<QRadioButton*>()[1]->setChecked(true);
    // The other form has its own table, in which index 1 is B018QT.
    EXPECT_STREQ(ListingReports::Comparisons("TDCP1_2XForm")[1].reportCode, "B018QT");
    cells = xlsxCells(accept(*x));
    EXPECT_EQ(cell(cells, "A5"), "Báo cáo B01.8/BCQT");
    // The amount of DV3 is stored under source K01, which this form prints beside the unit.
    EXPECT_EQ(cell(cells, "A18") + cell(cells, "C18"), "DV3K01");
}

TEST_F(CheckReportsTest, AMissingTemplateWritesNothing) {
    auto f = open(60110);
    // A name that no template root has, set after the form was built so that it counts at the
    // press.
    f->XlsFileTmp = "khongco.xlsx";
    const QStringList before = QDir(OutputFolder::Path()).entryList(QDir::Files);
    std::vector<QString> messages;
    EXPECT_TRUE(accept(*f, &messages).isEmpty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith("Thiếu file : ")) << messages[0].toStdString();
    // The folder must list the same files as before the press, so not even an unfinished workbook
    // may be left there.
    EXPECT_EQ(QDir(OutputFolder::Path()).entryList(QDir::Files), before);
    // The template is looked for before any data is fetched, so a missing one costs no trip to the
    // server.
    EXPECT_EQ(fetches_, 0);
}

// LibreOffice opens every workbook the forms write; the first page of the listing is kept as a picture when
// ZARED4_SCREENSHOT_DIR is set.
TEST_F(CheckReportsTest, LibreOfficeOpensEveryWorkbook) {
    if (FindLibreOffice().isEmpty())
        GTEST_SKIP() << "no LibreOffice";
    std::vector<QString> workbooks;
    for (int rid : {60150, 60112, 60204, 150301, 150302}) {
        auto f = open(rid);
        // Only the item listing has this box, and it refuses to run without an item. The other
        // forms are pressed as they open.
        if (auto* item = f->findChild<QLineEdit*>("txtMuc"))
            item->setText("6000");
        workbooks.push_back(accept(*f));
    }
    // Pairs each workbook with a PDF of the same name beside it.
    std::vector<Conversion> documents;
    for (const QString& workbook : workbooks)
        documents.push_back({workbook, QString(workbook).replace(".xlsx", ".pdf")});
    // One LibreOffice start for all of them: starting it is most of the work.
    ASSERT_NO_THROW(convertAll(documents, "pdf"));
    for (const auto& [workbook, pdf] : documents) {
        SCOPED_TRACE(workbook.toStdString());
        // A page count of at least one shows that the PDF was really written and can be read.
        EXPECT_GE(pdfPages(pdf), 1);
    }
    if (!qEnvironmentVariableIsSet("ZARED4_SCREENSHOT_DIR"))
        return;
    QPdfDocument document;
    document.load(QString(workbooks.front()).replace(".xlsx", ".pdf"));
    document.render(0, QSize(1240, 1754))
        .save(qEnvironmentVariable("ZARED4_SCREENSHOT_DIR") + "/listing.png");
}

TEST(CheckReportRules, SelectionTextsAndClientTotals) {
    struct Case {
        const char* lk;
        const char* dt;
        QString text;
    };
    // The code and the name of the classification are trimmed, so " 070071 " and " Mầm non " give
    // clean text. The line break appears only when both parts are there, and no selection gives an
    // empty text.
    for (const Case& c :
         std::vector<Case>{{"070071", "", "Loại khoản: Mầm non"},
                           {"", "2051", "Phí, lệ phí: 2051 - Phí thẩm định"},
                           {" 070071 ", "2051", "Loại khoản: Mầm non\r\nPhí, lệ phí: 2051 - Phí thẩm định"},
                           {"", "", ""}})
        EXPECT_EQ(ListingReports::SelectionText(c.lk, " Mầm non ", "Phí, lệ phí: ", c.dt, "Phí thẩm định"),
                  c.text);

    // Two rows with a NULL among the cumulative amounts. It is passed over: 1.5 + 2 = 3.5 in the
    // first column and 3 alone in the second.
    TWzKbmMemTable rows;
    FieldDef ps, lk;
    ps.name = "SO_PS";
    ps.type = lk.type = ValueType::Decimal;
    lk.name = "SO_LK";
    rows.LoadRows({ps, lk}, {{Value(Decimal::parse("1.5")), Value()},
                             {Value(Decimal::parse("2")), Value(Decimal::parse("3"))}});
    const auto totals = ListingReports::ItemTotals(rows);
    EXPECT_EQ(totals[0], Decimal::parse("3.5"));
    EXPECT_EQ(totals[1], Decimal::parse("3"));
    // A table without fields or rows gives 0 and does not fail on the missing columns.
    EXPECT_EQ(ListingReports::ItemTotals(TWzKbmMemTable())[0], Decimal());

    // Starts as an empty table without fields; FillDbf2 creates the fields as well as the single
    // header row.
    TWzKbmMemTable dbf2;
    ListingReports::ListingHeader header;
    header.title1 = "  bảng kê ";
    ListingReports::FillDbf2(dbf2, header);
    EXPECT_EQ(dbf2.RowAt(0)[dbf2.FindField("TIEU_DE1")].toText(), "  BẢNG KÊ ");
    // A text that the header does not set stays NULL in the row.
    EXPECT_TRUE(dbf2.RowAt(0)[dbf2.FindField("TIEU_DE")].isNull());
}

} // namespace
