/*
 * Reads a report layout from XML into a ReportLayout, then lets callers look up and change its
 * items and styles by name. Load reads the file and hands the bytes to Parse, which takes the page
 * first, expands the shared parts inside the XML tree, and only then collects variables, styles
 * and bands. Errors found on the way are thrown as ReportLayoutError with the layout's path. The
 * Set methods and NaturalWidth all go through the same lookup, which ignores case and takes the
 * first match.
 */
#include "reportlayout.h"

#include "layoutparts.h"
#include "reportfonts.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <map>

namespace {

// Never returns, so code after a failed check can rely on the checked value.
[[noreturn]] void fail(const QString& path, const QString& why) {
    throw ReportLayoutError(QStringLiteral("File mẫu báo cáo %1 không đúng: %2")
                                .arg(QDir::toNativeSeparators(path), why)
                                .toStdString());
}

QString attr(const pugi::xml_node& node, const char* name, const QString& fallback = {}) {
    const pugi::xml_attribute a = node.attribute(name);
    // The fallback is for an absent attribute only; one that is present but empty gives an empty
    // string.
    return a ? QString::fromUtf8(a.value()) : fallback;
}

double number(const pugi::xml_node& node, const char* name, double fallback, const QString& path) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return fallback;
    bool ok = false;
    const double value = QString::fromUtf8(a.value()).toDouble(&ok);
    if (!ok)
        fail(path,
             QStringLiteral("thuộc tính %1=\"%2\" của <%3> không phải là số")
                 .arg(QString::fromUtf8(name), QString::fromUtf8(a.value()), QString::fromUtf8(node.name())));
    return value;
}

bool flag(const pugi::xml_node& node, const char* name, bool fallback) {
    const pugi::xml_attribute a = node.attribute(name);
    // pugixml looks at the first character: 1, t, T, y or Y mean true and anything else false, so
    // "on" reads as false.
    return a ? a.as_bool(fallback) : fallback;
}

Qt::Alignment alignment(const QString& horizontal, const QString& vertical) {
    // A missing or unknown word gives left and top, without an error.
    Qt::Alignment result;
    if (horizontal == QLatin1String("center"))
        result |= Qt::AlignHCenter;
    else if (horizontal == QLatin1String("right"))
        result |= Qt::AlignRight;
    else if (horizontal == QLatin1String("justify"))
        result |= Qt::AlignJustify;
    else
        result |= Qt::AlignLeft;
    if (vertical == QLatin1String("center"))
        result |= Qt::AlignVCenter;
    else if (vertical == QLatin1String("bottom"))
        result |= Qt::AlignBottom;
    else
        result |= Qt::AlignTop;
    return result;
}

const std::map<QString, BandKind>& bandKinds() {
    // Names are matched with their case: "pageheader" is not found, and Parse then rejects the
    // band.
    static const std::map<QString, BandKind> kinds{{"title", BandKind::Title},
                                                   {"pageHeader", BandKind::PageHeader},
                                                   {"columnHeader", BandKind::ColumnHeader},
                                                   {"data", BandKind::Data},
                                                   {"detail", BandKind::Detail},
                                                   {"groupHeader", BandKind::GroupHeader},
                                                   {"groupFooter", BandKind::GroupFooter},
                                                   {"summary", BandKind::Summary},
                                                   {"pageFooter", BandKind::PageFooter}};
    return kinds;
}

int lineOf(const QByteArray& xml, std::ptrdiff_t offset) {
    return 1 + static_cast<int>(xml.left(static_cast<qsizetype>(offset)).count('\n'));
}

} // namespace

ReportLayout ReportLayout::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportLayoutError(
            (QStringLiteral("Thiếu file : ") + QDir::toNativeSeparators(path)).toStdString());
    const QByteArray xml = file.readAll();
    // An empty or blank file gets the same message as a missing one, in place of a parser error.
    if (xml.trimmed().isEmpty())
        throw ReportLayoutError(
            (QStringLiteral("Thiếu file : ") + QDir::toNativeSeparators(path)).toStdString());
    return Parse(xml, path);
}

ReportLayout ReportLayout::Parse(const QByteArray& xml, const QString& path) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()));
    if (!parsed)
        fail(path, QStringLiteral("dòng %1: %2")
                       .arg(lineOf(xml, parsed.offset))
                       .arg(QString::fromUtf8(parsed.description())));
    const pugi::xml_node root = doc.child("report");
    if (!root)
        fail(path, QStringLiteral("thiếu phần tử <report>"));

    ReportLayout layout;
    layout.fileName = path;
    if (const pugi::xml_node page = root.child("page")) {
        // A4 sets nothing here, because it relies on the page's default width and height. Sizes
        // other than A3 and A4 are refused.
        const QString size = attr(page, "size", QStringLiteral("A4"));
        if (size == QLatin1String("A3"))
            layout.page.width = 297, layout.page.height = 420;
        else if (size != QLatin1String("A4"))
            fail(path, QStringLiteral("khổ giấy %1 không dùng được").arg(size));
        // The swap must follow the size: A3 landscape becomes 420 by 297. The margins are read
        // afterwards and apply to the page as turned.
        if (attr(page, "orientation") == QLatin1String("landscape"))
            std::swap(layout.page.width, layout.page.height);
        layout.page.left = number(page, "left", layout.page.left, path);
        layout.page.top = number(page, "top", layout.page.top, path);
        layout.page.right = number(page, "right", layout.page.right, path);
        layout.page.bottom = number(page, "bottom", layout.page.bottom, path);
    }
    // This must come after the page, whose printable width the parts may use, and before the loops
    // below, which read the styles, variables and bands that the parts add to the tree. A3
    // portrait with side margins of 20 and 10 gives 297 - 20 - 10 = 267 mm.
    LayoutParts::Expand(root, path, layout.page.width - layout.page.left - layout.page.right);
    // When a name occurs twice the later value wins.
    for (const pugi::xml_node v : root.children("variable"))
        layout.variables[attr(v, "name")] = attr(v, "value");
    // Without a <styles> element pugixml returns a null node, which has no children, so the loop
    // does not run.
    for (const pugi::xml_node s : root.child("styles").children("style")) {
        ReportStyle style;
        style.name = attr(s, "name");
        style.font = attr(s, "font", style.font);
        style.size = number(s, "size", style.size, path);
        style.bold = flag(s, "bold", false);
        style.italic = flag(s, "italic", false);
        style.align = alignment(attr(s, "align"), attr(s, "valign"));
        style.frame = attr(s, "frame");
        style.dottedFrame = attr(s, "frameStyle") == QLatin1String("dotted");
        layout.styles.push_back(style);
    }
    for (const pugi::xml_node b : root.children("band")) {
        ReportBand band;
        const QString kind = attr(b, "kind");
        const auto found = bandKinds().find(kind);
        if (found == bandKinds().end())
            fail(path, QStringLiteral("dòng %1: loại dải \"%2\" không có")
                           .arg(lineOf(xml, b.offset_debug()))
                           .arg(kind));
        band.kind = found->second;
        band.height = number(b, "height", 0, path);
        band.dataSet = attr(b, "dataset");
        band.masterKey = attr(b, "master");
        // The detail key defaults to the master key, for data sets whose linking fields share a
        // name; masterKey must therefore be read first.
        band.detailKey = attr(b, "detail", band.masterKey);
        band.groupField = attr(b, "field");
        band.startNewPage = flag(b, "newPage", false);
        if (const QString boldIf = attr(b, "boldIf"); !boldIf.isEmpty()) {
            const qsizetype equals = boldIf.indexOf(QLatin1Char('='));
            // Refuses both a missing '=' (-1) and an empty field name (0).
            if (equals <= 0)
                fail(path, QStringLiteral("dòng %1: boldIf=\"%2\" không có dạng TRƯỜNG=giá trị")
                               .arg(lineOf(xml, b.offset_debug()))
                               .arg(boldIf));
            // The first '=' divides the two, so the value may contain more of them. The field is
            // trimmed but the value is not: "A = 1" gives field "A" and value " 1", with its
            // space.
            band.boldField = boldIf.left(equals).trimmed();
            band.boldValue = boldIf.mid(equals + 1);
        }
        // A fraction is cut off, not rounded: "2.9" gives 2.
        band.keepRows = static_cast<int>(number(b, "keepRows", 0, path));
        for (const pugi::xml_node i : b.children("item")) {
            ReportItem item;
            item.name = attr(i, "name");
            // An item without a height takes its band's, so band.height must be set before this
            // loop. One without a width is 10 mm wide.
            item.rect = QRectF(number(i, "x", 0, path), number(i, "y", 0, path), number(i, "w", 10, path),
                               number(i, "h", band.height, path));
            item.style = attr(i, "style");
            // The text attribute wins over the element's content, even when it is empty.
            item.text = attr(i, "text", QString::fromUtf8(i.child_value()));
            item.format = attr(i, "format");
            item.wrap = flag(i, "wrap", true);
            item.stretch = flag(i, "stretch", false);
            item.zeroEmpty = flag(i, "zeroEmpty", false);
            item.visible = flag(i, "visible", true);
            band.items.push_back(item);
        }
        layout.bands.push_back(std::move(band));
    }
    return layout;
}

// Searches the bands in layout order, so when two items share a name only the first can be
// reached. The pointer leads into the layout's own storage: use it before bands or items are added
// or removed.
ReportItem* ReportLayout::item(const QString& name) {
    for (ReportBand& band : bands)
        for (ReportItem& i : band.items)
            if (i.name.compare(name, Qt::CaseInsensitive) == 0)
                return &i;
    return nullptr;
}

const ReportItem* ReportLayout::item(const QString& name) const {
    // The search changes nothing, so casting const away merely avoids a second copy of the loops.
    return const_cast<ReportLayout*>(this)->item(name);
}

// Null for an unknown name; callers must check before using it.
ReportStyle* ReportLayout::style(const QString& name) {
    for (ReportStyle& s : styles)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const ReportStyle* ReportLayout::style(const QString& name) const {
    return const_cast<ReportLayout*>(this)->style(name);
}

// The result tells whether the layout has the item. A missing one is no error, so the same calls
// can serve layouts with different items.
bool ReportLayout::SetText(const QString& name, const QString& text) {
    ReportItem* i = item(name);
    if (i)
        i->text = text;
    return i;
}

bool ReportLayout::SetVisible(const QString& name, bool visible) {
    ReportItem* i = item(name);
    if (i)
        i->visible = visible;
    return i;
}

// The left edge stays and the right one moves.
bool ReportLayout::SetWidth(const QString& name, double widthMm) {
    ReportItem* i = item(name);
    if (i)
        i->rect.setWidth(widthMm);
    return i;
}

bool ReportLayout::SetBinding(const QString& name, const QString& dataSet, const QString& field) {
    // The binding replaces the whole text: data set "ds" and field "TEN" give "[ds.TEN]".
    return SetText(name, QLatin1Char('[') + dataSet + QLatin1Char('.') + field + QLatin1Char(']'));
}

double ReportLayout::NaturalWidth(const QString& name) const {
    const ReportItem* i = item(name);
    if (!i)
        return 0;
    const ReportStyle* s = style(i->style);
    // An item whose style is not defined is measured with a default ReportStyle.
    const QFontMetricsF metrics(ReportFonts::Font(s ? *s : ReportStyle{}), ReportFonts::MeasureDevice());
    double widest = 0;
    // The widest line counts, not their sum; CR, LF and CR LF each end a line, so the CR-joined
    // headings are measured line by line.
    for (const QString& line : i->text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Dots are turned back into millimetres: 2362.2 dots / 47.244 is 50, and the result 52. An
    // empty text thus gives 2, while a missing item gives 0.
    return widest / ReportFonts::kDotsPerMm + 2; // the text's padding either side, and a little air
}
