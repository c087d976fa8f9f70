/*
 * Fills small workbooks made on the spot with in-memory tables and reads the result back, as cells
 * through xlsxCells and as raw sheet and workbook XML through zipEntry. makeTemplate writes the
 * template into a temporary folder, Tables supplies the header row and the band's lines, and
 * XlsxTemplate::Fill joins them into an output file. The cell checks show where values land; the
 * XML checks show formulas, merges, defined names and row heights. A Tables object has to outlive
 * the Fill call, since list() hands out pointers to its members.
 */
#include "documentconverter.h"
#include "producedfiles.h"
#include "qtapp.h"
#include "testfields.h"
#include "twzkbmmemtable.h"
#include "xlsxtemplate.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <gtest/gtest.h>

#include <map>

namespace {

// A template: a heading from the header table, a band of one row over P1, a total under it, a merged
// note and the print area.
QString makeTemplate(const QString& path) {
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    lxw_format* wrap = workbook_add_format(wb);
    format_set_text_wrap(wrap);
    // libxlsxwriter counts rows and columns from 0, so (3, 1) here is the cell B4 of the formulas,
    // names and expectations.
    worksheet_write_string(ws, 0, 0, "<#Dbf2.TIEU_DE>", nullptr);
    worksheet_write_string(ws, 1, 0, "Mã", nullptr);
    worksheet_write_string(ws, 3, 0, "<#P1.MA>", nullptr);
    worksheet_write_string(ws, 3, 1, "<#P1.SO>", nullptr);
    worksheet_write_string(ws, 3, 2, "Dòng <#P1.MA>: <#P1.TEN>", wrap);
    worksheet_write_formula(ws, 3, 3, "=B4*2", nullptr);
    worksheet_write_string(ws, 4, 0, "Cộng", nullptr);
    // A range of one cell, so that the tests can see it widen: with three band rows B4:B4 becomes
    // B4:B6.
    worksheet_write_formula(ws, 4, 1, "=SUM(B4:B4)", nullptr);
    worksheet_merge_range(ws, 5, 0, 5, 2, "Người lập: <#Dbf2.NLB>", nullptr);
    worksheet_set_column(ws, 2, 2, 12, nullptr);
    worksheet_print_area(ws, 0, 0, 5, 3);
    // This name marks row 4 as the band of P1. The data set is listed as p1 in Tables, so the
    // match has to ignore letter case.
    workbook_define_name(wb, "__P1__", "=Sheet1!$A$4:$D$4");
    // Closing writes the file and frees the workbook with its sheets and formats, so wb, ws and
    // wrap are dead after it.
    workbook_close(wb);
    return path;
}

struct Tables {
    TWzKbmMemTable header, lines;
    Tables(int count) {
        header.LoadRows({field("TIEU_DE", ValueType::Text), field("NLB", ValueType::Text)},
                        {{"BÁO CÁO QUYẾT TOÁN", "Nguyễn Văn A"}});
        std::vector<TWzKbmMemTable::RowValues> rows;
        // Row i gets the code 0i and the amount i000.5, so row 2 is 02 and 2000.5. Its text alone
        // is 200 characters long, against 5 in the others, which makes its height stand out once
        // rows are fitted. A count of 0 gives a table with its fields but no rows.
        for (int i = 1; i <= count; ++i)
            rows.push_back({"0" + std::to_string(i), Decimal::parse(std::to_string(i) + "000.5"),
                            std::string(i == 2 ? 200 : 5, 'x')});
        lines.LoadRows(
            {field("MA", ValueType::Text), field("SO", ValueType::Decimal), field("TEN", ValueType::Text)},
            std::move(rows));
    }
    std::vector<RDataset> list() { return {{"Dbf2", &header}, {"p1", &lines}}; }
};

TEST(XlsxTemplate, BandsRepeatAndWhatFollowsMovesDown) {
    ensureQtApp();
    QTemporaryDir dir;
    const QString tmpl = makeTemplate(dir.filePath("mau.xlsx"));
    Tables tables(3);
    const QString out = dir.filePath("ket qua.xlsx");
    XlsxTemplate::Fill(tmpl, out, tables.list());
    const auto cells = xlsxCells(out);
    EXPECT_EQ(cells.at("A1"), "BÁO CÁO QUYẾT TOÁN");
    EXPECT_EQ(cells.at("A2"), "Mã");
    EXPECT_EQ(cells.at("A4"), "01");
    // xlsxCells gives a number with a leading #, so this also shows that the amount was not
    // written as text.
    EXPECT_EQ(cells.at("B5"), "#2000.5");
    EXPECT_EQ(cells.at("C6"), "Dòng 03: xxxxx");
    EXPECT_EQ(cells.at("A7"), "Cộng");
    EXPECT_EQ(cells.at("A8"), "Người lập: Nguyễn Văn A");
    const QString sheet = QString::fromUtf8(zipEntry(out, "xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains("<f>SUM(B4:B6)</f>")) << "the total grows with the band";
    EXPECT_TRUE(sheet.contains("<f>B6*2</f>"));
    EXPECT_TRUE(sheet.contains("ref=\"A8:C8\"")) << "the merge moves down";
    const QString workbook = QString::fromUtf8(zipEntry(out, "xl/workbook.xml"));
    EXPECT_TRUE(workbook.contains("Sheet1!$A$1:$D$8")) << workbook.toStdString();
    EXPECT_TRUE(workbook.contains("Sheet1!$A$4:$D$6"));
    // The template and the output are all that may remain; a leftover temporary file, even a
    // hidden one, would make it 3.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // An empty data set removes the band.
    Tables none(0);
    // With no band rows the total moves up from row 5 to 4 and the note from 6 to 5. The output
    // path is the same as before, so Fill has to replace an existing file.
    XlsxTemplate::Fill(tmpl, out, none.list());
    const auto empty = xlsxCells(out);
    EXPECT_EQ(empty.at("A4"), "Cộng");
    EXPECT_EQ(empty.at("A5"), "Người lập: Nguyễn Văn A");

    // Rows are fitted to their wrapped texts, band rows as the others; a first row past the end fits none.
    const auto heights = [&](int fitFrom) {
        XlsxTemplate::Fill(tmpl, out, tables.list(), fitFrom);
        const QString xml = QString::fromUtf8(zipEntry(out, "xl/worksheets/sheet1.xml"));
        std::map<int, double> rows;
        // A row without an ht attribute does not match and stays out of the map, which is how the
        // checks below tell an unfitted row.
        auto it =
            QRegularExpression(QStringLiteral("<row r=\"([0-9]+)\"[^>]*ht=\"([0-9.]+)\"")).globalMatch(xml);
        while (it.hasNext()) {
            const auto m = it.next();
            rows[m.captured(1).toInt()] = m.captured(2).toDouble();
        }
        return rows;
    };
    const auto fitted = heights(5);
    EXPECT_EQ(fitted.count(4), 0u) << "rows above the first keep theirs";
    ASSERT_TRUE(fitted.count(5) && fitted.count(6) && fitted.count(7) && fitted.count(8));
    // Column C is 12 characters wide: row 5 holds over 200 characters, row 6 the 14 of "Dòng 03:
    // xxxxx", enough for a second line, and row 7 one short word.
    EXPECT_GT(fitted.at(5), 4 * fitted.at(6)) << "the long text wraps over several lines";
    EXPECT_GT(fitted.at(6), fitted.at(7)) << "a short text wraps in the narrow column";
    EXPECT_TRUE(heights(50).empty());
    EXPECT_EQ(xlsxCells(out).at("C5"), "Dòng 02: " + QString(200, 'x'));
}

// Many band rows: each written once into the zipped sheet, in order, numbers as numbers, the texts of the
// data escaped, the sums and the print area over all of them.
TEST(XlsxTemplate, ALongBandIsWrittenWhole) {
    ensureQtApp();
    QTemporaryDir dir;
    const QString tmpl = makeTemplate(dir.filePath("mau.xlsx"));
    Tables tables(0);
    std::vector<TWzKbmMemTable::RowValues> rows;
    constexpr int kRows = 20000;
    // Odd rows carry characters that XML must escape, even rows a Vietnamese letter. The last row,
    // 20000, is even, hence the một expected at the end.
    for (int i = 1; i <= kRows; ++i)
        rows.push_back({"M" + std::to_string(i), Decimal::fromInt64(i), i % 2 ? "a < b & c" : "một"});
    tables.lines.LoadRows(
        {field("MA", ValueType::Text), field("SO", ValueType::Decimal), field("TEN", ValueType::Text)},
        std::move(rows));
    const QString out = dir.filePath("dai.xlsx");
    XlsxTemplate::Fill(tmpl, out, tables.list(), 1);
    const auto cells = xlsxCells(out);
    EXPECT_EQ(cells.at("A4"), "M1");
    EXPECT_EQ(cells.at("C4"), "Dòng M1: a < b & c");
    EXPECT_EQ(cells.at("B" + QString::number(3 + kRows)), "#" + QString::number(kRows));
    EXPECT_EQ(cells.at("C" + QString::number(3 + kRows)), "Dòng M" + QString::number(kRows) + ": một");
    EXPECT_EQ(cells.at("A" + QString::number(4 + kRows)), "Cộng");
    const QString sheet = QString::fromUtf8(zipEntry(out, "xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<f>SUM(B4:B%1)</f>").arg(3 + kRows)));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<f>B%1*2</f>").arg(3 + kRows)));
    // The band takes rows 4 to 20003; the 4 others are the heading, the column title, the total
    // and the note. Row 3 is blank in the template and gets no element. The space in the pattern
    // keeps names such as rowBreaks out of the count.
    EXPECT_EQ(sheet.count(QStringLiteral("<row ")), kRows + 4);
    EXPECT_TRUE(QString::fromUtf8(zipEntry(out, "xl/workbook.xml"))
                    .contains(QStringLiteral("Sheet1!$A$1:$D$%1").arg(5 + kRows)));
}

TEST(XlsxTemplate, LibreOfficeConvertsAFilledWorkbookToPdf) {
    ensureQtApp();
    // The conversion needs the installed program, so a machine without it skips the test instead
    // of failing it.
    if (FindLibreOffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    Tables tables(2);
    const QString out = dir.filePath("bc.xlsx");
    XlsxTemplate::Fill(makeTemplate(dir.filePath("mau.xlsx")), out, tables.list());
    convert(out, dir.filePath("bc.pdf"), "pdf");
    const QString text = pdfText(dir.filePath("bc.pdf"));
    EXPECT_TRUE(text.contains("BÁO CÁO QUYẾT TOÁN"));
    EXPECT_TRUE(text.contains("Người lập: Nguyễn Văn A"));
}

TEST(XlsxTemplate, AMissingTemplateRaises) {
    QTemporaryDir dir;
    EXPECT_THROW(XlsxTemplate::Fill(dir.filePath("khong.xlsx"), dir.filePath("o.xlsx"), {}),
                 std::runtime_error);
    // A failed fill must not leave a half-made report at the output path.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("o.xlsx")));
}

} // namespace
