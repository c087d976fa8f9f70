#pragma once
#include "reportkind.h"

#include <QString>

#include <utility>

class TWzKbmMemTable;

// What the reconciliation of internal transactions adds to the pipeline: the names of the content's two
// sides on the layout (memos txtMA1 and txtMA2).
namespace CheckReports {

// The side names: the consolidated variant (lLoai_Bc 10) always names receivables and payables; otherwise
// the content catalogue's TEN_MA1 and TEN_MA2 (empty when the content is not there).
std::pair<QString, QString> SideNames(int loaiBc, const TWzKbmMemTable& sides);

// After the fetch: the side names of qdMa on the layout.
ReportStep SideNamesStep();

} // namespace CheckReports
