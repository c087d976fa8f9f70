// The financial-statement reports B01 (consolidated and worksheet), B02 to B05 and B01/BSTT end to end:
// the report forms fetch through the real application server from the report functions, on a fixture of
// two blocks of three units whose amounts the test makes and sums itself.
#include "goldenfiles.h"
#include "msgboxrecorder.h"
#include "outputfolder.h"
#include "reportexpectations.h"
#include "serverreporttest.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A stored amount of a unit's line: distinct per unit, statement, line and column; every second column
// negative.
Decimal amount(int unit, const std::string& maBc, const std::string& maCt, int column) {
    // Folds the statement code into a number from 0 to 96, so that the same line stored under two
    // codes gets different amounts: B02TC gives 40 and B02TCTH gives 1, which sets their amounts
    // 429 apart.
    long long code = 0;
    for (char c : maBc)
        code = (code * 7 + c) % 97;
    const long long v = unit * 1000000LL + std::stoll(maCt) * 7 + code * 11 + column * 3;
    return Decimal::fromInt64(column % 2 ? -v : v);
}

// The multiline option lets ^ and $ match at each line of the page text. The result is -1 when
// nothing matches, so callers test for at least 0 or compare positions to check the order on the
// page.
int findLine(const QString& text, const QString& pattern) {
    return static_cast<int>(text.indexOf(QRegularExpression(pattern, QRegularExpression::MultilineOption)));
}

class FinancialReportsTest : public ServerReportTest {
protected:
    // Writes the fixture straight into the database as superuser and starts the server last. The
    // steps build on each other: the template lines must exist before they are read, and they must
    // be read before amounts can be stored on them.
    void SetUp() override {
        SetUpUnits();
        sysvarInt_ = [](const QString& name) { return name == "LOAIDVX" ? 2 : 0; };
        PgConnection admin(db_.superuserConninfo());
        // Nothing sends B01/BSTT yet: its two parts' lines as a unit would have them.
        admin.exec("INSERT INTO kveth.dmmaubctc (ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc, "
                   "khongin) VALUES "
                   "('B01BSTT1', '0100', '1', 'Tài sản cố định hữu hình', '01', 'C', NULL, false), "
                   "('B01BSTT1', '0200', '2', 'Tài sản cố định vô hình', '02', 'C', NULL, false), "
                   "('B01BSTT1', '0300', NULL, 'Cộng (03 = 01 + 02)', '03', 'K', '+01;+02;', false), "
                   "('B01BSTT2', '0100', '1', 'Các khoản phải thu nội bộ', '41', 'C', NULL, false), "
                   "('B01BSTT2', '0200', '2', 'Các khoản phải trả nội bộ', '42', 'C', NULL, false)");

        // Read back after the insert above so that the B01/BSTT lines are included. The stored
        // amounts and the expected sums are both worked out from these lists.
        for (const char* maBc : {"B01TC", "B02TC", "B03TC", "B05TC", "S02BTH", "B01BSTT1", "B01BSTT2"})
            templates_[maBc] = lines(admin, maBc);
        // Guards against a nearly empty catalogue, with which the line checks further down would
        // compare next to nothing.
        ASSERT_GT(templates_["B02TC"].size(), 20u);
        ASSERT_GT(templates_["B03TC"].size(), 20u);

        // Stale amounts on the computed lines of B02/B03 that the report must not take; B01 and B05 are
        // summed as stored, computed lines included.
        store(admin, "B01TC", "B01TC", true);
        // B02 and B03 are each stored twice on the same template lines, under their own code and
        // under the one ending in TH. As the code enters the amount, a report that reads the wrong
        // set shows wrong figures.
        store(admin, "B02TC", "B02TC", false);
        store(admin, "B02TC", "B02TCTH", false);
        store(admin, "B03TC", "B03TC", false);
        store(admin, "B03TC", "B03TCTH", false);
        store(admin, "B01BSTT1", "B01BSTT1", false);
        store(admin, "B01BSTT2", "B01BSTT2", false);
        std::string values;
        for (int u : kAllUnits)
            for (const TemplateLine& l : templates_["B05TC"]) {
                values += std::string(values.empty() ? "" : ",") + "('" + unitCode(u) + "','" + l.maCt + "'";
                // The column number runs in the order of the insert below, so tk413, tk4311 and
                // tk4681 (columns 1, 3 and 5) get negative amounts.
                for (int c = 0; c < 7; ++c)
                    values += "," + amount(u, "B05TC", l.maCt, c).toString();
                values += ")";
            }
        admin.exec("INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, tk411, tk413, tk421, "
                   "tk4311, tk4318, "
                   "tk4681, tk4688) SELECT 'TH01', 2025, 0, v.ma_dv, 'B05TC', v.ma_ct, v.a, v.b, v.c, v.d, "
                   "v.e, v.f, v.g "
                   "FROM (VALUES " +
                   values + ") v(ma_dv, ma_ct, a, b, c, d, e, f, g)");

        // The worksheet of the year replaces two B01 lines by what remains after the eliminations.
        for (std::size_t i = 0; i < 2; ++i) {
            const TemplateLine& l = entered("S02BTH", i);
            // What remains is the first figure less the second: 9000000 - 120000 = 8880000 for the
            // first line and 9000001 - 120005 = 8879996 for the second. These are far from any sum
            // of the units' amounts, so the source of a printed figure can be told.
            worksheet_[l.maCt] = {Decimal::fromInt64(9000000 + static_cast<long long>(i)),
                                  Decimal::fromInt64(120000 + static_cast<long long>(i) * 5)};
            admin.exec(
                "INSERT INTO kveth.s02bth(ma_dv2, nam, qui, ma_ct, ma_hieu, chitiet, so_cong, so_tru) "
                "VALUES ('TH01', 2025, 0, $1, $2, 'C', $3, $4)",
                {l.maCt, l.maHieu, worksheet_[l.maCt][0].toString(), worksheet_[l.maCt][1].toString()});
        }
        StartServer();
    }

    // Nulls become empty strings, which the other helpers test for. The "C" collation fixes the
    // order whatever the database locale, and entered() and the workbook test depend on that order
    // when they pick a line by position.
    std::vector<TemplateLine> lines(PgConnection& admin, const std::string& maBc) {
        auto rows = admin.exec(
            "SELECT ma_ct, coalesce(stt, ''), coalesce(ma_hieu, ''), ten_hieu, coalesce(chitiet, ''), "
            "coalesce(congthuc, '') FROM kveth.dmmaubctc WHERE ma_bc = $1 ORDER BY ma_ct COLLATE \"C\"",
            {maBc});
        std::vector<TemplateLine> out;
        for (int r = 0; r < rows.rows(); ++r)
            out.push_back({rows.value(r, 0), rows.value(r, 1), rows.value(r, 2), rows.value(r, 3),
                           rows.value(r, 4), rows.value(r, 5)});
        return out;
    }

    // The i-th entered line with a code of a template.
    const TemplateLine& entered(const std::string& maBc, std::size_t i) {
        // The counter stands last in the condition, so it advances just on lines that are not
        // computed and have a code. Asking for more lines than the template has, or for a template
        // that was not loaded, ends in the exception.
        std::size_t seen = 0;
        for (const TemplateLine& l : templates_[maBc])
            if (l.chitiet != "K" && !l.maHieu.empty() && seen++ == i)
                return l;
        throw std::runtime_error("no such line");
    }

    // Stores one statement for all units in a single insert. maMau names the template whose lines
    // are used and maBc the code they are stored under, which also enters the amounts; the two
    // differ for the sets ending in TH.
    void store(PgConnection& admin, const std::string& maMau, const std::string& maBc,
               bool computedAsStored) {
        std::string values;
        for (int u : kAllUnits)
            for (const TemplateLine& l : templates_[maMau]) {
                // Computed lines are marked K. A report that took their stale figures instead of
                // applying the formulas would show 2999997 and -3 for the three units of a block,
                // which no expected total matches.
                const bool stale = l.chitiet == "K" && !computedAsStored;
                values += std::string(values.empty() ? "" : ",") + "('" + unitCode(u) + "','" + l.maCt +
                          "'," + (l.maHieu.empty() ? "NULL" : "'" + l.maHieu + "'") + ",'" + l.chitiet +
                          "'," + (stale ? "999999" : amount(u, maBc, l.maCt, 0).toString()) + "," +
                          (stale ? "-1" : amount(u, maBc, l.maCt, 1).toString()) + ")";
            }
        admin.exec("INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ma_hieu, chitiet, so_cuoi, "
                   "so_dau) "
                   "SELECT 'TH01', 2025, 0, v.ma_dv, $1, v.ma_ct, v.ma_hieu, v.chitiet, v.so_cuoi, v.so_dau "
                   "FROM (VALUES " +
                       values + ") v(ma_dv, ma_ct, ma_hieu, chitiet, so_cuoi, so_dau)",
                   {maBc});
    }

    // The sums over `units` of the stored statement maBc on the lines of template maMau, formulas applied.
    std::map<std::string, std::vector<Decimal>> expected(const std::string& maMau, const std::string& maBc,
                                                         const std::set<int>& units) {
        std::map<std::string, std::vector<Decimal>> sums;
        for (const TemplateLine& l : templates_[maMau]) {
            std::vector<Decimal> s(2);
            for (int u : units) {
                s[0] += amount(u, maBc, l.maCt, 0);
                s[1] += amount(u, maBc, l.maCt, 1);
            }
            sums[l.maCt] = s;
        }
        return withFormulas(templates_[maMau], sums, 2);
    }

    // The form the chooser opens for catalogue row `rid`, fetching through the real server.
    std::unique_ptr<ReportForm> form(int rid, bool administrator) {
        return ServerReportTest::form(rid, administrator, catalogueRow(rid));
    }

    struct Run {
        QString pdf, text;
        RenderedDocument rendered;
    };

    // Fills the unit and block boxes, presses the accept button and returns what the form hands to
    // its preview. The hook has to be called before click() returns, because the result is read
    // straight afterwards.
    Run run(ReportForm& f, const char* unit = "", const char* block = "") {
        f.txtMA_DV->setText(unit);
        f.txtMA_KHOI->setText(block);
        Run result;
        f.PreviewHook = [&](const RenderedDocument& document, const QString& file) {
            result.pdf = file;
            result.rendered = document;
        };
        MsgBoxRecorder boxes;
        f.cmdChap_Nhan->click();
        // Any message box counts as a failure, and the text of the first one is printed to show
        // why the report did not come out.
        EXPECT_EQ(boxes.requests.size(), 0u)
            << (boxes.requests.empty() ? "" : boxes.requests[0].text.toStdString());
        EXPECT_FALSE(result.pdf.isEmpty());
        result.text = renderedText(result.rendered);
        return result;
    }

    // Looks for each coded line with its amounts anywhere in the text; the order of the lines is
    // not checked here. Every coded line needs an entry in amounts, as at() throws otherwise.
    void expectLines(const QString& text, const std::vector<TemplateLine>& lines,
                     const std::map<std::string, std::vector<Decimal>>& amounts) {
        int checked = 0;
        for (const TemplateLine& l : lines) {
            if (l.maHieu.empty())
                continue;
            ++checked;
            const QString pattern = linePattern(l.maHieu, amounts.at(l.maCt));
            EXPECT_GE(findLine(text, pattern), 0) << pattern.toStdString() << "\n" << text.toStdString();
        }
        // Without this a template with no coded lines would pass with nothing compared.
        EXPECT_GT(checked, 0);
    }

    // Template lines by report code, in the order of their line codes.
    std::map<std::string, std::vector<TemplateLine>> templates_;
    // The two worksheet figures, so_cong and so_tru, by line code.
    std::map<std::string, std::vector<Decimal>> worksheet_;
};

TEST_F(FinancialReportsTest, EveryVariantRunsItsFunctionAndShowsTheWholeYear) {
    struct Case {
        int rid;
        const char* title;
        bool upper = true; // unit names in upper case; else the level lines
    };
    const std::vector<Case> cases = {
        {150070, "BÁO CÁO KẾT QUẢ HOẠT ĐỘNG"},
        {40070, "BÁO CÁO KẾT QUẢ HOẠT ĐỘNG TỔNG HỢP"},
        {50070, "BÁO CÁO KẾT QUẢ HOẠT ĐỘNG TỔNG HỢP"},
        {150080, "BÁO CÁO LƯU CHUYỂN TIỀN TỆ"},
        {150085, "BÁO CÁO LƯU CHUYỂN TIỀN TỆ"},
        {40080, "BÁO CÁO LƯU CHUYỂN TIỀN TỆ TỔNG HỢP"},
        {50080, "BÁO CÁO LƯU CHUYỂN TIỀN TỆ TỔNG HỢP"},
        {50090, "THUYẾT MINH TÀI SẢN KẾT CẤU HẠ TẦNG"},
        {50092, "BÁO CÁO NHỮNG THAY ĐỔI VỀ TÀI SẢN THUẦN"},
        {150090, "BÁO CÁO BỔ SUNG THÔNG TIN TÀI CHÍNH", false},
        {40090, "BÁO CÁO BỔ SUNG THÔNG TIN TÀI CHÍNH", false},
        {50100, "BÁO CÁO BỔ SUNG THÔNG TIN TÀI CHÍNH TỔNG HỢP", false},
        {50060, "BÁO CÁO TÌNH HÌNH TÀI CHÍNH TỔNG HỢP"},
        {50105, "BẢNG TỔNG HỢP CÁC CHỈ TIÊU BÁO CÁO TÀI CHÍNH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rid);
        auto f = form(c.rid, true);
        // The fixture stores its amounts under quarter 0, so the form has to open on that value
        // for the whole year to be found.
        EXPECT_EQ(f->spnQui->value(), 0);
        // The units' own supplementary information may be asked for a quarter.
        EXPECT_EQ(f->spnQui->isEnabled(), c.rid == 150090 || c.rid == 40090);
        const Run r = run(*f);
        EXPECT_TRUE(r.text.contains(c.title)) << r.text.toStdString();
        // The statement of position is drawn up at the year's last day, as its form has it.
        const bool position = c.rid == 50060;
        EXPECT_TRUE(r.text.contains(position ? "Tại ngày 31 tháng 12 năm 2025" : "Năm: 2025"))
            << r.text.toStdString();
        // Works as an exclusive or: the statement of position must not show the year line, and
        // each other report must.
        EXPECT_NE(r.text.contains("Năm: 2025"), position);
        EXPECT_TRUE(r.text.contains(c.upper ? "SỞ TÀI CHÍNH" : "ĐƠN VỊ DỰ TOÁN CẤP 1: SỞ TÀI CHÍNH"))
            << r.text.toStdString();
        if (!c.upper) {
            EXPECT_TRUE(r.text.contains("ĐƠN VỊ KT TRUNG GIAN 1: PHÒNG KẾ HOẠCH"));
        }
    }
}

TEST_F(FinancialReportsTest, B02SumsTheChosenUnitsAndComputesItsTotals) {
    struct Case {
        int rid;
        bool admin;
        const char* unit;
        const char* block;
        const char* stored;
        std::set<int> units;
    };
    // An administrator gets all units or, with K2, units 4 to 6; the other two cases name a single
    // unit. The last one reads the set stored under B02TCTH, though its lines are still those of
    // template B02TC.
    const std::vector<Case> cases = {
        {150070, true, "", "", "B02TC", kAllUnits},
        {150070, true, "", "K2", "B02TC", {4, 5, 6}},
        {150070, false, "DV2", "", "B02TC", {2}},
        {40070, false, "DV5", "", "B02TCTH", {5}},
    };
    // The cases without administrator rights need a grant on their report.
    grant(150070);
    grant(40070);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rid) + " " + c.unit + c.block);
        auto f = form(c.rid, c.admin);
        const Run r = run(*f, c.unit, c.block);
        expectLines(r.text, templates_["B02TC"], expected("B02TC", c.stored, c.units));
        const TWzKbmMemTable* function = f->Statement("pdKetQua");
        ASSERT_NE(function, nullptr);
        const Param* khoi = const_cast<TWzKbmMemTable*>(function)->Params().find("pma_khoi");
        ASSERT_NE(khoi, nullptr);
        EXPECT_EQ(khoi->isNull(), !*c.block) << "an empty block box goes as NULL";
    }
}

TEST_F(FinancialReportsTest, B03VariantsPassTheirCodeAndOnlyB03BoldsItsFormNumber) {
    struct Case {
        int rid;
        const char* code; // the report code the function gets; null for NULL (the statement sent up)
        const char* formNumber;
        bool bold;
    };
    const std::vector<Case> cases = {
        {150080, "B03TC", "Mẫu số B03/BCTC", true},
        {150085, "B03ATC", "Mẫu số B03a/BCTC", true},
        {40080, nullptr, "Mẫu số B03/BCTC", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rid);
        auto f = form(c.rid, true);
        const Run r = run(*f, "DV3");
        Param* code = f->Statement("pdKetQua")->Params().find("pma_bc");
        ASSERT_NE(code, nullptr);
        if (c.code)
            EXPECT_EQ(code->value.toText(), c.code);
        else
            EXPECT_TRUE(code->isNull());
        // The search does not stop at the first hit, so the last matching item of the first page
        // is the one checked. The pointer leads into r, which lives until the end of the loop
        // body.
        const PlacedItem* number = nullptr;
        for (const PlacedItem& item : r.rendered.pages.at(0).items)
            if (item.text.startsWith("Mẫu số"))
                number = &item;
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->text, c.formNumber);
        EXPECT_EQ(r.rendered.styles.at(static_cast<std::size_t>(number->style)).bold, c.bold);
        // The fixture stores nothing under B03ATC, so that variant is expected to show the B03TC
        // amounts. The variant with a null code must show those of B03TCTH instead.
        expectLines(r.text, templates_["B03TC"], expected("B03TC", c.code ? "B03TC" : "B03TCTH", {3}));
    }
}

TEST_F(FinancialReportsTest, B05ConsolidatedAddsTheSevenColumnsOfEveryUnit) {
    auto f = form(50092, false);
    grant(50092);
    const Run r = run(*f, "DV1");
    EXPECT_EQ(f->Statement("pdKetQua")->Params().find("ploai_bc")->value.toText(), "1");
    // DV1 was typed in, yet the parameter stays null, which is why the sums below run over all
    // units.
    EXPECT_TRUE(f->Statement("pdKetQua")->Params().find("pma_dv")->isNull()) << "the unit box is not read";
    for (const TemplateLine& l : templates_["B05TC"]) {
        // No formulas are applied: computed lines of B05 are stored like the others and simply
        // added up, column by column.
        std::vector<Decimal> sums(7);
        for (int u : kAllUnits)
            for (int c = 0; c < 7; ++c)
                sums[static_cast<std::size_t>(c)] += amount(u, "B05TC", l.maCt, c);
        const QString pattern = linePattern(l.maHieu, sums);
        EXPECT_GE(findLine(r.text, pattern), 0) << pattern.toStdString() << "\n" << r.text.toStdString();
    }
    EXPECT_TRUE(r.text.contains("Vốn góp"));
}

TEST_F(FinancialReportsTest, OnlyADeveloperWithTheMarkerFileGetsTheRowsAsAWorkbook) {
    struct Case {
        bool developer, marker, written;
    };
    // The workbook is recognised by one figure, the first column of the first line summed over all
    // units.
    Decimal first;
    for (int u : kAllUnits)
        first += amount(u, "B05TC", templates_["B05TC"].front().maCt, 0);
    const QString file = OutputFolder::Path() + "B05TC.XLSX";
    for (const Case& c : std::vector<Case>{{false, true, false}, {true, false, false}, {true, true, true}}) {
        SCOPED_TRACE(std::to_string(c.developer) + std::to_string(c.marker));
        // Clears what an earlier run or case left behind, so that the file's existence speaks for
        // this case alone.
        QFile::remove(file);
        auto f = form(50092, true);
        f->Session.developer = c.developer;
        f->DeveloperMarker = [&c] { return c.marker; };
        run(*f);
        ASSERT_EQ(QFileInfo::exists(file), c.written);
        if (c.written) {
            bool found = false;
            for (const auto& [ref, value] : xlsxCells(file))
                found = found || value == "#" + QString::fromStdString(first.toString());
            EXPECT_TRUE(found) << "the first line's contributed capital as a number";
        }
    }
    QFile::remove(file);
}

TEST_F(FinancialReportsTest, ConsolidatedB01TakesTheWorksheetWhereItHasTheLine) {
    std::map<std::string, std::vector<Decimal>> amounts;
    for (const TemplateLine& l : templates_["B01TC"]) {
        // Lines without a code keep zeros, which does no harm because expectLines() skips them.
        // Computed lines are summed as stored, so no formulas follow.
        std::vector<Decimal> v(2);
        if (!l.maHieu.empty())
            for (int u : kAllUnits) {
                v[0] += amount(u, "B01TC", l.maCt, 0);
                v[1] += amount(u, "B01TC", l.maCt, 1);
            }
        // The worksheet replaces the first amount alone, giving 8880000 on its first line; the
        // second column stays the sum of the units.
        if (auto w = worksheet_.find(l.maCt); w != worksheet_.end())
            v[0] = w->second[0] - w->second[1];
        amounts[l.maCt] = v;
    }
    grant(50060);
    auto f = form(50060, false);
    EXPECT_FALSE(f->txtMA_DV->isEnabled());
    const Run r = run(*f);
    expectLines(r.text, templates_["B01TC"], amounts);

    // The worksheet itself: what was kept, the eliminations and what remains, totals by their formulas.
    std::map<std::string, std::vector<Decimal>> kept;
    // Just the two lines entered in the worksheet have figures of their own; the totals come from
    // the formulas.
    for (const auto& [maCt, w] : worksheet_)
        kept[maCt] = w;
    auto sheet = withFormulas(templates_["S02BTH"], kept, 2);
    // The third column is added after the formulas have run, so on a total line too it is the
    // difference of that line's first two columns.
    for (auto& [maCt, v] : sheet)
        v.push_back(v[0] - v[1]);
    auto worksheet = form(50105, true);
    const Run w = run(*worksheet);
    expectLines(w.text, templates_["S02BTH"], sheet);
}

TEST_F(FinancialReportsTest, B01BSTTPrintsPartOneThenPartTwo) {
    struct Case {
        int rid;
        bool admin;
        const char* unit;
        std::set<int> units;
    };
    grant(150090);
    grant(50100);
    // Both cases type DV3, but 150090 reports that unit alone while 50100 covers all units
    // whatever the box says.
    for (const Case& c : std::vector<Case>{{150090, false, "DV3", {3}}, {50100, false, "DV3", kAllUnits}}) {
        SCOPED_TRACE(c.rid);
        auto f = form(c.rid, c.admin);
        const Run r = run(*f, c.unit);
        const auto part1 = expected("B01BSTT1", "B01BSTT1", c.units);
        const auto part2 = expected("B01BSTT2", "B01BSTT2", c.units);
        expectLines(r.text, templates_["B01BSTT1"], part1);
        expectLines(r.text, templates_["B01BSTT2"], part2);
        // The end-of-line anchor keeps this from matching the heading of the second part, which
        // begins with the same characters.
        const int heading1 = findLine(r.text, "PHẦN I\\s*$");
        const int total = findLine(r.text, linePattern("03", part1.at("0300")));
        const int heading2 = static_cast<int>(r.text.indexOf("PHẦN II"));
        const int last = findLine(r.text, linePattern("42", part2.at("0200")));
        EXPECT_LT(heading1, total);
        EXPECT_LT(total, heading2);
        EXPECT_LT(heading2, last);
        for (const char* table : {"pdKetQua", "qdKetQua", "pdKetQua2", "qdKetQua2"})
            EXPECT_FALSE(f->Statement(table)->Active()) << table << " closed after the preview";
    }

    // A quarter reaches both functions, with the same unit and block.
    auto quarter = form(150090, true);
    // No amounts are stored for quarter 3, so this run checks the parameters and not the figures.
    // It still has to reach the preview without a message box.
    quarter->spnQui->setValue(3);
    run(*quarter, "DV3", "K1");
    // The parameters can be read although the tables are closed after the preview.
    for (const char* table : {"pdKetQua", "pdKetQua2"}) {
        TWzKbmMemTable& function = *quarter->Statement(table);
        EXPECT_EQ(function.ParamByName("pqui").value, Value(3)) << table;
        EXPECT_EQ(function.ParamByName("pma_dv").value, Value("DV3")) << table;
        EXPECT_EQ(function.ParamByName("pma_khoi").value, Value("K1")) << table;
    }
}

TEST_F(FinancialReportsTest, EveryIdPrintsItsGoldenPages) {
    struct Case {
        int rid;
        const char* block; // for the units' own statements
    };
    // The units' own statements are narrowed to block K2, while the consolidated ones run with an
    // empty block box.
    const std::vector<Case> cases = {{150070, "K2"}, {40070, "K2"},  {50070, ""},   {150080, "K2"},
                                     {150085, "K2"}, {40080, "K2"},  {50080, ""},   {50090, ""},
                                     {50092, ""},    {150090, "K2"}, {40090, "K2"}, {50100, ""},
                                     {50060, ""},    {50105, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rid);
        auto f = form(c.rid, true);
        const Run r = run(*f, "", c.block);
        // The golden pages are filed by report id and hold the printed amounts, so a change to
        // amount() or to the fixture's lines shows up here as a difference.
        expectGolden(QString::number(c.rid), renderedPages(r.rendered));
    }
}

} // namespace
