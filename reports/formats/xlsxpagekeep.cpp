#include "xlsxpagekeep.h"

#include "xlsxrowfit.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>

namespace {

constexpr const char* kKeepName = "KeepTogether";
// The share of a page the block may reach before it is moved: the programs' scale and row rounding differ
// from ours by a few percent.
constexpr double kUsable = 0.92;

int rowOf(const QString& ref) {
    static const QRegularExpression digits(QStringLiteral("[0-9]+$"));
    return digits.match(ref).captured().toInt();
}

int columnOf(const QString& ref) {
    int n = 0;
    for (const QChar c : ref)
        if (c.isLetter())
            n = n * 26 + (c.toUpper().unicode() - 'A' + 1);
    return n;
}

// Paper sizes by the sheet's paperSize code, portrait, in points; A4 when unknown.
std::pair<double, double> paperPoints(int code) {
    switch (code) {
    case 1:
        return {612, 792}; // Letter
    case 5:
        return {612, 1008}; // Legal
    case 8:
        return {841.9, 1190.6}; // A3
    case 11:
        return {419.5, 595.3}; // A5
    default:
        return {595.3, 841.9}; // A4
    }
}

// The sheet's width over the printed columns, in points.
double sheetWidth(pugi::xml_node worksheet, int lastColumn) {
    const double fallback = worksheet.child("sheetFormatPr").attribute("defaultColWidth").as_double(8.43);
    double points = 0;
    int column = 1;
    for (const pugi::xml_node col : worksheet.child("cols").children("col")) {
        const int from = col.attribute("min").as_int(),
                  to = std::min(col.attribute("max").as_int(), lastColumn);
        for (; column < from && column <= lastColumn; ++column)
            points += XlsxRowFit::WidthPoints(fallback);
        for (; column <= to; ++column)
            points += col.attribute("hidden").as_bool()
                          ? 0
                          : XlsxRowFit::WidthPoints(col.attribute("width").as_double(fallback));
    }
    for (; column <= lastColumn; ++column)
        points += XlsxRowFit::WidthPoints(fallback);
    return points;
}

} // namespace

std::optional<XlsxPageKeep> XlsxPageKeep::For(pugi::xml_node worksheet, pugi::xml_node definedNames) {
    QString keepRef, printRef;
    for (const pugi::xml_node name : definedNames.children("definedName")) {
        const QString n = QString::fromUtf8(name.attribute("name").value());
        const QString ref = QString::fromUtf8(name.text().get()).section(QLatin1Char('!'), -1).remove('$');
        if (n == QLatin1String(kKeepName))
            keepRef = ref;
        else if (n == QLatin1String("_xlnm.Print_Area"))
            printRef = ref;
    }
    // A template's own breaks are its own layout: they are left alone.
    if (keepRef.isEmpty() || worksheet.child("rowBreaks"))
        return std::nullopt;
    XlsxPageKeep keep;
    keep.first_ = rowOf(keepRef.section(QLatin1Char(':'), 0, 0));
    keep.last_ = rowOf(keepRef.section(QLatin1Char(':'), -1));
    if (keep.first_ <= 1 || keep.last_ < keep.first_)
        return std::nullopt;
    keep.defaultHeight_ = worksheet.child("sheetFormatPr").attribute("defaultRowHeight").as_double(15);

    const pugi::xml_node setup = worksheet.child("pageSetup");
    const pugi::xml_node margins = worksheet.child("pageMargins");
    auto [width, height] = paperPoints(setup.attribute("paperSize").as_int(9));
    if (QString::fromUtf8(setup.attribute("orientation").value()) == QLatin1String("landscape"))
        std::swap(width, height);
    width -= (margins.attribute("left").as_double(0.7) + margins.attribute("right").as_double(0.7)) * 72;
    height -= (margins.attribute("top").as_double(0.75) + margins.attribute("bottom").as_double(0.75)) * 72;
    double scale = setup.attribute("scale").as_double(100) / 100;
    const bool fitToPage = worksheet.child("sheetPr").child("pageSetUpPr").attribute("fitToPage").as_bool();
    if (fitToPage) {
        // Only a fit to width leaves the rows to run over pages; a fit to height has no break to keep from.
        if (setup.attribute("fitToHeight").as_int(1) != 0)
            return std::nullopt;
        // The printed columns: the print area's, else every column the sheet sizes.
        int lastColumn = printRef.isEmpty() ? 0 : columnOf(printRef.section(QLatin1Char(':'), -1));
        if (printRef.isEmpty())
            for (const pugi::xml_node col : worksheet.child("cols").children("col"))
                lastColumn = std::max(lastColumn, col.attribute("max").as_int());
        const double sheet = sheetWidth(worksheet, lastColumn);
        scale = sheet > width ? width / sheet : 1.0;
    }
    if (scale <= 0 || width <= 0 || height <= 0)
        return std::nullopt;
    keep.pageHeight_ = height / scale;
    return keep;
}

void XlsxPageKeep::Row(int number, double points) {
    if (number <= last_)
        heights_[number] = points > 0 ? points : defaultHeight_;
}

double XlsxPageKeep::height(int row) const {
    const auto found = heights_.find(row);
    return found == heights_.end() ? defaultHeight_ : found->second;
}

std::string XlsxPageKeep::Breaks() const {
    double filled = 0;
    for (int row = 1; row < first_; ++row) {
        const double h = height(row);
        filled = filled > 0 && filled + h > pageHeight_ ? h : filled + h;
    }
    double block = 0;
    for (int row = first_; row <= last_; ++row)
        block += height(row);
    if (filled == 0 || block > pageHeight_ * kUsable || filled + block <= pageHeight_ * kUsable)
        return {};
    const std::string id = std::to_string(first_ - 1);
    return "<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"" + id +
           "\" max=\"16383\" man=\"1\"/></rowBreaks>";
}
