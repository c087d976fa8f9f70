/*
 * Adds statement parameters and layout changes that depend on the report variant or the session.
 * The hooks must run before binding, since the function parameters they append to inputs.extra are
 * read there.
 */
#include "financialstatementhooks.h"

#include "reportform.h"
#include "reportheadings.h"
#include "reportparams.h"

namespace FinancialStatementHooks {

void CashFlow(ReportForm& form, ReportBindInputs& inputs) {
    const QString code = form.property("pMa_Bc").toString().trimmed();
    inputs.extra.emplace_back("pma_bc", code.isEmpty() ? Value() : Value(code.toStdString()));
    if (form.lLoai_Bc != 1)
        return;
    ReportItem* number = form.rp.item(QStringLiteral("txtMau_So"));
    if (!number)
        return;
    number->text = QStringLiteral("Mẫu số B03/BCTC");
    // The layout's style of the item, made bold under a name of its own.
    const QString boldName = number->style + QStringLiteral("_B03");
    // The bold style is added once; a later run finds it by name.
    if (!form.rp.style(boldName)) {
        ReportStyle bold;
        // The base style is copied whole, then its name and weight are replaced, so other items
        // that use it keep their look.
        if (const ReportStyle* base = form.rp.style(number->style))
            bold = *base;
        bold.name = boldName;
        bold.bold = true;
        form.rp.styles.push_back(bold);
    }
    number->style = boldName;
}

void NetAssets(ReportForm& form, ReportBindInputs& inputs) {
    // Variants from 10 up pass 1, the others NULL.
    inputs.extra.emplace_back("ploai_bc", form.lLoai_Bc > 9 ? Value(1) : Value());
}

void SupplementaryInformation(ReportForm& form, ReportBindInputs&) {
    const ReportSession& session = form.Session;
    // A session without lookup functions yields empty texts and level 0, so the headings are still
    // written.
    const auto sysvar = [&](const char* name) {
        return session.sysvar ? session.sysvar(QString::fromLatin1(name)) : QString();
    };
    const int level = session.sysvarInt ? session.sysvarInt(QStringLiteral("LOAIDVX")) : 0;
    form.rp.SetText(QStringLiteral("txtCHUONG"), QStringLiteral("Mã chương: ") + sysvar("MCHUONG_BC"));
    for (const auto& [memo, text] :
         ReportHeadings::LevelLines(level, session.ten1, session.ten2, sysvar("TEN_DV_CAP1")))
        form.rp.SetText(memo, text);
}

} // namespace FinancialStatementHooks
