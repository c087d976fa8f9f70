#pragma once
#include "docxtemplate.h"

#include <string>
#include <vector>

class TWzKbmMemTable;

// How the notes documents cut their lines into the template's sections.
namespace NotesSections {

// For each section code c (column MA_CT of `sectionList`), the lines whose ma_ct starts with c and is longer
// than c, in the order of `lines`: code 3021 takes 30211 and 3021A, not 3021 itself nor 3022. A sub-line (one
// with ma_ct0) belongs to no section. Keyed by the code.
std::map<QString, DocxTemplate::SectionRows> Split(const TWzKbmMemTable& lines,
                                                   const TWzKbmMemTable& sectionList);

// The three bands of C08, keyed "db01", "db02", "db03": lines with ma_ct up to '403', above '403' up to
// '421', above '421' up to '439', compared byte by byte; lines without ma_hieu are left out.
std::map<QString, DocxTemplate::SectionRows> C08Bands(const TWzKbmMemTable& lines);

} // namespace NotesSections
