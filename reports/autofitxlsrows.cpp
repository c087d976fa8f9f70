/*
 * Sets the heights of the active sheet's rows from the texts in them. Shared strings, fonts and
 * cell formats are first read into vectors whose positions are the indices the cells store, then
 * column widths and one-row merges are collected, and a last pass over the rows measures the texts
 * and writes the heights. The tables must be complete before that pass, which looks everything up
 * in them. Cell widths and row heights are in points, font measurements in dots.
 */
#include "autofitxlsrows.h"

#include "reportfonts.h"
#include "xlsxpackage.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

namespace {

// load_buffer copies the bytes, so the returned document stays valid after xml is gone. An absent
// element reads as a null node, which gives the callers' defaults.
pugi::xml_document parse(const XlsxPackage& package, const QString& part) {
    pugi::xml_document doc;
    const QByteArray xml = package.Read(part);
    doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()));
    return doc;
}

// Reads the leading letters as a base-26 number with A = 1 and stops at the first other character:
// "AB12" gives 1 * 26 + 2 = 28.
int columnNumber(const QString& ref) {
    int n = 0;
    for (const QChar c : ref) {
        if (!c.isLetter())
            break;
        n = n * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return n;
}

// Strips the leading letters and dollar signs, so "B12" and "$B$12" both give 12.
int rowNumber(const QString& ref) {
    return QString(ref)
        .remove(QRegularExpression(QStringLiteral("^[A-Za-z$]+")))
        .remove(QLatin1Char('$'))
        .toInt();
}

// The parts of a cell format that decide a text's height, kept at the position of its xf so that a
// cell's s attribute finds them.
struct CellLook {
    QFont font;
    bool wrap = false;
    double lineSpacing = 0; // dots
};

// Column width in characters to points, as Excel draws it (7-pixel digits, 5 pixels of padding).
double widthPoints(double characters) {
    // The default width of 8.43 characters gives (59.01 + 5) * 0.75, about 48 points.
    return (characters * 7 + 5) * 72.0 / 96.0;
}

} // namespace

void AutoFitXlsRows(const QString& fileName, int firstRow) {
    XlsxPackage package(fileName);
    const QString sheetPart = package.ActiveSheet();
    pugi::xml_document sheet = parse(package, sheetPart);
    const pugi::xml_document styles = parse(package, QStringLiteral("xl/styles.xml"));
    const pugi::xml_document sharedDoc = parse(package, QStringLiteral("xl/sharedStrings.xml"));

    std::vector<QString> shared;
    for (const pugi::xml_node si : sharedDoc.child("sst").children("si")) {
        QString text;
        // A formatted string is split into runs with a t element each; joined, they give the text
        // the cell shows.
        for (const pugi::xpath_node t : si.select_nodes(".//t"))
            text += QString::fromUtf8(t.node().text().get());
        shared.push_back(text);
    }
    std::vector<QFont> fonts;
    for (const pugi::xml_node f : styles.child("styleSheet").child("fonts").children("font")) {
        ReportStyle style;
        style.font = QString::fromUtf8(f.child("name").attribute("val").as_string("Calibri"));
        style.size = f.child("sz").attribute("val").as_double(11);
        style.bold = static_cast<bool>(f.child("b"));
        style.italic = static_cast<bool>(f.child("i"));
        fonts.push_back(ReportFonts::Font(style));
    }
    // At least one font must exist: the clamp below takes fonts.size() - 1, which would wrap round
    // on an empty vector.
    if (fonts.empty()) {
        ReportStyle style;
        style.font = QStringLiteral("Calibri");
        style.size = 11;
        fonts.push_back(ReportFonts::Font(style));
    }
    std::vector<CellLook> looks;
    for (const pugi::xml_node xf : styles.child("styleSheet").child("cellXfs").children("xf")) {
        const std::size_t font = std::min<std::size_t>(xf.attribute("fontId").as_uint(0), fonts.size() - 1);
        looks.push_back({fonts[font], xf.child("alignment").attribute("wrapText").as_bool(false)});
    }
    if (looks.empty())
        looks.push_back({fonts[0], false});
    // Taken on the same device as the wrapping, so line counts and spacing agree; the row pass
    // converts dots to points.
    for (CellLook& look : looks)
        look.lineSpacing = QFontMetricsF(look.font, ReportFonts::MeasureDevice()).lineSpacing();
    // Texts repeat down a listing (unit names, line names): each is measured once per look and width.
    std::map<std::tuple<std::size_t, long long, QString>, int> measured;
    static const pugi::xpath_query texts(".//t"); // compiled once, not per cell

    pugi::xml_node root = sheet.child("worksheet");
    const double defaultWidth = root.child("sheetFormatPr").attribute("defaultColWidth").as_double(8.43);
    std::map<int, double> widths; // column number -> characters
    // One col element covers the columns min to max, so its width is spread over them. The bound
    // of 16384, the last column of an XLSX sheet, ends the loop when a range runs further.
    for (const pugi::xml_node col : root.child("cols").children("col"))
        for (int c = col.attribute("min").as_int(); c <= col.attribute("max").as_int() && c < 16385; ++c)
            widths[c] = col.attribute("width").as_double(defaultWidth);
    auto columnPoints = [&](int first, int last) {
        double points = 0;
        for (int c = first; c <= last; ++c) {
            const auto found = widths.find(c);
            points += widthPoints(found == widths.end() ? defaultWidth : found->second);
        }
        return points;
    };
    std::map<QString, std::pair<int, int>> mergedColumns; // top-left cell of a one-row merge -> columns
    for (const pugi::xml_node merge : root.child("mergeCells").children("mergeCell")) {
        const QString ref = QString::fromUtf8(merge.attribute("ref").value());
        const QString from = ref.section(QLatin1Char(':'), 0, 0), to = ref.section(QLatin1Char(':'), -1);
        // Merges over several rows are left out, as no single row has to hold their text.
        if (rowNumber(from) == rowNumber(to))
            mergedColumns[from] = {columnNumber(from), columnNumber(to)};
    }

    const double dotsPerPoint = ReportFonts::kDpi / 72.0;
    for (pugi::xml_node row : root.child("sheetData").children("row")) {
        if (row.attribute("r").as_int() < firstRow)
            continue;
        double height = 0;
        for (const pugi::xml_node cell : row.children("c")) {
            const std::string_view type = cell.attribute("t").value();
            QString text;
            if (type == "s")
                text = shared.at(std::min<std::size_t>(cell.child("v").text().as_uint(), shared.size() - 1));
            else if (type == "inlineStr")
                for (const pugi::xpath_node t : cell.select_nodes(texts))
                    text += QString::fromUtf8(t.node().text().get());
            else
                text = QString::fromUtf8(cell.child("v").text().get());
            // Cells without text, such as those that carry just a border, add nothing to the
            // height.
            if (text.isEmpty())
                continue;
            const std::size_t lookIndex =
                std::min<std::size_t>(cell.attribute("s").as_uint(0), looks.size() - 1);
            const CellLook& look = looks[lookIndex];
            const QString ref = QString::fromUtf8(cell.attribute("r").value());
            const auto merged = mergedColumns.find(ref);
            const int column = columnNumber(ref);
            // 3 points are held back from the width, so a text that barely fits wraps here. A
            // default column leaves about 45.01 points.
            const double width =
                (merged == mergedColumns.end() ? columnPoints(column, column)
                                               : columnPoints(merged->second.first, merged->second.second)) -
                3;
            // The width enters the key as whole hundredths of a point, so that equal widths
            // compare equal despite rounding: 45.0075 becomes 4501.
            const auto key = std::make_tuple(lookIndex, std::llround(width * 100), text);
            auto lines = measured.find(key);
            if (lines == measured.end())
                // Without wrapping a cell still breaks at its own line breaks.
                lines = measured
                            .emplace(key, look.wrap ? ReportFonts::WrappedLines(text, look.font,
                                                                                width * dotsPerPoint)
                                                    : static_cast<int>(text.count(QLatin1Char('\n'))) + 1)
                            .first;
            // The tallest cell decides. Two lines of 14.5 points need 2 * 14.5 + 3 = 32 points.
            height = std::max(height, lines->second * look.lineSpacing / dotsPerPoint + 3);
        }
        // A row without any text keeps the height it had.
        if (height <= 0)
            continue;
        (row.attribute("ht") ? row.attribute("ht") : row.append_attribute("ht"))
            .set_value(std::round(height * 4) / 4);
        // Heights are rounded to quarter points, 31.87 to 31.75. customHeight marks a height set
        // by hand; without it Excel may fit the row again when its text changes.
        row.remove_attribute("customHeight");
    }
    std::ostringstream out;
    // Raw format adds no indentation or line breaks between the elements.
    sheet.save(out, "", pugi::format_raw);
    package.Write(sheetPart, QByteArray::fromStdString(out.str()));
    package.Save(fileName);
}
