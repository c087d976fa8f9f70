#pragma once
#include "value.h"

#include <QString>

#include <map>
#include <vector>

class TWzKbmMemTable;

// Fills a Word template (DOCX) of the XLS folder. Tags are written in the document's text and may be split
// across runs by the word processor; they are joined first.
// - "{{mThamSo.F}}": field F of the header table's first row, anywhere in the document, its headers and
//   footers.
// - "{{#sec:<key>}}" … "{{/sec}}": a section, repeated per line of the section of that key. When the start
//   marker stands alone in its paragraph, everything up to the paragraph of the end marker is the section:
//   its table rows and paragraphs that hold field tags repeat per line, the rest (headings, column heads)
//   stays once. When the markers share a table row (or a paragraph) with fields, the rows (paragraphs) from
//   the start to the end marker repeat. A section without lines is removed with its markers.
// - "{{field}}" or "{{field|format}}" inside a section: the line's field. Formats: "n0" amounts without
//   decimals and "n2" with two ("1.234.567", negatives in parentheses, zero empty); "d" dd/mm/yyyy. Without
//   one a value prints as it is. An unknown field or a field outside a section prints empty.
// Texts are XML-escaped on writing. The output appears complete or not at all; errors raise
// std::runtime_error with a Vietnamese text.
namespace DocxTemplate {

// The lines of one section: rows of `table` by position, in print order.
struct SectionRows {
    const TWzKbmMemTable* table = nullptr;
    std::vector<int> rows;
};

struct Data {
    const TWzKbmMemTable* header = nullptr;
    QString headerName = QStringLiteral("mThamSo");
    std::map<QString, SectionRows> sections; // by key, as the template spells it
};

void Fill(const QString& templateFile, const QString& outFile, const Data& data);

// A value as a field prints with `format` (see above).
QString FormatValue(const Value& value, const QString& format);

} // namespace DocxTemplate
