/*
 * Sorts the fetched lines into the sections of a Word template. A section is a pointer to the
 * lines table and a list of row numbers, in the order of the table, so the table must outlive the
 * result. One way cuts by a list of code prefixes, the other by fixed upper bounds.
 */
#include "notessections.h"

#include "twzkbmmemtable.h"

namespace NotesSections {

namespace {

std::string text(const TWzKbmMemTable& table, int row, int field) {
    if (field < 0)
        return {};
    const Value& v = table.RowAt(row)[field];
    return v.isNull() ? std::string() : v.toText();
}

bool isNull(const TWzKbmMemTable& table, int row, int field) {
    return field < 0 || table.RowAt(row)[field].isNull();
}

} // namespace

std::map<QString, DocxTemplate::SectionRows> Split(const TWzKbmMemTable& lines,
                                                   const TWzKbmMemTable& sectionList) {
    const int maCt = lines.FindField("ma_ct");
    const int maCt0 = lines.FindField("ma_ct0");
    std::vector<std::pair<std::string, int>> codes;
    codes.reserve(static_cast<std::size_t>(lines.RecordCount()));
    // Lines with a null ma_ct0 are kept. If the field is absent, isNull is true for each row and
    // no line is left out.
    for (int r = 0; r < lines.RecordCount(); ++r)
        if (isNull(lines, r, maCt0))
            codes.emplace_back(text(lines, r, maCt), r);
    std::map<QString, DocxTemplate::SectionRows> sections;
    const int sectionField = sectionList.FindField("ma_ct");
    for (int s = 0; s < sectionList.RecordCount(); ++s) {
        const std::string code = text(sectionList, s, sectionField);
        if (code.empty())
            continue;
        // The entry is created before any line is matched, so a section without lines is still in
        // the result, with no rows.
        DocxTemplate::SectionRows& section = sections[QString::fromStdString(code)];
        section.table = &lines;
        // A line must be longer than the section's code: "121" goes into section "12", but "12"
        // itself does not. A line "1211" goes into both "12" and "121" if both are listed.
        for (const auto& [lineCode, row] : codes)
            if (lineCode.size() > code.size() && lineCode.starts_with(code))
                section.rows.push_back(row);
    }
    return sections;
}

std::map<QString, DocxTemplate::SectionRows> C08Bands(const TWzKbmMemTable& lines) {
    static const char* const kUpper[] = {"403", "421", "439"};
    static const char* const kKeys[] = {"db01", "db02", "db03"};
    const int maCt = lines.FindField("ma_ct");
    const int maHieu = lines.FindField("ma_hieu");
    std::map<QString, DocxTemplate::SectionRows> bands;
    // The three bands exist from the start, even when no line falls into them.
    for (const char* key : kKeys)
        bands[QString::fromLatin1(key)].table = &lines;
    for (int r = 0; r < lines.RecordCount(); ++r) {
        if (isNull(lines, r, maHieu))
            continue;
        const std::string code = text(lines, r, maCt);
        // Codes compare as text and the first bound that fits wins: "403" goes to db01, "4031"
        // sorts after it and goes to db02, and "44" is past "439" and goes nowhere.
        for (int b = 0; b < 3; ++b)
            if (code <= kUpper[b]) {
                bands[QString::fromLatin1(kKeys[b])].rows.push_back(r);
                break;
            }
    }
    return bands;
}

} // namespace NotesSections
