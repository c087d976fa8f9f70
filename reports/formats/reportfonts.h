#pragma once
#include "reportlayout.h"

#include <QFont>

class QPaintDevice;

// Reports are laid out once, in dots of 1200 per inch, on a measuring device of that resolution; painting
// on a printer or a PDF writer of another resolution scales the painter.
namespace ReportFonts {
inline constexpr double kDpi = 1200;
inline constexpr double kDotsPerMm = kDpi / 25.4;
QFont Font(const ReportStyle& style);
// The measuring device; user-interface thread (fonts need the GUI application).
QPaintDevice* MeasureDevice();
// How many lines a text takes in `font` wrapped at `widthDots` (words, or anywhere when a word is longer);
// each line break of the text starts a new line.
int WrappedLines(const QString& text, const QFont& font, double widthDots);
} // namespace ReportFonts
