/*
 * Turns report styles into fonts and counts wrapped lines, all in dots of one fixed resolution.
 * WrappedLines lays text out on the shared MeasureDevice, so its widths must be given in the same
 * dots that Font uses for its sizes.
 */
#include "reportfonts.h"

#include <QImage>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>

namespace ReportFonts {

QFont Font(const ReportStyle& style) {
    // A size of zero or less counts as 10 points: 10 / 72 * 1200 + 0.5 is 167.17, cut to 167 dots.
    QFont font(style.font);
    // In dots, so that a painter scaled to another resolution draws the same size.
    font.setPixelSize(static_cast<int>((style.size > 0 ? style.size : 10) / 72.0 * kDpi + 0.5));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setHintingPreference(QFont::PreferNoHinting); // the same widths on screen, paper and PDF
    return font;
}

QPaintDevice* MeasureDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = static_cast<int>(kDotsPerMm * 1000 + 0.5);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

int WrappedLines(const QString& text, const QFont& font, double widthDots) {
    // The CR LF pair comes first, so that it counts as one break and not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    int lines = 0;
    for (const QString& paragraph : text.split(breaks)) {
        QTextLayout layout(paragraph, font, MeasureDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int paragraphLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, widthDots));
            ++paragraphLines;
        }
        layout.endLayout();
        // A blank paragraph still takes a line: "a\n\nb" gives 3.
        lines += std::max(1, paragraphLines);
    }
    return lines;
}

} // namespace ReportFonts
