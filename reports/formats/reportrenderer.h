#pragma once
#ifndef Q_MOC_RUN
#include "decimal.h"
#endif
#include "reportlayout.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

class QPrinter;
class TWzKbmMemTable;

// What a layout is filled from: data sets by the names the layout uses ("P1", "LOAI"), not owned, and
// report variables as plain text (over the layout's own defaults).
struct ReportData {
    std::map<QString, const TWzKbmMemTable*, CaseInsensitiveLess> dataSets;
    std::map<QString, QString, CaseInsensitiveLess> variables;
};

// One text box placed on a page, in dots (ReportFonts::kDpi) from the page's top left corner.
struct PlacedItem {
    QRectF rect;
    QString text;
    int style = -1; // index into RenderedDocument::styles; -1: the default style
    Qt::Alignment align;
    bool wrap = true;
    double lineWidth = -1;         // dots; >= 0 when the text is one line that fits (drawn without layout)
    std::optional<Decimal> number; // the amount behind the text, for workbooks
    QString numberFormat;          // workbook format of `number`
    int band = 0;                  // the band instance the item belongs to (a workbook row)
};

struct RenderedPage {
    double widthMm = 210;
    double heightMm = 297;
    double leftMm = 0;
    std::vector<PlacedItem> items;
};

// Band instances in the order placed, for the workbook output: which part they came from and their kind.
struct PlacedBand {
    int part = 0;
    int page = 0;
    BandKind kind = BandKind::Data;
    double heightMm = 0;
};

// Laid-out pages of one document, ready to paint on any device.
struct RenderedDocument {
    std::vector<ReportStyle> styles;
    std::vector<RenderedPage> pages;
    std::vector<PlacedBand> bands;
};

// Turns layouts and data into pages (text wrapped, stretching bands grown, page breaks with headers and
// footers repeated) and writes them as PDF, to a printer or as an XLSX workbook. Several parts make one
// document, each part from a new page, pages numbered through. User-interface thread (fonts).
class ReportRenderer {
public:
    struct Part {
        const ReportLayout* layout = nullptr;
        ReportData data;
    };

    static RenderedDocument Render(const std::vector<Part>& parts);
    static RenderedDocument Render(const ReportLayout& layout, const ReportData& data) {
        return Render(std::vector<Part>{{&layout, data}});
    }

    // Output files appear complete or not at all (written beside the target, then renamed); failures
    // raise std::runtime_error with a Vietnamese text.
    static void WritePdf(const RenderedDocument& document, const QString& fileName);
    static void Print(const RenderedDocument& document, QPrinter& printer);
    static void WriteXlsx(const RenderedDocument& document, const QString& fileName);
};
