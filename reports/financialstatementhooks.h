#pragma once

class ReportForm;
struct ReportBindInputs;

// What the financial-statement forms add to the report dialog before their statements are bound.
namespace FinancialStatementHooks {

// B03/BCTC and B03a/BCTC: the report code of the dispatch ("pMa_Bc") goes to the function, NULL without
// one; the B03/BCTC variant prints its form number in bold.
void CashFlow(ReportForm& form, ReportBindInputs& inputs);

// B05/BCTC: the consolidated variants ask the function for the consolidation (ploai_bc = 1).
void NetAssets(ReportForm& form, ReportBindInputs& inputs);

// B01/BSTT: the skeleton's headings add the chapter line and the level lines of the working unit.
void SupplementaryInformation(ReportForm& form, ReportBindInputs& inputs);

} // namespace FinancialStatementHooks
