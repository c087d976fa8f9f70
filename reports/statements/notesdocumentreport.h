#pragma once
#include "reportkind.h"

// What the notes documents add to the pipeline: the notes B04/BCTC (TB04TCFORM), the consolidated and
// intermediate units' notes (TB04TCTHFORM) and C08 (TC08FORM) fill a Word template with the header mThamSo
// (unit names, the year and its last day, signatures) and their lines cut into the template's sections.
namespace NotesDocumentReport {

// After the fetch: the lines (dbLines) cut by the section list (ToTalScan), and the header.
ReportStep SectionsStep();
// After the fetch: the C08 lines (dbLines) cut into the template's three bands, and the header.
ReportStep C08BandsStep();

} // namespace NotesDocumentReport
