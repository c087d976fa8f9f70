// B01/BCTC and B01/BCQT end to end: the report forms fetch through the real application server from the
// report functions of the database, on a fixture of two blocks of three units whose amounts the test makes
// and sums itself; computed lines are checked against the client's own formula pass.
#include "crosstab.h"
#include "goldenfiles.h"
#include "msgboxrecorder.h"
#include "producedfiles.h"
#include "remoteerror.h"
#include "reportexpectations.h"
#include "serverreporttest.h"
#include "statements.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

// B01/BCTC amounts of an entered line of a unit; the statements sent up by intermediate units (B01TCTH)
// carry other amounts than the units' own.
Decimal soCuoi(int unit, const std::string& maCt, bool sentUp) {
    return Decimal::fromInt64((sentUp ? 3 : 1) * (unit * 1000000LL + std::stoll(maCt) * 7));
}
Decimal soDau(int unit, const std::string& maCt, bool sentUp) {
    return Decimal::fromInt64(-(sentUp ? 5 : 1) * (unit * 10000LL + std::stoll(maCt)));
}

// The B01/BCQT lines the fixture fills and its seven classifications (three loại, ten columns with the
// loại totals).
const std::vector<std::string> kQtLines = {"03", "04", "06", "07", "09", "10"};
// The first three characters are the loại and the last three the khoản; SetUp splits 070071 into
// 070 and 071 for the insert.
const std::vector<std::string> kClassifications = {"070071", "070072", "100101", "100102",
                                                   "100103", "340341", "340342"};
Decimal tien(int unit, std::size_t line, std::size_t cls) {
    const long long v =
        unit * 100000LL + static_cast<long long>(line) * 1000 + static_cast<long long>(cls) * 10 + 1;
    return Decimal::fromInt64(line == 3 ? -v : v);
}

// Fills the database with known amounts before each test and starts the server on it. Expected
// sums are made from the same functions soCuoi, soDau and tien, so the tests keep no second copy
// of the data.
class ReportServerTest : public ServerReportTest {
protected:
    void SetUp() override {
        SetUpUnits();
        PgConnection admin(db_.superuserConninfo());

        // Lines and formulas are read from the database's own templates, so the expectations
        // follow a changed template. A table name cannot be a query parameter and is chosen here,
        // while the report code is passed as $1.
        for (const char* ma_bc : {"B01TC", "B01QT"}) {
            const bool tc = std::string(ma_bc) == "B01TC";
            // coalesce turns NULL into an empty string; the tests take an empty ma_hieu as a line
            // without a code.
            auto lines = admin.exec(
                std::string("SELECT ma_ct, coalesce(stt, ''), coalesce(ma_hieu, ''), ten_hieu, "
                            "coalesce(chitiet, ''), coalesce(congthuc, '') FROM ") +
                    (tc ? "kveth.dmmaubctc" : "kveth.dmmaubc_d") + " WHERE ma_bc = $1 ORDER BY ma_ct",
                {std::string(ma_bc)});
            auto& out = tc ? b01tc_ : b01qt_;
            for (int r = 0; r < lines.rows(); ++r)
                out.push_back({lines.value(r, 0), lines.value(r, 1), lines.value(r, 2), lines.value(r, 3),
                               lines.value(r, 4), lines.value(r, 5)});
        }
        // A nearly empty template would let the loops over its lines pass with little or nothing
        // compared.
        ASSERT_GT(b01tc_.size(), 20u);
        ASSERT_GT(b01qt_.size(), 40u);

        // The units' statements, with stale amounts on the computed lines that the report must not take,
        // and the statements sent up by the same units as intermediate units.
        std::string values;
        // The rows have to exist before their amounts are set: pinsertb01tc is called for each
        // unit here and the B01TCTH rows are inserted below, since an UPDATE would skip a missing
        // row without an error.
        for (int u : kAllUnits) {
            admin.exec("SELECT kveth.pinsertb01tc('TH01', 2025, 0, $1)", {unitCode(u)});
            for (const TemplateLine& l : b01tc_)
                for (bool sentUp : {false, true}) {
                    // K marks a computed line; 999999 or -1 in a print would mean that a stored
                    // amount was used instead of the formula.
                    const bool k = l.chitiet == "K";
                    // The entries form one VALUES list, so a single UPDATE sets both statements of
                    // all units. The first entry goes without a comma.
                    values += std::string(values.empty() ? "" : ",") + "('" + unitCode(u) + "','" +
                              (sentUp ? "B01TCTH" : "B01TC") + "','" + l.maCt + "'," +
                              (k ? "999999" : soCuoi(u, l.maCt, sentUp).toString()) + "," +
                              (k ? "-1" : soDau(u, l.maCt, sentUp).toString()) + ")";
                }
        }
        // No condition links the two tables, so each template line is paired with each unit of
        // TH01.
        admin.exec("INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, ma_hieu, chitiet) "
                   "SELECT 'TH01', 2025, 0, d.ma_hieu, 'B01TCTH', m.ma_ct, m.ma_hieu, m.chitiet "
                   "FROM kveth.dmmaubctc m, kveth.dmdv d WHERE m.ma_bc = 'B01TC' AND d.ma_dv2 = 'TH01'");
        admin.exec("UPDATE kveth.b0tc b SET so_cuoi = v.so_cuoi, so_dau = v.so_dau FROM (VALUES " + values +
                   ") v(ma_dv, ma_bc, ma_ct, so_cuoi, so_dau) WHERE b.ma_dv = v.ma_dv AND b.ma_bc = v.ma_bc "
                   "AND b.ma_ct = v.ma_ct");

        // 6 lines by 7 classifications give 42 rows a unit. The other lines of the template get no
        // amounts and must still have a row in the cross table.
        values.clear();
        for (int u : kAllUnits)
            for (std::size_t l = 0; l < kQtLines.size(); ++l)
                for (std::size_t c = 0; c < kClassifications.size(); ++c)
                    values += std::string(values.empty() ? "" : ",") + "('" + unitCode(u) + "','" +
                              kQtLines[l] + "','" + kClassifications[c] + "'," + tien(u, l, c).toString() +
                              ")";
        admin.exec("INSERT INTO kveth.b01qt(ma_dv2, nam, qui, ma_dv, ma_ct, loai_khoan, loai, khoan, tien) "
                   "SELECT 'TH01', 2025, 0, v.ma_dv, v.ma_ct, v.lk, left(v.lk, 3), right(v.lk, 3), v.tien "
                   "FROM (VALUES " +
                   values + ") v(ma_dv, ma_ct, lk, tien)");
        // Started last, when all fixture rows are in place.
        StartServer();
    }

    // Statements of the catalogue run in one request as `user`; the server's refusal as text.
    std::string request(const std::string& user, std::vector<StatementName> names,
                        std::vector<std::unique_ptr<TWzKbmMemTable>>* tables = nullptr) {
        // Each call logs on anew and does not lean on the connection of an earlier one.
        auto connection = app_->logOn(kUnit2, user, kPassword);
        std::vector<std::unique_ptr<TWzKbmMemTable>> owned;
        // raw points into owned, which has to live until the fetch is done. Both keep the order of
        // names, so the result of names[i] is found at index i.
        std::vector<TWzKbmMemTable*> raw;
        for (StatementName name : names) {
            owned.push_back(std::make_unique<TWzKbmMemTable>());
            owned.back()->SetStatement(name);
            // A statement need not have these parameters; find gives null for a missing one and it
            // is left alone. Quarter 0 stands for the whole year.
            if (Param* year = owned.back()->Params().find("pnam"))
                year->setValue(kYear);
            if (Param* quarter = owned.back()->Params().find("pqui"))
                quarter->setValue(0);
            raw.push_back(owned.back().get());
        }
        std::string error = "(no error)";
        try {
            TWzMultiQueryClient client;
            client.Client = connection.get();
            // All statements go in one call because those that read lines or columns depend on
            // temporary tables filled by a function before them.
            client.GetMultiQueryData(raw);
        } catch (const RemoteError& e) {
            error = e.what();
        }
        // The tables are handed over after a refusal as well, so the caller has to look at the
        // returned text first.
        if (tables)
            *tables = std::move(owned);
        return error;
    }

    std::vector<TemplateLine> b01tc_, b01qt_;
};

TEST_F(ReportServerTest, B01TCPrintsEveryLineWithTheSumsOfTheChosenUnits) {
    struct Case {
        int rid;
        bool admin;
        const char* unit;
        const char* block;
        std::set<int> units;
        const char* object;
    };
    // 150060 adds up the units' own statements and 40060 those sent up. A case picks one unit, one
    // block or, with both boxes empty, all units; an empty object means that no such heading is
    // checked.
    const std::vector<Case> cases = {
        {150060, false, "DV2", "", {2}, "Đơn vị: DV2 - Đơn vị số 2"},
        {150060, true, "", "K1", {1, 2, 3}, "Khối: Khối giáo dục"},
        {150060, true, "", "", kAllUnits, ""},
        {40060, false, "DV5", "", {5}, "Đơn vị: DV5 - Đơn vị số 5"},
        {40060, true, "", "K2", {4, 5, 6}, "Khối: Khối y tế"},
    };
    // Needed by the cases that run without admin.
    grant(150060);
    grant(40060);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rid) + " " + c.unit + c.block);
        const bool sentUp = c.rid == 40060;
        std::map<std::string, std::vector<Decimal>> entered;
        for (const TemplateLine& l : b01tc_) {
            std::vector<Decimal> sums(2);
            for (int u : c.units) {
                sums[0] += soCuoi(u, l.maCt, sentUp);
                sums[1] += soDau(u, l.maCt, sentUp);
            }
            entered[l.maCt] = sums;
        }
        const auto expected = withFormulas(b01tc_, entered, 2);

        CatalogueRow row;
        row.rid = c.rid;
        row.rtitle = "Báo cáo tình hình tài chính";
        row.reportTmp = "b01tc.xml";
        row.mauBc = "B01TC";
        auto f = form(c.rid, c.admin, row);
        f->txtMA_DV->setText(c.unit);
        f->txtMA_KHOI->setText(c.block);
        QString pdf;
        RenderedDocument rendered;
        // Set before the click that triggers it. The document comes by reference, so a copy is
        // kept for the checks afterwards.
        f->PreviewHook = [&](const RenderedDocument& document, const QString& file) {
            pdf = file;
            rendered = document;
        };
        MsgBoxRecorder boxes;
        f->cmdChap_Nhan->click();
        // The text of the first box is evaluated only when the assertion fails, so the empty list
        // is not indexed on success.
        ASSERT_EQ(boxes.requests.size(), 0u) << boxes.requests[0].text.toStdString();
        ASSERT_FALSE(pdf.isEmpty());
        const QString text = renderedText(rendered);
        EXPECT_TRUE(text.contains("BÁO CÁO TÌNH HÌNH TÀI CHÍNH"));
        if (*c.object) {
            EXPECT_TRUE(text.contains(c.object)) << text.toStdString();
        }
        // Written from the same document as the text above, so pages and workbook are compared as
        // two outputs of one rendering.
        const QString xlsx = pdf + ".xlsx";
        ReportRenderer::WriteXlsx(rendered, xlsx);
        const auto cells = xlsxCells(xlsx);
        int checked = 0;
        for (const TemplateLine& l : b01tc_) {
            const auto& amounts = expected.at(l.maCt);
            // A line without a code cannot be located in the text or the sheet and is passed over;
            // the count after the loop proves that more than 20 were compared.
            if (l.maHieu.empty())
                continue;
            ++checked;
            // MultilineOption lets ^ and $ match at each line of the text, so a pattern can be
            // tied to one printed line.
            const QString pattern = linePattern(l.maHieu, amounts);
            EXPECT_TRUE(text.contains(QRegularExpression(pattern, QRegularExpression::MultilineOption)))
                << pattern.toStdString() << "\n"
                << text.toStdString();
            // The same line in the workbook, its amounts as numbers.
            std::set<QString> rows, numbers, want;
            // The code must stand in exactly one row; that row number then collects the numbers of
            // the line.
            for (const auto& [ref, value] : cells)
                if (value == QString::fromStdString(l.maHieu))
                    rows.insert(QString(ref).remove(QRegularExpression("[A-Z]")));
            ASSERT_EQ(rows.size(), 1u) << l.maHieu;
            for (const auto& [ref, value] : cells)
                if (QString(ref).remove(QRegularExpression("[A-Z]")) == *rows.begin() &&
                    value.startsWith('#'))
                    numbers.insert(value);
            // A zero is expected to leave no number in the sheet. The sets compare values without
            // their columns: 2,000,070 is wanted as #2000070 wherever it stands in the row.
            for (const Decimal& a : amounts)
                if (a != Decimal())
                    want.insert("#" + QString::fromStdString(a.toString()));
            EXPECT_EQ(numbers, want) << l.maHieu;
        }
        EXPECT_GT(checked, 20);
    }
    // One click makes one fetch, however many statements the report needs.
    EXPECT_EQ(fetches_, static_cast<int>(cases.size()));
}

TEST_F(ReportServerTest, B01QTTenColumnsAtFourPerBlockGiveThreeBlocks) {
    struct Case {
        int rid;
        bool admin;
        const char* unit;
        const char* block;
        std::set<int> units;
    };
    // The three ids read the same stored amounts and differ in the units chosen. The second alone
    // runs without admin, hence the single grant below.
    const std::vector<Case> cases = {
        {150030, true, "", "", kAllUnits},
        {40020, false, "DV2", "", {2}},
        {50020, true, "", "K2", {4, 5, 6}},
    };
    grant(40020);
    // The columns: each loại opens with its total, then its khoản.
    const std::vector<std::string> columnKeys = {"070000", "070071", "070072", "100000", "100101",
                                                 "100102", "100103", "340000", "340341", "340342"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rid) + " " + c.unit + c.block);
        std::map<std::string, std::vector<Decimal>> entered;
        for (std::size_t l = 0; l < kQtLines.size(); ++l) {
            std::vector<Decimal> cols(columnKeys.size());
            for (int u : c.units)
                for (std::size_t k = 0; k < kClassifications.size(); ++k) {
                    const std::string& lk = kClassifications[k];
                    // An amount goes to two columns: that of 070071 to its own and to 070000, the
                    // total of its loại.
                    for (std::size_t col = 0; col < columnKeys.size(); ++col)
                        if (columnKeys[col] == lk || columnKeys[col] == lk.substr(0, 3) + "000")
                            cols[col] += tien(u, l, k);
                }
            entered[kQtLines[l]] = cols;
        }
        const auto expected = withFormulas(b01qt_, entered, columnKeys.size());

        CatalogueRow row;
        row.rid = c.rid;
        row.rtitle = "Báo cáo quyết toán kinh phí hoạt động";
        row.reportTmp = "b01qt.xml";
        row.reportTmp2 = "b01qt2.xml";
        row.mauBc = "B01QT";
        auto f = form(c.rid, c.admin, row);
        f->txtMA_DV->setText(c.unit);
        f->txtMA_KHOI->setText(c.block);
        QString pdf;
        RenderedDocument rendered;
        f->PreviewHook = [&](const RenderedDocument& document, const QString& file) {
            pdf = file;
            rendered = document;
        };
        MsgBoxRecorder boxes;
        f->cmdChap_Nhan->click();
        ASSERT_EQ(boxes.requests.size(), 0u) << boxes.requests[0].text.toStdString();
        ASSERT_NE(f->LastCrossTab(), nullptr);
        const CrossTab& tab = *f->LastCrossTab();
        // The size is asserted first because the loop indexes tab.columns by the number of
        // expected keys.
        ASSERT_EQ(tab.columns.size(), columnKeys.size());
        for (std::size_t k = 0; k < columnKeys.size(); ++k)
            EXPECT_EQ(tab.columns[k].key, columnKeys[k]);
        EXPECT_EQ(tab.table->RecordCount(), static_cast<int>(b01qt_.size()))
            << "a row per line, amounts or not";

        // Pages by block, from the bands placed.
        std::map<int, int> partOfPage;
        // Pages count from 0, and a band tells its block as part. Ten columns at four a block give
        // parts 0, 1 and 2 with 4, 4 and 2 columns.
        for (const PlacedBand& band : rendered.bands)
            partOfPage[band.page] = band.part;
        // An empty page would be dropped by the split. The sizes must therefore agree, or the same
        // index would mean different pages in the text and in rendered.pages.
        const QStringList pages = renderedText(rendered).split('\f', Qt::SkipEmptyParts);
        ASSERT_EQ(pages.size(), static_cast<int>(rendered.pages.size()));
        std::vector<QString> blockText(3);
        std::vector<int> firstPage(3, -1);
        for (int p = 0; p < pages.size(); ++p) {
            // Tested before the lookup, because operator[] would add a missing page as part 0.
            ASSERT_TRUE(partOfPage.count(p));
            const int part = partOfPage[p];
            ASSERT_LT(part, 3);
            blockText[static_cast<std::size_t>(part)] += pages[p];
            // -1 stands for a block without a page. Pages are visited in ascending order, so the
            // first one found is kept.
            if (firstPage[static_cast<std::size_t>(part)] < 0)
                firstPage[static_cast<std::size_t>(part)] = p;
        }
        // A block without a page would leave -1 as the minimum, so this one check covers all three
        // blocks as well as the start at page 0.
        ASSERT_EQ(*std::min_element(firstPage.begin(), firstPage.end()), 0) << "three blocks";
        ASSERT_NE(firstPage[2], -1) << "three blocks";

        // Each group label once on a block's first page, spanning its columns right after a cut.
        const std::vector<std::map<QString, int>> spans = {
            {{"Loại 070", 3}, {"Loại 100", 1}}, {{"Loại 100", 3}, {"Loại 340", 1}}, {{"Loại 340", 2}}};
        // The cuts fall inside a loại: block 1 ends with the total of 100, block 2 has the three
        // khoản of 100 and the total of 340, and block 3 the two khoản of 340. A label's span is
        // therefore counted per block.
        for (std::size_t b = 0; b < 3; ++b) {
            const RenderedPage& page = rendered.pages[static_cast<std::size_t>(firstPage[b])];
            // The heading of a single column gives the unit of width, so a label three times as
            // wide spans three columns. lround absorbs small differences in the division.
            double columnWidth = 0;
            for (const PlacedItem& item : page.items)
                if (item.text == "Tổng số" || item.text.startsWith("Khoản "))
                    columnWidth = item.rect.width();
            ASSERT_GT(columnWidth, 0);
            for (const QString& label :
                 {QStringLiteral("Loại 070"), QStringLiteral("Loại 100"), QStringLiteral("Loại 340")}) {
                int count = 0;
                for (const PlacedItem& item : page.items)
                    if (item.text == label) {
                        ++count;
                        // at throws for a label that does not belong in this block, which fails
                        // the test as well.
                        EXPECT_EQ(std::lround(item.rect.width() / columnWidth), spans[b].at(label))
                            << "block " << b + 1 << " " << label.toStdString();
                    }
                EXPECT_EQ(count, spans[b].count(label) ? 1 : 0)
                    << "block " << b + 1 << " " << label.toStdString();
            }
        }

        // Every line with amounts, in each block its columns (the first block also the line's total).
        for (const TemplateLine& l : b01qt_) {
            // A line without a code cannot be located, and one with zero in the first column is
            // taken as having no amounts.
            const auto& cols = expected.at(l.maCt);
            if (l.maHieu.empty() || cols[0] == Decimal())
                continue;
            // Columns 0, 3 and 7 are the totals of the three loại; adding the khoản as well would
            // count each amount twice.
            Decimal total;
            for (std::size_t col : {0u, 3u, 7u})
                total += cols[col];
            // The line's total is printed before columns 0 to 3, so the first block has five
            // amounts for its four columns.
            const std::vector<std::vector<Decimal>> perBlock = {{total, cols[0], cols[1], cols[2], cols[3]},
                                                                {cols[4], cols[5], cols[6], cols[7]},
                                                                {cols[8], cols[9]}};
            for (std::size_t b = 0; b < 3; ++b) {
                const QString pattern = linePattern(l.maHieu, perBlock[b]);
                EXPECT_TRUE(
                    blockText[b].contains(QRegularExpression(pattern, QRegularExpression::MultilineOption)))
                    << "block " << b + 1 << ": " << pattern.toStdString() << "\n"
                    << blockText[b].toStdString();
            }
        }
    }
}

TEST_F(ReportServerTest, AReportFunctionNeedsTheRightToOneOfItsReports) {
    // Each list puts the function first and a statement that reads its result second, as the
    // reading one fails without it.
    const std::vector<StatementName> b01tc = {Statements::qB01TCFunction, Statements::qB01TCLines};
    const std::vector<StatementName> b01tcdv = {Statements::qB01TCDVFunction, Statements::qB01TCLines};
    const std::vector<StatementName> b01qt = {Statements::qB01QTFunction, Statements::qQtColumns};
    const std::string refused = "Người sử dụng không có quyền xem báo cáo này";
    EXPECT_EQ(request("KT", b01tc), refused);
    EXPECT_EQ(request("KT", b01qt), refused);
    // Grants add up during the test, so each refusal has to be checked before the grant that would
    // lift it.
    grant(40060);
    EXPECT_EQ(request("KT", b01tc), refused) << "the right to 40060 is not one to 150060";
    EXPECT_EQ(request("KT", b01tcdv), "(no error)");
    // B01QT also serves 150030 and 40020; the right to one of its reports is enough for the shared
    // function.
    grant(50020);
    EXPECT_EQ(request("KT", b01qt), "(no error)");
    EXPECT_EQ(request("QT", b01tc), "(no error)") << "administrators need no row";

    // Through the form: the refusal is the fetch's failure, and no preview follows.
    CatalogueRow row;
    // KT has by now been granted 40060 and 50020 but not 150060, so this form's fetch is refused.
    row.rid = 150060;
    row.reportTmp = "b01tc.xml";
    auto f = form(150060, false, row);
    f->txtMA_DV->setText("DV1");
    bool previewed = false;
    f->PreviewHook = [&](const RenderedDocument&, const QString&) { previewed = true; };
    // Replaces the form's fetch with one that turns the server's refusal into false, the sign of a
    // failed fetch.
    f->Fetch = [this](const std::vector<TWzKbmMemTable*>& tables) {
        TWzMultiQueryClient client;
        client.Client = connection_.get();
        try {
            return client.GetMultiQueryData(tables);
        } catch (const RemoteError&) {
            return false;
        }
    };
    MsgBoxRecorder boxes;
    f->cmdChap_Nhan->click();
    EXPECT_FALSE(previewed);
}

TEST_F(ReportServerTest, TwoCallsInOneRequestDoNotDoubleRowsAndNoTemporaryTableOutlivesIt) {
    std::vector<std::unique_ptr<TWzKbmMemTable>> once, twice;
    ASSERT_EQ(request("QT", {Statements::qB01TCFunction, Statements::qB01TCLines}, &once), "(no error)");
    // The extra function call shifts the lines to index 2. If the second call added its rows to
    // those of the first, the count would double; the loop then compares row by row, so the order
    // has to agree too.
    ASSERT_EQ(request("QT", {Statements::qB01TCFunction, Statements::qB01TCFunction, Statements::qB01TCLines},
                      &twice),
              "(no error)");
    EXPECT_EQ(once[1]->RecordCount(), static_cast<int>(b01tc_.size()));
    EXPECT_EQ(twice[2]->RecordCount(), static_cast<int>(b01tc_.size()));
    for (int r = 0; r < once[1]->RecordCount(); ++r)
        EXPECT_EQ(once[1]->RowAt(r).values(), twice[2]->RowAt(r).values());
    EXPECT_EQ(once[0]->RowAt(0)[0].toText(), std::to_string(b01tc_.size()))
        << "the function returns its rows";

    // request replaces the contents of once, so the B01TC tables compared above are gone after
    // this.
    ASSERT_EQ(request("QT", {Statements::qB01QTFunction, Statements::qQtColumns, Statements::qQtLineAmounts},
                      &once),
              "(no error)");
    ASSERT_EQ(request("QT",
                      {Statements::qB01QTFunction, Statements::qB01QTFunction, Statements::qQtColumns,
                       Statements::qQtLineAmounts},
                      &twice),
              "(no error)");
    // Seven classifications and the totals of three loại make ten columns.
    EXPECT_EQ(once[1]->RecordCount(), 10);
    EXPECT_EQ(twice[2]->RecordCount(), 10);
    EXPECT_EQ(once[2]->RecordCount(), twice[3]->RecordCount());

    // The requests above filled these tables, so a read without its function has to fail. The
    // message is searched because a missing table must be the reason, not a refused right.
    for (StatementName read : {Statements::qB01TCLines, Statements::qQtColumns, Statements::qQtLineAmounts,
                               Statements::qQtLines}) {
        const std::string error = request("QT", {read});
        EXPECT_NE(error.find("does not exist"), std::string::npos) << read.name << ": " << error;
    }
}

TEST_F(ReportServerTest, EveryIdPrintsItsGoldenPages) {
    struct Case {
        int rid;
        const char* block;
    };
    // All five run as admin and need no grant; the block is the one filter, and an empty one takes
    // all units.
    const std::vector<Case> cases = {
        {150060, "K1"}, {40060, "K2"}, {150030, ""}, {40020, "K1"}, {50020, "K2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rid);
        PgConnection admin(db_.superuserConninfo());
        // The row is taken from the report catalogue in the database, so titles, layouts and form
        // number are not repeated here. reporttmp2 may be NULL and then becomes an empty string.
        const PgResult r =
            admin.exec("SELECT rname, rtitle, reporttmp, coalesce(reporttmp2, ''), mau_bc, mau_so "
                       "FROM kveth.baocao WHERE rid = $1",
                       {std::to_string(c.rid)});
        ASSERT_EQ(r.rows(), 1);
        CatalogueRow row;
        row.rid = c.rid;
        row.rname = QString::fromStdString(r.value(0, 0));
        row.rtitle = QString::fromStdString(r.value(0, 1));
        row.reportTmp = QString::fromStdString(r.value(0, 2));
        row.reportTmp2 = QString::fromStdString(r.value(0, 3));
        row.mauBc = QString::fromStdString(r.value(0, 4));
        row.mauSo = QString::fromStdString(r.value(0, 5));
        auto f = form(c.rid, true, row);
        f->txtMA_KHOI->setText(c.block);
        RenderedDocument rendered;
        f->PreviewHook = [&](const RenderedDocument& document, const QString&) { rendered = document; };
        MsgBoxRecorder boxes;
        f->cmdChap_Nhan->click();
        ASSERT_EQ(boxes.requests.size(), 0u) << boxes.requests[0].text.toStdString();
        // The golden pages are kept by id and contain the fixture's amounts, so a change to
        // soCuoi, soDau or tien changes them as well.
        expectGolden(QString::number(c.rid), renderedPages(rendered));
    }
}

} // namespace
