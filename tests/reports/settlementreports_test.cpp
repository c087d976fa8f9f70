// The settlement reports end to end: the report forms fetch through the real application server from the
// report functions of the database, on a fixture of two blocks of three units (and one unit the catalogue
// lacks) whose amounts the test makes and sums itself.
#include "goldenfiles.h"
#include "msgboxrecorder.h"
#include "reportexpectations.h"
#include "serverreporttest.h"
#include "settlementreports.h"
#include "statements.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The units that SetUpUnits places in block K1 (numbers up to 3); a test that filters by K1 sums
// over exactly these, so the two must change together.
const std::set<int> kBlock1 = {1, 2, 3};

// Whole amounts as Decimal, so expected sums are added in the same exact arithmetic as the fetched
// values instead of in floating point.
Decimal money(long long v) {
    return Decimal::fromInt64(v);
}

// Part I of B01.1: its template, the entered lines the fixture fills and seven classifications of three loại.
const std::vector<TemplateLine> kPart1Lines = {
    {"01", "I", "01", "Số dư kinh phí năm trước chuyển sang (01=02+03)", "K", "+02;+03;"},
    {"02", "1", "02", "Kinh phí đã nhận", "C", ""},
    {"03", "2", "03", "Dự toán còn dư ở Kho bạc", "C", ""},
    {"04", "II", "04", "Dự toán được giao trong năm", "C", ""},
    {"05", "III", "05", "Tổng số được sử dụng trong năm (05=01+04)", "K", "+01;+04;"},
    {"09", "IV", "09", "Kinh phí đã sử dụng đề nghị quyết toán", "C", ""},
    {"10", "V", "10", "Số dư kinh phí chuyển sang năm sau (10=05-09)", "K", "+05;-09;"},
};
const std::vector<std::string> kEntered = {"02", "03", "04", "09"};
// The position in this list is the `cls` argument of tien(). The first three digits are the loại
// and the last three the khoản; kColumns must hold each entry plus one total ending in 000 for
// each loại.
const std::vector<std::string> kClassifications = {"070071", "070072", "100101", "100102",
                                                   "100103", "340341", "340342"};
// The columns the function lists: each loại opens with its total.
const std::vector<std::string> kColumns = {"070000", "070071", "070072", "100000", "100101",
                                           "100102", "100103", "340000", "340341", "340342"};

// The stored amount of one cell, with unit, line and classification in separate digits so that a
// misplaced or doubled row changes the sum recognisably. Unit 2, line index 3, class index 4 gives
// 200000 + 3000 + 40 + 1 = 203041. The digits stay apart while `line` is below 100 and `cls` below
// 100; the final 1 keeps the amount from being zero.
Decimal tien(int unit, std::size_t line, std::size_t cls) {
    const long long v =
        unit * 100000LL + static_cast<long long>(line) * 1000 + static_cast<long long>(cls) * 10 + 1;
    // Line index 1 is ma_ct 03, stored negative so that the formulas are also tested on amounts
    // below zero: unit 2, class 0 gives -201001.
    return money(line == 1 ? -v : v);
}

// Tests reach the reports in two ways: request() runs catalogue statements directly and compares
// table rows, while form() and run() click through the real form and compare messages, text and
// pages. Both read the rows SetUp stores, so changing one stored amount usually shifts
// expectations in several tests and in the golden pages.
class SettlementReportsTest : public ServerReportTest {
protected:
    void SetUp() override {
        SetUpUnits();
        PgConnection admin(db_.superuserConninfo());
        // Names for four of the seven classifications; 100103, 340341 and 340342 have amounts but
        // no name here. The names of 071 and 101 are the ones expected in the khoản totals of part
        // II and of F01-01.
        admin.exec(
            "INSERT INTO kveth.dmlk(ma_dv2, nam, ma_hieu, ten_hieu) VALUES "
            "('TH01', 2025, '070071', 'Giáo dục mầm non'), ('TH01', 2025, '070072', 'Giáo dục tiểu học'), "
            "('TH01', 2025, '100101', 'Y tế dự phòng'), ('TH01', 2025, '100102', 'Khám bệnh, chữa bệnh')");
        // Headings are marked K and their items C, tied by ma_hieu1. The name of 6001 here
        // deliberately differs from the text the unit stores in f0101qt, which lets the F01-01
        // test tell which of the two sources a name came from.
        admin.exec("INSERT INTO kveth.dmmucchi(ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, chitiet) VALUES "
                   "('TH01', 2025, '6000', 'Tiền lương', NULL, 'K'), "
                   "('TH01', 2025, '6001', 'Lương theo ngạch, bậc', '6000', 'C'), "
                   "('TH01', 2025, '6003', 'Lương hợp đồng dài hạn', '6000', 'C'), "
                   "('TH01', 2025, '6100', 'Phụ cấp lương', NULL, 'K'), "
                   "('TH01', 2025, '6101', 'Phụ cấp chức vụ', '6100', 'C')");
        // 2051 and 2052 are the fee items B01.4 filters on; 1050 is a heading, the one the b071qt
        // rows are stored under.
        admin.exec("INSERT INTO kveth.dmmucthu(ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, chitiet) VALUES "
                   "('TH01', 2025, '2051', 'Phí thẩm định', NULL, 'C'), "
                   "('TH01', 2025, '2052', 'Phí kiểm định', NULL, 'C'), "
                   "('TH01', 2025, '1050', 'Thu sự nghiệp', NULL, 'K')");
        templates(admin);
        partOne(admin);
        partTwo(admin);
        otherReports(admin);
        StartServer();
        fees_ = codeCatalogue({{"2051", "Phí thẩm định"}, {"2052", "Phí kiểm định"}});
        // Answers 422 for MCHUONG_BC and an empty string for other names. session() copies this
        // function when a form is opened, so a test that wants another answer must assign sysvar_
        // before it calls form().
        sysvar_ = [](const QString& name) { return name == "MCHUONG_BC" ? QString("422") : QString(); };
    }

    // The fixture's own templates in place of whatever the installation seeds.
    static void templates(PgConnection& admin) {
        // The delete comes first because the tests compare whole sets of lines: a seeded line left
        // beside the fixture's would add rows and fail the counts.
        admin.exec(
            "DELETE FROM kveth.dmmaubc_d WHERE ma_bc IN ('B011QT', 'B014QT', 'B013QT', 'B06H1', 'B06H2', "
            "'B061BH', 'B062BH')");
        std::string values;
        for (const char* maBc : {"B011QT", "B014QT"})
            for (const TemplateLine& l : kPart1Lines)
                values += std::string(values.empty() ? "" : ",") + "('" + maBc + "','" + l.maCt + "','" +
                          l.stt + "','" + l.tenHieu + "','" + l.maHieu + "','" + l.chitiet + "'," +
                          (l.congthuc.empty() ? "NULL" : "'" + l.congthuc + "'") + ")";
        admin.exec(
            "INSERT INTO kveth.dmmaubc_d(ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc) VALUES " +
            values);
        // In B06H2 and B062BH the ma_ct and ma_hieu differ (01 against 11, 01 against 35). The B06
        // test reads MA_HIEU and expects 11 and 12, so it would notice ma_ct being returned
        // instead.
        admin.exec(
            "INSERT INTO kveth.dmmaubc_d(ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc) VALUES "
            "('B013QT', '01', 'A', 'Kinh phí được sử dụng (01=02+03)', '01', 'K', '+02;+03;'), "
            "('B013QT', '02', '1', 'Kinh phí năm trước chuyển sang', '02', 'C', NULL), "
            "('B013QT', '03', '2', 'Kinh phí được cấp trong năm', '03', 'C', NULL), "
            "('B013QT', '09', 'B', 'Kinh phí đã sử dụng đề nghị quyết toán', '09', 'C', NULL), "
            "('B06H1', '01', '1', 'Chi lương hưu', '01', 'C', NULL), "
            "('B06H1', '02', '2', 'Chi trợ cấp một lần', '02', 'C', NULL), "
            "('B06H1', '03', NULL, 'Cộng (03=01+02)', '03', 'K', '+01;+02;'), "
            "('B06H2', '01', '1', 'Chế độ ốm đau', '11', 'C', NULL), "
            "('B06H2', '02', '2', 'Chế độ thai sản', '12', 'C', NULL), "
            "('B061BH', '01', '1', 'Kinh phí được cấp', '01', 'C', NULL), "
            "('B062BH', '01', '1', 'Thu quản lý', '35', 'C', NULL)");
    }

    // Part I of B01.1 for every unit and line of the year, a quarter's row the year must not take, and B01.4
    // for two fee items.
    static void partOne(PgConnection& admin) {
        // One VALUES list for 6 units, 4 entered lines and 7 classifications, 168 rows, sent as a
        // single insert. The tuple order must match the alias list v(ma_dv, ma_ct, lk, tien)
        // below.
        std::string values;
        for (int u : kAllUnits)
            for (std::size_t l = 0; l < kEntered.size(); ++l)
                for (std::size_t c = 0; c < kClassifications.size(); ++c)
                    values += std::string(values.empty() ? "" : ",") + "('" + unitCode(u) + "','" +
                              kEntered[l] + "','" + kClassifications[c] + "'," + tien(u, l, c).toString() +
                              ")";
        // The year is stored as qui 0. loai and khoan are cut from the six-digit code, and tien_dv
        // is always tien + 5, so a mix-up of the two amount columns shows as a difference of 5 for
        // each row summed.
        admin.exec(
            "INSERT INTO kveth.b0qtp1(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, loai_khoan, loai, khoan, tien, "
            "tien_dv) "
            "SELECT 'TH01', 2025, 0, v.ma_dv, 'B011QT', v.ma_ct, v.lk, left(v.lk, 3), right(v.lk, 3), "
            "v.tien, "
            "v.tien + 5 FROM (VALUES " +
            values + ") v(ma_dv, ma_ct, lk, tien)");
        admin.exec("INSERT INTO kveth.b0qtp1(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, loai_khoan, tien) VALUES "
                   "('TH01', 2025, 1, 'DV1', 'B011QT', '02', '070071', 7777)");
        admin.exec("INSERT INTO kveth.b014qtp1(ma_dv2, nam, qui, ma_dv, ma_bc, ma_dt, ma_ct, loai_khoan, "
                   "tien) VALUES "
                   "('TH01', 2025, 0, 'DV1', 'B014QT', '2051', '02', '070071', 100), "
                   "('TH01', 2025, 0, 'DV2', 'B014QT', '2052', '02', '070071', 20), "
                   "('TH01', 2025, 0, 'DV2', 'B014QT', '2052', '09', '100101', 3)");
    }

    // Part II of B01.1: the units of block K1 spend 25,000,000, those of K2 500; each item has its heading
    // row.
    static void partTwo(PgConnection& admin) {
        // The K1 rows add up to 10,000,000 + 5,000,000 + 2,000,000 + 3,000,000 + 5,000,000 =
        // 25,000,000. Rows with a null tieu_muc are headings without amounts. The last two rows
        // are decoys, 999 in quarter 1 and 888 under another ma_bc, which must not enter the B01.1
        // year totals.
        admin.exec("INSERT INTO kveth.b0qtp2(ma_dv2, nam, qui, ma_dv, ma_bc, loai_khoan, loai, khoan, muc, "
                   "tieu_muc, "
                   "ma_muc, ten_ct, tong_ps, tong_lk) VALUES "
                   "('TH01', 2025, 0, 'DV1', 'B011QT', '070071', '070', '071', '6000', NULL, '6000', 'Tiền "
                   "lương', NULL, NULL), "
                   "('TH01', 2025, 0, 'DV1', 'B011QT', '070071', '070', '071', '6000', '6001', '6001', "
                   "'Lương theo ngạch, bậc', 10000000, 12000000), "
                   "('TH01', 2025, 0, 'DV1', 'B011QT', '070071', '070', '071', '6000', '6003', '6003', "
                   "'Lương hợp đồng dài hạn', 5000000, NULL), "
                   "('TH01', 2025, 0, 'DV1', 'B011QT', '070071', '070', '071', '6100', NULL, '6100', 'Phụ "
                   "cấp lương', NULL, NULL), "
                   "('TH01', 2025, 0, 'DV1', 'B011QT', '070071', '070', '071', '6100', '6101', '6101', 'Phụ "
                   "cấp chức vụ', 2000000, NULL), "
                   "('TH01', 2025, 0, 'DV2', 'B011QT', '070071', '070', '071', '6000', '6001', '6001', "
                   "'Lương theo ngạch, bậc', 3000000, NULL), "
                   "('TH01', 2025, 0, 'DV2', 'B011QT', '100101', '100', '101', '6000', '6001', '6001', "
                   "'Lương theo ngạch, bậc', 5000000, NULL), "
                   "('TH01', 2025, 0, 'DV4', 'B011QT', '100101', '100', '101', '6000', '6001', '6001', "
                   "'Lương theo ngạch, bậc', 500, NULL), "
                   "('TH01', 2025, 1, 'DV1', 'B011QT', '070071', '070', '071', '6000', '6001', '6001', "
                   "'Lương theo ngạch, bậc', 999, NULL), "
                   "('TH01', 2025, 0, 'DV1', 'B015QT', '070071', '070', '071', '6000', '6001', '6001', "
                   "'Lương theo ngạch, bậc', 888, NULL)");
    }

    // F01-01, B01.3, the B06/BHXH family and B07, a few lines of a few units each.
    static void otherReports(PgConnection& admin) {
        // The amounts are spread over the five source columns with nulls between them, so the line
        // total has to treat null as 0: DV1 gives 1000000 + 200000 + 30000 = 1230000 and DV4 adds
        // 50. The ten_ct of 6001 is the unit's own wording, not the catalogue's.
        admin.exec("INSERT INTO kveth.f0101qt(ma_dv2, nam, qui, ma_dv, loai_kp, loai, khoan, loai_khoan, "
                   "muc, tieu_muc, ten_ct, "
                   "tien1_ps, tien2_ps, tien3_ps, tien4_ps, tien5_ps) VALUES "
                   "('TH01', 2025, 0, 'DV1', '01', '070', '071', '070071', '6000', NULL, 'Tiền lương', NULL, "
                   "NULL, NULL, NULL, NULL), "
                   "('TH01', 2025, 0, 'DV1', '01', '070', '071', '070071', '6000', '6001', 'Lương ngạch bậc "
                   "(đơn vị ghi)', 1000000, NULL, 200000, NULL, 30000), "
                   "('TH01', 2025, 0, 'DV4', '01', '070', '071', '070071', '6000', '6001', 'Lương ngạch bậc "
                   "(đơn vị ghi)', 50, NULL, NULL, NULL, NULL), "
                   "('TH01', 2025, 0, 'DV2', '02', '100', '101', '100101', '6100', '6101', 'Phụ cấp chức "
                   "vụ', NULL, NULL, NULL, 300000, NULL)");
        admin.exec("INSERT INTO kveth.b013qtp1(ma_dv2, nam, qui, ma_dv, ma_ct, chitiet, nannd, ncsnd, ntb, "
                   "nannd_dv, "
                   "ncsnd_dv) VALUES "
                   "('TH01', 2025, 0, 'DV1', '02', 'C', 1000, 2000, NULL, 1100, 2100), "
                   "('TH01', 2025, 0, 'DV1', '03', 'C', 300, NULL, 5, 300, NULL), "
                   "('TH01', 2025, 0, 'DV5', '09', 'C', 40000, 60000, NULL, 40000, 60000), "
                   "('TH01', 2025, 0, 'DV1', '01', 'K', 99, 99, 99, 99, 99)");
        // Four reports share this table and are told apart by ma_bc alone. B06H1 fills so_ps_dv
        // and so_ps, B06H2 leaves so_ps_dv null and fills the so_lk and sn columns instead, so a
        // row read into the wrong report shows up in its nulls.
        admin.exec(
            "INSERT INTO kveth.b06bh(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, chitiet, so_ps_dv, so_ps, so_lk, "
            "sn_ps, sn_lk) VALUES "
            "('TH01', 2025, 0, 'DV1', 'B06H1', '01', 'C', 110, 100, NULL, NULL, NULL), "
            "('TH01', 2025, 0, 'DV1', 'B06H1', '02', 'C', 25, 20, NULL, NULL, NULL), "
            "('TH01', 2025, 0, 'DV1', 'B06H1', '03', 'K', 135, 120, NULL, NULL, NULL), "
            "('TH01', 2025, 0, 'DV4', 'B06H1', '01', 'C', 1000, 1000, NULL, NULL, NULL), "
            "('TH01', 2025, 0, 'DV4', 'B06H1', '03', 'K', 1000, 1000, NULL, NULL, NULL), "
            "('TH01', 2025, 0, 'DV1', 'B06H2', '01', 'C', NULL, 7000, 9000, 3, 5), "
            "('TH01', 2025, 0, 'DV4', 'B06H2', '02', 'C', NULL, 800, 800, 1, 1), "
            "('TH01', 2025, 0, 'DV1', 'B061BH', '01', 'C', 60, 50, NULL, NULL, NULL), "
            "('TH01', 2025, 0, 'DV4', 'B062BH', '01', 'C', 9, 8, NULL, NULL, NULL)");
        // A heading without a figure and two sub-items from units of different blocks: 400 + 25
        // make the 425 that the part II test expects as the item's total.
        admin.exec("INSERT INTO kveth.b061bh2(ma_dv2, nam, qui, ma_dv, ma_bc, loai_khoan, muc, tieu_muc, "
                   "so_ps) VALUES "
                   "('TH01', 2025, 0, 'DV1', 'B061BH2', '370371', '6000', NULL, NULL), "
                   "('TH01', 2025, 0, 'DV1', 'B061BH2', '370371', '6000', '6001', 400), "
                   "('TH01', 2025, 0, 'DV4', 'B061BH2', '370371', '6000', '6003', 25)");
        // Item 1051 of 070071 comes from DV1 and DV4, units of different blocks, so totals over
        // all units have something to add: 1000 + 200 for cot06. DV2 uses two other
        // classifications, which keeps those groups apart.
        admin.exec("INSERT INTO kveth.b071qt(ma_dv2, nam, qui, ma_dv, loai_khoan, loai, khoan, muc, "
                   "tieu_muc, ten_ct, cot06, "
                   "cot07, cot08, cot11, cot13, cot15, cot17) VALUES "
                   "('TH01', 2025, 0, 'DV1', '070071', '070', '071', '1050', NULL, 'Thu sự nghiệp', NULL, "
                   "NULL, NULL, NULL, NULL, NULL, NULL), "
                   "('TH01', 2025, 0, 'DV1', '070071', '070', '071', '1050', '1051', 'Thu học phí', 1000, "
                   "600, 400, 10, 400, 380, 30), "
                   "('TH01', 2025, 0, 'DV4', '070071', '070', '071', '1050', '1051', 'Thu học phí', 200, "
                   "100, 100, NULL, 100, 100, 0), "
                   "('TH01', 2025, 0, 'DV1', '070071', '070', '071', '1050', '1052', 'Thu khác', 50, 50, "
                   "NULL, NULL, NULL, NULL, NULL), "
                   "('TH01', 2025, 0, 'DV2', '070072', '070', '072', '1050', '1051', 'Thu học phí', 70, 30, "
                   "40, NULL, 40, 40, 0), "
                   "('TH01', 2025, 0, 'DV2', '340341', '340', '341', '1050', '1051', 'Thu học phí', 5, 5, "
                   "NULL, NULL, NULL, NULL, NULL)");
        // DV7 is not in the catalogue of units; ma_muc 03 carries two texts.
        admin.exec("INSERT INTO kveth.b072qt(ma_dv2, nam, qui, ma_dv, ma_muc, ten_ct, cot11, cot13, cot15, "
                   "cot17) VALUES "
                   "('TH01', 2025, 0, 'DV1', '01', 'Thu học phí', 10, 400, 380, 30), "
                   "('TH01', 2025, 0, 'DV4', '01', 'Thu học phí', NULL, 100, 100, 0), "
                   "('TH01', 2025, 0, 'DV7', '01', 'Thu học phí', 1, 1, 1, 1), "
                   "('TH01', 2025, 0, 'DV1', '03', 'Thu khác', 5, 5, 5, 5), "
                   "('TH01', 2025, 0, 'DV2', '03', 'Thu khác nữa', 7, 7, 7, 7), "
                   "('TH01', 2025, 2, 'DV1', '01', 'Thu học phí', 2, 2, 2, 2)");
    }

    // The form of catalogue row `rid`, its fee box checked against the fee items.
    std::unique_ptr<ReportForm> form(int rid, bool administrator = true) {
        // The base version is named explicitly because this overload hides it. It fills in units
        // and blocks itself, so only the fee catalogue is passed, in the fourth place. The form
        // gets a plain pointer to fees_, which the fixture keeps alive until the test ends.
        return ServerReportTest::form(rid, administrator, catalogueRow(rid),
                                      {nullptr, nullptr, nullptr, fees_.get(), nullptr});
    }

    // What one click on the form produced. A refused report leaves `rendered`, `pdf` and `text`
    // empty and puts the reason in `messages`, so tests check `messages` first; `pdf` is a file
    // path, not the content.
    struct Run {
        RenderedDocument rendered;
        QString pdf;
        QString text;
        std::vector<QString> messages;
    };

    // Fills the unit, block and quarter boxes and clicks the accept button. Other boxes, such as
    // the fee box, are not touched and must be set before the call. The default quarter 0 means
    // the whole year.
    Run run(ReportForm& f, const char* unit = "", const char* block = "", int quarter = 0) {
        f.txtMA_DV->setText(unit);
        f.txtMA_KHOI->setText(block);
        f.spnQui->setValue(quarter);
        Run result;
        // Set before the click, because the preview is delivered during it; if the form refuses,
        // the hook is not called and `result` keeps its empty document.
        f.PreviewHook = [&](const RenderedDocument& document, const QString& pdf) {
            result.rendered = document;
            result.pdf = pdf;
        };
        // Must exist before the click so that message boxes are recorded while the form runs; the
        // texts are copied out before it goes out of scope.
        MsgBoxRecorder boxes;
        f.cmdChap_Nhan->click();
        for (const auto& request : boxes.requests)
            result.messages.push_back(request.text);
        result.text = renderedText(result.rendered);
        return result;
    }

    // Statements of the catalogue run in one request as the administrator, with the given parameters (the
    // others NULL); the tables as fetched.
    std::vector<std::unique_ptr<TWzKbmMemTable>> request(std::vector<StatementName> names,
                                                         const std::map<std::string, Value>& values) {
        // A session of its own, separate from connection_, so request() can be used with no form
        // open or next to one.
        auto connection = app_->logOn(kUnit2, "QT", kPassword);
        std::vector<std::unique_ptr<TWzKbmMemTable>> tables;
        std::vector<TWzKbmMemTable*> raw;
        // The order of `names` matters: a report function comes first and the statements after it
        // read the rows it left in the same request. Split over two requests, or placed before
        // their function, those statements would not see its rows. Result table i belongs to
        // names[i].
        for (StatementName name : names) {
            tables.push_back(std::make_unique<TWzKbmMemTable>());
            tables.back()->SetStatement(name);
            // A parameter is set only when the statement declares it, so one map can serve
            // functions and line statements that take different parameters.
            for (const auto& [param, value] : values)
                if (Param* p = tables.back()->Params().find(param))
                    p->setValue(value);
            // The plain pointer stays valid while `tables` grows, since the vector moves the
            // unique_ptr and not the table it owns.
            raw.push_back(tables.back().get());
        }
        TWzMultiQueryClient client;
        client.Client = connection.get();
        client.GetMultiQueryData(raw);
        return tables;
    }

    // An empty unit or block becomes a null value, which the statements take as no filter; an
    // empty string would be a code to match. Further parameters, such as pma_dt, are added to the
    // returned map by the test.
    static std::map<std::string, Value> params(const char* unit, const char* block, int quarter = 0,
                                               const char* maBc = "B011QT") {
        return {{"pnam", Value(kYear)},
                {"pqui", Value(quarter)},
                {"pma_dv", *unit ? Value(unit) : Value()},
                {"pma_khoi", *block ? Value(block) : Value()},
                {"pma_bc", Value(maBc)}};
    }

    // Held by the fixture because forms keep a plain pointer to it.
    std::unique_ptr<TWzKbmMemTable> fees_;
};

// Null comes back as a visible marker, so the expected lists can tell a missing figure from 0.00;
// where that difference does not matter, amount() is used instead.
std::string text(const TWzKbmMemTable& table, int row, const char* name) {
    const Value& v = table.RowAt(row)[table.FieldIndex(name)];
    return v.isNull() ? std::string("<null>") : v.toText();
}

// Counts null as zero, for sums and comparisons in which an empty cell and 0 mean the same.
Decimal amount(const TWzKbmMemTable& table, int row, const char* name) {
    const Value& v = table.RowAt(row)[table.FieldIndex(name)];
    return v.isNull() ? Decimal() : v.asDecimal();
}

// The expected grid is calculated here from tien() and compared with the database's result in
// full, for all units, for a block and for one unit, and for both tien and tien_dv.
TEST_F(SettlementReportsTest, PartOneSumsTheChosenUnitsWithLoaiTotalsAndItsColumns) {
    struct Case {
        const char* unit;
        const char* block;
        std::set<int> units;
    };
    for (const Case& c : std::vector<Case>{{"", "", kAllUnits}, {"", "K1", kBlock1}, {"DV5", "", {5}}}) {
        SCOPED_TRACE(std::string(c.unit) + c.block);
        const auto tables = request({Statements::qB0QTP1Function, Statements::qQtLineAmounts,
                                     Statements::qQtColumns, Statements::qQtLines},
                                    params(c.unit, c.block));
        // Expected: each column's sum per entered line, loại totals over their khoản, formulas over them.
        std::map<std::string, std::vector<Decimal>> entered, enteredDv;
        for (std::size_t l = 0; l < kEntered.size(); ++l) {
            std::vector<Decimal> cols(kColumns.size()), colsDv(kColumns.size());
            for (int u : c.units)
                for (std::size_t k = 0; k < kClassifications.size(); ++k)
                    for (std::size_t col = 0; col < kColumns.size(); ++col)
                        if (kColumns[col] == kClassifications[k] ||
                            kColumns[col] == kClassifications[k].substr(0, 3) + "000") {
                            cols[col] += tien(u, l, k);
                            colsDv[col] += tien(u, l, k) + money(5);
                        }
            entered[kEntered[l]] = cols;
            enteredDv[kEntered[l]] = colsDv;
        }
        const auto expected = withFormulas(kPart1Lines, entered, kColumns.size());
        const auto expectedDv = withFormulas(kPart1Lines, enteredDv, kColumns.size());

        const TWzKbmMemTable& amounts = *tables[1];
        std::map<std::pair<std::string, std::string>, std::pair<Decimal, Decimal>> got;
        // Rows with a null LOAI_KHOAN are not cells of the grid and are passed over, otherwise the
        // final count of 7 lines by 10 columns would not hold.
        for (int r = 0; r < amounts.RecordCount(); ++r)
            if (text(amounts, r, "LOAI_KHOAN") != "<null>")
                got[{text(amounts, r, "MA_CT"), text(amounts, r, "LOAI_KHOAN")}] = {
                    amount(amounts, r, "TIEN"), amount(amounts, r, "TIEN_DV")};
        for (const TemplateLine& l : kPart1Lines)
            for (std::size_t col = 0; col < kColumns.size(); ++col) {
                const auto cell = got.find({l.maCt, kColumns[col]});
                // ASSERT rather than EXPECT, because the next two checks read through the
                // iterator.
                ASSERT_NE(cell, got.end()) << l.maCt << " " << kColumns[col];
                EXPECT_EQ(cell->second.first, expected.at(l.maCt)[col]) << l.maCt << " " << kColumns[col];
                EXPECT_EQ(cell->second.second, expectedDv.at(l.maCt)[col]) << l.maCt << " " << kColumns[col];
            }
        EXPECT_EQ(got.size(), kPart1Lines.size() * kColumns.size()) << "no other cell, no quarter's row";

        // The columns: in order, each loại opening with its total, which spans the loại's columns.
        const TWzKbmMemTable& columns = *tables[2];
        ASSERT_EQ(columns.RecordCount(), static_cast<int>(kColumns.size()));
        // The span counts the total column itself: 070000 covers 070000, 070071 and 070072, so 3.
        // Columns that do not open a loại are expected to carry 0.
        const std::map<std::string, int> spans = {{"070000", 3}, {"100000", 4}, {"340000", 3}};
        for (int r = 0; r < columns.RecordCount(); ++r) {
            EXPECT_EQ(text(columns, r, "LOAI_KHOAN"), kColumns[static_cast<std::size_t>(r)]);
            EXPECT_EQ(text(columns, r, "ORD"), std::to_string(r + 1));
            const auto span = spans.find(kColumns[static_cast<std::size_t>(r)]);
            EXPECT_EQ(text(columns, r, "SOKHOANPS"), std::to_string(span == spans.end() ? 0 : span->second));
            EXPECT_EQ(text(columns, r, "TEN_LOAI"),
                      "Loại " + kColumns[static_cast<std::size_t>(r)].substr(0, 3));
        }
        // The lines: every template line once, its total the sum of its loại totals.
        const TWzKbmMemTable& lines = *tables[3];
        ASSERT_EQ(lines.RecordCount(), static_cast<int>(kPart1Lines.size()));
        for (int r = 0; r < lines.RecordCount(); ++r) {
            const auto& cols = expected.at(text(lines, r, "MA_CT"));
            // Positions 0, 3 and 7 of kColumns are the three loại totals. Adding all ten columns
            // would count every amount twice; these positions must follow any change to kColumns.
            EXPECT_EQ(amount(lines, r, "TIEN"), cols[0] + cols[3] + cols[7]) << text(lines, r, "MA_CT");
        }
    }

    // A quarter takes that quarter's rows only.
    const auto quarter =
        request({Statements::qB0QTP1Function, Statements::qQtLineAmounts}, params("", "", 1));
    std::set<std::string> cells;
    for (int r = 0; r < quarter[1]->RecordCount(); ++r)
        if (text(*quarter[1], r, "LOAI_KHOAN") != "<null>")
            cells.insert(text(*quarter[1], r, "MA_CT") + " " + text(*quarter[1], r, "LOAI_KHOAN") + " " +
                         std::to_string(amount(*quarter[1], r, "TIEN").toInt64()));
    EXPECT_EQ(cells, (std::set<std::string>{"02 070000 7777", "02 070071 7777", "01 070000 7777",
                                            "01 070071 7777", "05 070000 7777", "05 070071 7777",
                                            "10 070000 7777", "10 070071 7777"}));
}

// Checks the fee filter on the statements first and then through the form, whose fee box has to
// end up as the pma_dt parameter.
TEST_F(SettlementReportsTest, FeeAndSourceReportsTakeOneItemOrAll) {
    struct Case {
        const char* fee;
        std::map<std::string, long long> cells; // line + classification -> amount
        std::string name;
    };
    const std::vector<Case> cases = {
        {"", {{"02 070071", 120}, {"02 070000", 120}, {"09 100101", 3}, {"09 100000", 3}}, "<null>"},
        {"2052", {{"02 070071", 20}, {"02 070000", 20}, {"09 100101", 3}, {"09 100000", 3}}, "Phí kiểm định"},
        {"2051", {{"02 070071", 100}, {"02 070000", 100}}, "Phí thẩm định"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fee);
        auto values = params("", "", 0, "B014QT");
        values["pma_dt"] = *c.fee ? Value(c.fee) : Value();
        const auto tables = request({Statements::qB014QTP1Function, Statements::qQtLineAmounts}, values);
        std::map<std::string, long long> cells;
        for (int r = 0; r < tables[1]->RecordCount(); ++r) {
            const std::string line = text(*tables[1], r, "MA_CT");
            // Only the entered lines are compared; the formula lines would merely repeat them. The
            // fee name is checked on every row, including those left out here.
            if (text(*tables[1], r, "LOAI_KHOAN") != "<null>" && (line == "02" || line == "09"))
                cells[line + " " + text(*tables[1], r, "LOAI_KHOAN")] =
                    amount(*tables[1], r, "TIEN").toInt64();
            EXPECT_EQ(text(*tables[1], r, "TEN_DT"), c.name);
        }
        EXPECT_EQ(cells, c.cells);
    }

    // The form: six columns a block, the fee box in the object line and its code as pma_dt.
    auto f = form(150140);
    // Set before run(), which fills only the unit, block and quarter boxes.
    f->txtMA_DT->setText("2051");
    const Run r = run(*f);
    ASSERT_TRUE(r.messages.empty()) << r.messages[0].toStdString();
    EXPECT_TRUE(r.text.contains("Phí, lệ phí: 2051 - Phí thẩm định")) << r.text.toStdString();
    EXPECT_TRUE(r.text.contains("Mẫu số B01.4/BCQT"));
    EXPECT_EQ(f->Statement("pdKetQua")->ParamByName("pma_dt").value, Value("2051"));
    const CrossTab& tab = *f->LastCrossTab();
    ASSERT_EQ(tab.columns.size(), 2u);
    EXPECT_EQ(tab.columns[1].key, "070071");
    EXPECT_EQ(tab.table->RowAt(1)[tab.table->FieldIndex("SL2")].asDecimal(), money(100)) << "line 02";
}

TEST_F(SettlementReportsTest, PartTwoTotalsEachKhoanOnceAndSpellsTheTotal) {
    const auto all = request({Statements::qB0QTP2Function, Statements::qQtP2Lines, Statements::qQtP2Total},
                             params("", ""));
    const TWzKbmMemTable& rows = *all[1];
    std::vector<std::string> got;
    for (int r = 0; r < rows.RecordCount(); ++r)
        got.push_back(text(rows, r, "LOAI") + "/" + text(rows, r, "KHOAN") + "/" + text(rows, r, "MUC") +
                      "/" + text(rows, r, "TIEU_MUC") + " " + text(rows, r, "TEN_CT") + " " +
                      text(rows, r, "TIEN1_PS") + " " + text(rows, r, "TIEN1_LK"));
    // Items come before the total of their heading, and the khoản total closes the group. 6001 is
    // 10,000,000 from DV1 plus 3,000,000 from DV2; with 6003 that makes 18,000,000, and with 6100
    // the khoản's 20,000,000. Heading 6000 under 101 must be named although no heading row is
    // stored for that classification.
    const std::vector<std::string> want = {
        "070/071/6000/6001 Lương theo ngạch, bậc 13000000.00 12000000.00",
        "070/071/6000/6003 Lương hợp đồng dài hạn 5000000.00 <null>",
        "070/071/6000/<null> Tiền lương 18000000.00 12000000.00",
        "070/071/6100/6101 Phụ cấp chức vụ 2000000.00 <null>",
        "070/071/6100/<null> Phụ cấp lương 2000000.00 <null>",
        "070/071/<null>/<null> Cộng khoản 071: Giáo dục mầm non 20000000.00 12000000.00",
        "100/101/6000/6001 Lương theo ngạch, bậc 5000500.00 <null>",
        "100/101/6000/<null> Tiền lương 5000500.00 <null>",
        "100/101/<null>/<null> Cộng khoản 101: Y tế dự phòng 5000500.00 <null>",
    };
    EXPECT_EQ(got, want);
    // 20,000,000 + 5,000,500. Items, heading totals and khoản totals each hold the full amount, so
    // summing all rows would give three times this.
    EXPECT_EQ(amount(*all[2], 0, "TONG_TIEN"), money(25000500)) << "the rows without muc, once each";

    // The report: words for the total of the units chosen, and for 0 when nothing is stored.
    struct Case {
        const char* unit;
        const char* block;
        const char* words;
    };
    // DV3 has no part II rows, so its case proves that an empty result still prints a total in
    // words.
    const std::vector<Case> cases = {
        {"", "", "Tổng số tiền (viết bằng chữ): Hai mươi lăm triệu năm trăm đồng./."},
        {"DV3", "", "Tổng số tiền (viết bằng chữ): Không đồng./."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + c.block);
        auto f = form(150112);
        const Run r = run(*f, c.unit, c.block);
        ASSERT_TRUE(r.messages.empty()) << r.messages[0].toStdString();
        EXPECT_TRUE(r.text.contains(c.words)) << r.text.toStdString();
    }
}

// Needs no database or server, hence a plain TEST without the fixture.
TEST(SettlementWords, TotalsInWords) {
    struct Case {
        Value total;
        const char* words;
    };
    // The ending chẵn is expected for 25,000,000 but not for 25,000,500 nor for the negative
    // amount. 24999999.50 is rounded to the whole đồng before it is spelled, and null reads as
    // zero. The twenty-digit amount does not fit in 64 bits, so it is parsed from text, and it
    // gives the overflow message instead of words.
    const std::vector<Case> cases = {
        {Value(Decimal::fromInt64(25000000)), "Hai mươi lăm triệu đồng chẵn./."},
        {Value(Decimal::fromInt64(25000500)), "Hai mươi lăm triệu năm trăm đồng./."},
        {Value(Decimal::parse("24999999.50")), "Hai mươi lăm triệu đồng chẵn./."},
        {Value(), "Không đồng./."},
        {Value(Decimal::fromInt64(-25000000)), "âm hai mươi lăm triệu đồng./."},
        {Value(Decimal::parse("99999999999999999999")), "Số quá lớn"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettlementReports::TotalInWords(c.total).toStdString(), c.words) << c.total.toText();
}

// Two functions feed the same lines statement. They are expected to give the same number of rows,
// and the name of item 6001 is compared in both: the unit's own text from one, the budget
// catalogue's from the other.
TEST_F(SettlementReportsTest, F0101TotalsEveryLevelAndNamesItemsByTheirVariant) {
    const auto stored = request({Statements::qF0101QTFunction, Statements::qF0101QTLines}, params("", ""));
    const auto catalogue =
        request({Statements::qF0101QTMLFunction, Statements::qF0101QTLines}, params("", ""));
    const TWzKbmMemTable& rows = *stored[1];
    std::vector<std::string> got;
    for (int r = 0; r < rows.RecordCount(); ++r)
        got.push_back(text(rows, r, "LOAI_KP") + "/" + text(rows, r, "LOAI") + "/" + text(rows, r, "KHOAN") +
                      "/" + text(rows, r, "MUC") + "/" + text(rows, r, "TIEU_MUC") + " " +
                      text(rows, r, "TEN_CT") + " " + std::to_string(amount(rows, r, "TONG_PS").toInt64()));
    // Here totals stand above their parts, unlike part II of B01.1. Source 01 is 1230000 from DV1
    // plus 50 from DV4, source 02 is 300000, and the first row is their sum, 1530050.
    const std::vector<std::string> want = {
        "<null>/<null>/<null>/<null>/<null> Tổng cộng 1530050",
        "01/<null>/<null>/<null>/<null> I. Kinh phí thường xuyên/tự chủ 1230050",
        "01/070/<null>/<null>/<null> Loại 070 1230050",
        "01/070/071/<null>/<null> Giáo dục mầm non 1230050",
        "01/070/071/6000/<null> Tiền lương 1230050",
        "01/070/071/6000/6001 Lương ngạch bậc (đơn vị ghi) 1230050",
        "02/<null>/<null>/<null>/<null> II. Kinh phí không thường xuyên/không tự chủ 300000",
        "02/100/<null>/<null>/<null> Loại 100 300000",
        "02/100/101/<null>/<null> Y tế dự phòng 300000",
        "02/100/101/6100/<null> Phụ cấp lương 300000",
        "02/100/101/6100/6101 Phụ cấp chức vụ 300000",
    };
    EXPECT_EQ(got, want) << "a source left empty counts 0 in the line total";
    ASSERT_EQ(catalogue[1]->RecordCount(), rows.RecordCount());
    // Row 5 is item 6001, the sixth line of the list above.
    EXPECT_EQ(text(*catalogue[1], 5, "TEN_CT"), "Lương theo ngạch, bậc") << "the budget index's name";
}

TEST_F(SettlementReportsTest, B06ReadsItsTwoReportsFromOneTableInRequestOrder) {
    auto values = params("", "", 0, "B06H1");
    // The same line statement appears twice, and each time it must return the rows of the function
    // just before it. The second result has to be B06H2's lines although pma_bc names B06H1.
    const auto tables = request({Statements::qB06BHFunction, Statements::qQtLineAmounts,
                                 Statements::qB06H2Function, Statements::qQtLineAmounts},
                                values);
    auto lines = [](const TWzKbmMemTable& t) {
        std::vector<std::string> out;
        for (int r = 0; r < t.RecordCount(); ++r)
            out.push_back(text(t, r, "MA_HIEU") + " " + text(t, r, "SO_PS") + " " + text(t, r, "SO_PS_DV") +
                          " " + text(t, r, "SN_PS"));
        return out;
    };
    EXPECT_EQ(lines(*tables[1]),
              (std::vector<std::string>{"01 1100.00 1110.00 <null>", "02 20.00 25.00 <null>",
                                        "03 1120.00 1135.00 <null>"}));
    EXPECT_EQ(lines(*tables[3]),
              (std::vector<std::string>{"11 7000.00 <null> 3.00", "12 800.00 <null> 1.00"}));

    // Through the form: rDS and P2 on one page.
    auto f = form(150170);
    const Run r = run(*f);
    ASSERT_TRUE(r.messages.empty()) << r.messages[0].toStdString();
    // Checked first because indexOf gives -1 for a missing text, and the order check below would
    // then pass without the first part being on the page.
    EXPECT_GE(r.text.indexOf("Chi lương hưu"), 0);
    EXPECT_GT(r.text.indexOf("Chế độ ốm đau"), r.text.indexOf("Chi lương hưu"));
}

// B06.1 part II keeps a row for every sub-item of every item the editor made: only the sub-items with a
// figure, and the totals of the items holding them, are printed.
TEST_F(SettlementReportsTest, B061PartTwoPrintsOnlyTheItemsWithFigures) {
    PgConnection admin(db_.superuserConninfo());
    // Adds the rows that must not print: sub-item 6002 with null, and item 6100 whose only
    // sub-item holds 0. Null and 0 both count as no figure, so 6100 loses its total line as well.
    admin.exec(
        "INSERT INTO kveth.b061bh2(ma_dv2, nam, qui, ma_dv, ma_bc, loai_khoan, muc, tieu_muc, so_ps) VALUES "
        "('TH01', 2025, 0, 'DV1', 'B061BH2', '370371', '6000', '6002', NULL), "
        "('TH01', 2025, 0, 'DV1', 'B061BH2', '370371', '6100', NULL, NULL), "
        "('TH01', 2025, 0, 'DV1', 'B061BH2', '370371', '6100', '6101', 0)");
    const auto tables = request({Statements::qB061BH2Function, Statements::qB061BH2Lines}, params("", ""));
    std::vector<std::string> rows;
    for (int r = 0; r < tables[1]->RecordCount(); ++r)
        rows.push_back(text(*tables[1], r, "MUC") + " " + text(*tables[1], r, "TIEU_MUC") + " " +
                       text(*tables[1], r, "TIEN1_PS"));
    EXPECT_EQ(rows, (std::vector<std::string>{"6000 6001 400.00", "6000 6003 25.00", "6000 <null> 425.00"}));
}

TEST_F(SettlementReportsTest, B072SumsTheStoredLinesOfTheChosenUnits) {
    struct Case {
        const char* what;
        const char* unit;
        const char* block;
        int quarter;
        std::vector<std::string> lines;
    };
    // The block case keeps DV4's null in cot11 apart from its 0 in cot17. For all units cot13 is
    // 400 + 100 = 500; DV7 would make it 501, but it is not in the catalogue of units. Lines with
    // one ma_muc and different texts stay separate, so 03 appears twice.
    const std::vector<Case> cases = {
        {"a unit",
         "DV1",
         "",
         0,
         {"01 Thu học phí 10.00 400.00 380.00 30.00", "03 Thu khác 5.00 5.00 5.00 5.00"}},
        {"a block", "", "K2", 0, {"01 Thu học phí <null> 100.00 100.00 0.00"}},
        {"all units of the catalogue",
         "",
         "",
         0,
         {"01 Thu học phí 10.00 500.00 480.00 30.00", "03 Thu khác 5.00 5.00 5.00 5.00",
          "03 Thu khác nữa 7.00 7.00 7.00 7.00"}},
        {"a quarter", "", "", 2, {"01 Thu học phí 2.00 2.00 2.00 2.00"}},
        {"nothing stored", "DV3", "", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This statement reads the stored table by itself, so no function goes before it in the
        // request.
        const auto tables = request({Statements::qB072QTLines}, params(c.unit, c.block, c.quarter));
        std::vector<std::string> lines;
        for (int r = 0; r < tables[0]->RecordCount(); ++r)
            lines.push_back(text(*tables[0], r, "MA_MUC") + " " + text(*tables[0], r, "TEN_CT") + " " +
                            text(*tables[0], r, "COT11") + " " + text(*tables[0], r, "COT13") + " " +
                            text(*tables[0], r, "COT15") + " " + text(*tables[0], r, "COT17"));
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(SettlementReportsTest, UnitChecksFollowEachForm) {
    struct Case {
        int rid;
        bool refused;
    };
    // Run as the ordinary user with no unit entered: the first two forms print for all units, the
    // others insist on a unit. The administrator is not held to this, which is why the other tests
    // can run the same forms with an empty unit.
    for (const Case& c : std::vector<Case>{{150110, false},
                                           {40022, false},
                                           {150112, true},
                                           {150130, true},
                                           {150170, true},
                                           {150180, true},
                                           {150182, true},
                                           {150140, true}}) {
        SCOPED_TRACE(c.rid);
        // Gives KT the right to the report before the form is opened, so that the outcome depends
        // on the unit check and not on a missing permission.
        grant(c.rid);
        auto f = form(c.rid, false);
        const Run r = run(*f);
        if (c.refused) {
            // Ends the test if the count is wrong, since the next line reads the first message.
            ASSERT_EQ(r.messages.size(), 1u);
            EXPECT_EQ(r.messages[0], "Chưa chọn đơn vị");
            EXPECT_TRUE(r.rendered.pages.empty());
        } else {
            EXPECT_TRUE(r.messages.empty()) << r.messages[0].toStdString();
            EXPECT_FALSE(r.rendered.pages.empty());
        }
    }
}

TEST_F(SettlementReportsTest, EveryFamilyPrintsItsGoldenPages) {
    struct Case {
        int rid;
        const char* unit;
        const char* block;
    };
    // The golden pages are stored under the rid alone, so a rid can appear here only once; a
    // second selection of the same report would need a name of its own. 150112 is run for block
    // K1, whose total is the round 25,000,000.
    const std::vector<Case> cases = {{150110, "", ""}, {150112, "", "K1"}, {150032, "", ""},
                                     {150130, "", ""}, {150170, "", ""},   {150180, "", ""},
                                     {150172, "", ""}, {150174, "", ""},   {150182, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rid);
        auto f = form(c.rid);
        const Run r = run(*f, c.unit, c.block);
        ASSERT_TRUE(r.messages.empty()) << r.messages[0].toStdString();
        expectGolden(QString::number(c.rid), renderedPages(r.rendered));
        // the printout itself, for looking at when ZARED4_SCREENSHOT_DIR names a folder
        if (qEnvironmentVariableIsSet("ZARED4_SCREENSHOT_DIR"))
            QFile::copy(r.pdf, qEnvironmentVariable("ZARED4_SCREENSHOT_DIR") + "/" + QString::number(c.rid) +
                                   ".pdf");
    }
}

} // namespace
