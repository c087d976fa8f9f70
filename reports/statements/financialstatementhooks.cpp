#include "financialstatementhooks.h"

#include "reportform.h"
#include "reportpipeline.h"

namespace FinancialStatementHooks {

bool CashFlowFormNumber(ReportRun& run) {
    ReportForm& form = run.form;
    ReportItem* number = form.lLoai_Bc == 1 ? form.rp.item(QStringLiteral("txtMau_So")) : nullptr;
    if (!number)
        return true;
    number->text = QStringLiteral("Mẫu số B03/BCTC");
    // The layout's style of the item, made bold under a name of its own.
    const QString boldName = number->style + QStringLiteral("_B03");
    if (!form.rp.style(boldName)) {
        ReportStyle bold;
        if (const ReportStyle* base = form.rp.style(number->style))
            bold = *base;
        bold.name = boldName;
        bold.bold = true;
        form.rp.styles.push_back(bold);
    }
    number->style = boldName;
    return true;
}

} // namespace FinancialStatementHooks
