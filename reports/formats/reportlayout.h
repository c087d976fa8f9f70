#pragma once
#include <QColor>
#include <QRectF>
#include <QString>

#include <map>
#include <stdexcept>
#include <vector>

struct CaseInsensitiveLess {
    bool operator()(const QString& a, const QString& b) const {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }
};

// Raised for a layout that cannot be used (missing file, bad XML, unknown band); the text is Vietnamese,
// names the file and, for bad XML, the line.
class ReportLayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A named text style of a layout. Frames are drawn on the sides listed in `frame`.
struct ReportStyle {
    QString name;
    QString font = QStringLiteral("Times New Roman");
    double size = 10;
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    QString frame;            // any of "l", "t", "r", "b"; "all" for a box
    bool dottedFrame = false; // the bottom line dotted (rules between detail lines)
    bool hasFrame(QChar side) const { return frame == QLatin1String("all") || frame.contains(side); }
    friend bool operator==(const ReportStyle&, const ReportStyle&) = default;
};

// One text item of a band: a rectangle in millimetres relative to its band, its text with fields in
// brackets ("[VTEN_CQ2]", "[P1.SO_CUOI]", "[SUM(P1.SO_CUOI)]", "[PAGE]", "[PAGES]"), a style and how it
// grows. `format` "amount" shows Decimals in the program's layout with no decimals and negatives in
// parentheses; "text" (default) as the value reads.
struct ReportItem {
    QString name;
    QRectF rect; // mm
    QString style;
    QString text;
    QString format;
    bool wrap = true;
    bool stretch = false; // grows with its text, and makes the band grow
    bool zeroEmpty = false;
    bool visible = true;
    Qt::Alignment align{}; // overrides the style's alignment when set
};

enum class BandKind {
    Title,
    PageHeader,
    ColumnHeader,
    Data,
    Detail,
    GroupHeader,
    GroupFooter,
    Summary,
    PageFooter
};

// A horizontal strip of items. Data bands repeat per row of `dataSet`; a detail band repeats, after each
// row of its master data band, the rows of its own data set whose `detailKey` equals the master's
// `masterKey`; group bands open and close a run of rows with the same `groupField`. A data band prints the
// rows whose `boldField` holds `boldValue` in bold (boldIf="CHITIET=K"); a summary band that does not fit on
// its page takes the last `keepRows` data rows with it to the next one, so that it never stands alone under
// the column headers.
struct ReportBand {
    BandKind kind = BandKind::Data;
    double height = 0; // mm
    QString dataSet;
    QString masterKey;
    QString detailKey;
    QString groupField;
    bool startNewPage = false;
    QString boldField;
    QString boldValue;
    int keepRows = 0;
    std::vector<ReportItem> items;
};

struct ReportPage {
    double width = 210; // mm
    double height = 297;
    double left = 15, top = 10, right = 10, bottom = 10;
};

// A report layout as read from a layout file of the REPORTS folder, with the shared parts it includes taken
// in (LayoutParts). Items are reached by name; a name the layout lacks gives null, and the setters then do
// nothing, as templates may leave out any item.
class ReportLayout {
public:
    QString fileName;
    ReportPage page;
    std::vector<ReportStyle> styles;
    std::vector<ReportBand> bands;
    // The values report variables print with when the form gives none (<variable name="VMAU_SO"
    // value="..."/>).
    std::map<QString, QString, CaseInsensitiveLess> variables;

    // Reads a layout file; raises ReportLayoutError ("Thiếu file : " + path for a missing or blank file).
    static ReportLayout Load(const QString& path);
    static ReportLayout Parse(const QByteArray& xml, const QString& path);

    ReportItem* item(const QString& name);
    const ReportItem* item(const QString& name) const;
    ReportStyle* style(const QString& name);
    const ReportStyle* style(const QString& name) const;

    bool SetText(const QString& name, const QString& text);
    bool SetVisible(const QString& name, bool visible);
    bool SetWidth(const QString& name, double widthMm);
    // Binds the item to one field: its text becomes "[dataSet.field]".
    bool SetBinding(const QString& name, const QString& dataSet, const QString& field);
    // The width (mm) the item's text needs on one line in its style; 0 for a missing item.
    double NaturalWidth(const QString& name) const;
};
