#pragma once
#include "reportkind.h"

#ifndef Q_MOC_RUN
#include "twzkbmmemtable.h"
#endif

#include <QString>

#include <functional>
#include <vector>

struct CrossTab;

// The approval notices on the report pipeline: the header table Dbf2 filled before the unit check; after the
// fetches the cross-tab of part I where the notice has one, the approved total in figures and words and the
// sentences; then the notice's workbook template filled into a new workbook of the output folder, its rows
// fitted and the workbook opened with the system's program. What differs between notices is their record
// (Notice, held by their kind); the rules are plain functions, so that tests drive them without a window.
// User-interface thread.
namespace ApprovalNotices {

// What the header of one notice says. Until the figures are fetched it carries no total: the words, the
// sentences and the totals are then left empty.
struct NoticeHeader {
    Notice notice{};
    QString ten2;      // the approving unit (the session's unit name)
    QString unitCode;  // the notified unit as typed
    QString unitName;  // its name in the catalogue
    QString extraName; // the funding source or fee item of the second code box, empty for all of them
    int quarter = 0;
    int year = 0;
    std::function<QString(const QString&)> sysvar; // "" when absent
    bool fetched = false;
    Value total;       // the approved total (NULL counts 0)
    Value accumulated; // the accumulated total, where the notice's total source gives one
};
// The one-row header table Dbf2 the templates read (TEN_CQ2 ... TEN_NKP).
void FillNoticeHeader(TWzKbmMemTable& dbf2, const NoticeHeader& header);

// The column list a template's column band reads, one row per column of the cross-tab: FIELD (its field in
// tmp), GROUP (the loại heading, on a group's first column only), LABEL, GROUPSIZE (columns of the group).
void FillColumnList(TWzKbmMemTable& columns, const CrossTab& crossTab);

// The amount of the first line coded 09; false when there is no such line.
bool Line09Amount(const TWzKbmMemTable& lines, Value& amount);
// Whether the approved figures differ from the unit's own (the sum of differences is not 0).
bool HasDifferences(const TWzKbmMemTable& qdLech);

// The steps a notice adds to the pipeline: the header before the unit check, the cross-tab of part I and the
// figures after the fetch, and the workbook as its output.
std::vector<ReportStep> Steps(const Notice& notice);

// Opens a produced notice; the default is the program's opener of produced files (ProducedFileOpener).
// Tests replace it.
using NoticeOpener = std::function<void(const QString& file)>;
NoticeOpener& OpenHook();

} // namespace ApprovalNotices
