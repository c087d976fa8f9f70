#pragma once

struct ReportRun;

// What the financial-statement kinds add to the pipeline.
namespace FinancialStatementHooks {

// After the fetch: the B03/BCTC variant (variant 1) prints its form number in bold.
bool CashFlowFormNumber(ReportRun& run);

} // namespace FinancialStatementHooks
