#pragma once
#include "reportkind.h"

#ifndef Q_MOC_RUN
#include "twzkbmmemtable.h"
#endif

#include <QString>

#include <array>
#include <functional>
#include <vector>

// The steps of the one-account listing beyond the pipeline: the header table Dbf2 of the B1TK workbook,
// filled before the account is checked (also when it is then found missing) and given the totals after the
// fetch. The rules are plain functions, so that tests drive them without a window.
namespace TrialBalanceReports {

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

// The listing's steps: the header before the account check, the totals after the fetch.
std::vector<ReportStep> B1tkSteps();

} // namespace TrialBalanceReports
