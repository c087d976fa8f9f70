#pragma once
#ifndef Q_MOC_RUN
#include "twzkbmmemtable.h"
#endif

#include <QString>

#include <functional>
#include <vector>

// The one-row header table Dbf2 that the workbook templates of the listings and notices read. Its first
// twelve fields are the same in every such report (TEN_CQ2, TEN_CQX, TIEU_DE, THOI_GIAN, NLB, TEN_NLB, KTT,
// TEN_KTT, TTDV, TEN_TTDV, TIEU_DE1, TIEU_DE2); each report adds its own after them.
namespace HeaderTable {

struct Common {
    QString ten2;   // TEN_CQ2
    QString object; // TEN_CQX
    QString period; // THOI_GIAN
    QString title1; // TIEU_DE1, as it is to print
    QString title2;
    std::function<QString(const QString&)> sysvar; // the signatures, M_NLB ... M_TEN_TTDV; "" when absent
};

FieldDef Field(const char* name, ValueType type, int size = 0);
std::vector<FieldDef> CommonFields();
// The values of the common fields (TIEU_DE left empty).
TWzKbmMemTable::RowValues CommonValues(const Common& common);

} // namespace HeaderTable
