/*
 * Expands the includes of a report layout in place, until only plain elements are left. Each
 * include loads a part from its own file, works out its parameters and puts copies of the part's
 * children where the include stood, with text in braces replaced by parameter values or computed
 * numbers. Includes directly under the report come first, since they may bring in bands, then
 * those within bands; at the end the style blocks are merged into one. Faults end in a
 * ReportLayoutError that names the file.
 */
#include "layoutparts.h"

#include "reportlayout.h"
#include "templatelocator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include <map>

namespace LayoutParts {

namespace {

using Params = std::map<QString, QString>;

// Depth starts at 0 for an include of the report itself, so levels 0 to 8 pass and the next one
// fails. This stops parts that include each other, which would otherwise recurse without end.
constexpr int kMaxDepth = 8;

[[noreturn]] void fail(const QString& path, const QString& why) {
    throw ReportLayoutError(QStringLiteral("File mẫu báo cáo %1 không đúng: %2")
                                .arg(QDir::toNativeSeparators(path), why)
                                .toStdString());
}

// + - * / and parentheses over numbers and numeric parameters.
class Expression {
public:
    // The parameters are held by reference, so the map must outlive the object.
    Expression(const QString& text, const Params& params, const QString& path)
        : text_(text), params_(params), path_(path) {}

    // Anything left after a full sum is an error, so "2 3" is refused instead of giving 2.
    double Value() {
        const double value = sum();
        skipBlanks();
        if (at_ < text_.size())
            bad();
        return value;
    }

private:
    [[noreturn]] void bad() const {
        fail(path_, QStringLiteral("biểu thức {%1} không tính được").arg(text_));
    }

    void skipBlanks() {
        while (at_ < text_.size() && text_[at_].isSpace())
            ++at_;
    }
    // Skips blanks and moves past the sign only if it comes next, so callers can try one sign
    // after another.
    bool take(QChar c) {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Works from left to right, so 10-4-3 gives 3. Each term is a whole product, which makes
    // multiplication bind tighter: with width 190, width-2*10 gives 170.
    double sum() {
        double value = product();
        for (;;) {
            if (take(QLatin1Char('+')))
                value += product();
            else if (take(QLatin1Char('-')))
                value -= product();
            else
                return value;
        }
    }
    double product() {
        double value = factor();
        for (;;) {
            if (take(QLatin1Char('*'))) {
                value *= factor();
            } else if (take(QLatin1Char('/'))) {
                const double divisor = factor();
                if (divisor == 0)
                    bad();
                value /= divisor;
            } else {
                return value;
            }
        }
    }
    // Reads a single operand. A leading minus applies to the factor after it, so 2*-3 gives -6,
    // and parentheses start again at sum.
    double factor() {
        if (take(QLatin1Char('-')))
            return -factor();
        if (take(QLatin1Char('('))) {
            const double value = sum();
            if (!take(QLatin1Char(')')))
                bad();
            return value;
        }
        skipBlanks();
        const qsizetype start = at_;
        // Numbers and names use the same characters, so the word is tried as a number first and
        // looked up as a parameter only if that fails. A minus ends the word, so names cannot
        // contain one.
        while (at_ < text_.size() && (text_[at_].isLetterOrNumber() || text_[at_] == QLatin1Char('_') ||
                                      text_[at_] == QLatin1Char('.')))
            ++at_;
        const QString word = text_.mid(start, at_ - start);
        if (word.isEmpty())
            bad();
        bool ok = false;
        double value = word.toDouble(&ok);
        if (ok)
            return value;
        const auto found = params_.find(word);
        if (found == params_.end())
            fail(path_, QStringLiteral("tham số %1 không có").arg(word));
        value = found->second.toDouble(&ok);
        if (!ok)
            fail(path_, QStringLiteral("tham số %1 = \"%2\" không phải là số").arg(word, found->second));
        return value;
    }

    QString text_;
    const Params& params_;
    QString path_;
    qsizetype at_ = 0;
};

// The text with every "{...}" replaced: a parameter by its value, an expression by its number.
QString substitute(const QString& text, const Params& params, const QString& path) {
    QString out;
    qsizetype at = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), at);
        if (open < 0)
            return out + text.mid(at);
        const qsizetype close = text.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            fail(path, QStringLiteral("thiếu dấu } trong \"%1\"").arg(text));
        out += text.mid(at, open - at);
        // A bare parameter name is put in as text, so its value need not be a number; anything
        // else is computed. Twelve significant digits hide binary rounding: {0.1+0.2} gives 0.3.
        const QString inner = text.mid(open + 1, close - open - 1).trimmed();
        if (const auto found = params.find(inner); found != params.end())
            out += found->second;
        else
            out += QString::number(Expression(inner, params, path).Value(), 'g', 12);
        at = close + 1;
    }
}

// Changes the node it is given, so callers pass the copy placed in the report and not the part's
// own element.
void substituteTree(pugi::xml_node node, const Params& params, const QString& path) {
    for (pugi::xml_attribute attribute : node.attributes())
        attribute.set_value(
            substitute(QString::fromUtf8(attribute.value()), params, path).toUtf8().constData());
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata)
            child.set_value(substitute(QString::fromUtf8(child.value()), params, path).toUtf8().constData());
        else if (child.type() == pugi::node_element)
            substituteTree(child, params, path);
    }
}

// Owns the parsed tree, so nodes taken from root live only as long as the Part; what the report is
// to keep must be copied into its own document.
struct Part {
    pugi::xml_document document;
    QString path;
    Params params;
    pugi::xml_node root() const { return document.child("part"); }
};

// A part beside the layout takes precedence over the installed one, for nested includes too, since
// the layout's path is passed down. If neither exists, the path beside the layout is returned and
// appears in the error.
QString partPath(const QString& layoutPath, const QString& name) {
    const QString beside = QFileInfo(layoutPath).absoluteDir().filePath(name);
    if (QFileInfo(beside).isFile())
        return beside;
    const QString installed = TemplateLocator::Find(TemplateLocator::kReports, name);
    return QFileInfo(installed).isFile() ? installed : beside;
}

// The part an include names, with its parameters: the part's own defaults, overridden by the include's
// attributes (worked out where the include stands).
void loadPart(Part& part, pugi::xml_node include, const Params& scope, const QString& layoutPath,
              const QString& includerPath) {
    const QString name = QString::fromUtf8(include.attribute("part").value());
    if (name.isEmpty())
        fail(includerPath, QStringLiteral("<include> thiếu thuộc tính part"));
    part.path = partPath(layoutPath, name);
    QFile file(part.path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportLayoutError(
            (QStringLiteral("Thiếu file : ") + QDir::toNativeSeparators(part.path)).toStdString());
    const QByteArray xml = file.readAll();
    const pugi::xml_parse_result parsed =
        part.document.load_buffer(xml.constData(), static_cast<size_t>(xml.size()));
    if (!parsed)
        fail(part.path, QString::fromUtf8(parsed.description()));
    if (!part.root())
        fail(part.path, QStringLiteral("thiếu phần tử <part>"));
    Params given;
    for (pugi::xml_attribute attribute : include.attributes())
        if (QLatin1String(attribute.name()) != QLatin1String("part"))
            given[QString::fromUtf8(attribute.name())] =
                substitute(QString::fromUtf8(attribute.value()), scope, includerPath);
    // Defaults are worked out in order, each seeing the parameters before it as given or defaulted.
    part.params = scope;
    // With defaults w = "{width}" and half = "{w/2}", an include giving w="100" makes half 50;
    // without it a width of 190 makes half 95. A default can therefore use only parameters
    // declared above it or inherited from the scope.
    for (pugi::xml_node param : part.root().children("param")) {
        const QString name = QString::fromUtf8(param.attribute("name").value());
        const auto value = given.find(name);
        part.params[name] =
            value != given.end()
                ? value->second
                : substitute(QString::fromUtf8(param.attribute("value").value()), part.params, part.path);
    }
    // Attributes the part does not declare become parameters too, but only now, so the defaults
    // above have not seen them.
    for (const auto& [name, value] : given)
        part.params[name] = value;
}

void expandBand(pugi::xml_node band, const Params& scope, const QString& layoutPath,
                const QString& includerPath, int depth);

// A style named again merges the attributes it gives onto the earlier one.
void mergeStyles(pugi::xml_node report) {
    // Collects the styles in the first block and removes the other blocks. Names match without
    // regard to case, and later attributes win: size 10 and bold, then size 12 alone, leaves size
    // 12 and bold. The order of the blocks in the report thus decides which value stays.
    pugi::xml_node first = report.child("styles");
    if (!first)
        return;
    std::map<QString, pugi::xml_node> byName;
    for (pugi::xml_node styles = first; styles;) {
        // The next sibling is fetched beforehand, because the current node may be removed during
        // the step.
        const pugi::xml_node next = styles.next_sibling("styles");
        for (pugi::xml_node style = styles.child("style"); style;) {
            const pugi::xml_node nextStyle = style.next_sibling("style");
            const QString name = QString::fromUtf8(style.attribute("name").value()).toLower();
            auto found = byName.find(name);
            if (found == byName.end()) {
                byName[name] = styles == first ? style : first.append_copy(style);
            } else {
                for (pugi::xml_attribute attribute : style.attributes()) {
                    pugi::xml_attribute target = found->second.attribute(attribute.name());
                    (target ? target : found->second.append_attribute(attribute.name()))
                        .set_value(attribute.value());
                }
                if (styles == first)
                    first.remove_child(style);
            }
            style = nextStyle;
        }
        if (styles != first)
            report.remove_child(styles);
        styles = next;
    }
}

// Inserting each copy before the include keeps the part's order at the include's place. The
// include itself must stay until the end, as it is the anchor and holds the extra items.
void expandInReport(pugi::xml_node report, pugi::xml_node include, const Params& scope,
                    const QString& layoutPath, const QString& includerPath, int depth) {
    if (depth > kMaxDepth)
        fail(includerPath, QStringLiteral("các phần mẫu gọi lẫn nhau"));
    Part part;
    loadPart(part, include, scope, layoutPath, includerPath);
    pugi::xml_node firstBand;
    for (pugi::xml_node child : part.root().children()) {
        const QLatin1String kind(child.name());
        if (kind == QLatin1String("param") || child.type() != pugi::node_element)
            continue;
        if (kind == QLatin1String("include")) {
            // The nested include is copied into the report first, so its own expansion has a place
            // to insert and removes the copy when done.
            const pugi::xml_node nested = report.insert_copy_before(child, include);
            substituteTree(nested, part.params, part.path);
            expandInReport(report, nested, part.params, layoutPath, part.path, depth + 1);
            continue;
        }
        if (kind != QLatin1String("styles") && kind != QLatin1String("variable") &&
            kind != QLatin1String("band"))
            fail(part.path,
                 QStringLiteral("<%1> không dùng được ở đây").arg(QString::fromUtf8(child.name())));
        pugi::xml_node copy = report.insert_copy_before(child, include);
        substituteTree(copy, part.params, part.path);
        // The band's includes are expanded while the part's parameters are at hand; the later pass
        // in Expand knows only the width.
        if (kind == QLatin1String("band")) {
            expandBand(copy, part.params, layoutPath, part.path, depth + 1);
            if (!firstBand)
                firstBand = copy;
        }
    }
    // Items written inside the include go to the end of the first band the part itself holds;
    // bands from nested includes do not count. Items without such a band are an error.
    for (pugi::xml_node item : include.children("item")) {
        if (!firstBand)
            fail(includerPath, QStringLiteral("phần %1 không có dải để thêm mục")
                                   .arg(QString::fromUtf8(include.attribute("part").value())));
        firstBand.append_copy(item);
    }
    report.remove_child(include);
}

// Takes only items and further includes from the part and passes over its other children, so
// styles or variables in a part used this way do not reach the report.
void expandInBand(pugi::xml_node band, pugi::xml_node include, const Params& scope, const QString& layoutPath,
                  const QString& includerPath, int depth) {
    if (depth > kMaxDepth)
        fail(includerPath, QStringLiteral("các phần mẫu gọi lẫn nhau"));
    Part part;
    loadPart(part, include, scope, layoutPath, includerPath);
    for (pugi::xml_node child : part.root().children()) {
        const QLatin1String kind(child.name());
        if (kind != QLatin1String("item") && kind != QLatin1String("include"))
            continue;
        pugi::xml_node copy = band.insert_copy_before(child, include);
        substituteTree(copy, part.params, part.path);
        if (kind == QLatin1String("include"))
            expandInBand(band, copy, part.params, layoutPath, part.path, depth + 1);
    }
    band.remove_child(include);
}

void expandBand(pugi::xml_node band, const Params& scope, const QString& layoutPath,
                const QString& includerPath, int depth) {
    // The first include is looked up afresh each round, because expandInBand removes the one it
    // was given; that removal also ends the loop.
    for (pugi::xml_node include = band.child("include"); include; include = band.child("include"))
        expandInBand(band, include, scope, layoutPath, includerPath, depth);
}

} // namespace

// The width is the one parameter known from the start. Styles are merged last, since expanded
// parts may have added blocks. An error part way leaves the tree partly expanded.
void Expand(pugi::xml_node report, const QString& path, double width) {
    const Params scope{{QStringLiteral("width"), QString::number(width, 'g', 12)}};
    for (pugi::xml_node include = report.child("include"); include; include = report.child("include"))
        expandInReport(report, include, scope, path, path, 0);
    for (pugi::xml_node band : report.children("band"))
        expandBand(band, scope, path, path, 0);
    mergeStyles(report);
}

} // namespace LayoutParts
