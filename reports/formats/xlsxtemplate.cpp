/*
 * Fills an XLSX template with the rows of data sets and writes the result as a new package. Fill()
 * loads the sheet into a pugixml tree, repeats the column band first, then takes the row bands
 * from the bottom up: each is compiled into a BandWriter, cut out of the tree and replaced by a
 * comment mark, while the rows, formulas, merges and names around it are moved. Filler resolves
 * tags for the tree and the writers alike. SheetStream walks the printed tree during the save and
 * expands the marks, so the copies of a row band never enter the tree.
 */
#include "xlsxtemplate.h"

#include "outputfolder.h"
#include "twzkbmmemtable.h"
#include "xlsxpackage.h"
#include "xlsxpagekeep.h"
#include "xlsxrowfit.h"

#include <QFile>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace {

// A run of template rows repeated once per row of `dataSet`. `first` and `last` are 1-based and
// inclusive, so a one-row band has them equal.
struct Band {
    QString dataSet;
    int first = 0;
    int last = 0;
};

// Captures the data set (up to the first dot) and the field (up to the closing bracket, further
// dots included).
const QRegularExpression& tagPattern() {
    static const QRegularExpression pattern(QStringLiteral("<#([^.>]+)\\.([^>]+)>"));
    return pattern;
}

// Captures "$", letters, "$" and row: "$B$7" gives "$", "B", "$", "7". The look-behind keeps it
// from starting inside a longer name or a decimal. The look-ahead rejects a function such as
// LOG10( and, by refusing a digit too, stops the match from backing off to "LOG1".
const QRegularExpression& refPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("(?<![A-Za-z0-9_.])(\\$?)([A-Z]{1,3})(\\$?)([0-9]+)(?![0-9(A-Za-z_])"));
    return pattern;
}

// Takes the digits at the end, so "$B$7" gives 7. A reference without a row, such as "$A", gives
// 0, which Fill() uses to pass over names that span whole columns.
int rowOfRef(const QString& ref) {
    static const QRegularExpression digits(QStringLiteral("[0-9]+$"));
    return digits.match(ref).captured().toInt();
}

// Keeps the letters and drops "$" and digits: "$AB$12" gives "AB".
QString columnOfRef(const QString& ref) {
    QString column;
    for (const QChar c : ref)
        if (c.isLetter())
            column += c;
    return column;
}

// Base 26 without a zero digit: "AB" is 1 * 26 + 2 = 28. No letters give 0, which is no valid
// column.
int columnNumber(const QString& letters) {
    int n = 0;
    for (const QChar c : letters)
        n = n * 26 + (c.toUpper().unicode() - 'A' + 1);
    return n;
}

// The inverse of columnNumber(). The n - 1 makes up for the missing zero digit: 28 gives 27 % 26 =
// 1, "B", then 27 / 26 = 1, "A", so "AB". Zero or less gives an empty text.
QString columnLetters(int n) {
    QString letters;
    for (; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar('A' + (n - 1) % 26));
    return letters;
}

// Rewrites each cell reference of a formula or a defined name: `rewrite` gets the reference and whether it
// ends a range, and returns its new text.
QString
rewriteRefs(const QString& text,
            const std::function<QString(const QRegularExpressionMatch& ref, bool rangeEnd)>& rewrite) {
    QString result;
    int at = 0;
    auto it = refPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        result += text.mid(at, m.capturedStart() - at);
        // A reference right after a colon closes a range: in "SUM(B3:B5)" B5 is the range end and
        // B3 is not. Callers need this to stretch a range whose end lies in a repeated band.
        result += rewrite(m, m.capturedStart() > 0 && text[m.capturedStart() - 1] == QLatin1Char(':'));
        at = m.capturedEnd();
    }
    return result + text.mid(at);
}

// The row numbers of the references rewritten.
QString shiftRefs(const QString& text,
                  const std::function<int(int row, bool absolute, bool rangeEnd)>& shift) {
    // The "$" signs and the column are put back as they stood; `shift` is told whether the row is
    // absolute and decides what that means.
    return rewriteRefs(text, [&](const QRegularExpressionMatch& m, bool rangeEnd) {
        return m.captured(1) + m.captured(2) + m.captured(3) +
               QString::number(shift(m.captured(4).toInt(), !m.captured(3).isEmpty(), rangeEnd));
    });
}

// The column letters of the references rewritten.
QString shiftColumnRefs(const QString& text,
                        const std::function<int(int column, bool absolute, bool rangeEnd)>& shift) {
    // The counterpart for columns: here the first "$" tells whether the reference is absolute, and
    // the row is put back unchanged.
    return rewriteRefs(text, [&](const QRegularExpressionMatch& m, bool rangeEnd) {
        return m.captured(1) +
               columnLetters(shift(columnNumber(m.captured(2)), !m.captured(1).isEmpty(), rangeEnd)) +
               m.captured(3) + m.captured(4);
    });
}

// The type goes with the content, since it says how to read the old value: a number left under
// t="s" would be taken as a shared string index. A formula is removed as well.
void clearCell(pugi::xml_node cell) {
    cell.remove_attribute("t");
    while (cell.first_child())
        cell.remove_child(cell.first_child());
}

// The cell holds `text` (nothing when it is empty); its style stays.
void writeText(pugi::xml_node cell, const QString& text) {
    clearCell(cell);
    if (text.isEmpty())
        return;
    // An inline string keeps the text in the cell itself, so the workbook's shared string table
    // needs no change and its indexes stay valid for the other cells.
    cell.append_attribute("t").set_value("inlineStr");
    pugi::xml_node t = cell.append_child("is").append_child("t");
    // Without this, spaces at the start or end of the text could be dropped on reading.
    t.append_attribute("xml:space").set_value("preserve");
    t.text().set(text.toUtf8().constData());
}

// The text a value takes inside a cell's wording; Null gives nothing, so its tag simply
// disappears.
QString valueText(const Value& value) {
    switch (value.type()) {
    case ValueType::Null:
        return {};
    case ValueType::Decimal:
        return QString::fromStdString(value.asDecimal().toDisplay());
    // Day and month are padded to two digits: 5 March 2024 becomes 05/03/2024.
    case ValueType::Date: {
        const Date& d = value.asDate();
        return QStringLiteral("%1/%2/%3")
            .arg(d.day, 2, 10, QChar('0'))
            .arg(d.month, 2, 10, QChar('0'))
            .arg(d.year);
    }
    default:
        return QString::fromStdString(value.toText());
    }
}

// Text as the sheet's XML writes it (as pugixml does: control characters as references).
void appendEscaped(std::string& out, std::string_view text) {
    for (const char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
            // negative there and count as control characters. Tab, line feed and carriage return
            // pass through as they are.
            if (static_cast<unsigned char>(ch) < 32 && ch != '\t' && ch != '\n' && ch != '\r') {
                out += "&#";
                out += std::to_string(static_cast<int>(ch));
                out += ';';
            } else {
                out += ch;
            }
        }
    }
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Must spell values the way valueText() does: cells outside the bands go through that one and band
// cells through this one. The values skip the trip through QString, except dates.
std::string valueUtf8(const Value& value) {
    switch (value.type()) {
    case ValueType::Null:
        return {};
    case ValueType::Decimal:
        return value.asDecimal().toDisplay();
    case ValueType::Date:
        return utf8(valueText(value));
    default:
        return value.toText();
    }
}

// Decides whether a cell consisting of one tag is written as a number, so that the number format
// of its style applies, or as text.
bool isNumber(const Value& value) {
    return value.type() == ValueType::Decimal || value.type() == ValueType::Int ||
           value.type() == ValueType::Double;
}

// A Decimal uses toString() here, not the toDisplay() of running text: this result goes into <v>,
// which the spreadsheet reads as a number.
std::string numberUtf8(const Value& value) {
    return value.type() == ValueType::Decimal ? value.asDecimal().toString() : value.toText();
}

// Reads cell texts and resolves their tags against the data sets. It keeps references to both
// constructor arguments, so they must outlive it. Parsed texts are cached together with their
// table pointers and field indexes, so the data sets have to stay open and keep their fields while
// a Filler is in use.
class Filler {
public:
    Filler(const std::vector<RDataset>& dataSets, const std::vector<QString>& shared)
        : dataSets_(dataSets), shared_(shared) {}

    // The name is compared without case, and an entry that is null or not active is passed over,
    // so a later active one of the same name can still be found. Null means that no such data set
    // is usable; callers treat it as one without rows.
    const TWzKbmMemTable* dataSet(const QString& name) const {
        for (const RDataset& d : dataSets_)
            if (d.fName.compare(name, Qt::CaseInsensitive) == 0 && d.fDataset && d.fDataset->Active())
                return d.fDataset;
        return nullptr;
    }

    // Gives the text for cell types that can carry a tag: shared, inline and formula strings.
    // Numbers and other types give an empty text, so the fillers leave them alone.
    QString cellText(const pugi::xml_node& cell) const {
        const std::string_view type = cell.attribute("t").value();
        if (type == "s") {
            // A missing index reads as -1 and, like one past the table, yields an empty text.
            const int index = cell.child("v").text().as_int(-1);
            return index >= 0 && index < static_cast<int>(shared_.size())
                       ? shared_[static_cast<std::size_t>(index)]
                       : QString();
        }
        if (type == "inlineStr") {
            QString text;
            // Formatted text is split into runs with a <t> apiece; joining them makes a tag
            // readable even where it changes format halfway.
            for (const pugi::xpath_node t : cell.child("is").select_nodes(".//t"))
                text += QString::fromUtf8(t.node().text().get());
            return text;
        }
        if (type == "str")
            return QString::fromUtf8(cell.child("v").text().get());
        return {};
    }

    // Fills the tags of one cell from the first row of their data sets (the header table's way).
    void fillCell(pugi::xml_node cell) const {
        const QString text = cellText(cell);
        // Most template cells stop here and keep their type, formula and value untouched.
        if (!text.contains(QLatin1String("<#")))
            return;
        const std::vector<Part>& parts = parse(text);
        QString filled;
        std::optional<Value> single;
        int tags = 0;
        for (const Part& part : parts) {
            if (part.dataSet.isEmpty()) {
                filled += part.literal;
                continue;
            }
            ++tags;
            single = firstRow(part);
            filled += valueText(*single);
        }
        // "<#" was found but no complete tag, so the cell stays as it is.
        if (tags == 0)
            return;
        // A cell that is nothing but one numeric tag becomes a real number. As soon as there is
        // other text, even a single space, the parts are joined and written as a string.
        if (tags == 1 && parts.size() == 1 && single && isNumber(*single)) {
            clearCell(cell);
            cell.append_child("v").text().set(numberUtf8(*single).c_str());
        } else {
            writeText(cell, filled);
        }
    }

    // A band cell's text as pieces of its copies: literals, with the tags of other data sets filled from
    // their first row, and the fields of data set `band` (-1 for a field it lacks). Empty when the text has
    // no tag of `band`.
    std::vector<std::pair<std::string, int>> bandPieces(const QString& text, const QString& band) const {
        // In a piece, a field of 0 or more is read per copy and -1 means that the literal is used.
        // "No. <#D.X>" in band D, with X as field 3, gives {"No. ", -1} and {"", 3}. A field the
        // data set lacks gives {"", -1}, which writes nothing.
        std::vector<std::pair<std::string, int>> pieces;
        bool own = false;
        for (const Part& part : parse(text)) {
            if (part.dataSet.isEmpty()) {
                pieces.emplace_back(utf8(part.literal), -1);
            } else if (part.dataSet.compare(band, Qt::CaseInsensitive) == 0) {
                own = true;
                pieces.emplace_back(std::string(), part.field);
            } else {
                // Other data sets do not advance with the band, so their value is resolved once
                // here instead of in each copy.
                pieces.emplace_back(valueUtf8(firstRow(part)), -1);
            }
        }
        // The empty result tells compileBand() to treat the cell as fixed text and fill it through
        // fillCell().
        if (!own)
            pieces.clear();
        return pieces;
    }

private:
    // A cell text cut into literals and tags; a tag's literal is the tag itself.
    struct Part {
        // An empty `dataSet` is what marks a part as a literal; `table` and `field` matter for
        // tags alone.
        QString literal;
        QString dataSet;
        const TWzKbmMemTable* table = nullptr;
        int field = -1;
    };

    // A missing data set, an unknown field and a table without rows all come out as a Null value,
    // hence as empty text rather than an error.
    static Value firstRow(const Part& tag) {
        return tag.table && tag.field >= 0 && tag.table->RecordCount() > 0 ? tag.table->RowAt(0)[tag.field]
                                                                           : Value();
    }

    // Cuts a text once and remembers the result, since the same texts turn up in many cells. The
    // returned reference survives later calls because std::map does not move its nodes. "Total
    // <#D.X> pcs" gives the literal "Total ", the tag and the literal " pcs".
    const std::vector<Part>& parse(const QString& text) const {
        if (auto found = parsed_.find(text); found != parsed_.end())
            return found->second;
        std::vector<Part> parts;
        int at = 0;
        auto it = tagPattern().globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            if (m.capturedStart() > at)
                parts.push_back({text.mid(at, m.capturedStart() - at), {}});
            Part tag{m.captured(), m.captured(1)};
            tag.table = dataSet(tag.dataSet);
            // The field name is trimmed before the lookup; -1 stands for a field that cannot be
            // resolved.
            tag.field = tag.table ? tag.table->FindField(m.captured(2).trimmed().toStdString()) : -1;
            parts.push_back(std::move(tag));
            at = m.capturedEnd();
        }
        if (at < text.size())
            parts.push_back({text.mid(at), {}});
        return parsed_.emplace(text, std::move(parts)).first->second;
    }

    const std::vector<RDataset>& dataSets_;
    const std::vector<QString>& shared_;
    // Mutable so that the const methods can fill the cache; calling them from several threads at
    // once would need a lock.
    mutable std::map<QString, std::vector<Part>> parsed_;
};

// Position in the result is the index that cells refer to, so entries without text are kept as
// empty strings. A package without the part gives an empty list.
std::vector<QString> readShared(const XlsxPackage& package) {
    std::vector<QString> strings;
    const QByteArray xml = package.Read(QStringLiteral("xl/sharedStrings.xml"));
    pugi::xml_document doc;
    if (xml.isEmpty() || !doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size())))
        return strings;
    for (const pugi::xml_node si : doc.child("sst").children("si")) {
        QString text;
        for (const pugi::xpath_node t : si.select_nodes(".//t"))
            text += QString::fromUtf8(t.node().text().get());
        strings.push_back(text);
    }
    return strings;
}

// Raw format adds no indentation or line breaks, which could otherwise end up as content between
// elements.
QByteArray save(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return QByteArray::fromStdString(out.str());
}

// The number stands in the row and again in each cell's reference, and both have to agree: moving
// row 7 to 9 turns "B7" into "B9". Formulas are not touched here.
void setRow(pugi::xml_node row, int number) {
    row.attribute("r").set_value(number);
    for (pugi::xml_node cell : row.children("c"))
        cell.attribute("r").set_value(
            (columnOfRef(QString::fromUtf8(cell.attribute("r").value())) + QString::number(number))
                .toUtf8()
                .constData());
}

// The column band: the columns of `__DS_cols__` repeated once per row of the column list `col`, the columns
// to their right moved along with their widths, merges, formulas and defined names.
struct ColumnBand {
    int first = 0;
    int last = 0;
};

// Fill() tests this suffix before it reads a name as a row band, because a column band's name also
// has the double underscores at both ends.
constexpr const char* kColumnBandSuffix = "_cols__";
// The data set listing the columns to produce, and also the prefix of the tags columnCellText()
// replaces.
constexpr const char* kColumnList = "col";

QString cellRef(pugi::xml_node cell) {
    return QString::fromUtf8(cell.attribute("r").value());
}

// Changes the letters and keeps the row: "C7" moved to column 5 becomes "E7".
void setColumn(pugi::xml_node cell, int column) {
    cell.attribute("r").set_value(
        (columnLetters(column) + QString::number(rowOfRef(cellRef(cell)))).toUtf8().constData());
}

void setAttribute(pugi::xml_node node, const char* name, int value) {
    (node.attribute(name) ? node.attribute(name) : node.append_attribute(name)).set_value(value);
}

// The widths: each <col> range cut into its part left of the band, the band's copies and the part right of
// it.
void repeatColumnWidths(pugi::xml_node cols, const ColumnBand& band, int copies) {
    if (!cols)
        return;
    const int width = band.last - band.first + 1;
    // Negative when there are no copies: the columns to the right then close the gap. With columns
    // 3 to 4 repeated three times, width is 2 and delta 4.
    const int delta = (copies - 1) * width;
    std::vector<std::pair<int, pugi::xml_node>> ranges;
    // Collected before the loop that appends and removes <col> elements, so that it does not run
    // into its own output.
    std::vector<pugi::xml_node> originals;
    for (pugi::xml_node col : cols.children("col"))
        originals.push_back(col);
    const auto add = [&](pugi::xml_node original, int min, int max) {
        // Drops the pieces that come out empty, such as the left part of a range that starts
        // inside the band; the calls below rely on it instead of testing first.
        if (min > max || min < 1)
            return;
        pugi::xml_node copy = cols.append_copy(original);
        setAttribute(copy, "min", min);
        setAttribute(copy, "max", std::min(max, 16384));
        ranges.emplace_back(min, copy);
    };
    for (pugi::xml_node col : originals) {
        const int min = col.attribute("min").as_int();
        const int max = col.attribute("max").as_int();
        add(col, min, std::min(max, band.first - 1));
        // A range 1-6 over band 3-4 with three copies becomes 1-2, then 3-4, 5-6 and 7-8, and on
        // the right 9-10.
        for (int k = 0; k < copies; ++k)
            add(col, std::max(min, band.first) + k * width, std::min(max, band.last) + k * width);
        // A range reaching the last column, 16384, stays open to the end instead of being moved
        // past it.
        if (max > band.last)
            add(col, std::max(min, band.last + 1) + delta, max == 16384 ? max : max + delta);
        cols.remove_child(col);
    }
    // The pieces are appended original by original, so two single columns 3 and 4 leave 3, 5, 7,
    // 4, 6, 8; the sheet wants its ranges in ascending order.
    std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [min, node] : ranges)
        cols.append_move(node);
    // The worksheet schema does not allow an empty <cols>.
    if (!cols.child("col"))
        cols.parent().remove_child(cols);
}

// The text of a band cell for column `k`: the column list's fields spelled out, "@col" naming the column's
// field. Empty when the cell holds no tag.
QString columnCellText(const QString& text, const TWzKbmMemTable& columns, int k, bool& group) {
    static const QRegularExpression columnTag(QStringLiteral("<#") + QLatin1String(kColumnList) +
                                                  QStringLiteral("\\.([^>]+)>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression columnField(QStringLiteral("<#([^.>]+)\\.@col>"),
                                                QRegularExpression::CaseInsensitiveOption);
    const auto row = columns.RowAt(k);
    QString result;
    int at = 0;
    auto it = columnTag.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString field = m.captured(1).trimmed();
        // Set and not reset here: the caller clears it per cell and uses it to tell group
        // headings, which may need merging.
        group = group || field.compare(QLatin1String("GROUP"), Qt::CaseInsensitive) == 0;
        const int index = columns.FindField(field.toStdString());
        // A field the column list lacks leaves an empty text in place of its tag.
        result += text.mid(at, m.capturedStart() - at) + (index >= 0 ? valueText(row[index]) : QString());
        at = m.capturedEnd();
    }
    result += text.mid(at);
    const int fieldIndex = columns.FindField("FIELD");
    const QString field = fieldIndex >= 0 ? QString::fromStdString(row[fieldIndex].toText()) : QString();
    // With FIELD holding "QTY", "<#D.@col>" becomes "<#D.QTY>". That is still a tag: the row bands
    // or the header fill resolve it later, so this step has to come before both.
    return result.replace(columnField, QStringLiteral("<#\\1.") + field + QLatin1Char('>'));
}

// Works on the whole tree in place: cells, formulas, merges, widths and defined names. It runs
// while rows still have their template numbers; the row bands then treat the new columns like any
// others.
void expandColumnBand(const Filler& filler, const ColumnBand& band, pugi::xml_node root,
                      pugi::xml_node names) {
    const TWzKbmMemTable* columns = filler.dataSet(QString::fromLatin1(kColumnList));
    // Without the column list, or with no rows in it, copies is 0 and delta is -width: the band's
    // columns are removed and those to the right move left over them.
    const int copies = columns ? columns->RecordCount() : 0;
    const int width = band.last - band.first + 1;
    const int delta = (copies - 1) * width;
    const int groupSize = columns ? columns->FindField("GROUPSIZE") : -1;
    // For references from outside the band. Columns to its right move by delta, and a range ending
    // in it is stretched over the copies: band C:D with three copies turns C:D into C:H. The floor
    // of 1 is for a band at column A without copies, where B, 2 - 2 = 0, would be no column.
    const auto outside = [&](int column, bool, bool rangeEnd) {
        if (column > band.last || (rangeEnd && column >= band.first && column <= band.last))
            return std::max(column + delta, 1);
        return column;
    };
    const auto shiftFormula = [](pugi::xml_node cell, const std::function<int(int, bool, bool)>& shift) {
        if (pugi::xml_node formula = cell.child("f"))
            formula.text().set(
                shiftColumnRefs(QString::fromUtf8(formula.text().get()), shift).toUtf8().constData());
    };
    // Filled in step with groupSpans: entry i of both describes one heading. The merges are added
    // after the old ones have been moved, otherwise they would be moved a second time.
    std::vector<std::pair<int, int>> groupMerges; // row, first column of a group heading to merge
    std::vector<int> groupSpans;
    for (pugi::xml_node row : root.child("sheetData").children("row")) {
        std::vector<pugi::xml_node> inBand;
        pugi::xml_node after;
        for (pugi::xml_node cell : row.children("c")) {
            const int column = columnNumber(columnOfRef(cellRef(cell)));
            if (column >= band.first && column <= band.last) {
                inBand.push_back(cell);
                continue;
            }
            if (column > band.last) {
                // The first cell right of the band; the copies go before it, because cells in a
                // row must stand in ascending column order.
                if (!after)
                    after = cell;
                setColumn(cell, column + delta);
            }
            shiftFormula(cell, outside);
        }
        // Copies outside, cells inside: this writes all columns of copy 0, then all of copy 1, and
        // so keeps the order. The originals serve as the pattern until the loop ends and are
        // removed afterwards.
        for (int k = 0; k < copies; ++k)
            for (const pugi::xml_node original : inBand) {
                pugi::xml_node copy =
                    after ? row.insert_copy_before(original, after) : row.append_copy(original);
                // Cell D of band C:D in copy k = 2 lands in 4 + 2 * 2 = 8, column H.
                const int column = columnNumber(columnOfRef(cellRef(original))) + k * width;
                setColumn(copy, column);
                // Inside the band a relative column follows its copy, while one with "$" stays on
                // the template's column; references beyond the band move as they do for other
                // cells.
                shiftFormula(copy, [&](int c, bool absolute, bool rangeEnd) {
                    if (c >= band.first && c <= band.last)
                        return absolute ? c : c + k * width;
                    return outside(c, absolute, rangeEnd);
                });
                const QString text = filler.cellText(copy);
                if (!text.contains(QLatin1String("<#")))
                    continue;
                bool group = false;
                // Replaces the copy's shared string by an inline one, since each copy now needs
                // its own text.
                writeText(copy, columnCellText(text, *columns, k, group));
                // How many listed columns the heading covers; a missing field or a text that is no
                // number counts as 0 and gives no merge.
                const int span = groupSize >= 0
                                     ? QString::fromStdString(columns->RowAt(k)[groupSize].toText()).toInt()
                                     : 0;
                if (group && span > 1) {
                    groupMerges.emplace_back(row.attribute("r").as_int(), column);
                    // Stored as the distance to the last column. The span is cut at the end of the
                    // list: size 4 at k = 3 of 5 copies leaves min(4, 2) - 1 = 1 step.
                    groupSpans.push_back((std::min(span, copies - k) - 1) * width);
                }
            }
        for (pugi::xml_node cell : inBand)
            row.remove_child(cell);
    }

    pugi::xml_node merges = root.child("mergeCells");
    // Taken as a snapshot because the loop below adds and removes elements of the same list.
    std::vector<pugi::xml_node> oldMerges;
    for (pugi::xml_node merge : merges.children("mergeCell"))
        oldMerges.push_back(merge);
    for (pugi::xml_node merge : oldMerges) {
        const QString ref = QString::fromUtf8(merge.attribute("ref").value());
        const int left = columnNumber(columnOfRef(ref.section(QLatin1Char(':'), 0, 0)));
        const int right = columnNumber(columnOfRef(ref.section(QLatin1Char(':'), -1)));
        // A merge starting in the band is repeated with it, both ends moved by the same distance.
        // The original goes even when there are no copies.
        if (left >= band.first && left <= band.last) {
            for (int k = 0; k < copies; ++k)
                merges.append_copy(merge).attribute("ref").set_value(
                    shiftColumnRefs(ref, [&](int c, bool, bool) { return c + k * width; })
                        .toUtf8()
                        .constData());
            merges.remove_child(merge);
        } else if (right >= band.first) {
            // A title merged over B1:D1 with band C:D in three copies becomes B1:H1. Merges wholly
            // to the right just move.
            const QString moved = shiftColumnRefs(ref, outside);
            if (left < band.first && right + delta <= left)
                merges.remove_child(merge); // the band it spanned is gone: one cell is left
            else
                merge.attribute("ref").set_value(moved.toUtf8().constData());
        }
    }
    for (std::size_t i = 0; i < groupMerges.size(); ++i) {
        // The template may have had no merges at all.
        if (!merges)
            merges = root.insert_child_after("mergeCells", root.child("sheetData"));
        const auto [row, column] = groupMerges[i];
        const QString ref = columnLetters(column) + QString::number(row) + QLatin1Char(':') +
                            columnLetters(column + groupSpans[i]) + QString::number(row);
        merges.append_child("mergeCell").append_attribute("ref").set_value(ref.toUtf8().constData());
    }
    repeatColumnWidths(root.child("cols"), band, copies);
    // Names take the same rule, so a print area that ends in the band or beyond it covers the new
    // columns. Fill() has read the band names by now, so changing them here does no harm.
    for (pugi::xml_node name : names.children("definedName"))
        name.text().set(shiftColumnRefs(QString::fromUtf8(name.text().get()), outside).toUtf8().constData());
}

// The attributes of a node but the ones named, as they are written: ` name="value"`.
std::string attributesBut(pugi::xml_node node, std::initializer_list<std::string_view> skipped) {
    std::string out;
    for (const pugi::xml_attribute a : node.attributes()) {
        if (std::find(skipped.begin(), skipped.end(), std::string_view(a.name())) != skipped.end())
            continue;
        out += ' ';
        out += a.name();
        out += "=\"";
        // pugixml decoded the values on loading, so the characters that would end the attribute or
        // start markup have to be escaped again.
        for (const char* c = a.value(); *c; ++c)
            if (*c == '"')
                out += "&quot;";
            else if (*c == '&')
                out += "&amp;";
            else if (*c == '<')
                out += "&lt;";
            else
                out += *c;
        out += '"';
    }
    return out;
}

std::string printed(pugi::xml_node node) {
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

// The text a cell shows, for its height: a shared or inline string, else its value.
std::string shownText(pugi::xml_node cell, const std::vector<std::string>& shared) {
    const std::string_view type = cell.attribute("t").value();
    if (type == "s") {
        const unsigned index = cell.child("v").text().as_uint();
        // An index past the table is held to the last entry, where cellText() would give an empty
        // text.
        return shared.empty() ? std::string() : shared[std::min<std::size_t>(index, shared.size() - 1)];
    }
    if (type == "inlineStr") {
        std::string text;
        for (const pugi::xpath_node t : cell.select_nodes(".//t"))
            text += t.node().text().get();
        return text;
    }
    // The raw value without its number format, so a formatted number may be measured shorter or
    // longer than it appears.
    return cell.child("v").text().get();
}

// The columns of each one-row merge by its first cell ("B7" -> 2, 4).
std::map<std::string, std::pair<int, int>> oneRowMerges(const std::vector<QString>& refs) {
    std::map<std::string, std::pair<int, int>> merged;
    for (const QString& ref : refs) {
        const QString from = QString(ref.section(QLatin1Char(':'), 0, 0)).remove(QLatin1Char('$'));
        const QString to = QString(ref.section(QLatin1Char(':'), -1)).remove(QLatin1Char('$'));
        // Merges over several rows are left out; their first cell is then measured over its own
        // column alone.
        if (rowOfRef(from) == rowOfRef(to))
            merged[utf8(from)] = {columnNumber(columnOfRef(from)), columnNumber(columnOfRef(to))};
    }
    return merged;
}

// A band processed after another moves what lies below it: a row, and a range ending in it when it grows.
struct Shift {
    // Rows of the band in template numbers, both inclusive; `delta` is (copies - 1) * rows per
    // copy, so it is negative when the band vanishes.
    int first = 0;
    int last = 0;
    int delta = 0;
    // Band 5-6 written four times has delta 6: row 8 goes to 14, a range end at 6 to 12, and a
    // range start at 5 stays. When delta is negative, an end inside the band is left where it is.
    int apply(int row, bool rangeEnd) const {
        return row > last || (rangeEnd && row >= first && row <= last && delta > 0) ? row + delta : row;
    }
};

// A formula of a band row cut at its cell references.
struct Formula {
    // One reference and the text leading up to it. Writing `before`, `column` and a new row number
    // for each in turn, then `tail`, gives the formula back.
    struct Ref {
        std::string before; // text since the previous reference
        std::string column; // "$B" or "B", with the "$" of an absolute row
        int row = 0;
        bool absolute = false;
        bool rangeEnd = false;
    };
    std::vector<Ref> refs;
    std::string tail;

    // The pattern runs once per template cell, and each copy then needs just string appends.
    // "B7*$C$2" becomes {"", "B", 7} and {"*", "$C$", 2, absolute} with an empty tail.
    explicit Formula(const QString& text) {
        int at = 0;
        auto it = refPattern().globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            refs.push_back({utf8(text.mid(at, m.capturedStart() - at)),
                            utf8(m.captured(1) + m.captured(2) + m.captured(3)), m.captured(4).toInt(),
                            !m.captured(3).isEmpty(),
                            m.capturedStart() > 0 && text[m.capturedStart() - 1] == QLatin1Char(':')});
            at = m.capturedEnd();
        }
        tail = utf8(text.mid(at));
    }
};

// One band written row by row: each template row compiled once into the pieces its copies are made of.
class BandWriter {
public:
    // A cell in the form in which writeCopy() can emit it: `open`, `formula` and `close` for a
    // fixed cell, `open` and `pieces` for a tagged one.
    struct Cell {
        std::string column;
        // For a fixed cell without a formula this is the whole rest of the element, its end
        // included.
        std::string open; // after "<c r=...": attributes (a tagged cell's without its type), up to a formula
        std::optional<Formula> formula;
        std::string close; // after the formula
        // Tagged: literals (tags of other data sets filled from their first row) and fields of the band's
        // data set.
        bool tagged = false;
        std::vector<std::pair<std::string, int>> pieces;
        // Points into the XlsxRowFit; null when row heights are not fitted.
        XlsxRowFit::Measure* measure = nullptr;
    };
    struct Row {
        int number = 0;
        // Both are ready-made attribute texts without the row number. A fitted row takes
        // `unfitted`, so that the template's height does not appear beside the new one.
        std::string attributes, unfitted; // the second without ht and customHeight
        std::vector<Cell> cells;
        // The starting point for each copy's height, so the fixed cells need not be measured
        // again.
        double height = 0;         // of the cells without tags
        double templateHeight = 0; // as the template sets it; 0: the sheet's default
    };

    // `table` may be null, in which case `count` is 0 and the writer produces nothing.
    BandWriter(const Band& band, const TWzKbmMemTable* table, int count)
        : band_(band), table_(table), count_(count) {}

    int count() const { return count_; }
    int height() const { return band_.last - band_.first + 1; }
    std::vector<Row>& rows() { return rows_; }
    // Called for bands that lie above this one, in the order they are processed; afterLater()
    // applies them in that same order.
    void later(const Shift& shift) { later_.push_back(shift); }
    // A row number of the finished sheet, not of the template; 0 leaves heights as the template
    // has them.
    void fitFrom(int row) { fitFrom_ = row; }
    // Not owned. It has to live until the last copy is written.
    void keep(XlsxPageKeep* keep) { keep_ = keep; }

    // Appends copy `k` of the band to `out`.
    void writeCopy(int k, std::string& out) {
        std::optional<TWzKbmMemTable::RowView> data;
        if (table_ && k < table_->RecordCount())
            data.emplace(table_->RowAt(k));
        // A copy without a data row reads Null for each field instead of reaching past the table.
        const auto value = [&](int field) { return data ? (*data)[field] : Value(); };
        for (const Row& row : rows_) {
            // First the place within this band, then the moves of the bands above: row 10 of a
            // two-row band in copy 2 is 14, and with a one-row band above it written three times
            // (delta 2) it is 16.
            const int number = afterLater(row.number + k * height(), false);
            const std::string r = std::to_string(number);
            // The cells are collected apart from `out` because the row's height goes into its
            // opening tag but is known only after its cells.
            cells_.clear();
            const bool fitting = fitFrom_ > 0 && number >= fitFrom_;
            double height = fitting ? row.height : 0;
            for (const Cell& cell : row.cells) {
                cells_ += "<c r=\"";
                cells_ += cell.column;
                cells_ += r;
                cells_ += '"';
                cells_ += cell.open;
                if (!cell.tagged) {
                    if (cell.formula) {
                        writeFormula(*cell.formula, k);
                        cells_ += cell.close;
                    }
                    continue;
                }
                text_.clear();
                std::optional<Value> alone;
                // A single field piece may become a number. The value is kept in `alone`, so the
                // text branch below does not read it a second time.
                if (cell.pieces.size() == 1 && cell.pieces[0].second >= 0)
                    alone = value(cell.pieces[0].second);
                if (alone && isNumber(*alone)) {
                    text_ = numberUtf8(*alone);
                    cells_ += "><v>";
                    cells_ += text_;
                    cells_ += "</v></c>";
                } else {
                    for (const auto& [literal, field] : cell.pieces)
                        text_ += field < 0 ? literal : valueUtf8(alone ? *alone : value(field));
                    // A cell without content still has to be written for the sake of its style,
                    // such as borders.
                    if (text_.empty()) {
                        cells_ += "/>";
                        continue;
                    }
                    cells_ += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
                    appendEscaped(cells_, text_);
                    cells_ += "</t></is></c>";
                }
                if (fitting && cell.measure)
                    height = std::max(height, cell.measure->Height(text_));
            }
            out += "<row r=\"";
            out += r;
            out += '"';
            // customHeight is left out on purpose, so the height does not count as one set by
            // hand. With nothing to fit, the template's own attributes apply.
            if (height > 0) {
                out += row.unfitted;
                out += " ht=\"";
                out += XlsxRowFit::HeightText(height);
                out += '"';
            } else {
                out += row.attributes;
            }
            out += '>';
            out += cells_;
            out += "</row>";
            // Reported under the final row number. This happens during the save, so the page
            // breaks cannot be worked out before the rows have been streamed.
            if (keep_)
                keep_->Row(number, height > 0 ? height : row.templateHeight);
        }
    }

    // Appends the band's merges of copy `k`: they move with the copy, then as the bands above move them.
    void writeMerges(int k, std::string& out) const {
        for (const Merge& merge : merges_) {
            // A merge over rows 5-6 of a two-row band lands on 9-10 in copy 2.
            int top = merge.top + k * height(), bottom = merge.bottom + k * height();
            for (const Shift& s : later_)
                if (top > s.last) {
                    top = s.apply(top, false);
                    // Bottom is moved along with top, and only for bands that end above the merge,
                    // so its number of rows stays the same.
                    bottom = s.apply(bottom, true);
                }
            out += "<mergeCell ref=\"";
            out += merge.left;
            out += std::to_string(top);
            out += ':';
            out += merge.right;
            out += std::to_string(bottom);
            out += "\"/>";
        }
    }
    // A reference without a colon yields the same cell for both ends.
    void addMerge(const QString& ref) {
        const QString from = ref.section(QLatin1Char(':'), 0, 0), to = ref.section(QLatin1Char(':'), -1);
        merges_.push_back({utf8(columnOfRef(from)), rowOfRef(from), utf8(columnOfRef(to)), rowOfRef(to)});
    }
    // Merges per copy; the caller multiplies by the number of copies for the sheet's total.
    std::size_t mergeCount() const { return merges_.size(); }

private:
    struct Merge {
        std::string left;
        int top = 0;
        std::string right;
        int bottom = 0;
    };

    // The shifts can be applied one after another in template numbers because the bands are taken
    // from the bottom up: what a lower band adds does not change the rows of a band above it.
    int afterLater(int row, bool rangeEnd) const {
        for (const Shift& s : later_)
            row = s.apply(row, rangeEnd);
        return row;
    }

    // A formula of copy `k`: references into the band follow the copy (absolute rows stay), the others
    // move as the rows they name.
    void writeFormula(const Formula& formula, int k) {
        // This band's own growth, for references that point below it. In band 5-6 with three
        // copies, row 8 becomes 12, while a reference to row 2 stays.
        const Shift own{band_.first, band_.last, (count_ - 1) * height()};
        for (const Formula::Ref& ref : formula.refs) {
            cells_ += ref.before;
            cells_ += ref.column;
            const bool inBand = ref.row >= band_.first && ref.row <= band_.last;
            // Row 5 in copy 2 becomes 9 and "$5" stays 5. Even an absolute row then goes through
            // afterLater(), since the bands above move the cell it names.
            const int row =
                inBand ? (ref.absolute ? ref.row : ref.row + k * height()) : own.apply(ref.row, ref.rangeEnd);
            cells_ += std::to_string(afterLater(row, ref.rangeEnd));
        }
        cells_ += formula.tail;
    }

    Band band_;
    const TWzKbmMemTable* table_;
    int count_;
    int fitFrom_ = 0;
    XlsxPageKeep* keep_ = nullptr;
    std::vector<Row> rows_;
    std::vector<Merge> merges_;
    std::vector<Shift> later_;
    // Scratch buffers kept between rows so that their memory is reused; they hold nothing that
    // matters from one call to the next.
    std::string cells_, text_;
};

// Compiles the template rows of a band into its writer: cells without tags of the band's data set are
// filled once (the header table) and kept as written, the others take each copy's values.
void compileBand(BandWriter& writer, const std::vector<pugi::xml_node>& rows, const QString& dataSet,
                 const Filler& filler, const std::vector<std::string>& shared, XlsxRowFit* fit,
                 const std::map<std::string, std::pair<int, int>>& merged) {
    for (const pugi::xml_node row : rows) {
        BandWriter::Row compiled;
        compiled.number = row.attribute("r").as_int();
        compiled.attributes = attributesBut(row, {"r"});
        compiled.unfitted = attributesBut(row, {"r", "ht", "customHeight"});
        // A row without its own height gives 0, which XlsxPageKeep::Row() takes as the sheet's
        // default height.
        compiled.templateHeight = row.attribute("ht").as_double(0);
        for (pugi::xml_node cell : row.children("c")) {
            BandWriter::Cell c;
            const std::string ref = cell.attribute("r").value();
            c.column = utf8(columnOfRef(QString::fromStdString(ref)));
            const auto found = merged.find(ref);
            const int column = columnNumber(QString::fromStdString(c.column));
            // A cell that starts a one-row merge is measured over all the merged columns. The
            // lookup uses template references, which still hold because a band's rows have not
            // moved when it is compiled.
            const auto [first, last] = found == merged.end() ? std::make_pair(column, column) : found->second;
            const unsigned style = cell.attribute("s").as_uint(0);
            const QString text = filler.cellText(cell);
            c.pieces =
                text.contains(QLatin1String("<#")) ? filler.bandPieces(text, dataSet) : decltype(c.pieces)();
            c.tagged = !c.pieces.empty();
            if (c.tagged) {
                // The type is left out because it depends on the value: a number has none, a text
                // is written as inlineStr.
                c.open = attributesBut(cell, {"r", "t"});
                c.measure = fit ? &fit->For(style, first, last) : nullptr;
            } else {
                // Changes the template cell itself, which is fine as its row is taken out of the
                // tree after compiling. It has to come before the copy and the measuring, both of
                // which read the filled cell.
                filler.fillCell(cell);
                pugi::xml_document scratch;
                pugi::xml_node copy = scratch.append_copy(cell);
                copy.remove_attribute("r");
                if (pugi::xml_node formula = copy.child("f")) {
                    c.formula.emplace(QString::fromUtf8(formula.text().get()));
                    // A placeholder that marks where the formula goes. XML 1.0 text may not
                    // contain this character, so it does not clash with real content, and pugixml
                    // prints it as "&#31;".
                    formula.text().set("\x1f");
                }
                std::string xml = printed(copy).substr(2); // after "<c"
                if (c.formula) {
                    const std::size_t at = xml.find("&#31;");
                    // Skips the 5 characters of "&#31;". What follows, from the end of the formula
                    // to the end of the cell, becomes `close`, and what precedes it becomes
                    // `open`.
                    c.close = xml.substr(at + 5);
                    xml.resize(at);
                }
                c.open = std::move(xml);
                if (fit)
                    compiled.height = std::max(compiled.height,
                                               fit->For(style, first, last).Height(shownText(cell, shared)));
            }
            compiled.cells.push_back(std::move(c));
        }
        writer.rows().push_back(std::move(compiled));
    }
}

// Rows from `fitFrom` down get the height their texts need.
void fitRows(pugi::xml_node root, XlsxRowFit& fit, int fitFrom, const std::vector<std::string>& shared) {
    // Runs once the bands have been cut out, so it covers the rows around them, with merges and
    // row numbers already in their final place. Band rows are fitted in writeCopy().
    std::vector<QString> refs;
    for (const pugi::xml_node merge : root.child("mergeCells").children("mergeCell"))
        refs.push_back(QString::fromUtf8(merge.attribute("ref").value()));
    const auto merged = oneRowMerges(refs);
    for (pugi::xml_node row : root.child("sheetData").children("row")) {
        if (row.attribute("r").as_int() < fitFrom)
            continue;
        double height = 0;
        for (const pugi::xml_node cell : row.children("c")) {
            const std::string ref = cell.attribute("r").value();
            const auto found = merged.find(ref);
            const int column = columnNumber(columnOfRef(QString::fromStdString(ref)));
            const auto [first, last] = found == merged.end() ? std::make_pair(column, column) : found->second;
            height = std::max(
                height, fit.For(cell.attribute("s").as_uint(0), first, last).Height(shownText(cell, shared)));
        }
        // A row without text keeps the template's height, so deliberate spacing rows survive.
        if (height <= 0)
            continue;
        (row.attribute("ht") ? row.attribute("ht") : row.append_attribute("ht"))
            .set_value(XlsxRowFit::HeightText(height).c_str());
        // Left in, it would declare the new height as set by hand.
        row.remove_attribute("customHeight");
    }
}

// Where the sheet's XML takes a band's rows, and its merges.
constexpr std::string_view kBandMark = "zared4-band-";
// Starts with kBandMark like the breaks' mark, so one search finds all three kinds. The full names
// are compared first, as what follows the prefix is otherwise read as a band number.
constexpr std::string_view kMergesMark = "zared4-band-merges";
// Where the sheet takes the page breaks that keep a range together, worked out once the bands are written.
constexpr std::string_view kBreaksMark = "zared4-band-breaks";

// The sheet as it is zipped: the template's XML with each band's copies written in at its mark, a piece of
// some rows at a time.
class SheetStream {
public:
    // Keeps a reference to the writers and the pointer to the page keep, so both must exist until
    // the stream has been read to its end.
    SheetStream(std::string xml, std::vector<std::unique_ptr<BandWriter>>& bands, const XlsxPageKeep* keep)
        : xml_(std::move(xml)), bands_(bands), keep_(keep) {}

    // Appends to `piece`, so the caller has to empty it between calls. A false return means the
    // sheet is finished, yet `piece` may still hold its last part.
    bool next(std::string& piece) {
        // 256 KiB, tested between steps: a piece can run over by one copy or by a stretch of
        // template XML.
        constexpr std::size_t kPiece = 1 << 18;
        while (piece.size() < kPiece) {
            if (band_ && copy_ < band_->count()) {
                // One copy per round, so a long band is spread over many pieces and resumes at
                // copy_ in the next call.
                merges_ ? band_->writeMerges(copy_, piece) : band_->writeCopy(copy_, piece);
                ++copy_;
                continue;
            }
            // At the merges' mark all the writers take their turn in one list; at a band's own
            // mark there is just that band, and control falls through to the template text.
            if (merges_ && band_ && ++bandIndex_ < bands_.size()) {
                band_ = bands_[bandIndex_].get();
                copy_ = 0;
                continue;
            }
            band_ = nullptr;
            merges_ = false;
            if (at_ >= xml_.size())
                return false;
            // pugixml's default options drop comments on loading, so the template's own comments
            // cannot be mistaken for marks.
            const std::size_t mark = xml_.find("<!--" + std::string(kBandMark), at_);
            const std::size_t end = mark == std::string::npos ? xml_.size() : mark;
            piece.append(xml_, at_, end - at_);
            if (mark == std::string::npos) {
                at_ = xml_.size();
                continue;
            }
            const std::size_t close = xml_.find("-->", mark);
            // The name between "<!--" (4 characters) and "-->". Reading resumes after the closing
            // 3, so the mark itself is not written.
            const std::string name = xml_.substr(mark + 4, close - mark - 4);
            at_ = close + 3;
            copy_ = 0;
            if (name == kBreaksMark) {
                // This mark follows the sheet data, so by now each band row has reported its
                // height. The mark exists only when there is a page keep, hence no test for null.
                piece += keep_->Breaks();
            } else if (name == kMergesMark) {
                merges_ = true;
                bandIndex_ = 0;
                band_ = bands_.empty() ? nullptr : bands_[0].get();
            } else {
                // The number is the writer's index in bands_, which Fill() put into the mark.
                band_ = bands_[std::stoul(name.substr(kBandMark.size()))].get();
            }
        }
        return true;
    }

private:
    std::string xml_;
    std::size_t at_ = 0;
    std::vector<std::unique_ptr<BandWriter>>& bands_;
    const XlsxPageKeep* keep_;
    BandWriter* band_ = nullptr;
    std::size_t bandIndex_ = 0;
    bool merges_ = false;
    // Together with at_, band_ and bandIndex_ this is the place to resume; the stream runs once
    // and cannot be rewound.
    int copy_ = 0;
};

// The breaks' mark goes where the worksheet's schema puts rowBreaks: before the first part that follows them.
void insertBreaksMark(pugi::xml_node worksheet) {
    static const std::set<std::string_view> after = {
        "colBreaks",  "customProperties", "cellWatches",     "ignoredErrors", "smartTags",
        "drawing",    "legacyDrawing",    "legacyDrawingHF", "drawingHF",     "picture",
        "oleObjects", "controls",         "webPublishItems", "tableParts",    "extLst"};
    for (pugi::xml_node child : worksheet.children())
        if (after.count(child.name())) {
            worksheet.insert_child_before(pugi::node_comment, child)
                .set_value(std::string(kBreaksMark).c_str());
            return;
        }
    // None of those parts is present, so the breaks come last.
    worksheet.append_child(pugi::node_comment).set_value(std::string(kBreaksMark).c_str());
}

} // namespace

// The order of steps matters: columns before rows, bands from the bottom up, then the cells
// outside them, then heights and page keep, which need final texts and positions. Throws when the
// workbook or the sheet is not readable XML. `fitFrom` is the first row of the finished sheet to
// get a fitted height; 0 or less switches fitting off.
void XlsxTemplate::Fill(const QString& templateFile, const QString& outFile,
                        const std::vector<RDataset>& dataSets, int fitFrom) {
    XlsxPackage package(templateFile);
    const QString sheetPart = package.FirstSheet();
    const std::vector<QString> shared = readShared(package);
    const Filler filler(dataSets, shared);

    pugi::xml_document workbook, sheet;
    const QByteArray workbookXml = package.Read(QStringLiteral("xl/workbook.xml"));
    const QByteArray sheetXml = package.Read(sheetPart);
    if (!workbook.load_buffer(workbookXml.constData(), static_cast<size_t>(workbookXml.size())) ||
        !sheet.load_buffer(sheetXml.constData(), static_cast<size_t>(sheetXml.size())))
        throw std::runtime_error(
            QStringLiteral("File mẫu %1 không đúng định dạng XLSX").arg(templateFile).toStdString());

    std::vector<Band> bands;
    std::optional<ColumnBand> columnBand;
    pugi::xml_node names = workbook.child("workbook").child("definedNames");
    for (const pugi::xml_node name : names.children("definedName")) {
        const QString n = QString::fromUtf8(name.attribute("name").value());
        // A band's name has something between its double underscores: "__D__" stands for data set
        // "D", while "____" is passed over.
        if (n.size() <= 4 || !n.startsWith(QLatin1String("__")) || !n.endsWith(QLatin1String("__")))
            continue;
        // Drops the sheet: "Sheet1!$A$5:$F$6" leaves "$A$5:$F$6", which makes a band of rows 5 to
        // 6.
        const QString ref = QString::fromUtf8(name.text().get()).section(QLatin1Char('!'), -1);
        if (n.endsWith(QLatin1String(kColumnBandSuffix))) {
            const int first = columnNumber(columnOfRef(ref.section(QLatin1Char(':'), 0, 0)));
            const int last = columnNumber(columnOfRef(ref.section(QLatin1Char(':'), -1)));
            if (first > 0 && last >= first)
                columnBand = ColumnBand{first, last};
            continue;
        }
        const int first = rowOfRef(ref.section(QLatin1Char(':'), 0, 0));
        const int last = rowOfRef(ref.section(QLatin1Char(':'), -1));
        // Names without row numbers give 0 and are not taken as bands.
        if (first > 0 && last >= first)
            bands.push_back({n.mid(2, n.size() - 4), first, last});
    }
    // From the bottom up, so that writing out one band leaves the row numbers of those still to
    // come as the template has them.
    std::sort(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.first > b.first; });

    pugi::xml_node root = sheet.child("worksheet");
    // Before the bands are compiled, as their writers need the repeated cells with the column tags
    // already spelled out.
    if (columnBand)
        expandColumnBand(filler, *columnBand, root, names);
    std::vector<std::string> sharedUtf8;
    for (const QString& text : shared)
        sharedUtf8.push_back(utf8(text));
    std::optional<XlsxRowFit> fit;
    if (fitFrom > 0)
        fit.emplace(package.Read(QStringLiteral("xl/styles.xml")), root);

    // Each band is written at its mark as the package is zipped; here what lies around it moves.
    std::vector<std::unique_ptr<BandWriter>> writers;
    pugi::xml_node data = root.child("sheetData");
    pugi::xml_node merges = root.child("mergeCells");
    std::size_t bandMerges = 0;
    for (const Band& band : bands) {
        const TWzKbmMemTable* table = filler.dataSet(band.dataSet);
        const int count = table ? table->RecordCount() : 0;
        const int height = band.last - band.first + 1;
        // Band 5-6 with three data rows has height 2 and delta 4. With no rows delta is -2 and
        // what lies below moves up over the band.
        const int delta = (count - 1) * height;
        const Shift shift{band.first, band.last, delta};
        const auto outside = [&](int row, bool, bool rangeEnd) { return shift.apply(row, rangeEnd); };
        // The writers so far belong to bands further down, so they have to add this band's growth
        // to their row numbers.
        for (const auto& lower : writers)
            lower->later(shift);
        // Formulas and rows below the band.
        std::vector<pugi::xml_node> bandRows;
        pugi::xml_node after;
        for (pugi::xml_node row : data.children("row")) {
            const int r = row.attribute("r").as_int();
            if (r >= band.first && r <= band.last)
                bandRows.push_back(row);
            else if (r > band.last && !after)
                after = row;
            // Rows above the band are included, as their formulas may point below it or hold a
            // range ending in it. The band's own formulas are left alone: they differ per copy and
            // are worked out in writeFormula().
            if (r < band.first || r > band.last)
                for (pugi::xml_node cell : row.children("c"))
                    if (pugi::xml_node formula = cell.child("f"))
                        formula.text().set(
                            shiftRefs(QString::fromUtf8(formula.text().get()), outside).toUtf8().constData());
        }
        for (pugi::xml_node row = after; row; row = row.next_sibling("row"))
            setRow(row, row.attribute("r").as_int() + delta);
        // Merges: the band's go with its rows, the ones below move.
        auto writer = std::make_unique<BandWriter>(band, table, count);
        std::vector<QString> own;
        std::vector<pugi::xml_node> oldMerges;
        for (pugi::xml_node merge : merges.children("mergeCell"))
            oldMerges.push_back(merge);
        for (pugi::xml_node merge : oldMerges) {
            const QString ref = QString::fromUtf8(merge.attribute("ref").value());
            const int top = rowOfRef(ref.section(QLatin1Char(':'), 0, 0));
            // The writer repeats these per copy, so they leave the tree; `own` keeps their
            // references for measuring merged cells.
            if (top >= band.first && top <= band.last) {
                own.push_back(ref);
                writer->addMerge(ref);
                merges.remove_child(merge);
            } else if (top > band.last) {
                merge.attribute("ref").set_value(shiftRefs(ref, outside).toUtf8().constData());
            }
        }
        // The number of merges the writers will add while streaming, needed now because the list's
        // count is written ahead of them.
        bandMerges += writer->mergeCount() * static_cast<std::size_t>(count);
        // Keeps print areas and the range to keep together in step with the rows;
        // XlsxPageKeep::For() reads the moved names further down.
        for (pugi::xml_node name : names.children("definedName"))
            name.text().set(shiftRefs(QString::fromUtf8(name.text().get()), outside).toUtf8().constData());
        if (!bandRows.empty()) {
            compileBand(*writer, bandRows, band.dataSet, filler, sharedUtf8, fit ? &*fit : nullptr,
                        oneRowMerges(own));
            writer->fitFrom(fitFrom);
            // The mark carries the index this writer gets at the push_back below. It stands where
            // the first band row stood, so the copies come out between the rows above and below.
            data.insert_child_before(pugi::node_comment, bandRows.front())
                .set_value((std::string(kBandMark) + std::to_string(writers.size())).c_str());
            for (pugi::xml_node row : bandRows)
                data.remove_child(row);
        }
        // Added even when the sheet has no rows for the band, and after the loop over `writers`
        // above, so a band does not shift itself.
        writers.push_back(std::move(writer));
    }
    if (merges) {
        const auto count =
            std::distance(merges.children("mergeCell").begin(), merges.children("mergeCell").end()) +
            static_cast<std::ptrdiff_t>(bandMerges);
        // An empty <mergeCells> is not valid in the schema, for instance when all merges belonged
        // to a band without data.
        if (count == 0) {
            root.remove_child(merges);
        } else {
            // Merges still in the tree plus those to be streamed. If the element has no count
            // attribute, pugixml ignores the call, and the attribute is optional.
            merges.attribute("count").set_value(static_cast<long long>(count));
            if (bandMerges > 0)
                merges.append_child(pugi::node_comment).set_value(std::string(kMergesMark).c_str());
        }
    }
    // Cells outside the bands: the first row of their data set (the header table).
    for (pugi::xml_node row : data.children("row"))
        for (pugi::xml_node cell : row.children("c"))
            filler.fillCell(cell);
    // After the header cells are filled, so that the height is that of the final text and not of
    // the tags.
    if (fit)
        fitRows(root, *fit, fitFrom, sharedUtf8);
    // It states the range of used cells, which no longer holds; the element is optional.
    root.remove_child("dimension");
    std::optional<XlsxPageKeep> keep = XlsxPageKeep::For(root, names);
    if (keep) {
        // The rows left in the tree are reported now; those of the bands follow from writeCopy()
        // during the save.
        for (const pugi::xml_node row : data.children("row"))
            keep->Row(row.attribute("r").as_int(), row.attribute("ht").as_double(0));
        for (const auto& writer : writers)
            writer->keep(&*keep);
        insertBreaksMark(root);
    }

    // Formulas moved: Excel works them out again on opening.
    pugi::xml_node calc = workbook.child("workbook").child("calcPr");
    if (!calc)
        calc = workbook.child("workbook").append_child("calcPr");
    (calc.attribute("fullCalcOnLoad") ? calc.attribute("fullCalcOnLoad")
                                      : calc.append_attribute("fullCalcOnLoad"))
        .set_value("1");
    // The chain lists formula cells by address, which the moves have made stale. Its relationship
    // and content type entries have to go with it, or they would name a part that is gone.
    if (package.Has(QStringLiteral("xl/calcChain.xml"))) {
        package.Remove(QStringLiteral("xl/calcChain.xml"));
        const QByteArray rels = package.Read(QStringLiteral("xl/_rels/workbook.xml.rels"));
        pugi::xml_document relsDoc;
        relsDoc.load_buffer(rels.constData(), static_cast<size_t>(rels.size()));
        pugi::xml_node relationships = relsDoc.child("Relationships");
        for (pugi::xml_node rel = relationships.first_child(); rel;) {
            // Fetched before a possible removal, after which `rel` could not lead on to its
            // sibling.
            pugi::xml_node next = rel.next_sibling();
            if (QString::fromUtf8(rel.attribute("Target").value()).contains(QLatin1String("calcChain")))
                relationships.remove_child(rel);
            rel = next;
        }
        package.Write(QStringLiteral("xl/_rels/workbook.xml.rels"), save(relsDoc));
        pugi::xml_document types;
        const QByteArray typesXml = package.Read(QStringLiteral("[Content_Types].xml"));
        types.load_buffer(typesXml.constData(), static_cast<size_t>(typesXml.size()));
        pugi::xml_node typesRoot = types.child("Types");
        for (pugi::xml_node o = typesRoot.first_child(); o;) {
            pugi::xml_node next = o.next_sibling();
            if (QString::fromUtf8(o.attribute("PartName").value()).contains(QLatin1String("calcChain")))
                typesRoot.remove_child(o);
            o = next;
        }
        package.Write(QStringLiteral("[Content_Types].xml"), save(types));
    }
    package.Write(QStringLiteral("xl/workbook.xml"), save(workbook));
    // Held by shared_ptr so that copies of the callback share one reading position. The stream
    // refers to `writers` and `keep`, which are local, so the package has to be saved before this
    // function returns.
    auto stream = std::make_shared<SheetStream>(printed(sheet), writers, keep ? &*keep : nullptr);
    package.WriteStream(sheetPart, [stream](std::string& piece) { return stream->next(piece); });
    package.Save(outFile);
}

// Fills into a newly made file and returns its path. When the fill fails the file is removed and
// the same exception goes on to the caller, so a returned path stands for a completed fill.
QString XlsxTemplate::FillNew(const QString& templateFile, const std::vector<RDataset>& dataSets,
                              int fitFrom) {
    const QString out = OutputFolder::NewFile(QStringLiteral("T"), QStringLiteral(".xlsx"));
    try {
        Fill(templateFile, out, dataSets, fitFrom);
    } catch (...) {
        QFile::remove(out); // made empty for the fill; nothing of it is worth keeping
        throw;
    }
    return out;
}
