/*
 * Fills an XLSX template by editing the XML of its first sheet and its workbook. Defined names
 * such as __CT__ mark row bands, a name ending in _cols__ marks a column band, and cell texts hold
 * tags naming a data set and a field. Fill expands the column band first, then the row bands from
 * the bottom up, moving formulas, merges and names along, and finally fills the remaining tags
 * from record 0. Filler resolves the tags; references in formulas, merges and names are rewritten
 * through one shared pattern.
 */
#include "xlsxtemplate.h"

#include "twzkbmmemtable.h"
#include "xlsxpackage.h"

#include <QRegularExpression>

#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

namespace {

// Rows first to last, both included, in the template's numbering. The data set is the defined name
// without the underscores at its ends: __CT__ gives CT.
struct Band {
    QString dataSet;
    int first = 0;
    int last = 0;
};

// Group 1 is the data set and ends at the first dot; group 2 is the field and runs to the closing
// bracket, so a field name may itself contain dots.
const QRegularExpression& tagPattern() {
    static const QRegularExpression pattern(QStringLiteral("<#([^.>]+)\\.([^>]+)>"));
    return pattern;
}

const QRegularExpression& refPattern() {
    // Groups: $ of the column, column letters, $ of the row, row digits. The look-behind keeps a
    // match from starting inside a longer name or number. The look-ahead rejects function names
    // such as LOG10( and, by also refusing a digit, stops the match from settling for LOG1.
    static const QRegularExpression pattern(
        QStringLiteral("(?<![A-Za-z0-9_.])(\\$?)([A-Z]{1,3})(\\$?)([0-9]+)(?![0-9(A-Za-z_])"));
    return pattern;
}

// Takes the digits at the end: $B$12 gives 12, the whole-row form $5 gives 5. Without them the
// result is 0, which Fill does not accept as a band.
int rowOfRef(const QString& ref) {
    static const QRegularExpression digits(QStringLiteral("[0-9]+$"));
    return digits.match(ref).captured().toInt();
}

QString columnOfRef(const QString& ref) {
    QString column;
    for (const QChar c : ref)
        if (c.isLetter())
            column += c;
    return column;
}

// Base 26 with digits 1 to 26 and no zero: AB is 1 * 26 + 2 = 28. Empty text gives 0.
int columnNumber(const QString& letters) {
    int n = 0;
    for (const QChar c : letters)
        n = n * 26 + (c.toUpper().unicode() - 'A' + 1);
    return n;
}

// Inverse of columnNumber; n - 1 makes up for the missing zero digit. For 28, 27 % 26 = 1 gives B,
// then 27 / 26 = 1 gives A, hence AB. Zero or less gives an empty string, so callers must keep
// columns at 1 or above.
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
        // A colon right before the match marks the second corner of a range: in A5:A7 only A7 gets
        // true. The shift functions use this to stretch a range over added copies.
        result += rewrite(m, m.capturedStart() > 0 && text[m.capturedStart() - 1] == QLatin1Char(':'));
        at = m.capturedEnd();
    }
    return result + text.mid(at);
}

// The row numbers of the references rewritten.
QString shiftRefs(const QString& text,
                  const std::function<int(int row, bool absolute, bool rangeEnd)>& shift) {
    return rewriteRefs(text, [&](const QRegularExpressionMatch& m, bool rangeEnd) {
        return m.captured(1) + m.captured(2) + m.captured(3) +
               QString::number(shift(m.captured(4).toInt(), !m.captured(3).isEmpty(), rangeEnd));
    });
}

// The column letters of the references rewritten.
QString shiftColumnRefs(const QString& text,
                        const std::function<int(int column, bool absolute, bool rangeEnd)>& shift) {
    return rewriteRefs(text, [&](const QRegularExpressionMatch& m, bool rangeEnd) {
        return m.captured(1) +
               columnLetters(shift(columnNumber(m.captured(2)), !m.captured(1).isEmpty(), rangeEnd)) +
               m.captured(3) + m.captured(4);
    });
}

// Drops type, value, inline text and any formula, but keeps the cell's other attributes, so
// position and style survive.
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
    // Inline text leaves the shared strings alone, where other cells may use the same entry.
    cell.append_attribute("t").set_value("inlineStr");
    pugi::xml_node t = cell.append_child("is").append_child("t");
    t.append_attribute("xml:space").set_value("preserve");
    t.text().set(text.toUtf8().constData());
}

// The form a value takes inside text: null gives nothing, and a date is padded, so 5 March 2024
// reads 05/03/2024.
QString valueText(const Value& value) {
    switch (value.type()) {
    case ValueType::Null:
        return {};
    case ValueType::Decimal:
        return QString::fromStdString(value.asDecimal().toDisplay());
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

// Turns tagged cell texts into values. It keeps references to both vectors, so they must outlive
// it, and it resolves each distinct text once, so the data sets must not be opened, closed or
// replaced while it is in use.
class Filler {
public:
    Filler(const std::vector<RDataset>& dataSets, const std::vector<QString>& shared)
        : dataSets_(dataSets), shared_(shared) {}

    // The first active data set of that name, ignoring case. Null is a normal result: a band then
    // has no records and tags come out empty.
    const TWzKbmMemTable* dataSet(const QString& name) const {
        for (const RDataset& d : dataSets_)
            if (d.fName.compare(name, Qt::CaseInsensitive) == 0 && d.fDataset && d.fDataset->Active())
                return d.fDataset;
        return nullptr;
    }

    // Type s is an index into the shared strings, inlineStr joins its runs, str is the stored text
    // result of a formula. Other types, numbers among them, give an empty string and so are never
    // searched for tags; an index out of range does the same.
    QString cellText(const pugi::xml_node& cell) const {
        const std::string_view type = cell.attribute("t").value();
        if (type == "s") {
            const int index = cell.child("v").text().as_int(-1);
            return index >= 0 && index < static_cast<int>(shared_.size())
                       ? shared_[static_cast<std::size_t>(index)]
                       : QString();
        }
        if (type == "inlineStr") {
            QString text;
            for (const pugi::xpath_node t : cell.child("is").select_nodes(".//t"))
                text += QString::fromUtf8(t.node().text().get());
            return text;
        }
        if (type == "str")
            return QString::fromUtf8(cell.child("v").text().get());
        return {};
    }

    // Fills the tags of one cell from row `row` of their data sets (`only`: just that data set's tags).
    void fillCell(pugi::xml_node cell, int row, const QString& only) const {
        const QString text = cellText(cell);
        if (!text.contains(QLatin1String("<#")))
            return;
        const std::vector<Part>& parts = parse(text);
        QString filled;
        std::optional<Value> single;
        int tags = 0;
        bool touched = false;
        for (const Part& part : parts) {
            if (part.dataSet.isEmpty()) {
                filled += part.literal;
                continue;
            }
            ++tags;
            // A tag of another data set stays as written, so that a later pass can fill it.
            if (!only.isEmpty() && part.dataSet.compare(only, Qt::CaseInsensitive) != 0) {
                filled += part.literal;
                continue;
            }
            touched = true;
            Value value;
            // An unknown data set, an unknown field or a row past the end leaves the value null;
            // an empty header table therefore blanks its tags.
            if (part.table && part.field >= 0 && row < part.table->RecordCount())
                value = part.table->RowAt(row)[part.field];
            filled += valueText(value);
            single = std::move(value);
        }
        if (!touched)
            return;
        // A cell that is just one tag with a number becomes a number cell, which formulas can add
        // up. With any text around the tag the whole cell becomes text.
        const bool numeric = tags == 1 && parts.size() == 1 && single &&
                             (single->type() == ValueType::Decimal || single->type() == ValueType::Int ||
                              single->type() == ValueType::Double);
        if (numeric) {
            clearCell(cell);
            cell.append_child("v").text().set(numberText(*single).c_str());
        } else {
            writeText(cell, filled);
        }
    }

private:
    // A cell text cut into literals and tags; a tag's literal is the tag itself.
    struct Part {
        // An empty dataSet marks a literal. A tag yields a value only with a table and a field
        // index of 0 or more.
        QString literal;
        QString dataSet;
        const TWzKbmMemTable* table = nullptr;
        int field = -1;
    };

    // Cached by the whole cell text, because the copies of a band row repeat the same texts. The
    // returned reference stays valid while entries are added, since std::map does not move its
    // elements.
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
            tag.field = tag.table ? tag.table->FindField(m.captured(2).trimmed().toStdString()) : -1;
            parts.push_back(std::move(tag));
            at = m.capturedEnd();
        }
        if (at < text.size())
            parts.push_back({text.mid(at), {}});
        return parsed_.emplace(text, std::move(parts)).first->second;
    }

    static std::string numberText(const Value& value) {
        if (value.type() == ValueType::Decimal)
            return value.asDecimal().toString();
        return value.toText();
    }

    const std::vector<RDataset>& dataSets_;
    const std::vector<QString>& shared_;
    mutable std::map<QString, std::vector<Part>> parsed_;
};

// One entry per si element, in file order, because cells refer to them by position; formatted runs
// are joined. A missing or unreadable part gives an empty list, and cells of type s then read as
// empty.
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

QByteArray save(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return QByteArray::fromStdString(out.str());
}

// The row and each of its cells store the row number, so both change together: moving row 6 to 8
// turns B6 into B8. Formulas are left to the caller.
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

// A defined name with this ending marks the column band. The part before it does not choose the
// data: the copies come from the data set named by kColumnList.
constexpr const char* kColumnBandSuffix = "_cols__";
constexpr const char* kColumnList = "col";

QString cellRef(pugi::xml_node cell) {
    return QString::fromUtf8(cell.attribute("r").value());
}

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
    // Columns gained by the band: 3 copies of one column give 2, no copies give -1, which closes
    // the gap.
    const int delta = (copies - 1) * width;
    std::vector<std::pair<int, pugi::xml_node>> ranges;
    // Collected first, because the new pieces are appended to the same parent that is being
    // walked.
    std::vector<pugi::xml_node> originals;
    for (pugi::xml_node col : cols.children("col"))
        originals.push_back(col);
    const auto add = [&](pugi::xml_node original, int min, int max) {
        if (min > max || min < 1)
            return;
        pugi::xml_node copy = cols.append_copy(original);
        setAttribute(copy, "min", min);
        setAttribute(copy, "max", std::min(max, 16384));
        ranges.emplace_back(min, copy);
    };
    for (pugi::xml_node col : originals) {
        // With band D (4 to 4), 3 copies and a range 3 to 5, the pieces are 3-3 on the left, 4-4,
        // 5-5 and 6-6 for the copies, and 7-7 on the right. A range ending at Excel's last column,
        // 16384, keeps that end.
        const int min = col.attribute("min").as_int();
        const int max = col.attribute("max").as_int();
        add(col, min, std::min(max, band.first - 1));
        for (int k = 0; k < copies; ++k)
            add(col, std::max(min, band.first) + k * width, std::min(max, band.last) + k * width);
        if (max > band.last)
            add(col, std::max(min, band.last + 1) + delta, max == 16384 ? max : max + delta);
        cols.remove_child(col);
    }
    // The ranges must ascend, but two ranges 4 and 5 in a band D:E with 2 copies were appended as
    // 4, 6, 5, 7. Moving each to the end in sorted order arranges them.
    std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [min, node] : ranges)
        cols.append_move(node);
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
        group = group || field.compare(QLatin1String("GROUP"), Qt::CaseInsensitive) == 0;
        const int index = columns.FindField(field.toStdString());
        result += text.mid(at, m.capturedStart() - at) + (index >= 0 ? valueText(row[index]) : QString());
        at = m.capturedEnd();
    }
    result += text.mid(at);
    // A tag for CT.@col becomes one for CT.T1 when FIELD of row k is T1. It is still a tag; Fill
    // puts the data in later, with the row band or in the last pass.
    const int fieldIndex = columns.FindField("FIELD");
    const QString field = fieldIndex >= 0 ? QString::fromStdString(row[fieldIndex].toText()) : QString();
    return result.replace(columnField, QStringLiteral("<#\\1.") + field + QLatin1Char('>'));
}

// Runs on the template rows before any row band is repeated, so the row copies already contain all
// columns. Without an active column list copies is 0: the band disappears and what stood to its
// right moves left by its width.
void expandColumnBand(const Filler& filler, const ColumnBand& band, pugi::xml_node root,
                      pugi::xml_node names) {
    const TWzKbmMemTable* columns = filler.dataSet(QString::fromLatin1(kColumnList));
    const int copies = columns ? columns->RecordCount() : 0;
    const int width = band.last - band.first + 1;
    const int delta = (copies - 1) * width;
    const int groupSize = columns ? columns->FindField("GROUPSIZE") : -1;
    // Columns right of the band move by delta, and a range ending inside the band is stretched to
    // the last copy: with band D and 3 copies, C5:D5 becomes C5:F5. A single reference into the
    // band keeps its column. The limit of 1 matters when a range ends in band A and there are no
    // copies, where 1 - 1 would give column 0.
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
    // Entry i here and in groupSpans describe the same heading. These are final positions, so the
    // merges are added only after the existing ones have been shifted.
    std::vector<std::pair<int, int>> groupMerges; // row, first column of a group heading to merge
    std::vector<int> groupSpans;
    for (pugi::xml_node row : root.child("sheetData").children("row")) {
        std::vector<pugi::xml_node> inBand;
        // First cell right of the band; copies go in before it, because the cells of a row must
        // stay in column order. Null when nothing follows the band, and copies are then appended.
        pugi::xml_node after;
        for (pugi::xml_node cell : row.children("c")) {
            const int column = columnNumber(columnOfRef(cellRef(cell)));
            if (column >= band.first && column <= band.last) {
                inBand.push_back(cell);
                continue;
            }
            if (column > band.last) {
                if (!after)
                    after = cell;
                setColumn(cell, column + delta);
            }
            shiftFormula(cell, outside);
        }
        // Copy by copy, then cell by cell, keeps the columns ascending: band D:E twice yields D,
        // E, F, G.
        for (int k = 0; k < copies; ++k)
            for (const pugi::xml_node original : inBand) {
                pugi::xml_node copy =
                    after ? row.insert_copy_before(original, after) : row.append_copy(original);
                const int column = columnNumber(columnOfRef(cellRef(original))) + k * width;
                setColumn(copy, column);
                shiftFormula(copy, [&](int c, bool absolute, bool rangeEnd) {
                    // A relative reference into the band follows its copy, an absolute one stays:
                    // for k = 2 and band D, D5 becomes F5 and $D5 is kept.
                    if (c >= band.first && c <= band.last)
                        return absolute ? c : c + k * width;
                    return outside(c, absolute, rangeEnd);
                });
                const QString text = filler.cellText(copy);
                if (!text.contains(QLatin1String("<#")))
                    continue;
                bool group = false;
                writeText(copy, columnCellText(text, *columns, k, group));
                const int span = groupSize >= 0
                                     ? QString::fromStdString(columns->RowAt(k)[groupSize].toText()).toInt()
                                     : 0;
                // Clipped so that a heading does not reach past the last copy: at k = 2 of 4
                // copies, GROUPSIZE 3 covers only 2, a span of 1 for a band one column wide.
                if (group && span > 1) {
                    groupMerges.emplace_back(row.attribute("r").as_int(), column);
                    groupSpans.push_back((std::min(span, copies - k) - 1) * width);
                }
            }
        for (pugi::xml_node cell : inBand)
            row.remove_child(cell);
    }

    pugi::xml_node merges = root.child("mergeCells");
    std::vector<pugi::xml_node> oldMerges;
    for (pugi::xml_node merge : merges.children("mergeCell"))
        oldMerges.push_back(merge);
    for (pugi::xml_node merge : oldMerges) {
        const QString ref = QString::fromUtf8(merge.attribute("ref").value());
        const int left = columnNumber(columnOfRef(ref.section(QLatin1Char(':'), 0, 0)));
        const int right = columnNumber(columnOfRef(ref.section(QLatin1Char(':'), -1)));
        if (left >= band.first && left <= band.last) {
            for (int k = 0; k < copies; ++k)
                merges.append_copy(merge).attribute("ref").set_value(
                    shiftColumnRefs(ref, [&](int c, bool, bool) { return c + k * width; })
                        .toUtf8()
                        .constData());
            merges.remove_child(merge);
        } else if (right >= band.first) {
            const QString moved = shiftColumnRefs(ref, outside);
            // C4:D4 with band D and no copies would end at column 4 - 1 = 3, no further than its
            // left side, and is dropped.
            if (left < band.first && right + delta <= left)
                merges.remove_child(merge); // the band it spanned is gone: one cell is left
            else
                merge.attribute("ref").set_value(moved.toUtf8().constData());
        }
    }
    for (std::size_t i = 0; i < groupMerges.size(); ++i) {
        if (!merges)
            merges = root.insert_child_after("mergeCells", root.child("sheetData"));
        const auto [row, column] = groupMerges[i];
        const QString ref = columnLetters(column) + QString::number(row) + QLatin1Char(':') +
                            columnLetters(column + groupSpans[i]) + QString::number(row);
        merges.append_child("mergeCell").append_attribute("ref").set_value(ref.toUtf8().constData());
    }
    repeatColumnWidths(root.child("cols"), band, copies);
    for (pugi::xml_node name : names.children("definedName"))
        name.text().set(shiftColumnRefs(QString::fromUtf8(name.text().get()), outside).toUtf8().constData());
}
} // namespace

// Raises std::runtime_error when the workbook or sheet XML cannot be parsed; Save comes last, so
// outFile is not reached in that case.
void XlsxTemplate::Fill(const QString& templateFile, const QString& outFile,
                        const std::vector<RDataset>& dataSets) {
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
        if (n.size() <= 4 || !n.startsWith(QLatin1String("__")) || !n.endsWith(QLatin1String("__")))
            continue;
        // Cuts off the sheet name: Sheet1!$A$5:$K$5 leaves $A$5:$K$5. A single cell has no colon,
        // so it serves as both first and last part.
        const QString ref = QString::fromUtf8(name.text().get()).section(QLatin1Char('!'), -1);
        if (n.endsWith(QLatin1String(kColumnBandSuffix))) {
            const int first = columnNumber(columnOfRef(ref.section(QLatin1Char(':'), 0, 0)));
            const int last = columnNumber(columnOfRef(ref.section(QLatin1Char(':'), -1)));
            // With several column bands the last valid one in the workbook counts.
            if (first > 0 && last >= first)
                columnBand = ColumnBand{first, last};
            continue;
        }
        const int first = rowOfRef(ref.section(QLatin1Char(':'), 0, 0));
        const int last = rowOfRef(ref.section(QLatin1Char(':'), -1));
        if (first > 0 && last >= first)
            bands.push_back({n.mid(2, n.size() - 4), first, last});
    }
    // Bottom band first: repeating it moves only rows below it, so the row numbers stored for the
    // bands above stay right.
    std::sort(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.first > b.first; });

    pugi::xml_node root = sheet.child("worksheet");
    if (columnBand)
        expandColumnBand(filler, *columnBand, root, names);
    pugi::xml_node data = root.child("sheetData");
    // Fetched after the column band, which may have created this element for its group headings.
    pugi::xml_node merges = root.child("mergeCells");
    for (const Band& band : bands) {
        const TWzKbmMemTable* table = filler.dataSet(band.dataSet);
        const int count = table ? table->RecordCount() : 0;
        const int height = band.last - band.first + 1;
        // Band on row 5 with 3 records: delta is 2 and row 6 becomes 8. Without records delta is
        // -1 and row 6 becomes 5.
        const int delta = (count - 1) * height;
        // A range ending inside the band grows with it: E5:E5 in a total below becomes E5:E7 for 3
        // records. When the band does not grow, that end keeps its row.
        const auto outside = [&](int row, bool, bool rangeEnd) {
            if (row > band.last || (rangeEnd && row >= band.first && row <= band.last && delta > 0))
                return row + delta;
            return row;
        };
        // Formulas and rows below the band.
        std::vector<pugi::xml_node> bandRows;
        pugi::xml_node after;
        for (pugi::xml_node row : data.children("row")) {
            const int r = row.attribute("r").as_int();
            if (r >= band.first && r <= band.last)
                bandRows.push_back(row);
            else if (r > band.last && !after)
                after = row;
            // Formulas inside the band are skipped here, because each copy shifts its own by a
            // different amount.
            if (r < band.first || r > band.last)
                for (pugi::xml_node cell : row.children("c"))
                    if (pugi::xml_node formula = cell.child("f"))
                        formula.text().set(
                            shiftRefs(QString::fromUtf8(formula.text().get()), outside).toUtf8().constData());
        }
        for (pugi::xml_node row = after; row; row = row.next_sibling("row"))
            setRow(row, row.attribute("r").as_int() + delta);
        // The band's copies, one per data row.
        for (int k = 0; k < count; ++k)
            for (const pugi::xml_node original : bandRows) {
                pugi::xml_node copy =
                    after ? data.insert_copy_before(original, after) : data.append_copy(original);
                setRow(copy, original.attribute("r").as_int() + k * height);
                for (pugi::xml_node cell : copy.children("c")) {
                    // Only this band's tags take record k; tags of other data sets wait for the
                    // last pass, which uses record 0.
                    filler.fillCell(cell, k, band.dataSet);
                    // A cell just filled has lost its formula in clearCell, so only cells left as
                    // they were get here.
                    if (pugi::xml_node formula = cell.child("f"))
                        formula.text().set(shiftRefs(QString::fromUtf8(formula.text().get()),
                                                     [&](int row, bool absolute, bool rangeEnd) {
                                                         // In the copy for k = 2 of a band on row 5, C5*D5
                                                         // becomes C7*D7, while $D$5 stays.
                                                         if (row >= band.first && row <= band.last)
                                                             return absolute ? row : row + k * height;
                                                         return outside(row, absolute, rangeEnd);
                                                     })
                                               .toUtf8()
                                               .constData());
                }
            }
        // Removed last, since the copies are made from these rows; without records this is what
        // empties the band.
        for (pugi::xml_node row : bandRows)
            data.remove_child(row);
        // Merges: repeated with the band, moved below it.
        std::vector<pugi::xml_node> oldMerges;
        for (pugi::xml_node merge : merges.children("mergeCell"))
            oldMerges.push_back(merge);
        for (pugi::xml_node merge : oldMerges) {
            const QString ref = QString::fromUtf8(merge.attribute("ref").value());
            const int top = rowOfRef(ref.section(QLatin1Char(':'), 0, 0));
            // The top row decides: a merge starting in the band is repeated, one starting below is
            // moved, and one starting above stays as it is.
            if (top >= band.first && top <= band.last) {
                for (int k = 0; k < count; ++k)
                    merges.append_copy(merge).attribute("ref").set_value(
                        shiftRefs(ref, [&](int row, bool, bool) { return row + k * height; })
                            .toUtf8()
                            .constData());
                merges.remove_child(merge);
            } else if (top > band.last) {
                merge.attribute("ref").set_value(shiftRefs(ref, outside).toUtf8().constData());
            }
        }
        // Band names change too: with 3 records $A$5:$K$5 becomes $A$5:$K$7. The loop does not
        // depend on them, as their rows were already read into bands.
        for (pugi::xml_node name : names.children("definedName"))
            name.text().set(shiftRefs(QString::fromUtf8(name.text().get()), outside).toUtf8().constData());
    }
    if (merges) {
        const auto count =
            std::distance(merges.children("mergeCell").begin(), merges.children("mergeCell").end());
        // A mergeCells element must have at least one entry, so an empty one is removed.
        if (count == 0)
            root.remove_child(merges);
        else
            merges.attribute("count").set_value(static_cast<long long>(count));
    }
    // Cells outside the bands: the first row of their data set (the header table).
    for (pugi::xml_node row : data.children("row"))
        for (pugi::xml_node cell : row.children("c"))
            filler.fillCell(cell, 0, QString());
    // The stored used range may no longer fit the sheet, and the element is optional.
    root.remove_child("dimension");

    // Formulas moved: Excel works them out again on opening.
    pugi::xml_node calc = workbook.child("workbook").child("calcPr");
    if (!calc)
        calc = workbook.child("workbook").append_child("calcPr");
    (calc.attribute("fullCalcOnLoad") ? calc.attribute("fullCalcOnLoad")
                                      : calc.append_attribute("fullCalcOnLoad"))
        .set_value("1");
    // The calculation chain lists formula cells by their old addresses; Excel can build it anew.
    // The relationship and content type entries naming it must go as well, or the package would
    // refer to a part that is gone.
    if (package.Has(QStringLiteral("xl/calcChain.xml"))) {
        package.Remove(QStringLiteral("xl/calcChain.xml"));
        const QByteArray rels = package.Read(QStringLiteral("xl/_rels/workbook.xml.rels"));
        pugi::xml_document relsDoc;
        relsDoc.load_buffer(rels.constData(), static_cast<size_t>(rels.size()));
        pugi::xml_node relationships = relsDoc.child("Relationships");
        for (pugi::xml_node rel = relationships.first_child(); rel;) {
            // Read before the removal, after which the node can no longer lead to its sibling.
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
    package.Write(sheetPart, save(sheet));
    package.Save(outFile);
}
