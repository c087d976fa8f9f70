/*
 * Turns report layouts and their data into a paginated document and writes that document as a PDF,
 * to a printer or as an Excel sheet. Render runs one Paginator over the parts in order: bands are
 * evaluated, measured, given a place on a page and stored as items with absolute positions in
 * dots, and once the last page is known Finish puts in the page count. The writers do no layout of
 * bands: they read the finished pages, so PDF and print share the same page breaks, while the
 * workbook rebuilds a grid from the item edges. Styles are referred to by their index in the
 * document's list, with -1 for none. Layout arithmetic is in millimetres and changes to dots when
 * an item is placed.
 */
#include "reportrenderer.h"

#include "outputfolder.h"
#include "reportfonts.h"
#include "twzkbmmemtable.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <unordered_map>

namespace {

// Taken off on both sides of an item. prepare measures text against the same inner width that
// paint draws in, so a change to one must reach the other, or text measured as fitting would touch
// its frame.
constexpr double kPadX = 0.6; // mm of room between a frame and its text
constexpr double kPadY = 0.3;
// From Unicode's private use area, which ordinary text has no cause to contain; Finish replaces
// each occurrence it finds.
const QChar kPagesMark(0xE000); // stands for the page count until the last page is known

double dots(double mm) {
    return mm * ReportFonts::kDotsPerMm;
}

// The number travels beside the text so that WriteXlsx can write a numeric cell; without it the
// cell gets the text.
struct Evaluated {
    QString text;
    std::optional<Decimal> number;
};

// Where a text is evaluated: the current row of each data set, and the rows a sum runs over.
struct Scope {
    const ReportData* data = nullptr;
    const ReportLayout* layout = nullptr; // its variables stand in for those the data lacks
    // Holds a data set only while its rows are being placed; a field of a data set with no entry
    // here reads the first row.
    std::map<QString, int, CaseInsensitiveLess> rows;
    QString groupDataSet; // a group footer sums the rows of its group only
    // Both ends are included, so the initial 0 and -1 describe an empty run.
    int groupFirst = 0;
    int groupLast = -1;
    // Counts from 1 and runs on through all parts of the document.
    int page = 0;
};

// The zero test comes first and sees the value before rounding. With "amount" the value loses its
// decimals and a negative one is bracketed, so -5 prints as (5).
QString formatDecimal(const Decimal& value, const ReportItem& item) {
    if (item.zeroEmpty && value.isZero())
        return {};
    if (item.format == QLatin1String("amount")) {
        Decimal::DisplayFormat format;
        format.decimals = 0;
        format.negativeInParentheses = true;
        return QString::fromStdString(value.round(0).toDisplay(format));
    }
    return QString::fromStdString(value.toDisplay());
}

// Whether a number goes with the text depends on type and format: a Decimal carries one, an Int
// only with "amount", the other types none. An Int in the plain format therefore reaches the
// workbook as text.
Evaluated formatValue(const Value& value, const ReportItem& item) {
    switch (value.type()) {
    case ValueType::Null:
        return {};
    case ValueType::Decimal:
        return {formatDecimal(value.asDecimal(), item), value.asDecimal()};
    case ValueType::Int: {
        const Decimal d = Decimal::fromInt64(value.asInt());
        if (item.format == QLatin1String("amount"))
            return {formatDecimal(d, item), d};
        return {item.zeroEmpty && value.asInt() == 0 ? QString() : QString::number(value.asInt()),
                std::nullopt};
    }
    // Day and month are padded to two digits: day 5 of month 3 starts with 05/03/.
    case ValueType::Date: {
        const Date& d = value.asDate();
        return {QStringLiteral("%1/%2/%3")
                    .arg(d.day, 2, 10, QChar('0'))
                    .arg(d.month, 2, 10, QChar('0'))
                    .arg(d.year),
                std::nullopt};
    }
    default:
        return {QString::fromStdString(value.toText()), std::nullopt};
    }
}

// A name that is not there, a null table and a table that is not active all give null, so callers
// have one case to test, and they treat it as having no rows.
const TWzKbmMemTable* dataSet(const Scope& scope, const QString& name) {
    const auto found = scope.data->dataSets.find(name);
    return found == scope.data->dataSets.end() || !found->second || !found->second->Active() ? nullptr
                                                                                             : found->second;
}

// An item's text cut into literal parts and bracketed fields, with data sets and fields looked up once.
struct Token {
    enum Kind { Literal, Variable, Field, Sum, Page, Pages } kind = Literal;
    // Sum and Field keep the data set's name besides the table, as the current row and the group
    // range are looked up by name.
    QString text; // the literal, or the variable's name, or the data set's name
    const TWzKbmMemTable* table = nullptr;
    // Stays -1 for an unknown data set or field, which evaluateToken prints as nothing.
    int field = -1;
};

// Cuts from left to right: "Trang [PAGE]/[PAGES]" becomes the literal "Trang ", Page, the literal
// "/" and Pages. An empty text gives no tokens, which evaluate turns into an empty result.
std::vector<Token> compile(const QString& text, const Scope& scope) {
    std::vector<Token> tokens;
    int at = 0;
    while (at < text.size()) {
        const int open = text.indexOf(QLatin1Char('['), at);
        const int close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open);
        // A bracket that is not closed is no field: the rest of the text, from the last cut on,
        // stays as it is written.
        if (open < 0 || close < 0) {
            tokens.push_back({Token::Literal, text.mid(at)});
            break;
        }
        if (open > at)
            tokens.push_back({Token::Literal, text.mid(at, open - at)});
        // Moved past the bracket before the token is examined, because the branches below leave
        // with continue and would otherwise loop on the same bracket.
        at = close + 1;
        const QString token = text.mid(open + 1, close - open - 1).trimmed();
        if (token.compare(QLatin1String("PAGE"), Qt::CaseInsensitive) == 0) {
            tokens.push_back({Token::Page, {}});
            continue;
        }
        if (token.compare(QLatin1String("PAGES"), Qt::CaseInsensitive) == 0) {
            tokens.push_back({Token::Pages, {}});
            continue;
        }
        const bool sum =
            token.startsWith(QLatin1String("SUM("), Qt::CaseInsensitive) && token.endsWith(QLatin1Char(')'));
        // Drops the four characters of "SUM(" and the closing bracket: "SUM(P1.SO_CUOI)" has 15
        // characters, so 10 are taken from position 4, giving "P1.SO_CUOI".
        const QString reference = sum ? token.mid(4, token.size() - 5).trimmed() : token;
        const int dot = reference.indexOf(QLatin1Char('.'));
        // The dot tells a field from a variable; the first one splits data set and field name.
        if (dot < 0) {
            tokens.push_back({Token::Variable, reference});
            continue;
        }
        Token t{sum ? Token::Sum : Token::Field, reference.left(dot)};
        // Looked up here once, so the table must keep its columns and stay in place while the part
        // is rendered.
        t.table = dataSet(scope, t.text);
        t.field = t.table ? t.table->FindField(reference.mid(dot + 1).toStdString()) : -1;
        tokens.push_back(std::move(t));
    }
    return tokens;
}

Evaluated evaluateToken(const Token& token, const ReportItem& item, const Scope& scope) {
    switch (token.kind) {
    case Token::Literal:
        return {token.text, std::nullopt};
    case Token::Page:
        return {QString::number(scope.page), std::nullopt};
    case Token::Pages:
        return {QString(kPagesMark), std::nullopt};
    case Token::Variable: {
        // The data's own value wins over the layout's default; a variable known to neither prints
        // as nothing.
        if (const auto found = scope.data->variables.find(token.text); found != scope.data->variables.end())
            return {found->second, std::nullopt};
        const auto fallback = scope.layout->variables.find(token.text);
        return {fallback == scope.layout->variables.end() ? QString() : fallback->second, std::nullopt};
    }
    default:
        break;
    }
    const TWzKbmMemTable* table = token.table;
    if (!table || token.field < 0)
        return {};
    // Adds Decimal and Int values and passes over the rest, nulls included, so a sum over no rows
    // is zero and not empty.
    if (token.kind == Token::Sum) {
        int first = 0;
        int last = table->RecordCount() - 1;
        // Applies while closeGroups places a footer, and to that footer's data set alone; a sum
        // over another data set still runs over its whole table.
        if (scope.groupDataSet.compare(token.text, Qt::CaseInsensitive) == 0)
            first = scope.groupFirst, last = scope.groupLast;
        Decimal total;
        for (int r = first; r <= last; ++r) {
            const Value& v = table->RowAt(r)[token.field];
            if (v.type() == ValueType::Decimal)
                total += v.asDecimal();
            else if (v.type() == ValueType::Int)
                total += Decimal::fromInt64(v.asInt());
        }
        return {formatDecimal(total, item), total};
    }
    const auto row = scope.rows.find(token.text);
    // Outside its own loop a data set reads row 0, which lets a title or a summary show a field of
    // a data set. On an empty table the range test below then gives an empty text.
    const int position = row == scope.rows.end() ? 0 : row->second;
    if (position < 0 || position >= table->RecordCount())
        return {};
    return formatValue(table->RowAt(position)[token.field], item);
}

// Text around a field makes the result plain text: "[P1.SO_CUOI]" can become a numeric cell,
// "[P1.SO_CUOI] kg" cannot.
Evaluated evaluate(const ReportItem& item, const std::vector<Token>& tokens, const Scope& scope) {
    if (tokens.size() == 1)
        return evaluateToken(tokens[0], item, scope); // a lone field keeps its number
    Evaluated result;
    for (const Token& token : tokens)
        result.text += evaluateToken(token, item, scope).text;
    return result;
}

// Width and result are in dots. A single line that fits is answered from its advance alone, which
// spares counting wrapped lines.
double textHeight(const QString& text, const QFont& font, const QFontMetricsF& metrics, double width) {
    if (text.isEmpty())
        return 0;
    const bool oneLine = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
    if (oneLine && metrics.horizontalAdvance(text) <= width)
        return metrics.lineSpacing();
    return ReportFonts::WrappedLines(text, font, width) * metrics.lineSpacing();
}

// Lays out bands on pages.
class Paginator {
public:
    // Keeps a reference and appends to the document, which must therefore outlive the paginator.
    // Styles, pages and bands run on from one part to the next.
    explicit Paginator(RenderedDocument& document) : document_(document) {}

    // Lays out one part, starting on a fresh page. The headers and the footer have to be collected
    // before the first newPage, which places the headers and reserves the footer's height. A part
    // without data rows still gets its page, headers, summary and footer.
    void RenderPart(int part, const ReportLayout& layout, const ReportData& data) {
        layout_ = &layout;
        part_ = part;
        // Parts share their styles: blocks of one report repeat the same ones hundreds of times.
        styleMap_.clear();
        // Maps positions in the layout's list to positions in the document's: if the layout's
        // first style equals the document's sixth, styleMap_[0] is 5. Styles are compared in every
        // field, so two with the same name but another font stay apart.
        for (const ReportStyle& style : layout.styles) {
            auto same = std::find(document_.styles.begin(), document_.styles.end(), style);
            if (same == document_.styles.end())
                same = document_.styles.insert(document_.styles.end(), style);
            styleMap_.push_back(static_cast<int>(same - document_.styles.begin()));
        }
        scope_ = Scope{};
        scope_.data = &data;
        scope_.layout = &layout;
        compiled_.clear(); // items of the next part may sit at the addresses of this one's
        pageHeaders_.clear();
        pageFooter_ = nullptr;
        // Rows of an earlier part must not be carried along by this part's summary.
        rows_.clear();
        for (const ReportBand& band : layout.bands) {
            if (band.kind == BandKind::PageHeader || band.kind == BandKind::ColumnHeader)
                pageHeaders_.push_back(&band);
            else if (band.kind == BandKind::PageFooter)
                pageFooter_ = &band;
        }
        newPage(true);
        // Only summaries and data bands are started from here. Titles and page bands come from
        // newPage and finishPage, group and detail bands from runData.
        for (std::size_t b = 0; b < layout.bands.size(); ++b) {
            const ReportBand& band = layout.bands[b];
            switch (band.kind) {
            case BandKind::Summary:
                place(band);
                break;
            case BandKind::Data:
                runData(b);
                break;
            default:
                break;
            }
        }
        // The last page has no following page break to place its footer.
        finishPage();
    }

    // Must run after the last part, since the count covers the whole document: with 12 pages, the
    // mark in each text becomes "12".
    void Finish() {
        const QString count = QString::number(document_.pages.size());
        for (RenderedPage& page : document_.pages)
            for (PlacedItem& item : page.items)
                if (item.text.contains(kPagesMark))
                    item.text.replace(kPagesMark, count);
    }

private:
    struct Group {
        QString field;
        const ReportBand* header = nullptr;
        const ReportBand* footer = nullptr;
        // First row of the run now open, from which the footer's sums start.
        int start = 0;
    };

    // Prints one data band over all its rows. For each row it closes the groups that ended, opens
    // the new ones, places the band and then its details. Groups are found by comparing a row with
    // the one before, so the table must be sorted by the group fields; a value that returns later
    // opens a new group.
    void runData(std::size_t index) {
        const ReportBand& band = layout_->bands[index];
        std::vector<Group> groups; // outermost first, in the order the layout names them
        for (const ReportBand& other : layout_->bands) {
            if (other.dataSet.compare(band.dataSet, Qt::CaseInsensitive) != 0 || other.groupField.isEmpty() ||
                (other.kind != BandKind::GroupHeader && other.kind != BandKind::GroupFooter))
                continue;
            // A header and a footer naming the same field share one entry; either may be missing.
            auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
                return g.field.compare(other.groupField, Qt::CaseInsensitive) == 0;
            });
            if (group == groups.end())
                group = groups.insert(groups.end(), Group{other.groupField});
            (other.kind == BandKind::GroupHeader ? group->header : group->footer) = &other;
        }
        std::vector<const ReportBand*> details;
        // Details are the unbroken run of Detail bands right after this band; the first band of
        // another kind ends it.
        for (std::size_t d = index + 1;
             d < layout_->bands.size() && layout_->bands[d].kind == BandKind::Detail; ++d)
            details.push_back(&layout_->bands[d]);

        const TWzKbmMemTable* table = dataSet(scope_, band.dataSet);
        const int rows = table ? table->RecordCount() : 0;
        // An unknown field gives the same empty key for each row, so such a group opens at the
        // first row and closes after the last.
        auto key = [&](const Group& group, int row) -> std::string {
            const int field = table->FindField(group.field.toStdString());
            return field < 0 ? std::string() : table->RowAt(row)[field].toText();
        };
        for (int row = 0; row < rows; ++row) {
            // Becomes the outermost level whose value changed; groups.size() means none did. With
            // two levels, a change of the inner value alone gives 1 and reopens only that group,
            // while a change of the outer one gives 0 and reopens both, even if the inner value
            // stayed the same.
            std::size_t changed = groups.size();
            for (std::size_t g = 0; g < groups.size() && changed == groups.size(); ++g)
                if (row == 0 || key(groups[g], row) != key(groups[g], row - 1))
                    changed = g;
            // Runs before the new row becomes current, so that fields in a footer read the last
            // row of the group it closes.
            if (row > 0)
                closeGroups(groups, changed, band.dataSet, row - 1);
            // Set on each pass, as closeGroups has just pointed the data set at the previous row.
            scope_.rows[band.dataSet] = row;
            for (std::size_t g = changed; g < groups.size(); ++g) {
                groups[g].start = row;
                if (groups[g].header)
                    place(*groups[g].header);
            }
            place(band);
            for (const ReportBand* detail : details)
                runDetail(*detail, table, row);
        }
        // The last groups have no following row to close them.
        if (rows > 0)
            closeGroups(groups, 0, band.dataSet, rows - 1);
        // Bands placed later, such as a summary, then read the first row again.
        scope_.rows.erase(band.dataSet);
    }

    // Places the footers of groups `from` and inward, which end at `lastRow`, innermost first.
    void closeGroups(const std::vector<Group>& groups, std::size_t from, const QString& dataSetName,
                     int lastRow) {
        scope_.rows[dataSetName] = lastRow;
        // The index is lowered before the body runs, so this goes from the last group down to
        // `from` itself and stops there without wrapping below zero.
        for (std::size_t g = groups.size(); g-- > from;) {
            if (!groups[g].footer)
                continue;
            // The range is in force for this one footer; clearing the name afterwards makes sums
            // in other bands run over the whole table again.
            scope_.groupDataSet = dataSetName;
            scope_.groupFirst = groups[g].start;
            scope_.groupLast = lastRow;
            place(*groups[g].footer);
            scope_.groupDataSet.clear();
        }
    }

    // Goes through the whole detail table for each master row, so the time grows with the product
    // of the two row counts. The detail rows need no sorting and print in table order. If either
    // key field is missing, the band prints nothing.
    void runDetail(const ReportBand& detail, const TWzKbmMemTable* master, int masterRow) {
        const TWzKbmMemTable* table = dataSet(scope_, detail.dataSet);
        if (!table || !master)
            return;
        const int masterField = master->FindField(detail.masterKey.toStdString());
        const int detailField = table->FindField(detail.detailKey.toStdString());
        if (masterField < 0 || detailField < 0)
            return;
        const Value& key = master->RowAt(masterRow)[masterField];
        for (int row = 0; row < table->RecordCount(); ++row) {
            if (!(table->RowAt(row)[detailField] == key))
                continue;
            scope_.rows[detail.dataSet] = row;
            place(detail);
        }
        scope_.rows.erase(detail.dataSet);
    }

    // Where a data row began: its page, the page's item count, the position and the band count then.
    struct Row {
        int page = 0;
        // Index of the first item the row adds, which is where carryRows cuts the page.
        std::size_t items = 0;
        double y = 0;
        std::size_t bands = 0;
    };

    struct Prepared {
        // Points into the layout's band. Evaluating and measuring come before placing, because the
        // band's height decides which page it goes on.
        const ReportItem* item;
        Evaluated value;
        int style;
        double height;         // mm
        // When it stays -1, paint leaves breaking and aligning the text to Qt.
        double lineWidth = -1; // dots, when the text is one line that fits
    };

    struct Compiled {
        std::vector<Token> tokens;
        int style = -1; // into the document's styles
        // Points into fonts_, a std::map, whose entries stay put when others are added.
        const QFont* font = nullptr;
        const QFontMetricsF* metrics = nullptr;
    };

    // Cuts an item's text and finds its style on first use, then reuses both for each row. The key
    // is the item's address, so the layout's bands must not move or change while a part is
    // rendered.
    const Compiled& compiled(const ReportItem& item) {
        auto found = compiled_.find(&item);
        if (found != compiled_.end())
            return found->second;
        Compiled c;
        c.tokens = compile(item.text, scope_);
        const ReportStyle* style = layout_->style(item.style);
        // The distance from the start of the list is the style's position in the layout, which
        // styleMap_ turns into its position in the document. An unknown style name gives -1.
        c.style = style ? styleMap_[static_cast<std::size_t>(style - layout_->styles.data())] : -1;
        const auto& [font, metrics] = fontOf(c.style);
        c.font = &font;
        c.metrics = &metrics;
        return compiled_.emplace(&item, std::move(c)).first->second;
    }

    // The font of a style of the document (-1: the default style) and its metrics.
    const std::pair<QFont, QFontMetricsF>& fontOf(int style) {
        // Made once per style. Measuring uses the shared MeasureDevice, the same one the writers
        // take their metrics from, so the widths agree.
        auto font = fonts_.find(style);
        if (font == fonts_.end()) {
            const QFont f = ReportFonts::Font(style >= 0 ? document_.styles[static_cast<std::size_t>(style)]
                                                         : ReportStyle{});
            font = fonts_.emplace(style, std::make_pair(f, QFontMetricsF(f, ReportFonts::MeasureDevice())))
                       .first;
        }
        return font->second;
    }

    // The bold form of a style of the document, added to it under the style's name and "_B" when needed.
    int boldOf(int style) {
        // Text without a style is left as it is, as there is no document style to derive a bold
        // one from.
        if (style < 0 || document_.styles[static_cast<std::size_t>(style)].bold)
            return style;
        // A copy, because adding to the list may move its elements. The changed name matters too:
        // FormatCache keys by style name, and would otherwise give bold rows the plain cell
        // format.
        ReportStyle bold = document_.styles[static_cast<std::size_t>(style)];
        bold.name += QStringLiteral("_B");
        bold.bold = true;
        auto same = std::find(document_.styles.begin(), document_.styles.end(), bold);
        if (same == document_.styles.end())
            same = document_.styles.insert(document_.styles.end(), bold);
        return static_cast<int>(same - document_.styles.begin());
    }

    // Whether the band's current row is one it prints in bold.
    bool boldRow(const ReportBand& band) const {
        if (band.boldField.isEmpty())
            return false;
        // Without a current row, as for a band outside its data set's loop, nothing is bold.
        const TWzKbmMemTable* table = dataSet(scope_, band.dataSet);
        const auto row = scope_.rows.find(band.dataSet);
        if (!table || row == scope_.rows.end() || row->second < 0 || row->second >= table->RecordCount())
            return false;
        const int field = table->FindField(band.boldField.toStdString());
        // The field's text is trimmed and then compared exactly, with case: for boldIf="CHITIET=K"
        // a value of "K " matches, "k" does not.
        return field >= 0 &&
               QString::fromStdString(table->RowAt(row->second)[field].toText()).trimmed() == band.boldValue;
    }

    // Evaluates and measures the visible items and returns the band's height in millimetres, at
    // least the one the layout gives. Places nothing, which is why newPage can call it just to
    // learn the footer's height.
    double prepare(const ReportBand& band, std::vector<Prepared>& out) {
        double height = band.height;
        const bool bold = boldRow(band);
        for (const ReportItem& item : band.items) {
            if (!item.visible)
                continue;
            const Compiled& c = compiled(item);
            Prepared p{&item, evaluate(item, c.tokens, scope_), bold ? boldOf(c.style) : c.style,
                       item.rect.height()};
            const QFont* font = c.font;
            const QFontMetricsF* metrics = c.metrics;
            // The compiled font is the plain one. Bold text usually runs wider, so measuring with
            // the plain font could take a line as fitting when it does not.
            if (bold) {
                const auto& boldFont = fontOf(p.style);
                font = &boldFont.first;
                metrics = &boldFont.second;
            }
            // A text with a line break of its own is no single line, however short it is.
            if (!p.value.text.isEmpty() && !p.value.text.contains(QLatin1Char('\n')) &&
                !p.value.text.contains(QLatin1Char('\r'))) {
                const double advance = metrics->horizontalAdvance(p.value.text);
                if (advance <= dots(item.rect.width() - 2 * kPadX))
                    p.lineWidth = advance;
            }
            // A line that fits keeps the item's own height; only text that needs more than one
            // line makes it grow.
            if (item.stretch && !p.value.text.isEmpty() && p.lineWidth < 0) {
                // The lines' height goes from dots back to millimetres, with the room above and
                // below added: text 12 mm high needs 12.6 mm.
                const double needed =
                    textHeight(p.value.text, *font, *metrics, dots(item.rect.width() - 2 * kPadX)) /
                        ReportFonts::kDotsPerMm +
                    2 * kPadY;
                p.height = std::max(p.height, needed);
            }
            // Counts from the band's top: an item at 2 mm that grew to 12.6 mm makes the band at
            // least 14.6 mm high.
            height = std::max(height, item.rect.y() + p.height);
            out.push_back(std::move(p));
        }
        return height;
    }

    // Puts a band at the current position, turning the page first when needed. Titles, headers and
    // footers come with pageBand set and skip that test; as newPage and finishPage place them
    // through this method, a page break here would call itself again.
    void place(const ReportBand& band, bool pageBand = false) {
        std::vector<Prepared> items;
        const double height = prepare(band, items);
        // A band that does not fit breaks only if something already stands below the headers. One
        // taller than a whole page is thus placed on a fresh page and runs over, instead of
        // causing one empty page after another. The small tolerance absorbs rounding in the added
        // heights.
        if (!pageBand && (band.startNewPage || (y_ + height > limit_ && y_ > bodyTop_ + 1e-6))) {
            // A summary that asks for its own page takes no rows along; carrying is for one that
            // ran out of room.
            const Row* carried =
                band.kind == BandKind::Summary && !band.startNewPage ? rowsToCarry(band.keepRows) : nullptr;
            if (carried)
                carryRows(*carried);
            else {
                finishPage();
                newPage(false);
            }
        }
        // The footer goes to the space newPage reserved at the bottom, however far down the rows
        // reach.
        if (band.kind == BandKind::PageFooter)
            y_ = limit_;
        put(band, items, height);
    }

    // The first of the last `count` data rows when they all stand on this page below another row, so that
    // moving them leaves the page's table with rows of its own.
    const Row* rowsToCarry(int count) const {
        // With fewer rows than asked for, the summary moves on alone.
        if (count <= 0 || static_cast<int>(rows_.size()) < count)
            return nullptr;
        // With 10 rows and a count of 2 this is rows_[8], the upper one of the two that move.
        const Row& first = rows_[rows_.size() - static_cast<std::size_t>(count)];
        const bool onThisPage = first.page == static_cast<int>(document_.pages.size()) - 1;
        // A row right under the headers stays, as moving it would leave the page with headers
        // only.
        return onThisPage && first.y > bodyTop_ + 1e-6 ? &first : nullptr;
    }

    // Starts a new page with everything placed from `from` on: the rows move down to under the new page's
    // headers.
    void carryRows(Row from) {
        // Valid only until newPage adds a page, which may move the list. The items are therefore
        // taken out first and the new page is fetched again afterwards.
        RenderedPage& old = document_.pages.back();
        std::vector<PlacedItem> moved(std::make_move_iterator(old.items.begin() + from.items),
                                      std::make_move_iterator(old.items.end()));
        old.items.erase(old.items.begin() + from.items, old.items.end());
        // Height of everything from the first moved row down, taken before finishPage and newPage
        // change the position.
        const double carriedHeight = y_ - from.y;
        y_ = from.y;
        finishPage();
        newPage(false);
        // newPage has left the position under the new headers: a row that began at 250 mm and now
        // begins at 40 mm moves by -210 mm, and what follows it moves by the same amount.
        const double shift = dots(y_ - from.y);
        RenderedPage& page = document_.pages.back();
        for (PlacedItem& item : moved) {
            item.rect.translate(0, shift);
            page.items.push_back(std::move(item));
        }
        const int pageIndex = static_cast<int>(document_.pages.size()) - 1;
        // The band list must follow the items, as WriteXlsx reads pages from it. The range also
        // holds the old page's footer, which stays there, and the new page's headers, which
        // already name the new page; the two tests leave both alone.
        for (std::size_t b = from.bands; b < document_.bands.size(); ++b)
            if (document_.bands[b].kind != BandKind::PageFooter && document_.bands[b].page == from.page)
                document_.bands[b].page = pageIndex;
        // The summary then continues below the moved rows.
        y_ += carriedHeight;
    }

    void put(const ReportBand& band, const std::vector<Prepared>& items, double height) {
        RenderedPage& page = document_.pages.back();
        // Recorded before the band and its items are added, so the counts point at the first of
        // each.
        if (band.kind == BandKind::Data)
            rows_.push_back({static_cast<int>(document_.pages.size()) - 1, page.items.size(), y_,
                             document_.bands.size()});
        // The band's index in the document. Items carry it so that WriteXlsx can tell which band,
        // and so which sheet row, they belong to.
        const int instance = static_cast<int>(document_.bands.size());
        document_.bands.push_back({part_, static_cast<int>(document_.pages.size()) - 1, band.kind, height});
        for (const Prepared& p : items) {
            const ReportItem& item = *p.item;
            const ReportStyle* style =
                p.style >= 0 ? &document_.styles[static_cast<std::size_t>(p.style)] : nullptr;
            // Stretching items reach down to the band's bottom whatever their own text needs, so
            // the frames of neighbouring cells end on one line.
            const double h = item.stretch ? height - item.rect.y() : p.height;
            PlacedItem placed;
            placed.rect = QRectF(dots(layout_->page.left + item.rect.x()), dots(y_ + item.rect.y()),
                                 dots(item.rect.width()), dots(h));
            placed.text = p.value.text;
            placed.style = p.style;
            // An alignment set on the item wins over its style's; with neither, text goes to the
            // top left.
            placed.align = item.align ? item.align : (style ? style->align : Qt::AlignLeft | Qt::AlignTop);
            placed.wrap = item.wrap;
            placed.lineWidth = p.lineWidth;
            placed.number = p.value.number;
            // The part after the semicolon is Excel's format for negatives, which shows -1234 in
            // brackets as the printed form does.
            placed.numberFormat = item.format == QLatin1String("amount") ? QStringLiteral("#,##0;(#,##0)")
                                                                         : QStringLiteral("#,##0.##");
            placed.band = instance;
            page.items.push_back(std::move(placed));
        }
        y_ += height;
    }

    // Adds a page and places what stands at its top: on a part's first page the title, then the
    // headers in layout order. The position, limit and page number are set first, as placing and
    // evaluating those bands uses them.
    void newPage(bool firstOfPart) {
        RenderedPage page;
        page.widthMm = layout_->page.width;
        page.heightMm = layout_->page.height;
        page.leftMm = layout_->page.left;
        document_.pages.push_back(std::move(page));
        scope_.page = static_cast<int>(document_.pages.size());
        y_ = layout_->page.top;
        double footer = 0;
        // Measured with the values current now, only to know how much room to keep; finishPage
        // evaluates the footer again when the page is full.
        if (pageFooter_) {
            std::vector<Prepared> ignored;
            footer = prepare(*pageFooter_, ignored);
        }
        // On a page 297 mm high with a 10 mm bottom margin and an 8 mm footer, bands may reach
        // down to 279 mm and the footer fills 279 to 287.
        limit_ = layout_->page.height - layout_->page.bottom - footer;
        if (firstOfPart)
            for (const ReportBand& band : layout_->bands)
                if (band.kind == BandKind::Title) {
                    place(band, true);
                    break; // before the page headers; the band loop skips it
                }
        for (const ReportBand* header : pageHeaders_)
            place(*header, true);
        // Taken after the title and headers; a position still here means that no body band stands
        // on the page yet.
        bodyTop_ = y_;
    }

    // Completes the current page without starting another; the caller does that when more follows.
    void finishPage() {
        if (pageFooter_)
            place(*pageFooter_, true);
    }

    RenderedDocument& document_;
    const ReportLayout* layout_ = nullptr;
    int part_ = 0;
    std::vector<int> styleMap_; // the layout's styles in the document's
    Scope scope_;
    std::vector<const ReportBand*> pageHeaders_;
    const ReportBand* pageFooter_ = nullptr;
    // Top of the next band, in millimetres from the paper's upper edge, top margin included.
    double y_ = 0;
    // Lowest position a body band may reach, in millimetres.
    double limit_ = 0;
    double bodyTop_ = 0;
    std::vector<Row> rows_; // the data rows of the part, as placed
    std::unordered_map<const ReportItem*, Compiled> compiled_;
    // Keyed by document style, -1 for the default one. Kept from part to part, as the document's
    // styles are added to but not reordered.
    std::map<int, std::pair<QFont, QFontMetricsF>> fonts_;
};

} // namespace

// One paginator serves all parts, so page numbers and the page count run through the whole
// document. Each part needs a layout that is not null.
RenderedDocument ReportRenderer::Render(const std::vector<Part>& parts) {
    RenderedDocument document;
    Paginator paginator(document);
    for (std::size_t i = 0; i < parts.size(); ++i)
        paginator.RenderPart(static_cast<int>(i), *parts[i].layout, parts[i].data);
    paginator.Finish();
    return document;
}

namespace {

// Both lists run parallel to the document's styles, so an item's style index serves all three.
struct DocumentFonts {
    std::vector<QFont> fonts;
    std::vector<QFontMetricsF> metrics;
};

DocumentFonts fontsOf(const RenderedDocument& document) {
    DocumentFonts result;
    result.fonts.reserve(document.styles.size());
    result.metrics.reserve(document.styles.size());
    for (const ReportStyle& style : document.styles) {
        result.fonts.push_back(ReportFonts::Font(style));
        result.metrics.emplace_back(result.fonts.back(), ReportFonts::MeasureDevice());
    }
    return result;
}

// Qt's PDF engine takes two 10 MB buffers for every page it compresses. glibc serves blocks that size by
// mmap and unmaps them on free, so each page paid for faulting in fresh memory, more than drawing it cost.
// Served from the heap and kept there, they are reused page after page.
void keepPageBuffers() {
    // A static's initializer runs once per process, even with several threads. The settings hold
    // for the whole process, and the 32 MB threshold lies above the 10 MB buffers, which is what
    // brings them onto the heap.
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)once;
}

// Callers pass the final name, not the partial one, so the message shows the file the user asked
// for.
[[noreturn]] void writeFailed(const QString& fileName, const QString& why) {
    throw std::runtime_error(QStringLiteral("Không ghi được file %1: %2")
                                 .arg(QDir::toNativeSeparators(fileName), why)
                                 .toStdString());
}

// Draws one page at any resolution. Positions are in dots of kDpi and scaled to the device: the
// PDF, written at kDpi, needs a factor of 1, a printer with twice that resolution a factor of 2.
void paint(const RenderedDocument& document, const DocumentFonts& documentFonts, int index, QPainter& painter,
           double dpi) {
    // For items whose style is -1. Made on the first call and not at program start, since Qt fonts
    // need the application object to exist.
    static const ReportStyle plain;
    static const QFont plainFont = ReportFonts::Font(plain);
    static const QFontMetricsF plainMetrics(plainFont, ReportFonts::MeasureDevice());
    const std::vector<QFont>& fonts = documentFonts.fonts;
    const std::vector<QFontMetricsF>& metrics = documentFonts.metrics;
    const RenderedPage& page = document.pages.at(static_cast<std::size_t>(index));
    painter.save();
    painter.scale(dpi / ReportFonts::kDpi, dpi / ReportFonts::kDpi);
    // Frames first, in one path per pen: a pen change per cell cost more in the PDF than the lines
    // themselves.
    std::vector<QLineF> solidLines, dottedLines;
    for (const PlacedItem& item : page.items) {
        const ReportStyle& style =
            item.style >= 0 ? document.styles[static_cast<std::size_t>(item.style)] : plain;
        if (style.frame.isEmpty())
            continue;
        const QRectF& r = item.rect;
        if (style.hasFrame(QLatin1Char('l')))
            solidLines.emplace_back(r.topLeft(), r.bottomLeft());
        if (style.hasFrame(QLatin1Char('t')))
            solidLines.emplace_back(r.topLeft(), r.topRight());
        if (style.hasFrame(QLatin1Char('r')))
            solidLines.emplace_back(r.topRight(), r.bottomRight());
        // Dotting concerns the bottom line alone; the other sides stay solid.
        if (style.hasFrame(QLatin1Char('b')))
            (style.dottedFrame ? dottedLines : solidLines).emplace_back(r.bottomLeft(), r.bottomRight());
    }
    QPen solid(Qt::black, dots(0.2));
    QPen dotted(solid);
    dotted.setStyle(Qt::DotLine);
    if (!solidLines.empty()) {
        painter.setPen(solid);
        painter.drawLines(solidLines.data(), static_cast<int>(solidLines.size()));
    }
    if (!dottedLines.empty()) {
        painter.setPen(dotted);
        painter.drawLines(dottedLines.data(), static_cast<int>(dottedLines.size()));
    }
    painter.setPen(Qt::black);
    // Must differ from -1, which stands for the plain font; otherwise a page that begins with an
    // unstyled item would draw it without its font being set.
    int fontStyle = -2; // none set yet
    for (const PlacedItem& item : page.items) {
        if (item.text.isEmpty())
            continue;
        // For -1 this wraps to a huge number, so it may be used only after item.style has been
        // tested.
        const std::size_t s = static_cast<std::size_t>(item.style);
        if (item.style != fontStyle) {
            painter.setFont(item.style >= 0 ? fonts[s] : plainFont);
            fontStyle = item.style;
        }
        const QRectF inner = item.rect.adjusted(dots(kPadX), dots(kPadY), -dots(kPadX), -dots(kPadY));
        // Text of several lines, or wider than its item, is laid out by Qt inside the rectangle.
        if (item.lineWidth < 0) {
            // a CR alone breaks the line, as the text was measured (Qt's drawing breaks at LF only)
            static const QRegularExpression breaks(QStringLiteral("\r\n?"));
            const bool cr = item.text.contains(QLatin1Char('\r'));
            painter.drawText(inner, static_cast<int>(item.align) | (item.wrap ? Qt::TextWordWrap : 0),
                             cr ? QString(item.text).replace(breaks, QStringLiteral("\n")) : item.text);
            continue;
        }
        // One line that fits: placed by hand, which spares the text layout of a rectangle.
        const QFontMetricsF& m = item.style >= 0 ? metrics[s] : plainMetrics;
        const double x = item.align & Qt::AlignRight     ? inner.right() - item.lineWidth
                         : item.align & Qt::AlignHCenter ? inner.center().x() - item.lineWidth / 2
                                                         : inner.left();
        // Drawing at a point takes the baseline, not the top. Centred on 50 with an ascent of 9
        // and a descent of 3, the baseline is 53, so the text covers 44 to 56.
        const double y = item.align & Qt::AlignBottom    ? inner.bottom() - m.descent()
                         : item.align & Qt::AlignVCenter ? inner.center().y() + (m.ascent() - m.descent()) / 2
                                                         : inner.top() + m.ascent();
        painter.drawText(QPointF(x, y), item.text);
    }
    painter.restore();
}

} // namespace

// Writes under a partial name and passes the file to Commit only after painting has ended without
// error and left some content.
void ReportRenderer::WritePdf(const RenderedDocument& document, const QString& fileName) {
    keepPageBuffers();
    const QString partial = OutputFolder::PartialName(fileName);
    {
        QPdfWriter writer(partial);
        writer.setResolution(static_cast<int>(ReportFonts::kDpi));
        writer.setCreator(QStringLiteral("ZARED4"));
        // The items' positions already include the layout's margins, so the writer must not add
        // its own.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        auto pageSize = [&](int i) {
            const RenderedPage& page = document.pages[static_cast<std::size_t>(i)];
            writer.setPageSize(QPageSize(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter));
        };
        // The first page opens with the painter, so its size has to be set before begin; later
        // pages get theirs just before newPage.
        if (!document.pages.empty())
            pageSize(0);
        QPainter painter;
        if (!painter.begin(&writer))
            writeFailed(fileName, QStringLiteral("không mở được để ghi"));
        const DocumentFonts fonts = fontsOf(document);
        for (int i = 0; i < static_cast<int>(document.pages.size()); ++i) {
            if (i > 0) {
                pageSize(i);
                writer.newPage();
            }
            paint(document, fonts, i, painter, ReportFonts::kDpi);
        }
        if (!painter.end()) {
            QFile::remove(partial);
            writeFailed(fileName, QStringLiteral("lỗi khi ghi"));
        }
    }
    // Checked after the block, when the writer is destroyed and has let go of the file. A file
    // that does not exist also reports size 0.
    if (QFileInfo(partial).size() == 0) {
        QFile::remove(partial);
        writeFailed(fileName, QStringLiteral("không mở được để ghi"));
    }
    OutputFolder::Commit(partial, fileName);
}

// Paints the same pages as WritePdf, scaled to the printer's resolution. Paper size and
// orientation are not set here, so the caller has to prepare them.
void ReportRenderer::Print(const RenderedDocument& document, QPrinter& printer) {
    keepPageBuffers();
    // Puts the origin at the paper's edge and not at the printable area, as the items' positions
    // count from there.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error(QStringLiteral("Không in được: máy in không sẵn sàng").toStdString());
    const DocumentFonts fonts = fontsOf(document);
    for (int i = 0; i < static_cast<int>(document.pages.size()); ++i) {
        if (i > 0)
            printer.newPage();
        paint(document, fonts, i, painter, printer.resolution());
    }
    painter.end();
}

namespace {

// Closes the workbook when an exception leaves WriteXlsx early; the normal path releases it and
// closes it itself to see the result.
struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

// Cell formats of a workbook by what they look like.
class FormatCache {
public:
    explicit FormatCache(lxw_workbook* workbook) : workbook_(workbook) {}

    // Returns one shared format for each combination of style name, alignment and number format,
    // so a long report does not add a format per cell. The formats belong to the workbook and must
    // not be used after it closes.
    lxw_format* get(const ReportStyle* style, Qt::Alignment align, const QString& numberFormat) {
        const QString key = (style ? style->name : QString()) + QLatin1Char('|') +
                            QString::number(static_cast<int>(align)) + QLatin1Char('|') + numberFormat;
        if (auto found = formats_.find(key); found != formats_.end())
            return found->second;
        lxw_format* format = workbook_add_format(workbook_);
        if (style) {
            format_set_font_name(format, style->font.toUtf8().constData());
            format_set_font_size(format, style->size);
            if (style->bold)
                format_set_bold(format);
            if (style->italic)
                format_set_italic(format);
            if (style->hasFrame(QLatin1Char('l')))
                format_set_left(format, LXW_BORDER_THIN);
            if (style->hasFrame(QLatin1Char('t')))
                format_set_top(format, LXW_BORDER_THIN);
            if (style->hasFrame(QLatin1Char('r')))
                format_set_right(format, LXW_BORDER_THIN);
            if (style->hasFrame(QLatin1Char('b')))
                format_set_bottom(format, style->dottedFrame ? LXW_BORDER_DOTTED : LXW_BORDER_THIN);
        }
        // Set on all formats, as Excel shows the line breaks within a cell only when wrapping is
        // on.
        format_set_text_wrap(format);
        format_set_align(format, align & Qt::AlignHCenter ? LXW_ALIGN_CENTER
                                 : align & Qt::AlignRight ? LXW_ALIGN_RIGHT
                                                          : LXW_ALIGN_LEFT);
        format_set_align(format, align & Qt::AlignVCenter  ? LXW_ALIGN_VERTICAL_CENTER
                                 : align & Qt::AlignBottom ? LXW_ALIGN_VERTICAL_BOTTOM
                                                           : LXW_ALIGN_VERTICAL_TOP);
        // Without a number format the cell keeps Excel's general one.
        if (!numberFormat.isEmpty())
            format_set_num_format(format, numberFormat.toUtf8().constData());
        formats_.emplace(key, format);
        return format;
    }

private:
    lxw_workbook* workbook_;
    std::map<QString, lxw_format*> formats_;
};

// Distance from the page's left margin in tenths of a millimetre: 20.04 mm gives 200. Rounding
// lets edges that differ by a hair share one column border, and taking off the margin lines up
// parts with different margins.
long tenths(double dotsValue, double leftMm) {
    return std::lround((dotsValue / ReportFonts::kDotsPerMm - leftMm) * 10);
}

} // namespace

// Builds the grid in two passes. The first collects the edges and tops of the kept items: each
// distinct edge becomes a column border, each distinct top within a band a row. The second writes
// every item into its cell, merged over the columns it spans.
void ReportRenderer::WriteXlsx(const RenderedDocument& document, const QString& fileName) {
    // Page headers and column headers once per part; page footers never: a workbook has no pages.
    std::vector<int> firstPageOfPart;
    // Bands are stored part by part, so the first one seen of a part gives the page that part
    // begins on.
    for (const PlacedBand& band : document.bands)
        if (band.part >= static_cast<int>(firstPageOfPart.size()))
            firstPageOfPart.push_back(band.page);
    auto kept = [&](int bandIndex) {
        const PlacedBand& band = document.bands[static_cast<std::size_t>(bandIndex)];
        if (band.kind == BandKind::PageFooter)
            return false;
        if (band.kind == BandKind::PageHeader || band.kind == BandKind::ColumnHeader)
            return band.page == firstPageOfPart[static_cast<std::size_t>(band.part)];
        return true;
    };

    // Sorted and without duplicates, which columnOf's binary search relies on.
    std::set<long> edges;
    // Ordering by band instance first keeps the sheet's rows in the order the bands were placed,
    // across page breaks too, where tops start again from the head of the page.
    std::set<std::pair<int, long>> rowKeys; // band instance, top of the item within the page
    for (const RenderedPage& page : document.pages)
        for (const PlacedItem& item : page.items) {
            if (!kept(item.band))
                continue;
            edges.insert(tenths(item.rect.left(), page.leftMm));
            edges.insert(tenths(item.rect.right(), page.leftMm));
            rowKeys.insert({item.band, std::lround(item.rect.top())});
        }
    const std::vector<long> columns(edges.begin(), edges.end());
    std::map<std::pair<int, long>, lxw_row_t> rowOf;
    // The map's size before each insertion is the next free row: 0, 1, 2 and so on.
    for (const auto& key : rowKeys)
        rowOf.emplace(key, static_cast<lxw_row_t>(rowOf.size()));
    // With borders at 0, 200 and 500, an item from 200 to 500 begins in column 1 and ends before
    // column 2, so it takes one cell; one from 0 to 500 takes columns 0 and 1.
    auto columnOf = [&](long edge) {
        return static_cast<lxw_col_t>(std::lower_bound(columns.begin(), columns.end(), edge) -
                                      columns.begin());
    };

    const QString partial = OutputFolder::PartialName(fileName);
    std::unique_ptr<lxw_workbook, WorkbookCloser> owner(workbook_new(QFile::encodeName(partial).constData()));
    if (!owner)
        writeFailed(fileName, QStringLiteral("không tạo được bảng tính"));
    lxw_worksheet* sheet = workbook_add_worksheet(owner.get(), nullptr);
    FormatCache formats(owner.get());
    // There is one column fewer than borders. Sheet widths count in characters, and the divisor
    // turns millimetres into them: 20 mm gives a width of about 10.5.
    for (std::size_t c = 0; c + 1 < columns.size(); ++c)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             static_cast<double>(columns[c + 1] - columns[c]) / 10 / 1.9, nullptr);

    std::map<lxw_row_t, double> heights;
    for (const RenderedPage& page : document.pages)
        for (const PlacedItem& item : page.items) {
            if (!kept(item.band))
                continue;
            const lxw_row_t row = rowOf.at({item.band, std::lround(item.rect.top())});
            // Row heights are in points, 72 to 25.4 mm, so 10 mm gives about 28.3. The tallest
            // item of the row decides.
            heights[row] = std::max(heights[row], item.rect.height() / ReportFonts::kDotsPerMm * 72 / 25.4);
            const lxw_col_t first = columnOf(tenths(item.rect.left(), page.leftMm));
            // The right edge begins the next column, so the last column covered is the one before
            // it.
            const lxw_col_t last = columnOf(tenths(item.rect.right(), page.leftMm)) - 1;
            const ReportStyle* style =
                item.style >= 0 ? &document.styles[static_cast<std::size_t>(item.style)] : nullptr;
            lxw_format* format = formats.get(style, item.align, item.number ? item.numberFormat : QString());
            // Comes before the value is written: merging fills the first cell with an empty text,
            // which the write below then replaces.
            if (last > first)
                worksheet_merge_range(sheet, row, first, row, last, "", format);
            // Numbers go in as numbers, so the sheet can calculate with them. An empty item still
            // writes a blank cell, which keeps its frame; in a merged range the cells already have
            // the format.
            if (item.number)
                worksheet_write_number(sheet, row, first, item.number->toDouble(), format);
            else if (!item.text.isEmpty())
                worksheet_write_string(
                    sheet, row, first,
                    QString(item.text).replace(QLatin1Char('\r'), QLatin1Char('\n')).toUtf8().constData(),
                    format);
            else if (last <= first)
                worksheet_write_blank(sheet, row, first, format);
        }
    // Set last, once each row's tallest item is known.
    for (const auto& [row, height] : heights)
        worksheet_set_row(sheet, row, height, nullptr);

    // Closing is what writes the file, so errors show up only here. Releasing first keeps the
    // owner from closing the workbook a second time.
    const lxw_error closed = workbook_close(owner.release());
    if (closed != LXW_NO_ERROR) {
        QFile::remove(partial);
        writeFailed(fileName, QString::fromUtf8(lxw_strerror(closed)));
    }
    OutputFolder::Commit(partial, fileName);
}
