// The approval notices end to end: the notice forms fetch through the real application server from the
// settlement report functions, on a small fixture whose figures the test sums itself, and the workbooks they
// write are read back cell by cell.
#include "approvalnotice.h"
#include "documentconverter.h"
#include "listingreports.h"
#include "msgboxrecorder.h"
#include "producedfiles.h"
#include "serverreporttest.h"
#include "statements.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

// Part I of B01.1 (lines 02, 03 and 09 entered, 01 their sum) over two loại: 070 with khoản 071, and 100
// whose amounts are kept on the loại itself, so three columns: Loại 070 (total, khoản 071), Loại 100 (total).
const std::vector<std::string> kEntered = {"02", "03", "09"};
// Three digits of loại, then three of khoản, cut apart by left() and right() in the insert below.
// 100000 gives loại 100 with khoản 000.
const std::vector<std::string> kClasses = {"070071", "100000"};

Decimal amount(int unit, std::size_t line, std::size_t cls) {
    return Decimal::fromInt64(unit * 1000000LL + static_cast<long long>(line) * 10000 +
                              static_cast<long long>(cls) * 100 + 7);
}
// Stored as tien_dv beside amount() as tien. It lies 3 higher, so a column that takes one for the
// other is off by 3 for each amount summed.
Decimal unitAmount(int unit, std::size_t line, std::size_t cls) {
    return amount(unit, line, cls) + Decimal::fromInt64(3);
}

// Fills the tables, starts the server, then lets each test call run(), which builds a form, clicks
// and reads the workbook back. form_, fetches_ and opened_ describe the latest run, so a test that
// runs two notices looks at them before the next one starts.
class ApprovalNoticesTest : public ServerReportTest {
protected:
    void SetUp() override {
        SetUpUnits();
        PgConnection admin(db_.superuserConninfo());
        // The catalogue lines already there for these notices go first, so that the ones inserted
        // next are the whole list and row positions can be foretold.
        admin.exec(
            "DELETE FROM kveth.dmmaubc_d WHERE ma_bc IN ('B011QT', 'B013QT', 'B06H1', 'B06H2', 'B061BH', "
            "'B062BH')");
        admin.exec(
            "INSERT INTO kveth.dmmaubc_d(ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc) VALUES "
            "('B011QT', '01', 'I', 'Số dư kinh phí năm trước chuyển sang (01=02+03)', '01', 'K', "
            "'+02;+03;'), "
            "('B011QT', '02', '1', 'Kinh phí đã nhận', '02', 'C', NULL), "
            "('B011QT', '03', '2', 'Dự toán còn dư ở Kho bạc', '03', 'C', NULL), "
            "('B011QT', '09', 'IV', 'Kinh phí đã sử dụng đề nghị quyết toán', '09', 'C', NULL), "
            "('B013QT', '01', 'A', 'Kinh phí được sử dụng (01=02+03)', '01', 'K', '+02;+03;'), "
            "('B013QT', '02', '1', 'Kinh phí năm trước chuyển sang', '02', 'C', NULL), "
            "('B013QT', '03', '2', 'Kinh phí được cấp trong năm', '03', 'C', NULL), "
            "('B013QT', '09', 'B', 'Kinh phí đã sử dụng đề nghị quyết toán', '09', 'C', NULL), "
            "('B06H1', '01', '1', 'Kinh phí được cấp', '01', 'C', NULL), "
            "('B06H2', '01', '1', 'Chế độ ốm đau', '11', 'C', NULL), "
            "('B06H2', '02', '2', 'Chế độ thai sản', '12', 'C', NULL), "
            "('B06H2', '03', NULL, 'Cộng (13=11+12)', '13', 'K', '+11;+12;'), "
            "('B061BH', '01', '1', 'Kinh phí được cấp', '01', 'C', NULL), "
            "('B062BH', '01', '1', 'Chi khám bệnh, chữa bệnh', '34', 'C', NULL), "
            "('B062BH', '02', '2', 'Tổng số quyết toán chi', '35', 'C', NULL)");
        std::string values;
        // Two units, three lines and two classes make twelve rows; the comma goes in front of each
        // row but the first. DV2's rows are there to show up if a notice for DV1 reads them.
        for (int unit : {1, 2})
            for (std::size_t l = 0; l < kEntered.size(); ++l)
                for (std::size_t c = 0; c < kClasses.size(); ++c)
                    values += std::string(values.empty() ? "" : ",") + "('" + unitCode(unit) + "','" +
                              kEntered[l] + "','" + kClasses[c] + "'," + amount(unit, l, c).toString() + "," +
                              unitAmount(unit, l, c).toString() + ")";
        admin.exec(
            "INSERT INTO kveth.b0qtp1(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, loai_khoan, loai, khoan, tien, "
            "tien_dv) SELECT 'TH01', 2025, 0, v.ma_dv, 'B011QT', v.ma_ct, v.lk, left(v.lk, 3), right(v.lk, "
            "3), "
            "v.tien, v.tien_dv FROM (VALUES " +
            values + ") v(ma_dv, ma_ct, lk, tien, tien_dv)");
        // DV1's two sub-items add up to 15,000,000, the total spelled in its notice. DV2's 777
        // would turn that into 15,000,777 if units were mixed.
        admin.exec("INSERT INTO kveth.b0qtp2(ma_dv2, nam, qui, ma_dv, ma_bc, loai_khoan, loai, khoan, muc, "
                   "tieu_muc, "
                   "ma_muc, ten_ct, tong_ps) VALUES "
                   "('TH01', 2025, 0, 'DV1', 'B011QT', '070071', '070', '071', '6000', '6001', '6001', "
                   "'Lương theo ngạch, bậc', 10000000), "
                   "('TH01', 2025, 0, 'DV1', 'B011QT', '070071', '070', '071', '6000', '6003', '6003', "
                   "'Lương hợp đồng dài hạn', 5000000), "
                   "('TH01', 2025, 0, 'DV2', 'B011QT', '070071', '070', '071', '6000', '6001', '6001', "
                   "'Lương theo ngạch, bậc', 777)");
        // DV1's B01.3 figures equal its own; DV2's differ by 1 on line 09.
        admin.exec(
            "INSERT INTO kveth.b013qtp1(ma_dv2, nam, qui, ma_dv, ma_ct, chitiet, nannd, ncsnd, nannd_dv, "
            "ncsnd_dv) VALUES "
            "('TH01', 2025, 0, 'DV1', '02', 'C', 1000, 2000, 1000, 2000), "
            "('TH01', 2025, 0, 'DV1', '09', 'C', 40000, 60000, 40000, 60000), "
            "('TH01', 2025, 0, 'DV2', '09', 'C', 40000, 60000, 39999, 60000)");
        // The rows sit in different periods: quarter 2 for B06, quarter 3 for B061BH, 0 for the
        // whole year in B062BH. The K line of B06H2 repeats 7,000 + 800 = 7,800, so counting it
        // along with its parts would give 15,600.
        admin.exec(
            "INSERT INTO kveth.b06bh(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, chitiet, so_ps, so_lk) VALUES "
            "('TH01', 2025, 2, 'DV1', 'B06H1', '01', 'C', 100, 300), "
            "('TH01', 2025, 2, 'DV1', 'B06H2', '01', 'C', 7000, 9000), "
            "('TH01', 2025, 2, 'DV1', 'B06H2', '02', 'C', 800, 800), "
            "('TH01', 2025, 2, 'DV1', 'B06H2', '03', 'K', 7800, 9800), "
            "('TH01', 2025, 2, 'DV2', 'B06H2', '01', 'C', 5, 5), "
            "('TH01', 2025, 3, 'DV1', 'B061BH', '01', 'C', 50, NULL), "
            "('TH01', 2025, 0, 'DV1', 'B062BH', '01', 'C', 8, NULL), "
            "('TH01', 2025, 0, 'DV1', 'B062BH', '02', 'C', 12000, NULL)");
        // 400 + 25 = 425 is the total B06.1 spells; the 50 on its first part stands apart from it.
        admin.exec(
            "INSERT INTO kveth.b061bh2(ma_dv2, nam, qui, ma_dv, ma_bc, loai_khoan, muc, tieu_muc, so_ps) "
            "VALUES ('TH01', 2025, 3, 'DV1', 'B061BH2', '370371', '6000', '6001', 400), "
            "('TH01', 2025, 3, 'DV1', 'B061BH2', '370371', '6000', '6003', 25)");
        StartServer();
        // Answers for the system variables; a name outside the map gives an empty string, the same
        // as storedSysvars() does.
        sysvar_ = [](const QString& name) {
            static const std::map<QString, QString> values = {
                {"M_NLB", "Người lập biểu"},          {"M_TEN_NLB", "Lê Văn Lập"},
                {"M_KTT", "Kế toán trưởng"},          {"M_TEN_KTT", "Phạm Thị Kế"},
                {"M_TTDV", "Trưởng phòng"},           {"M_TEN_TTDV", "Hoàng Văn Đốc"},
                {"M_TEN_CQ2", "Bảo hiểm xã hội tỉnh"}};
            const auto it = values.find(name);
            return it == values.end() ? QString() : it->second;
        };
        // The opener is one function object shared by the whole process. The replacement notes the
        // path and starts no program, and the former one is kept for TearDown.
        previousOpener_ = ApprovalNotices::OpenHook();
        ApprovalNotices::OpenHook() = [this](const QString& file) { opened_.push_back(file); };
    }
    // The replacement captures this, so it must not outlive the fixture; a later test in this file
    // also calls the opener it puts back.
    void TearDown() override { ApprovalNotices::OpenHook() = previousOpener_; }

    // file, cells and sheet stay empty unless exactly one workbook was opened, so a test has to
    // check file or messages before it trusts the cells.
    struct Run {
        std::map<QString, QString> cells;
        QString sheet; // the sheet's XML
        QString file;
        std::vector<QString> messages;
    };

    // The notice of `rid` for a unit (and a quarter), as the administrator unless said otherwise; the
    // workbook it opened, read back.
    Run run(int rid, const char* unit, int quarter = 0, bool administrator = true, const QString& xls = {}) {
        CatalogueRow row = catalogueRow(rid);
        PgConnection admin(db_.superuserConninfo());
        row.xls = xls.isEmpty()
                      ? QString::fromStdString(
                            admin.exec("SELECT xls FROM kveth.baocao WHERE rid = $1", {std::to_string(rid)})
                                .value(0, 0))
                      : xls;
        form_ = form(rid, administrator, row);
        // Zeroed once the form is made, so the count covers what the button fetches.
        fetches_ = 0;
        form_->txtMA_DV->setText(unit);
        // A whole-year notice keeps its quarter box disabled, and quarter is then left out of
        // account.
        if (form_->spnQui->isEnabled())
            form_->spnQui->setValue(quarter);
        opened_.clear();
        MsgBoxRecorder boxes;
        form_->cmdChap_Nhan->click();
        Run result;
        for (const auto& request : boxes.requests)
            result.messages.push_back(request.text);
        if (opened_.size() == 1) {
            result.file = opened_.front();
            result.cells = xlsxCells(result.file);
            result.sheet = QString::fromUtf8(zipEntry(result.file, "xl/worksheets/sheet1.xml"));
        }
        return result;
    }

    // The row of the first cell of column `column` that reads `text`; 0 when none does.
    static int rowOf(const Run& r, const QString& column, const QString& text) {
        // Rows 1 to 499 are searched for the exact text. 0 is no row of a sheet, so a test can
        // write EXPECT_GT(row, 0); a longer sheet needs a higher bound.
        for (int row = 1; row < 500; ++row)
            if (const auto it = r.cells.find(column + QString::number(row));
                it != r.cells.end() && it->second == text)
                return row;
        return 0;
    }
    // A cell that is absent reads the same as an empty one, so comparing with "" accepts both.
    static QString cell(const Run& r, const QString& ref) {
        const auto it = r.cells.find(ref);
        return it == r.cells.end() ? QString() : it->second;
    }
    // A number cell as an amount (its scale aside); none for a text or an empty cell.
    static std::optional<Decimal> amountAt(const Run& r, const QString& ref) {
        // xlsxCells marks a number by a leading #, which is cut off before parsing: #7800 becomes
        // 7800, while the text 7800 gives nothing.
        const QString v = cell(r, ref);
        if (!v.startsWith('#'))
            return std::nullopt;
        return Decimal::parse(v.mid(1).toStdString());
    }

    // The system variables TH01 keeps for 2025, read through the server as the program reads them.
    std::function<QString(const QString&)> storedSysvars() {
        const auto connection = app_->logOn(kUnit2, "QT", kPassword);
        TWzKbmMemTable query;
        query.SetStatement(Statements::qSysvar);
        query.ParamByName("PMA_DV2").setValue(std::string(kUnit2));
        query.ParamByName("PNAM").setValue(kYear);
        TWzMultiQueryClient client;
        client.Client = connection.get();
        client.GetMultiQueryData({&query});
        std::map<QString, QString> values;
        const int name = query.FieldIndex("VARNAME"), value = query.FieldIndex("VARVALUE");
        for (int i = 0; i < query.RecordCount(); ++i)
            values[QString::fromStdString(query.RowAt(i)[name].toText())] =
                QString::fromStdString(query.RowAt(i)[value].toText());
        // The map is captured by value, since the query and the connection end with this function
        // while the result is kept in sysvar_.
        return [values](const QString& variable) {
            const auto it = values.find(variable);
            return it == values.end() ? QString() : it->second;
        };
    }

    std::unique_ptr<ReportForm> form_;
    std::vector<QString> opened_;
    ApprovalNotices::NoticeOpener previousOpener_;
};

TEST_F(ApprovalNoticesTest, B011CrossTabsPartOneByLoaiListsPartTwoAndSpellsTheTotal) {
    const Run r = run(150016, "DV1");
    ASSERT_TRUE(r.messages.empty()) << r.messages.front().toStdString();
    ASSERT_FALSE(r.file.isEmpty());
    EXPECT_EQ(fetches_, 2) << "part I and part II are two requests";
    EXPECT_FALSE(form_->spnQui->isEnabled()) << "a whole year's notice";
    EXPECT_TRUE(QFileInfo(r.file).fileName().contains(QRegularExpression("^T[A-Z]{19}\\.xlsx$")));

    EXPECT_EQ(cell(r, "A1"), "Phòng Kế hoạch");
    EXPECT_EQ(cell(r, "A7"), "Năm 2025");
    EXPECT_EQ(cell(r, "A8"), "Đơn vị được thông báo: Đơn vị số 1");
    EXPECT_EQ(rowOf(r, "A",
                    "        Sau khi thẩm định báo cáo quyết toán chi nguồn kinh phí hoạt động thường xuyên "
                    "năm 2025 của Đơn vị số 1;"),
              13);
    EXPECT_EQ(cell(r, "A14"),
              "       Phòng Kế hoạch thông báo phê duyệt quyết toán chi nguồn kinh phí hoạt động "
              "thường xuyên năm 2025 của Đơn vị số 1 như sau:");

    // The loại headings over their columns: Loại 070 over its total and khoản 071, Loại 100 alone.
    EXPECT_EQ(cell(r, "F16"), "Loại 070");
    EXPECT_EQ(cell(r, "G16"), "");
    EXPECT_EQ(cell(r, "H16"), "Loại 100");
    EXPECT_EQ(cell(r, "F17"), "Tổng số");
    EXPECT_EQ(cell(r, "G17"), "Khoản 071");
    EXPECT_EQ(cell(r, "H17"), "Tổng số");
    EXPECT_TRUE(r.sheet.contains("<mergeCell ref=\"F16:G16\"/>"));
    // No merge may start at G to Z in row 16: Loại 100 has a single column, and F16:G16 is the one
    // heading that spans two.
    EXPECT_FALSE(r.sheet.contains(QRegularExpression("<mergeCell ref=\"[G-Z]16:")));

    // Lines 01 (02 + 03), 02, 03, 09 from row 18; the columns of DV1 only, the totals over the loại.
    const auto line = [](std::size_t entered, std::size_t cls, auto of) { return of(1, entered, cls); };
    for (std::size_t l = 0; l < 4; ++l) {
        SCOPED_TRACE(l);
        const QString row = QString::number(18 + l);
        const auto value = [&](std::size_t cls, auto of) {
            return l == 0 ? line(0, cls, of) + line(1, cls, of) : line(l - 1, cls, of);
        };
        const Decimal c070 = value(0, amount), c100 = value(1, amount);
        EXPECT_EQ(cell(r, "C" + row), l == 0 ? "01" : QString::fromStdString(kEntered[l - 1]));
        EXPECT_EQ(amountAt(r, "D" + row), value(0, unitAmount) + value(1, unitAmount));
        EXPECT_EQ(amountAt(r, "E" + row), c070 + c100);
        EXPECT_EQ(amountAt(r, "F" + row), c070);
        EXPECT_EQ(amountAt(r, "G" + row), c070);
        EXPECT_EQ(amountAt(r, "H" + row), c100);
    }

    // Part II: the sub-items, the item's total, the khoản's total, under its heading row.
    const int heading = rowOf(r, "A", "Loại");
    ASSERT_GT(heading, 21);
    const std::vector<std::pair<QString, long long>> partTwo = {{"Lương theo ngạch, bậc", 10000000},
                                                                {"Lương hợp đồng dài hạn", 5000000},
                                                                {"", 15000000},
                                                                {"Cộng khoản 071", 15000000}};
    for (std::size_t i = 0; i < partTwo.size(); ++i) {
        const QString row = QString::number(heading + 1 + static_cast<int>(i));
        // startsWith("") holds for whatever text, so the third row, the item's total, is checked
        // by its amount alone.
        EXPECT_TRUE(cell(r, "B" + row).startsWith(partTwo[i].first)) << cell(r, "B" + row).toStdString();
        EXPECT_EQ(amountAt(r, "E" + row), Decimal::fromInt64(partTwo[i].second));
    }
    EXPECT_EQ(cell(r, "A" + QString::number(heading + 5)), "");
    // The words anchor the rest of the block: their caption is one row up and the figure one row
    // down in column C.
    const int words = rowOf(r, "A", "Mười lăm triệu đồng chẵn./.");
    ASSERT_GT(words, 0);
    EXPECT_EQ(cell(r, "A" + QString::number(words - 1)),
              "Ấn định số quyết toán năm 2025 là (viết bằng chữ):");
    EXPECT_EQ(amountAt(r, "C" + QString::number(words + 1)), Decimal::fromInt64(15000000));
    EXPECT_GT(rowOf(r, "A",
                    "Ấn định giá trị nguyên liệu, vật liệu, công cụ, dụng cụ đã sử dụng năm 2025 là (viết "
                    "bằng chữ):"),
              words);
    EXPECT_GT(rowOf(r, "A", "Lê Văn Lập"), words);
}

TEST_F(ApprovalNoticesTest, B013TakesTheDifferenceTemplateOnlyWhenTheFiguresDiffer) {
    const Run same = run(150019, "DV1");
    ASSERT_TRUE(same.messages.empty()) << same.messages.front().toStdString();
    EXPECT_EQ(fetches_, 1);
    // The words stand right under their caption. If both were missing this would compare 0 with 1
    // and still fail.
    EXPECT_EQ(rowOf(same, "A", "Một trăm nghìn đồng chẵn./."), rowOf(same, "A",
                                                                     "Ấn định số quyết toán năm 2025 là "
                                                                     "(viết bằng chữ):") +
                                                                   1);
    // rowOf gives 0 for an absent text and never less, so a sum of 0 means that neither column has
    // the heading.
    EXPECT_EQ(rowOf(same, "D", "Chênh lệch") + rowOf(same, "J", "Chênh lệch"), 0);
    EXPECT_EQ(rowOf(same, "A",
                    "        Sau khi thẩm định báo cáo quyết toán chi kinh phí mật phí năm 2025 của Đơn "
                    "vị số 1;"),
              13);

    const Run differ = run(150019, "DV2");
    ASSERT_TRUE(differ.messages.empty()) << differ.messages.front().toStdString();
    const int heading = rowOf(differ, "J", "Chênh lệch");
    ASSERT_GT(heading, 0) << "the template of differences";
    const QString line09 = QString::number(rowOf(differ, "C", "09"));
    EXPECT_EQ(amountAt(differ, "J" + line09), Decimal::fromInt64(1));
    EXPECT_EQ(amountAt(differ, "G" + line09), Decimal::fromInt64(100000));
    EXPECT_GT(rowOf(differ, "A", "Một trăm nghìn đồng chẵn./."), 0);
}

TEST_F(ApprovalNoticesTest, B013WithoutLine09SaysSoAndSpellsNothing) {
    // The line leaves the catalogue while its figures stay in b013qtp1. One message is raised, yet
    // the workbook is still written, with zero in words.
    PgConnection(db_.superuserConninfo())
        .exec("DELETE FROM kveth.dmmaubc_d WHERE ma_bc = 'B013QT' AND ma_ct = '09'");
    const Run r = run(150019, "DV1");
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "Không tìm thấy chỉ tiêu 09");
    EXPECT_GT(rowOf(r, "A", "Không đồng./."), 0);
}

TEST_F(ApprovalNoticesTest, B06SumsTheDetailLinesOfItsSecondPartForTheQuarter) {
    const Run r = run(150021, "DV1", 2);
    ASSERT_TRUE(r.messages.empty()) << r.messages.front().toStdString();
    EXPECT_EQ(fetches_, 2);
    EXPECT_TRUE(form_->spnQui->isEnabled());
    EXPECT_EQ(cell(r, "A7"), "Quí 2 năm 2025");
    EXPECT_EQ(cell(r, "A1"), "Phòng Kế hoạch");
    // 7,000 + 800 of the 'C' lines; the computed line 13 is not counted again.
    const int words = rowOf(r, "A", "Bảy nghìn tám trăm đồng./.");
    ASSERT_GT(words, 0);
    // The quarter's 7,800 comes first, then the accumulated 9,000 + 800 = 9,800 under it.
    EXPECT_EQ(amountAt(r, "C" + QString::number(words + 1)), Decimal::fromInt64(7800));
    EXPECT_EQ(amountAt(r, "C" + QString::number(words + 2)), Decimal::fromInt64(9800));
    EXPECT_GT(
        rowOf(r, "A",
              "        Sau khi thẩm định báo cáo tổng hợp tình hình kinh phí và quyết toán kinh phí chi "
              "chế độ BHXH năm 2025 của Đơn vị số 1;"),
        0);
    const int part2 = rowOf(r, "B", "Chế độ thai sản");
    ASSERT_GT(part2, 0);
    EXPECT_EQ(amountAt(r, "D" + QString::number(part2)), Decimal::fromInt64(800));
    EXPECT_EQ(amountAt(r, "D" + QString::number(rowOf(r, "B", "Kinh phí được cấp"))),
              Decimal::fromInt64(100));
}

TEST_F(ApprovalNoticesTest, B061AndB062NameTheirOwnApprovingBodyAndTheirTotals) {
    const Run b061 = run(150022, "DV1", 3);
    ASSERT_TRUE(b061.messages.empty()) << b061.messages.front().toStdString();
    // The head of the sheet comes from M_TEN_CQ2, while the sentence further down still names
    // Phòng Kế hoạch.
    EXPECT_EQ(cell(b061, "A1"), "Bảo hiểm xã hội tỉnh");
    EXPECT_EQ(cell(b061, "A7"), "Quí 3 năm 2025");
    EXPECT_GT(rowOf(b061, "A",
                    "       Phòng Kế hoạch thông báo phê duyệt quyết toán chi nguồn kinh phí chi quản lý "
                    "BHXH quí 3 năm 2025 của Đơn vị số 1 như sau:"),
              0);
    EXPECT_GT(rowOf(b061, "A", "Bốn trăm hai mươi lăm đồng./."), 0);

    const Run b062 = run(150023, "DV1");
    ASSERT_TRUE(b062.messages.empty()) << b062.messages.front().toStdString();
    EXPECT_EQ(fetches_, 1);
    const int words = rowOf(b062, "A", "Mười hai nghìn đồng chẵn./.");
    ASSERT_GT(words, 0) << "line 35 alone";
    EXPECT_EQ(cell(b062, "A" + QString::number(words - 1)),
              "Ấn định số quyết toán năm 2025 là (viết bằng chữ):");
    EXPECT_EQ(amountAt(b062, "C" + QString::number(words + 1)), Decimal::fromInt64(12000));
}

// Every notice signs off with the head of the approving unit, the preparer and the chief accountant, each
// title with its line under it. The titles are the unit's system variables of the year: a new year holds
// their defaults, and a unit's own title replaces its default; the names print as set, blank while unset.
TEST_F(ApprovalNoticesTest, EveryNoticePrintsItsSignatureBlockWithOrWithoutSigners) {
    PgConnection admin(db_.superuserConninfo());
    // Creates the year's default variables, so it has to come before the first storedSysvars().
    admin.exec("SELECT kveth.pnammoi('TH01', 2025)");
    const std::vector<std::pair<int, int>> notices = {{150016, 0}, {150017, 0}, {150018, 0}, {150019, 0},
                                                      {150021, 2}, {150022, 3}, {150023, 0}};
    // The unnamed pass has to run first: the changes made for the named one stay in the database.
    for (const bool named : {false, true}) {
        if (named) {
            // The title has a row of its own from the new year and is updated; the names have to
            // be inserted.
            admin.exec("UPDATE kveth.sysvar SET varvalue = 'GIÁM ĐỐC' WHERE ma_dv2 = 'TH01' AND nam = 2025 "
                       "AND varname = 'M_TTDV'");
            admin.exec("INSERT INTO kveth.sysvar (ma_dv2, nam, varname, vartype, varvalue) VALUES "
                       "('TH01', 2025, 'M_TEN_TTDV', 'S', 'Hoàng Văn Đốc'), "
                       "('TH01', 2025, 'M_TEN_NLB', 'S', 'Lê Văn Lập'), "
                       "('TH01', 2025, 'M_TEN_KTT', 'S', 'Phạm Thị Kế'), "
                       "('TH01', 2025, 'M_TEN_CQ2', 'S', 'Bảo hiểm xã hội tỉnh')");
        }
        sysvar_ = storedSysvars();
        for (const auto& [rid, quarter] : notices) {
            SCOPED_TRACE(std::to_string(rid) + (named ? " named" : " defaults"));
            const Run r = run(rid, "DV1", quarter);
            ASSERT_FALSE(r.file.isEmpty());
            // The row and column of the first cell in column order that reads `text`.
            const auto at = [&](const QString& text) {
                // The references are sorted as text, so column A comes before B, and within a
                // column A10 before A2.
                for (const auto& [ref, value] : r.cells)
                    if (value == text)
                        return ref;
                return QString();
            };
            // Splits a reference into letters and number: A40 with 3 gives A43, and a negative
            // count moves up.
            const auto below = [](const QString& ref, int rows) {
                const int digits = static_cast<int>(ref.indexOf(QRegularExpression("[0-9]")));
                return ref.left(digits) + QString::number(ref.mid(digits).toInt() + rows);
            };
            const QString headLine = at("(Ký, họ tên, đóng dấu)");
            const QString preparerLine = at("(Ký, họ tên)");
            ASSERT_FALSE(headLine.isEmpty());
            ASSERT_TRUE(preparerLine.startsWith('A')) << preparerLine.toStdString();
            QString accountantLine;
            // The preparer and the accountant share one text, so the accountant's cell is the
            // match that is not the preparer's; the head's line reads differently and cannot
            // match.
            for (const auto& [ref, value] : r.cells)
                if (value == "(Ký, họ tên)" && ref != preparerLine)
                    accountantLine = ref;
            ASSERT_FALSE(accountantLine.isEmpty());
            EXPECT_EQ(cell(r, below(headLine, -1)), named ? "GIÁM ĐỐC" : "THỦ TRƯỞNG ĐƠN VỊ");
            EXPECT_EQ(cell(r, below(preparerLine, -1)), "NGƯỜI LẬP BIỂU");
            EXPECT_EQ(cell(r, below(accountantLine, -1)), "KẾ TOÁN TRƯỞNG");
            EXPECT_EQ(cell(r, below(headLine, 4)), named ? "Hoàng Văn Đốc" : "");
            EXPECT_EQ(cell(r, below(preparerLine, 3)), named ? "Lê Văn Lập" : "");
            EXPECT_EQ(cell(r, below(accountantLine, 3)), named ? "Phạm Thị Kế" : "");
            // The issuing body heads every notice; B06.1 and B06.2 name their own when it is set.
            const bool ownIssuer = named && (rid == 150022 || rid == 150023);
            EXPECT_EQ(cell(r, "A1"), ownIssuer ? "Bảo hiểm xã hội tỉnh" : "Phòng Kế hoạch");
        }
    }
}

TEST_F(ApprovalNoticesTest, EveryNoticeNeedsAUnitEvenFromAnAdministrator) {
    for (int rid : {150016, 150017, 150018, 150019, 150021, 150022, 150023}) {
        SCOPED_TRACE(rid);
        const bool reporting = rid == 150022 || rid == 150023;
        // Even numbers run as administrator and odd ones do not, so both kinds of user are covered
        // by one loop.
        const Run r = run(rid, "", 0, rid % 2 == 0);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0], reporting ? "Chưa chọn đơn vị báo cáo" : "Chưa chọn đơn vị");
        EXPECT_EQ(fetches_, 0);
        EXPECT_TRUE(opened_.empty());
        // Quarter 0 makes the header read Năm 2025 for the quarterly notices as well.
        TWzKbmMemTable& dbf2 = form_->OwnTable("Dbf2");
        EXPECT_EQ(dbf2.RowAt(0)[dbf2.FindField("THOI_GIAN")].toText(), "Năm 2025")
            << "the header is refilled";
        if (reporting) {
            EXPECT_EQ(form_->focusWidget(), form_->txtMA_DV);
        }
    }
}

TEST_F(ApprovalNoticesTest, AMissingTemplateIsNamedAndNothingIsFetched) {
    // Unit and user are in order, so the absent file is the one reason to refuse, and it is found
    // before the server is asked.
    const Run r = run(150016, "DV1", 0, true, "khong_co.xlsx");
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_TRUE(r.messages[0].startsWith("Thiếu file : ")) << r.messages[0].toStdString();
    EXPECT_TRUE(r.messages[0].endsWith("khong_co.xlsx"));
    EXPECT_EQ(fetches_, 0);
    EXPECT_TRUE(opened_.empty());
}

TEST_F(ApprovalNoticesTest, LibreOfficeConvertsEveryNotice) {
    if (FindLibreOffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const std::vector<std::pair<int, int>> notices = {{150016, 0}, {150017, 0}, {150018, 0}, {150019, 0},
                                                      {150021, 2}, {150022, 3}, {150023, 0}};
    std::vector<Conversion> documents;
    for (const auto& [rid, quarter] : notices) {
        SCOPED_TRACE(rid);
        const Run r = run(rid, "DV1", quarter);
        ASSERT_FALSE(r.file.isEmpty());
        // The PDF goes beside its workbook under the report number, 150016.pdf for instance; the
        // numbers in the list differ, so no PDF replaces another.
        documents.push_back({r.file, QFileInfo(r.file).absolutePath() + QStringLiteral("/%1.pdf").arg(rid)});
    }
    // One LibreOffice start for all of them: starting it is most of the work.
    convertAll(documents, "pdf");
    for (const auto& [workbook, pdf] : documents) {
        SCOPED_TRACE(pdf.toStdString());
        // simplified() folds line breaks and runs of blanks, so a text wrapped by the layout still
        // matches. It folds the form feeds too, which is why the pages are split from the raw text
        // below.
        const QString text = pdfText(pdf).simplified();
        EXPECT_TRUE(text.contains("THÔNG BÁO"));
        EXPECT_TRUE(text.contains("Đơn vị được thông báo: Đơn vị số 1"));
        EXPECT_TRUE(text.contains("Hoàng Văn Đốc"));
        // The signature block is not split over two pages.
        const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'));
        const auto pageOf = [&](const char* text) {
            for (int p = 0; p < pages.size(); ++p)
                if (pages[p].contains(QString::fromUtf8(text)))
                    return p;
            return -1;
        };
        const int block = pageOf("Nơi nhận:");
        // Needed before the names are compared: pageOf gives -1 for an absent text, and -1 would
        // equal -1 if block and name were both missing.
        EXPECT_NE(block, -1);
        for (const char* name : {"Hoàng Văn Đốc", "Lê Văn Lập", "Phạm Thị Kế"})
            EXPECT_EQ(pageOf(name), block) << name;
    }
}

// The header's totals as each notice keeps them: words of the rounded total (none too large to spell), the
// figures where the notice sets them, the approving body of B06.1 and B06.2 from the system variable.
TEST(ApprovalNoticeHeader, TotalsAndNamesByNotice) {
    // A null Value in tongPs or tongLk says that the notice leaves that field null.
    struct Case {
        NoticeForm form;
        Value total;
        const char* words;
        Value tongPs;
        Value tongLk;
        const char* ten2;
    };
    // One followed by 21 zeros, past what a 64-bit integer holds, so the total has to stay a
    // Decimal.
    const Value big = Decimal::parse("1000000000000000000000");
    // 21,000.4 is rounded to 21,000 in words and figures. chẵn closes the amounts in whole
    // thousands, 21,000 and 12,000, but not 1,005, 7,800 or 425. A null total is spelled as zero.
    // B011 and B014 repeat the total in TONG_LK, B06 puts the accumulated 9,800 there, and the
    // rest leave it null.
    const std::vector<Case> cases = {
        {NoticeForm::B011, Decimal::parse("21000.4"), "Hai mươi mốt nghìn đồng chẵn./.", std::int64_t{21000},
         std::int64_t{21000}, "Phòng Kế hoạch"},
        {NoticeForm::B014, Value(), "Không đồng./.", std::int64_t{0}, std::int64_t{0}, "Phòng Kế hoạch"},
        {NoticeForm::B018, big, "Số quá lớn", Value(), Value(), "Phòng Kế hoạch"},
        {NoticeForm::B013, Decimal::parse("1005"), "Một nghìn không trăm linh năm đồng./.", Value(), Value(),
         "Phòng Kế hoạch"},
        {NoticeForm::B06, std::int64_t{7800}, "Bảy nghìn tám trăm đồng./.", std::int64_t{7800},
         std::int64_t{9800}, "Phòng Kế hoạch"},
        {NoticeForm::B061, std::int64_t{425}, "Bốn trăm hai mươi lăm đồng./.", std::int64_t{425}, Value(),
         "Bảo hiểm xã hội tỉnh"},
        {NoticeForm::B062, std::int64_t{12000}, "Mười hai nghìn đồng chẵn./.", std::int64_t{12000}, Value(),
         "Bảo hiểm xã hội tỉnh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.form));
        ApprovalNotices::NoticeHeader header;
        header.form = c.form;
        header.ten2 = "Phòng Kế hoạch";
        header.unitCode = "DV1";
        header.unitName = "Đơn vị số 1";
        header.year = 2025;
        header.sysvar = [](const QString& name) {
            return name == "M_TEN_CQ2" ? QString("Bảo hiểm xã hội tỉnh") : QString();
        };
        TWzKbmMemTable dbf2;
        // Filled twice on the same table: before the figures, when the words must be null, and
        // again once fetched is set, with row 0 read both times.
        ApprovalNotices::FillNoticeHeader(dbf2, header);
        const auto at = [&](const char* field) { return dbf2.RowAt(0)[dbf2.FindField(field)]; };
        EXPECT_TRUE(at("TIENCHU").isNull()) << "nothing is spelled before the figures are fetched";
        EXPECT_EQ(at("TEN_CQX").toText(), "Đơn vị được thông báo: Đơn vị số 1");
        header.fetched = true;
        header.total = c.total;
        header.accumulated = std::int64_t{9800};
        ApprovalNotices::FillNoticeHeader(dbf2, header);
        EXPECT_EQ(at("TIENCHU").toText(), c.words);
        EXPECT_EQ(at("TONG_PS"), c.tongPs);
        EXPECT_EQ(at("TONG_LK"), c.tongLk);
        EXPECT_EQ(at("TEN_CQ2").toText(), c.ten2);
        EXPECT_EQ(at("THONG_BAO").isNull(), false);
        EXPECT_EQ(at("TIEUDECHU2").isNull(), c.form != NoticeForm::B011);
    }
}

// Notices and listings alike: where no program opens the workbook, the user is told where it is.
TEST(ProducedWorkbooks, NameTheirPathWhenNoProgramOpensThem) {
    ensureQtApp();
    QTemporaryDir noPrograms, out;
    const QString file = out.filePath("TABCDEFGHIJKLMNOPQRS.xlsx");
    const QByteArray path = qgetenv("PATH");
    // An empty folder as the whole PATH leaves no program to be found.
    qputenv("PATH", QFile::encodeName(noPrograms.path()));
    MsgBoxRecorder boxes;
    // The opener itself, since TearDown puts it back after each fixture test; the file need not
    // exist, as its path is all that is checked.
    ApprovalNotices::OpenHook()(file);
    ListingReports::OpenHook()(file);
    // Put back before the assertions, because a failing ASSERT leaves the function and later tests
    // would run without their programs.
    qputenv("PATH", path);
    ASSERT_EQ(boxes.requests.size(), 2u);
    for (const auto& box : boxes.requests)
        EXPECT_TRUE(box.text.endsWith("\r" + QDir::toNativeSeparators(file))) << box.text.toStdString();
}

} // namespace
