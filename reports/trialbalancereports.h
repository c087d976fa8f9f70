#pragma once
#include "reportspec.h"

#ifndef Q_MOC_RUN
#include "twzkbmmemtable.h"
#endif

#include <QString>

#include <array>
#include <functional>
#include <vector>

// The trial-balance report forms' steps beyond the skeleton: the consolidated trial balance (accounts to a
// chosen level, headings after the fetch), one account across the subordinate units into the B1TK
// workbook, and the check of the units' trial balances. The rules are plain functions, so that tests drive
// them without a window.
namespace TrialBalanceReports {

// The closing-balance column headings: "Số dư cuối năm" for the whole year or the fourth quarter, empty
// (the layout keeps its own) for the others.
QString ClosingHeading(int quarter);
// The B1TK period: "Quí 2 năm 2024", or "Năm 2024" (no colon) for the whole year.
QString B1TKPeriod(int quarter, int year);

// The amount fields of the B1TK header in their order: opening, movements, year to date, closing.
inline constexpr std::array<const char*, 8> kAmountFields = {"DU_NO1", "DU_CO1", "PS_NO",  "PS_CO",
                                                             "LK_NO",  "LK_CO",  "DU_NO2", "DU_CO2"};

struct B1TKHeader {
    QString ten2;        // the working unit
    QString blockName;   // empty without a block
    QString accountCode; // empty without an account
    QString accountName;
    int quarter = 0;
    int year = 0;
    QString title1, title2;
    std::function<QString(const QString&)> sysvar;
    std::array<Decimal, 8> totals{}; // kAmountFields
};
// The one-row header table Dbf2 of the B1TK workbook.
void FillDbf2(TWzKbmMemTable& dbf2, const B1TKHeader& header);
// The totals of the one-row totals table, NULL as 0.
std::array<Decimal, 8> Totals(const TWzKbmMemTable& qTong);

// The forms' steps (ReportSpec::setup, headings, accept).
void SetUpCdtk(ReportForm& form);
void CdtkHeadings(ReportForm& form); // none in the pipeline: the trial balance fills them after the fetch
void AcceptCdtk(ReportForm& form);
void SetUpB1tk(ReportForm& form);
void AcceptB1tk(ReportForm& form);
void SetUpCheck(ReportForm& form);
void CheckHeadings(ReportForm& form);

} // namespace TrialBalanceReports
