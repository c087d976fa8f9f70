/*
 * Drives report forms from the click on cmdChap_Nhan through to the rendered document, with
 * made-up rows in place of server data. The tests hook in at two points: Fetch receives the tables
 * holding the form's bound statements and may load rows into them, and PreviewHook receives the
 * finished document. Both must be assigned before the click, because the click runs the whole
 * chain before it returns. MsgBoxRecorder holds the messages that the run raised, so a refusal is
 * checked by its text and by how often Fetch ran. The B01TC helpers compute amounts from unit and
 * line, and the same sums feed the stub and the checks on text and workbook.
 */
#include "crosstab.h"
#include "goldenfiles.h"
#include "msgboxrecorder.h"
#include "qtapp.h"
#include "reportformtesting.h"
#include "reportlauncher.h"
#include "statements.h"
#include "testfields.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

// Two blocks of three units; K1 holds units 1 to 3, K2 units 4 to 6.
std::unique_ptr<TWzKbmMemTable> catalogue(bool blocks) {
    // The caller owns the table while the forms get a raw pointer to it, so it must outlive the
    // forms opened with it.
    auto table = std::make_unique<TWzKbmMemTable>();
    std::vector<TWzKbmMemTable::RowValues> rows;
    if (blocks)
        rows = {{"K1", "Khối giáo dục"}, {"K2", "Khối y tế"}};
    else
        for (int u = 1; u <= 6; ++u)
            rows.push_back({"DV" + std::to_string(u), "Đơn vị số " + std::to_string(u)});
    // Row values are matched to fields by position: code first, then name.
    table->LoadRows({field("MA_HIEU", ValueType::Text), field("TEN_HIEU", ValueType::Text)}, std::move(rows));
    return table;
}

// One line of the made-up statement. A computed line gets its amounts from other lines, so
// expected() leaves it out of the sums over units and the stub marks it "K" instead of "C".
struct Line {
    const char* maCt;
    const char* stt;
    const char* maHieu;
    const char* ten;
    bool computed;
};
// The order matters: expected() adds up entries 0 to 2 and writes the total to entry 3, and an
// entry's index plus 1 is the line number in its amounts. A line inserted before the total would
// shift these indices.
const std::vector<Line> kLines = {{"01", "1", "01", "Tiền", false},
                                  {"02", "2", "05", "Các khoản phải thu", false},
                                  {"03", "3", "10", "Hàng tồn kho", false},
                                  {"04", "", "25", "TỔNG CỘNG TÀI SẢN", true}, // +01;+05;+10;
                                  {"05", "4", "30", "Nợ phải trả", false}};

Decimal soCuoi(int unit, int line) {
    return Decimal::fromInt64(unit * 1000000 + line * 1234);
}
Decimal soDau(int unit, int line) {
    return Decimal::fromInt64(-(unit * 10000 + line));
}

// What the statement's server function leaves in its temporary table for these units.
std::vector<std::pair<Decimal, Decimal>> expected(const std::set<int>& units) {
    // Entries run parallel to kLines; first is the SO_CUOI amount, second the SO_DAU amount.
    std::vector<std::pair<Decimal, Decimal>> sums(kLines.size());
    for (std::size_t l = 0; l < kLines.size(); ++l)
        if (!kLines[l].computed)
            for (int u : units) {
                // The index counts from 0 and the amounts count lines from 1. Units 1 to 3 on the
                // first line give 1001234 + 2001234 + 3001234 = 6003702, and -60003 for SO_DAU.
                sums[l].first += soCuoi(u, static_cast<int>(l) + 1);
                sums[l].second += soDau(u, static_cast<int>(l) + 1);
            }
    // Has to follow the loop, which fills the three lines added here and skips this one. For unit
    // 2 the total is 2001234 + 2002468 + 2003702 = 6007404; the last line, code 30, is not part of
    // it.
    sums[3] = {sums[0].first + sums[1].first + sums[2].first,
               sums[0].second + sums[1].second + sums[2].second};
    return sums;
}

// Writes an amount the way the printed text is expected to show it: no decimals, a negative in
// parentheses. The parentheses are why callers escape the result before putting it in a pattern.
QString shown(const Decimal& amount) {
    Decimal::DisplayFormat format;
    format.decimals = 0;
    format.negativeInParentheses = true;
    return QString::fromStdString(amount.toDisplay(format));
}

ReportSession session(bool administrator) {
    ReportSession s;
    s.unit2 = "DEMO";
    s.year = 2025;
    s.userFullName = "Nguyễn Văn Lập";
    s.administrator = administrator;
    s.ten1 = "Sở Tài chính";
    s.ten2 = "Phòng Kế hoạch";
    // Answers for KTT alone and gives a null string for other names, so one printed line can show
    // both a title the unit set and the form's own titles.
    s.sysvar = [](const QString& name) { return name == "KTT" ? QString("Kế toán trưởng") : QString(); };
    return s;
}

CatalogueRow b01tcRow(int rid) {
    CatalogueRow row;
    row.rid = rid;
    row.rname = "B01/BCTC";
    row.rtitle = "Báo cáo tình hình tài chính";
    row.reportTmp = "b01tc.xml";
    row.mauBc = "B01TC";
    return row;
}

TEST(ReportFormB01TC, PrintsEachLineWithTheAmountsOfTheChosenUnits) {
    ensureQtApp();
    // Declared outside the loop because the forms of all the cases point to these two tables.
    auto units = catalogue(false);
    auto blocks = catalogue(true);
    // One run: who asks, what stands in the two boxes, the units whose amounts must come out, a
    // piece of the function statement's text, and the heading naming the unit or block. An empty
    // object means that the heading is not checked.
    struct Case {
        int rid;
        bool admin;
        const char* unit;
        const char* block;
        std::set<int> units;
        const char* function;
        const char* object;
    };
    // One unit, a block of three units, then no choice, which stands for all six. The last case is
    // an ordinary user without a unit: 50060 goes through, whereas 150060 refuses the same in the
    // next test.
    const std::vector<Case> cases = {
        {150060, false, "DV2", "", {2}, "pb01tc", "Đơn vị: DV2 - Đơn vị số 2"},
        {150060, true, "", "K1", {1, 2, 3}, "pb01tc", "Khối: Khối giáo dục"},
        {150060, true, "", "", {1, 2, 3, 4, 5, 6}, "pb01tc", ""},
        {40060, false, "DV5", "", {5}, "PB01TCDV", "Đơn vị: DV5 - Đơn vị số 5"},
        {50060, false, "", "", {1, 2, 3, 4, 5, 6}, "PB01TCTH", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rid) + " " + c.unit + c.block);
        auto made = openReportForm(c.rid, session(c.admin), {units.get(), blocks.get()}, b01tcRow(c.rid));
        ReportForm& form = *made;
        form.txtMA_DV->setText(c.unit);
        form.txtMA_KHOI->setText(c.block);
        int fetches = 0;
        // The captures by reference hold because the form calls this during the click below, while
        // the case and the counter are still alive. tables[0] carries the function statement,
        // tables[1] takes the lines it leaves.
        form.Fetch = [&](const std::vector<TWzKbmMemTable*>& tables) {
            ++fetches;
            // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and
            // this lambda returns bool.
            EXPECT_EQ(tables.size(), 2u);
            TWzKbmMemTable& function = *tables[0];
            EXPECT_TRUE(QString::fromStdString(function.SQL()).contains(c.function));
            const Param* dv = function.Params().find("pma_dv");
            const Param* khoi = function.Params().find("pma_khoi");
            EXPECT_EQ(function.ParamByName("pma_dv2").value, Value("DEMO"));
            // find gives null where the statement has no such parameter, so the value is checked
            // just for the statements that take it. An empty box must arrive as Value(), not as an
            // empty text.
            if (dv) {
                EXPECT_EQ(dv->value, *c.unit ? Value(c.unit) : Value());
            }
            if (khoi) {
                EXPECT_EQ(khoi->value, *c.block ? Value(c.block) : Value());
            }
            // The rows follow the case's units, not the bound parameters, so a wrong parameter is
            // caught by the checks above and not by the amounts.
            const auto sums = expected(c.units);
            std::vector<TWzKbmMemTable::RowValues> rows;
            for (std::size_t l = 0; l < kLines.size(); ++l)
                rows.push_back({kLines[l].maCt, kLines[l].stt, kLines[l].maHieu, kLines[l].ten, Value(),
                                sums[l].first, sums[l].second, "1", kLines[l].computed ? "K" : "C"});
            tables[1]->LoadRows({field("MA_CT", ValueType::Text), field("STT", ValueType::Text),
                                 field("MA_HIEU", ValueType::Text), field("TEN_HIEU", ValueType::Text),
                                 field("THUYET_MINH", ValueType::Text), field("SO_CUOI", ValueType::Decimal),
                                 field("SO_DAU", ValueType::Decimal), field("KIEUIN", ValueType::Text),
                                 field("CHITIET", ValueType::Text)},
                                std::move(rows));
            return true;
        };
        QString pdf;
        RenderedDocument rendered;
        // The document is copied out because the checks read it after the click has returned.
        form.PreviewHook = [&](const RenderedDocument& document, const QString& file) {
            pdf = file;
            rendered = document;
        };
        MsgBoxRecorder boxes;
        form.cmdChap_Nhan->click();
        // The streamed text is evaluated just when the assertion fails, that is when there is at
        // least one request, so requests[0] is not read on an empty list.
        ASSERT_EQ(boxes.requests.size(), 0u) << boxes.requests[0].text.toStdString();
        ASSERT_EQ(fetches, 1);
        const QString text = renderedText(rendered);
        // The title was given in mixed case and is expected in capitals, as is the session's ten1
        // further down.
        EXPECT_TRUE(text.contains("BÁO CÁO TÌNH HÌNH TÀI CHÍNH"));
        EXPECT_TRUE(text.contains("Tại ngày 31 tháng 12 năm 2025"));
        EXPECT_TRUE(text.contains("(Ban hành kèm theo Thông tư số 108/2025/TT-BTC của Bộ Tài chính)"));
        // The unit's own title where it set one, the form's where it did not.
        EXPECT_TRUE(text.contains("NGƯỜI LẬP BIỂU   Kế toán trưởng   THỦ TRƯỞNG ĐƠN VỊ"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("SỞ TÀI CHÍNH"));
        EXPECT_TRUE(text.contains("Nguyễn Văn Lập"));
        if (*c.object) {
            EXPECT_TRUE(text.contains(c.object)) << text.toStdString();
        }
        const auto sums = expected(c.units);
        const QString xlsx = pdf + ".xlsx";
        // The workbook is written from the same rendered document as the text, so both are held
        // against one set of sums.
        ReportRenderer::WriteXlsx(rendered, xlsx);
        const auto cells = xlsxCells(xlsx);
        for (std::size_t l = 0; l < kLines.size(); ++l) {
            // Name, code and the two amounts must follow one another with nothing but white space
            // between them, which ties the amounts to their own line. Names and amounts are
            // escaped because parentheses and dots have a meaning in a pattern.
            const QString pattern = QRegularExpression::escape(kLines[l].ten) + "\\s+" + kLines[l].maHieu +
                                    "\\s+" + QRegularExpression::escape(shown(sums[l].first)) + "\\s+" +
                                    QRegularExpression::escape(shown(sums[l].second));
            EXPECT_TRUE(text.contains(QRegularExpression(pattern))) << pattern.toStdString() << "\n"
                                                                    << text.toStdString();
            // The same line in the workbook, its amounts as numbers.
            std::set<QString> numbers;
            for (const auto& [ref, value] : cells)
                if (value == kLines[l].ten) {
                    // Removing the letters from a cell reference leaves its row, as "C12" gives
                    // "12". It works on a copy, because remove changes the string in place.
                    const QString row = QString(ref).remove(QRegularExpression("[A-Z]"));
                    for (const auto& [other, v] : cells)
                        if (QString(other).remove(QRegularExpression("[A-Z]")) == row && v.startsWith('#'))
                            numbers.insert(v);
                }
            // Numeric cells carry a leading '#', so a code such as "01" kept as text stays out of
            // the set. The set must match exactly: a missing line, an amount stored as text or an
            // extra number in the row fails.
            EXPECT_EQ(numbers, (std::set<QString>{"#" + QString::fromStdString(sums[l].first.toString()),
                                                  "#" + QString::fromStdString(sums[l].second.toString())}));
        }
    }
}

TEST(ReportFormB01TC, ARefusedOrMissingReportFetchesNothing) {
    ensureQtApp();
    int fetches = 0;
    auto make = [&](bool admin) {
        auto form = openReportForm(150060, session(admin), {}, b01tcRow(150060));
        // The comma expression counts the call and then returns true, so a fetch that slipped
        // through would be counted rather than stopped.
        form->Fetch = [&](const std::vector<TWzKbmMemTable*>&) { return ++fetches, true; };
        form->PreviewHook = [](const RenderedDocument&, const QString&) {};
        return form;
    };
    // Shared by both forms, so the requests add up over the three clicks and are read at indices
    // 0, 1 and 2.
    MsgBoxRecorder boxes;
    auto user = make(false);
    EXPECT_FALSE(user->txtMA_KHOI->isEnabled()) << "only administrators choose a block";
    user->cmdChap_Nhan->click();
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].text, "Chưa chọn đơn vị");
    EXPECT_EQ(boxes.requests[0].dialogType, MsgType::Error);

    auto admin = make(true);
    // An administrator may leave the unit empty, so this click gets past the unit check and
    // reaches the check for the layout file.
    admin->ReportTmp = "khong co.xml";
    admin->cmdChap_Nhan->click();
    ASSERT_EQ(boxes.requests.size(), 2u);
    EXPECT_TRUE(boxes.requests[1].text.startsWith("Thiếu file : ")) << boxes.requests[1].text.toStdString();
    EXPECT_TRUE(boxes.requests[1].text.endsWith("REPORTS/khong co.xml"));
    // A name of blanks is refused as a missing file too.
    admin->ReportTmp = " ";
    admin->cmdChap_Nhan->click();
    ASSERT_EQ(boxes.requests.size(), 3u);
    EXPECT_TRUE(boxes.requests[2].text.startsWith("Thiếu file : "));
    // Covers the three clicks together: unit and layout are checked before anything is fetched.
    // The button must then be usable again, so that the user can correct the choice and retry.
    EXPECT_EQ(fetches, 0);
    EXPECT_TRUE(admin->cmdChap_Nhan->isEnabled());
}

// A box the user can neither see nor change sends nothing, whatever stands in it: an ordinary user's block
// box, a box a variant disabled or hid. The boxes the user can use send their codes.
TEST(ReportPipeline, ADisabledOrHiddenBoxSendsNothing) {
    ensureQtApp();
    // What the test does to the box after opening the form; AsIs keeps the state the form gave it.
    enum class Made { AsIs, Disabled, Hidden };
    struct Case {
        int rid;
        bool admin;
        const char* box;
        Made made;
        const char* param;
        const char* sent; // null: NULL
    };
    const std::vector<Case> cases = {
        {150060, false, "txtMA_KHOI", Made::AsIs, "pma_khoi", nullptr},
        {150060, true, "txtMA_KHOI", Made::AsIs, "pma_khoi", "K9"},
        {150060, true, "txtMA_KHOI", Made::Hidden, "pma_khoi", nullptr},
        {150060, false, "txtMA_DV", Made::AsIs, "pma_dv", "DV9"},
        {150060, true, "txtMA_DV", Made::Disabled, "pma_dv", nullptr},
        {150060, true, "txtMA_DV", Made::Hidden, "pma_dv", nullptr},
        {150140, true, "txtMA_DT", Made::AsIs, "pma_dt", "P9"},
        {150140, true, "txtMA_DT", Made::Disabled, "pma_dt", nullptr},
        {150140, true, "txtMA_DT", Made::Hidden, "pma_dt", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rid) + " " + c.box + " " + std::to_string(static_cast<int>(c.made)));
        CatalogueRow row = b01tcRow(c.rid);
        if (c.rid == 150140) {
            row.reportTmp = "b014qtp1.xml";
            row.reportTmp2 = "b014qtp12.xml";
            row.mauBc = "B014QT";
        }
        auto form = openReportForm(c.rid, session(c.admin), {}, row);
        // The boxes are filled even where they are disabled, since setText works regardless. A
        // NULL sent later thus comes from the state of the box and not from its being empty.
        // findChild gives null for a box this form lacks.
        for (auto [name, code] : {std::pair{"txtMA_KHOI", "K9"}, {"txtMA_DV", "DV9"}, {"txtMA_DT", "P9"}})
            if (auto* box = form->findChild<QLineEdit*>(name))
                box->setText(code);
        auto* box = form->findChild<QLineEdit*>(c.box);
        ASSERT_NE(box, nullptr);
        if (c.made == Made::Disabled)
            box->setEnabled(false);
        // The test does not show the form, so isVisible is false even for a usable box; an
        // explicit hide is what isHidden reports.
        if (c.made == Made::Hidden)
            box->hide();
        // Stays empty if Fetch did not run or the statement lacks the parameter, which keeps those
        // failures apart from a parameter sent as NULL.
        std::optional<std::string> sent;
        form->Fetch = [&](const std::vector<TWzKbmMemTable*>& tables) {
            if (const Param* p = tables.at(0)->Params().find(c.param))
                sent = p->isNull() ? "NULL" : p->value.toText();
            // The bound parameters are all this test needs, so the stub loads no rows and returns
            // false.
            return false;
        };
        MsgBoxRecorder boxes;
        form->cmdChap_Nhan->click();
        ASSERT_TRUE(sent.has_value()) << "the function takes " << c.param;
        EXPECT_EQ(*sent, c.sent ? c.sent : "NULL");
    }
}

// Ten columns split into blocks of 4, 4 and 2. The groups of 3, 4 and 3 do not line up with the
// blocks, so groups 101 and 102 each run across a page break.
TEST(ReportFormB01QT, TenColumnsAtFourPerBlockGiveThreeBlocks) {
    ensureQtApp();
    CatalogueRow row;
    row.rtitle = "Báo cáo quyết toán kinh phí hoạt động";
    row.reportTmp = "b01qt.xml";
    row.reportTmp2 = "b01qt2.xml";
    auto made = openReportForm(150030, session(true), {}, row);
    ReportForm& form = *made;
    EXPECT_FALSE(form.spnQui->isEnabled());
    form.Fetch = [&](const std::vector<TWzKbmMemTable*>& tables) {
        EXPECT_EQ(tables.size(), 4u);
        // Groups of 3, 4 and 3 columns.
        std::vector<TWzKbmMemTable::RowValues> columns, amounts;
        const int sizes[] = {3, 4, 3};
        int ord = 0;
        for (int g = 0; g < 3; ++g)
            for (int k = 0; k < sizes[g]; ++k) {
                const std::string loai = std::to_string(100 + g),
                                  khoan = k == 0 ? "000" : std::to_string(100 + k);
                // The first column of a group carries the group's size and the others 0. Braced
                // values are evaluated from left to right and ++ord is done before the next
                // statement, so the ten amounts below run from 1000 to 10000.
                columns.push_back({"Loại " + loai, "Khoản " + loai + "." + khoan, khoan,
                                   k == 0 ? Value(sizes[g]) : Value(0), loai + khoan, ++ord});
                amounts.push_back({"01", loai, khoan, Decimal::fromInt64(ord * 1000), loai + khoan});
            }
        amounts.push_back({"02", "101", "000", Value(), "101000"});
        tables[1]->LoadRows({field("MA_CT", ValueType::Text), field("LOAI", ValueType::Text),
                             field("KHOAN", ValueType::Text), field("TIEN", ValueType::Decimal),
                             field("LOAI_KHOAN", ValueType::Text)},
                            std::move(amounts));
        tables[2]->LoadRows({field("TEN_LOAI", ValueType::Text), field("TEN", ValueType::Text),
                             field("KHOAN", ValueType::Text), field("SOKHOANPS", ValueType::Int),
                             field("LOAI_KHOAN", ValueType::Text), field("ORD", ValueType::Int)},
                            std::move(columns));
        // The 21000 is not the sum of the ten amounts, which is 55000, so the first printed amount
        // must come from this row's own TIEN.
        tables[3]->LoadRows({field("MA_CT", ValueType::Text), field("STT", ValueType::Text),
                             field("TEN_HIEU", ValueType::Text), field("MA_HIEU", ValueType::Text),
                             field("KIEUIN", ValueType::Text), field("CHITIET", ValueType::Text),
                             field("TIEN", ValueType::Decimal)},
                            {{"01", "1", "Chi thường xuyên", "01", "1", "C", Decimal::fromInt64(21000)},
                             {"02", "2", "Chi không thường xuyên", "02", "1", "C", Value()}});
        return true;
    };
    RenderedDocument rendered;
    form.PreviewHook = [&](const RenderedDocument& document, const QString&) { rendered = document; };
    MsgBoxRecorder boxes;
    form.cmdChap_Nhan->click();
    ASSERT_EQ(boxes.requests.size(), 0u) << boxes.requests[0].text.toStdString();
    ASSERT_NE(form.LastCrossTab(), nullptr);
    // Equals the seven fields of the line rows plus one for each of the ten columns.
    EXPECT_EQ(form.LastCrossTab()->table->FieldCount(), 17);

    const QStringList pages = renderedText(rendered).split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3) << "each block starts a page";
    const std::vector<std::vector<QString>> labels = {
        {"Loại 100", "Loại 101"}, {"Loại 101", "Loại 102"}, {"Loại 102"}};
    // A group's label is expected once on a page however many of its columns stand there, and
    // again on the next page if the group goes on.
    for (int p = 0; p < 3; ++p)
        for (const QString& label : labels[static_cast<std::size_t>(p)])
            EXPECT_EQ(pages[p].count(label), 1) << "page " << p + 1 << " " << label.toStdString();
    EXPECT_EQ(pages[0].count("Loại 102"), 0);
    EXPECT_TRUE(pages[0].contains("BÁO CÁO QUYẾT TOÁN KINH PHÍ HOẠT ĐỘNG"));
    EXPECT_TRUE(pages[0].contains(QRegularExpression(
        "Chi thường xuyên\\s+01\\s+21\\.000\\s+1\\.000\\s+2\\.000\\s+3\\.000\\s+4\\.000")));
    // The later pages repeat the line's name and code but not its 21.000; the columns follow the
    // code directly.
    EXPECT_TRUE(pages[1].contains(
        QRegularExpression("Chi thường xuyên\\s+01\\s+5\\.000\\s+6\\.000\\s+7\\.000\\s+8\\.000")));
    EXPECT_TRUE(pages[2].contains(QRegularExpression("Chi thường xuyên\\s+01\\s+9\\.000\\s+10\\.000")));
    EXPECT_TRUE(pages[0].contains(QRegularExpression("Chi không thường xuyên\\s+02\\s+0\\s*\n")))
        << "a null amount counts 0 in its cell";
}

} // namespace

namespace {

// A kind whose output reads a statement it lacks ends its accept with a message, never reading what is not
// there (the kinds' test refuses such a kind before it ships).
TEST(ReportPipeline, AKindLackingAStatementItsOutputReadsEndsWithAMessage) {
    ensureQtApp();
    // Built by hand and passed to the form directly, since openReportForm takes its kinds from
    // FindReportKind. ApplyVariant is not run either, so the layout names are set below.
    ReportKind broken{"TB01QTFORM", ReportOutput::CrossTab};
    broken.dataSets = {{"pdKetQua", Statements::qB01QTFunction}, {"qdKetQUa", Statements::qQtLineAmounts}};
    broken.variants = {{{1}}};
    ReportForm form(broken, session(true), {});
    form.ReportTmp = "b01qt.xml";
    form.ReportTmp2 = "b01qt2.xml";
    int fetches = 0;
    form.Fetch = [&](const std::vector<TWzKbmMemTable*>&) { return ++fetches, true; };
    bool previewed = false;
    form.PreviewHook = [&](const RenderedDocument&, const QString&) { previewed = true; };
    MsgBoxRecorder boxes;
    form.cmdChap_Nhan->click();
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].text, "Báo cáo TB01QTFORM thiếu câu lệnh qdChiTieu");
    // The message comes after the fetch and before the preview.
    EXPECT_EQ(fetches, 1);
    EXPECT_FALSE(previewed);
}

} // namespace
