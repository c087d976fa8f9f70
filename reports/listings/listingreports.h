#pragma once
#include "reportkind.h"

#ifndef Q_MOC_RUN
#include "twzkbmmemtable.h"
#endif

#include <QString>

#include <array>
#include <functional>
#include <vector>

// The steps of the Excel listings beyond the pipeline: the per-unit listings of the settlement reports, the
// item listing across units and the part-I/part-II comparisons. Each fills the one-record header table Dbf2
// before anything is checked, writes the filled workbook into the output folder, fits its row heights from a
// row of its own and opens it with the system's program. The rules are plain functions that tests drive.
namespace ListingReports {

// The header record: one set of fields for every listing; the template shows what it needs.
struct ListingHeader {
    QString tenCq2;
    QString tenCqx;
    QString period;
    std::array<QString, 6> signatures{}; // NLB, TEN_NLB, KTT, TEN_KTT, TTDV, TEN_TTDV
    QString title1, title2;              // as typed; the header holds them in upper case
    QString tenNkp;
    QString tenLk;
    Decimal totalPs, totalLk;
};
void FillDbf2(TWzKbmMemTable& dbf2, const ListingHeader& header);

// The selection line of a per-unit listing: "Loại khoản: " + the classification's name when a code is
// given, and the fee item or funding source (prefix + code + " - " + name) after a CR LF.
QString SelectionText(const QString& classificationCode, const QString& classificationName,
                      const QString& prefix, const QString& secondCode, const QString& secondName);

// The totals of the item listing, summed over its rows (SO_PS, SO_LK; NULL as 0).
std::array<Decimal, 2> ItemTotals(const TWzKbmMemTable& rows);

// One item of a comparison's radio group and what it sends.
struct Comparison {
    const char* caption;
    const char* reportCode; // pma_bc
    int family;             // ploai_bc
    const char* lineCode;   // pma_hieu
    const char* reportName; // TEN_CQ2
};
// The items of the comparison form `formClass` (TDCP1_2Form, TDCP1_2XForm).
const std::vector<Comparison>& Comparisons(const char* formClass);
// Their captions, for the radio group.
std::vector<const char*> ComparisonCaptions(const char* formClass);

// The steps of each kind.
std::vector<ReportStep> PerUnitListingSteps();
std::vector<ReportStep> ItemListingSteps();
std::vector<ReportStep> ComparisonSteps();

// Opens a produced workbook: the program's opener of produced files (ProducedFileOpener); tests replace it.
using WorkbookOpener = std::function<void(const QString& file)>;
WorkbookOpener& OpenHook();

} // namespace ListingReports
