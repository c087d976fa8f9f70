/*
 * Fills five listing templates with one header and two sample rows, reads each written workbook
 * back and checks that its text fits its cells and its signature block is laid out correctly. The
 * reader joins the fonts and wrap flags of the style sheet with the cells, widths, heights and
 * merges of the first worksheet. Text measured in dots and columns measured in characters are both
 * turned into points, so that they can be compared. The Qt application must exist before a font is
 * measured. The same two tables feed each template, so their fields have to serve all of them.
 */
#include "listingreports.h"
#include "producedfiles.h"
#include "qtapp.h"
#include "reportfonts.h"
#include "twzkbmmemtable.h"
#include "xlsxtemplate.h"

#include <QFile>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <vector>

namespace {

// One sheet of a written workbook as Excel draws it: each cell of text with its font, whether it wraps and
// the columns it covers (a merge or its own), the column widths and the row heights.
struct SheetCell {
    QString ref;
    QString text;
    ReportStyle font;
    bool wrap = false;
    // Columns count from 1 (A is 1), so 0 means not yet set; both ends are inclusive and equal for
    // a cell that is not merged.
    int firstColumn = 0;
    int lastColumn = 0;
    int row = 0;
};

struct Sheet {
    std::vector<SheetCell> cells;
    std::map<int, double> widths;  // column -> characters
    // Holds only the rows whose XML states a height; look a row up with count() before using at().
    std::map<int, double> heights; // row -> points

    // Width in points of columns `first` to `last`: characters of 7 pixels and 5 pixels of padding each.
    double points(int first, int last) const {
        // A column of 10 characters gives 10 * 7 * 72 / 96 + 3.75 = 56.25 points, and one without
        // a stated width counts as 8.43 characters, about 48 points. The 72.0 matters: 5 * 72 / 96
        // in integers would cut the padding to 3.
        double total = 0;
        for (int c = first; c <= last; ++c)
            total += (widths.count(c) ? widths.at(c) : 8.43) * 7 * 72 / 96 + 5 * 72.0 / 96;
        return total;
    }
    // Returns the first cell whose text matches exactly, or null. The pointer leads into `cells`,
    // so it is good only while the sheet lives and the vector does not change. Text that occurs
    // more than once, such as the note under a signature, has to be searched by position instead.
    const SheetCell* find(const QString& text) const {
        for (const SheetCell& cell : cells)
            if (cell.text == text)
                return &cell;
        return nullptr;
    }
};

// Reads the letters as base-26 digits that run from A=1 to Z=26, and stops at the first digit:
// "AB12" gives 1 * 26 + 2 = 28. Expects capital letters; a reference without letters gives 0.
int columnOf(const QString& ref) {
    int n = 0;
    for (const QChar c : ref) {
        if (!c.isLetter())
            break;
        n = n * 26 + (c.unicode() - 'A' + 1);
    }
    return n;
}

// Drops the leading letters and reads the rest: "AB12" gives 12.
int rowOf(const QString& ref) {
    return QString(ref).remove(QRegularExpression(QStringLiteral("^[A-Z]+"))).toInt();
}

// Makes two passes: the styles first, because a worksheet cell names its format only by index,
// then the worksheet. Fonts and formats are kept in file order, since that order is what the
// indexes refer to.
Sheet readSheet(const QString& workbook) {
    std::vector<ReportStyle> fonts;
    std::vector<std::pair<int, bool>> formats; // font, wraps
    QXmlStreamReader styles(zipEntry(workbook, "xl/styles.xml"));
    // The xf element also occurs in cellStyleXfs, which comes earlier in the style sheet. Counting
    // those too would shift the indexes, so formats are taken only between the start and end of
    // cellXfs.
    bool inXfs = false;
    while (!styles.atEnd()) {
        const auto token = styles.readNext();
        const auto name = styles.name();
        if (token == QXmlStreamReader::EndElement && name == u"cellXfs")
            inXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto a = styles.attributes();
        if (name == u"font") {
            fonts.emplace_back();
        } else if (name == u"b") {
            fonts.back().bold = true;
        } else if (name == u"i") {
            fonts.back().italic = true;
        } else if (name == u"sz") {
            fonts.back().size = a.value("val").toDouble();
        } else if (name == u"name") {
            fonts.back().font = a.value("val").toString();
        } else if (name == u"cellXfs") {
            inXfs = true;
        } else if (inXfs && name == u"xf") {
            formats.emplace_back(a.value("fontId").toInt(), false);
        } else if (inXfs && name == u"alignment") {
            formats.back().second = a.value("wrapText") == u"1";
        }
    }

    // The merges follow the cell data in a worksheet, so they are collected here and applied once
    // all cells have been read. Only the columns of a merge are kept.
    std::map<QString, std::pair<int, int>> merged; // top-left cell -> columns
    Sheet sheet;
    const auto cells = xlsxCells(workbook);
    QXmlStreamReader xml(zipEntry(workbook, "xl/worksheets/sheet1.xml"));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"col") {
            // One col element may stand for a run of columns: min=2 and max=4 set the same width
            // for 2, 3 and 4.
            for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                sheet.widths[c] = a.value("width").toDouble();
        } else if (xml.name() == u"row" && a.hasAttribute("ht")) {
            sheet.heights[a.value("r").toInt()] = a.value("ht").toDouble();
        } else if (xml.name() == u"mergeCell") {
            const QStringList ends = a.value("ref").toString().split(QLatin1Char(':'));
            merged[ends.front()] = {columnOf(ends.front()), columnOf(ends.back())};
        } else if (xml.name() == u"c" && !a.value("t").isEmpty() && cells.count(a.value("r").toString())) {
            // Only cells with a type attribute get here. Plain numbers usually carry none, so the
            // width check is about texts and not amounts.
            SheetCell cell;
            cell.ref = a.value("r").toString();
            cell.text = cells.at(cell.ref);
            // A cell without a style attribute reads as index 0, the first format. An index beyond
            // the lists throws from at() instead of reading past the end.
            const auto& format = formats.at(static_cast<std::size_t>(a.value("s").toInt()));
            cell.font = fonts.at(static_cast<std::size_t>(format.first));
            cell.wrap = format.second;
            cell.row = rowOf(cell.ref);
            cell.firstColumn = cell.lastColumn = columnOf(cell.ref);
            sheet.cells.push_back(cell);
        }
    }
    // A merged text may use the whole width of its merge, so its own column is replaced by the
    // first and last column of the range.
    for (SheetCell& cell : sheet.cells)
        if (const auto found = merged.find(cell.ref); found != merged.end())
            std::tie(cell.firstColumn, cell.lastColumn) = found->second;
    return sheet;
}

// Measures the text as a single line in dots of the measuring device, then converts to points:
// dots * 72 / dots per inch.
double textPoints(const SheetCell& cell) {
    const QFontMetricsF metrics(ReportFonts::Font(cell.font), ReportFonts::MeasureDevice());
    return metrics.horizontalAdvance(cell.text) * 72 / ReportFonts::kDpi;
}

FieldDef textField(const char* name) {
    FieldDef f;
    f.name = name;
    return f;
}

// Every listing workbook as its form writes it (the header and two rows, the rows fitted from where the form
// fits them): no text that does not wrap is wider than its cell, so that no signature title runs into its
// neighbour and no date line is cut at the edge of the print area; the date line stands over the head of
// the unit, each signature over its note and its name, and no signature row is lower than its text.
TEST(ListingWorkbooks, SignaturesAndDateLineFitTheirCells) {
    // Has to come first, as Qt font metrics need a running application object.
    ensureQtApp();
    struct Case {
        const char* file;
        int fitFrom; // 0: the form does not fit the rows
    };
    TWzKbmMemTable header;
    ListingReports::ListingHeader values;
    values.tenCq2 = QStringLiteral("Phòng Kế hoạch");
    values.title1 = QStringLiteral("Báo cáo quyết toán");
    values.period = QStringLiteral("Năm 2025");
    // Only the second, fourth and sixth slots are filled; the checks below look for these names
    // under the signature titles.
    values.signatures = {QString(), "Trần Quản Trị", QString(), "Lê Thị Kế", QString(), "Nguyễn Văn Thủ"};
    ListingReports::FillDbf2(header, values);
    TWzKbmMemTable rows;
    std::vector<FieldDef> fields;
    // The order of the fields must match the row values below: eight texts, then five amounts.
    for (const char* name : {"MA_DV", "TEN_DV", "MA_HIEU", "TEN_HIEU", "MUC", "TIEU_MUC", "MA_DT", "TEN_DT"})
        fields.push_back(textField(name));
    for (const char* name : {"SO", "SO_PS", "SO_LK", "TIEN1", "TIEN2"}) {
        fields.push_back(textField(name));
        fields.back().type = ValueType::Decimal;
    }
    const Value amount(Decimal::parse("1234567890"));
    rows.LoadRows(fields, {{"DV1", "Đơn vị số 1", "01", "Kinh phí đã nhận", "6000", "6001", "2051",
                            "Phí thẩm định", amount, amount, amount, amount, amount},
                           {"DV2", "Đơn vị số 2", "02", "Dự toán còn dư ở Kho bạc", "6000", "6003", "2052",
                            "Phí kiểm định", amount, amount, amount, amount, amount}});

    // The folder and the workbooks in it are deleted when the test ends.
    QTemporaryDir dir;
    for (const Case& c : std::vector<Case>{{"b0qtp1kt.xlsx", 5},
                                           {"b0qtp2kt.xlsx", 5},
                                           {"f2muc.xlsx", 0},
                                           {"dcp1_2.xlsx", 18},
                                           {"dcp1_2x.xlsx", 18}}) {
        SCOPED_TRACE(c.file);
        const QString out = dir.filePath(QString::fromLatin1(c.file));
        XlsxTemplate::Fill(QStringLiteral(ZARED4_TEST_FIXTURES "/../../XLS/") + QString::fromLatin1(c.file),
                           out, {{"dbf2", &header}, {"tmp", &rows}}, c.fitFrom);
        // the workbook itself, for looking at when ZARED4_SCREENSHOT_DIR names a folder
        if (qEnvironmentVariableIsSet("ZARED4_SCREENSHOT_DIR"))
            QFile::copy(out,
                        qEnvironmentVariable("ZARED4_SCREENSHOT_DIR") + "/" + QString::fromLatin1(c.file));
        const Sheet sheet = readSheet(out);

        // Text that wraps continues on a further line, so only the other cells are held to their
        // width. The limit keeps 3 points free: a single column of 10 characters allows 56.25 - 3
        // = 53.25 points.
        for (const SheetCell& cell : sheet.cells) {
            if (!cell.wrap) {
                EXPECT_LE(textPoints(cell), sheet.points(cell.firstColumn, cell.lastColumn) - 3)
                    << cell.ref.toStdString() << " \"" << cell.text.toStdString()
                    << "\" is wider than its cell";
            }
        }

        const SheetCell* date = sheet.find(QStringLiteral("Lập, ngày ..... tháng ..... năm ......."));
        ASSERT_NE(date, nullptr);
        const std::vector<std::array<QString, 3>> blocks = {
            {"NGƯỜI LẬP BIỂU", "(Ký, họ tên)", "Trần Quản Trị"},
            {"KẾ TOÁN TRƯỞNG", "(Ký, họ tên)", "Lê Thị Kế"},
            {"THỦ TRƯỞNG ĐƠN VỊ", "(Ký, họ tên, đóng dấu)", "Nguyễn Văn Thủ"}};
        // Columns start at 1, so the first block passes wherever it stands. After a title that
        // ends in column 3, the next must start in column 4 or later.
        int previousLast = 0;
        for (const auto& [title, note, name] : blocks) {
            SCOPED_TRACE(title.toStdString());
            const SheetCell* t = sheet.find(title);
            // A failed ASSERT leaves the whole test, so the pointer is not used when null, but the
            // remaining workbooks are then not checked.
            ASSERT_NE(t, nullptr);
            EXPECT_GT(t->firstColumn, previousLast) << "the signatures stand side by side";
            previousLast = t->lastColumn;
            for (const QString& below : {note, name}) {
                // Two of the blocks share the same note, so text alone would not tell them apart;
                // the match must also lie below this title and start in its column.
                const auto under =
                    std::find_if(sheet.cells.begin(), sheet.cells.end(), [&](const SheetCell& s) {
                        return s.text == below && s.row > t->row && s.firstColumn == t->firstColumn;
                    });
                ASSERT_NE(under, sheet.cells.end()) << below.toStdString();
                EXPECT_EQ(under->lastColumn, t->lastColumn) << below.toStdString();
            }
        }
        const SheetCell* head = sheet.find(QStringLiteral("THỦ TRƯỞNG ĐƠN VỊ"));
        // The date line must be in the row directly above the title, not just somewhere higher.
        EXPECT_EQ(date->row + 1, head->row);
        EXPECT_EQ(std::make_pair(date->firstColumn, date->lastColumn),
                  std::make_pair(head->firstColumn, head->lastColumn))
            << "the date line over the head of the unit";
        // Rows without a stated height are passed over, as Excel sizes them itself. Otherwise the
        // height must hold one line of the cell's font, converted from dots to points.
        for (const SheetCell* cell : {date, head}) {
            if (sheet.heights.count(cell->row)) {
                EXPECT_GE(
                    sheet.heights.at(cell->row),
                    QFontMetricsF(ReportFonts::Font(cell->font), ReportFonts::MeasureDevice()).height() * 72 /
                        ReportFonts::kDpi)
                    << cell->ref.toStdString();
            }
        }
    }
}

} // namespace
