// The column band of the workbook templates: a cross-tab's columns repeated across the sheet, with their
// group headings merged over each group's columns and everything to their right moved along.
#include "producedfiles.h"
#include "qtapp.h"
#include "testfields.h"
#include "twzkbmmemtable.h"
#include "xlsxtemplate.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <gtest/gtest.h>

namespace {

// Heading rows over the band column C (group, then label), a row band over the lines with a total of the
// band's cells in D, a note column E right of the band, a title merged across all of them and the print area.
QString makeTemplate(const QString& path) {
    // Row and column arguments count from zero, while the formula and the defined names use sheet
    // notation: row 4, column 2 here is C5 there.
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    worksheet_merge_range(ws, 0, 0, 0, 4, "<#Dbf2.TIEU_DE>", nullptr);
    worksheet_write_string(ws, 2, 0, "Chỉ tiêu", nullptr);
    worksheet_write_string(ws, 2, 1, "Tổng", nullptr);
    worksheet_write_string(ws, 2, 2, "<#col.group>", nullptr);
    worksheet_write_string(ws, 2, 3, "Cộng các cột", nullptr);
    worksheet_write_string(ws, 2, 4, "Ghi chú", nullptr);
    worksheet_write_string(ws, 3, 2, "<#col.label>", nullptr);
    worksheet_write_string(ws, 4, 0, "<#tmp.TEN>", nullptr);
    worksheet_write_string(ws, 4, 1, "<#tmp.TIEN>", nullptr);
    worksheet_write_string(ws, 4, 2, "<#tmp.@col>", nullptr);
    // The sum covers just C5, so it gives the right total only if filling widens the reference
    // along with the band.
    worksheet_write_formula(ws, 4, 3, "=SUM(C5:C5)", nullptr);
    worksheet_write_string(ws, 4, 4, "<#tmp.GHI_CHU>", nullptr);
    worksheet_write_string(ws, 5, 0, "Người lập", nullptr);
    // The band and the note get different widths, 14 and 30, so the tests can tell which column
    // each one ended up on.
    worksheet_set_column(ws, 2, 2, 14, nullptr);
    worksheet_set_column(ws, 4, 4, 30, nullptr);
    worksheet_print_area(ws, 0, 0, 5, 4);
    // Both names carry the dataset name tmp, which must match the entry in Tables::list(). The
    // first spans the line's whole row, the second just the cell to repeat sideways, and they
    // cross at C5.
    workbook_define_name(wb, "__tmp__", "=Sheet1!$A$5:$E$5");
    workbook_define_name(wb, "__tmp_cols__", "=Sheet1!$C$5:$C$5");
    // Closing writes the workbook to disk and frees it, so the path can be given to Fill only
    // after this call.
    workbook_close(wb);
    return path;
}

// Two loại over three columns: loại 070 with its total and khoản 071, loại 100 with its total alone.
struct Tables {
    TWzKbmMemTable header, columns, lines;
    explicit Tables(bool withColumns) {
        header.LoadRows({field("TIEU_DE", ValueType::Text)}, {{"THÔNG BÁO"}});
        std::vector<TWzKbmMemTable::RowValues> cols;
        // Group and size stand on the first column of each group: the 2 on SL1 takes in SL2, whose
        // own values are null, and the 1 leaves SL3 alone. Without columns the table keeps its
        // fields but has no rows.
        if (withColumns)
            cols = {{"SL1", "Loại 070", "Tổng số", std::int64_t{2}},
                    {"SL2", Value(), "Khoản 071", Value()},
                    {"SL3", "Loại 100", "Tổng số", std::int64_t{1}}};
        columns.LoadRows({field("FIELD", ValueType::Text), field("GROUP", ValueType::Text),
                          field("LABEL", ValueType::Text), field("GROUPSIZE", ValueType::Int)},
                         std::move(cols));
        std::vector<TWzKbmMemTable::RowValues> rows;
        for (int line = 1; line <= 2; ++line)
            rows.push_back({"Dòng " + std::to_string(line), Decimal::parse(std::to_string(line * 3) + "00.5"),
                            Decimal::parse(std::to_string(line) + "00"),
                            Decimal::parse(std::to_string(line) + "0"), Value(),
                            "ghi chú " + std::to_string(line)});
        lines.LoadRows({field("TEN", ValueType::Text), field("TIEN", ValueType::Decimal),
                        field("SL1", ValueType::Decimal), field("SL2", ValueType::Decimal),
                        field("SL3", ValueType::Decimal), field("GHI_CHU", ValueType::Text)},
                       std::move(rows));
    }
    // The list points into this object, so it must outlive the Fill call that uses it.
    std::vector<RDataset> list() { return {{"Dbf2", &header}, {"col", &columns}, {"tmp", &lines}}; }
};

// The closing quote makes the match exact: C3:D3 is not found in C3:D30.
bool hasMerge(const QString& sheet, const QString& ref) {
    return sheet.contains("<mergeCell ref=\"" + ref + "\"");
}

// Three columns turn C into C to E, which pushes the total from D to F and the note from E to G.
TEST(XlsxColumnBand, RepeatsTheColumnsAndMergesEachGroupOverItsOwn) {
    ensureQtApp();
    // The directory is deleted with this object, so the output has to be read before the test
    // ends.
    QTemporaryDir dir;
    const QString tmpl = makeTemplate(dir.filePath("mau.xlsx"));
    Tables tables(true);
    const QString out = dir.filePath("tb.xlsx");
    XlsxTemplate::Fill(tmpl, out, tables.list());
    const auto cells = xlsxCells(out);
    EXPECT_EQ(cells.at("A1"), "THÔNG BÁO");
    EXPECT_EQ(cells.at("C3"), "Loại 070");
    EXPECT_EQ(cells.count("D3"), 0u) << "under the merge of its group";
    EXPECT_EQ(cells.at("E3"), "Loại 100");
    EXPECT_EQ(cells.at("F3"), "Cộng các cột");
    EXPECT_EQ(cells.at("G3"), "Ghi chú");
    EXPECT_EQ(cells.at("C4"), "Tổng số");
    EXPECT_EQ(cells.at("D4"), "Khoản 071");
    EXPECT_EQ(cells.at("E4"), "Tổng số");
    // The single template row 5 becomes rows 5 and 6, one for each line, and moves the closing
    // text from row 6 to row 7.
    for (int line = 1; line <= 2; ++line) {
        SCOPED_TRACE(line);
        const QString r = QString::number(4 + line);
        EXPECT_EQ(cells.at("A" + r), QString("Dòng %1").arg(line));
        EXPECT_EQ(cells.at("B" + r), QString("#%1").arg(line * 3) + "00.5");
        EXPECT_EQ(cells.at("C" + r), QString("#%1").arg(line) + "00");
        EXPECT_EQ(cells.at("D" + r), QString("#%1").arg(line) + "0");
        EXPECT_EQ(cells.count("E" + r), 0u) << "a cell no amount reaches stays empty";
        EXPECT_EQ(cells.at("G" + r), QString("ghi chú %1").arg(line));
    }
    EXPECT_EQ(cells.at("A7"), "Người lập");

    const QString sheet = QString::fromUtf8(zipEntry(out, "xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(hasMerge(sheet, "C3:D3")) << sheet.toStdString();
    // The one merge wanted in row 3 starts at C. One starting at D would split the first group,
    // and one at E would merge a group of a single column.
    EXPECT_FALSE(sheet.contains(QRegularExpression("<mergeCell ref=\"[D-Z]3:")))
        << "no group is cut or doubled";
    EXPECT_TRUE(hasMerge(sheet, "A1:G1")) << "the title spans the new columns";
    EXPECT_TRUE(sheet.contains("<f>SUM(C5:E5)</f>")) << "the total spans the copies";
    EXPECT_TRUE(sheet.contains("<f>SUM(C6:E6)</f>"));
    // Each copy needs its own width entry, as one entry running from 3 to 5 would not match these
    // patterns.
    for (const char* copy : {"min=\"3\" max=\"3\"", "min=\"4\" max=\"4\"", "min=\"5\" max=\"5\""})
        EXPECT_TRUE(sheet.contains(QRegularExpression(QString(copy) + "[^>]*width=\"14"))) << copy;
    EXPECT_TRUE(sheet.contains(QRegularExpression("min=\"7\" max=\"7\"[^>]*width=\"30")))
        << "the note's width moves";
    const QString workbook = QString::fromUtf8(zipEntry(out, "xl/workbook.xml"));
    // The print area grows from A1:E6 by two columns and one row.
    EXPECT_TRUE(workbook.contains("Sheet1!$A$1:$G$7")) << workbook.toStdString();
}

// With no columns C disappears, so the total moves left to C and the note to D, while the lines
// still fill their rows.
TEST(XlsxColumnBand, NoColumnsRemoveTheBandColumns) {
    ensureQtApp();
    QTemporaryDir dir;
    Tables tables(false);
    const QString out = dir.filePath("tb.xlsx");
    XlsxTemplate::Fill(makeTemplate(dir.filePath("mau.xlsx")), out, tables.list());
    const auto cells = xlsxCells(out);
    EXPECT_EQ(cells.at("B3"), "Tổng");
    EXPECT_EQ(cells.at("C3"), "Cộng các cột");
    EXPECT_EQ(cells.at("D3"), "Ghi chú");
    EXPECT_EQ(cells.at("D5"), "ghi chú 1");
    const QString sheet = QString::fromUtf8(zipEntry(out, "xl/worksheets/sheet1.xml"));
    // The title loses one of its five columns, and the width of 30 follows the note to column 4.
    EXPECT_TRUE(hasMerge(sheet, "A1:D1")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QRegularExpression("min=\"4\" max=\"4\"[^>]*width=\"30")));
}

} // namespace
