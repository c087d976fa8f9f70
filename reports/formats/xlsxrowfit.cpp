/*
 * Works out how tall a sheet row must be for its texts. The constructor resolves the workbook's
 * cell formats to fonts and the sheet's columns to widths; For() then hands out one cached Measure
 * per format and total width, and its Height() turns a text into a line count and that into
 * points. Measuring runs in dots of the report device, widths and results in points, with
 * kDotsPerPoint between the two.
 */
#include "xlsxrowfit.h"

#include "reportfonts.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kDotsPerPoint = ReportFonts::kDpi / 72.0;

} // namespace

XlsxRowFit::XlsxRowFit(const QByteArray& styles, pugi::xml_node worksheet) {
    pugi::xml_document doc;
    doc.load_buffer(styles.constData(), static_cast<size_t>(styles.size()));
    std::vector<QFont> fonts;
    for (const pugi::xml_node f : doc.child("styleSheet").child("fonts").children("font")) {
        ReportStyle style;
        style.font = QString::fromUtf8(f.child("name").attribute("val").as_string("Calibri"));
        style.size = f.child("sz").attribute("val").as_double(11);
        style.bold = static_cast<bool>(f.child("b"));
        style.italic = static_cast<bool>(f.child("i"));
        fonts.push_back(ReportFonts::Font(style));
    }
    if (fonts.empty()) {
        ReportStyle style;
        style.font = QStringLiteral("Calibri");
        style.size = 11;
        fonts.push_back(ReportFonts::Font(style));
    }
    for (const pugi::xml_node xf : doc.child("styleSheet").child("cellXfs").children("xf")) {
        // A fontId past the last font falls back to the last one; the default font added above
        // guarantees that there is one.
        const std::size_t font = std::min<std::size_t>(xf.attribute("fontId").as_uint(0), fonts.size() - 1);
        looks_.push_back({fonts[font], xf.child("alignment").attribute("wrapText").as_bool(false)});
    }
    if (looks_.empty())
        looks_.push_back({fonts[0], false});
    for (Look& look : looks_)
        look.lineSpacing = QFontMetricsF(look.font, ReportFonts::MeasureDevice()).lineSpacing();

    defaultWidth_ = worksheet.child("sheetFormatPr").attribute("defaultColWidth").as_double(8.43);
    for (const pugi::xml_node col : worksheet.child("cols").children("col"))
        for (int c = col.attribute("min").as_int(); c <= col.attribute("max").as_int() && c < 16385; ++c)
            widths_[c] = col.attribute("width").as_double(defaultWidth_);
}

XlsxRowFit::Measure& XlsxRowFit::For(unsigned style, int first, int last) {
    double points = 0;
    for (int c = first; c <= last; ++c) {
        const auto found = widths_.find(c);
        points += WidthPoints(found == widths_.end() ? defaultWidth_ : found->second);
    }
    // Text gets 3 points less than the columns span: one default column of 8.43 characters is
    // (8.43 * 7 + 5) * 0.75 = 48.01 points, so 45.01 are left.
    points -= 3;
    const std::size_t index = std::min<std::size_t>(style, looks_.size() - 1);
    // Widths are keyed in hundredths of a point, so sums that differ by floating-point noise share
    // an entry. Map nodes stay put, which keeps references returned earlier valid.
    const auto [it, added] =
        measures_.try_emplace({static_cast<unsigned>(index), std::llround(points * 100)});
    Measure& measure = it->second;
    if (added) {
        measure.font_ = looks_[index].font;
        measure.wrap_ = looks_[index].wrap;
        measure.lineSpacing_ = looks_[index].lineSpacing;
        measure.widthDots_ = points * kDotsPerPoint;
    }
    return measure;
}

double XlsxRowFit::Measure::Height(std::string_view text) {
    if (text.empty())
        return 0;
    int lines = 1;
    if (wrap_) {
        // Looked up by view, so a string is built just for a text not measured yet.
        auto found = lines_.find(text);
        if (found == lines_.end())
            found = lines_
                        .emplace(std::string(text),
                                 ReportFonts::WrappedLines(
                                     QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                                     font_, widthDots_))
                        .first;
        lines = found->second;
    } else {
        // Without wrapping a cell still breaks at its own line breaks.
        lines += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
    return lines * lineSpacing_ / kDotsPerPoint + 3;
}

double XlsxRowFit::WidthPoints(double characters) {
    return (characters * 7 + 5) * 72.0 / 96.0;
}

std::string XlsxRowFit::HeightText(double points) {
    char text[32];
    // 15.3 becomes 61 / 4 = 15.25; quarters are exact in binary, so 17 digits print no stray tail.
    std::snprintf(text, sizeof text, "%.17g", std::round(points * 4) / 4);
    return text;
}
