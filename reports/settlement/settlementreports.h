#pragma once
#include "reportkind.h"

#include <QString>

class Value;

// What the settlement kinds add to the pipeline.
namespace SettlementReports {

// The words of a part-II total as the report prints them: rounded to whole đồng (an empty total reads 0),
// " đồng chẵn./." for a multiple of 1000 from 1000 on, " đồng./." otherwise, negatives with "âm".
QString TotalInWords(const Value& total);

// After the fetch: VTIEN_CHU, the words of TONG_TIEN of qdTongTien.
ReportStep AmountInWordsStep();

} // namespace SettlementReports
