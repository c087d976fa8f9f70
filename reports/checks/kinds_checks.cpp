// The checks and the reconciliation of internal transactions.
#include "checkreports.h"
#include "kinds.h"
#include "statements.h"

namespace {

using C = Consolidated;
namespace S = Statements;

} // namespace

std::vector<ReportKind> Kinds::CheckKinds() {
    std::vector<ReportKind> kinds;

    // The checks: the function's rows (check 99), or the units as the master of their rows (check 107).
    ReportKind check99{"TCHECK99FORM", ReportOutput::Preview};
    check99.dataSets = {{"pdKetQua", S::qCheck99Function, "P1"}};
    check99.unitCheck.box = nullptr;
    check99.headings = join({kSkeletonHeadings, kLevelHeadings});
    check99.variants = {{{50005}, 10, C::C}};
    kinds.push_back(check99);
    ReportKind check107 = check99;
    check107.formClass = "TCHECK107FORM";
    check107.dataSets = {{"pdKetQua", S::qCheck107Function, "KQ"},
                         {"qdKetQUa", S::qCheckRows, "P1"},
                         {"qdDV", S::qCheckUnits, "DV"}};
    check107.variants = {{{150050}, 10, C::C}};
    kinds.push_back(check107);

    // The reconciliation: one title box, the whole year, the content as pma_bc and as the key of its
    // side names; the consolidated variant runs its own function.
    ReportKind dcsl{"TDCSL1FORM", ReportOutput::Preview,
                    Copy::Caption | Copy::Title1 | Copy::ReportTmp | Copy::ReportTmp2 | Copy::RId};
    dcsl.dataSets = {
        {"pdKetQua", S::qDcslFunction}, {"qdKetQUa", S::qB01TCLines, "P1"}, {"qdMa", S::qDcslSides}};
    dcsl.boxes.quarter = QuarterBox::Hidden;
    dcsl.boxes.titleLines = 1;
    dcsl.boxes.block = dcsl.boxes.unit = false;
    dcsl.binding = BoxBinding::Always;
    dcsl.params = {{"pma_bc", ParamSource::ContentCode}, {"pma_hieu", ParamSource::ContentCode}};
    dcsl.unitCheck.box = nullptr;
    dcsl.headings = join({kSkeletonHeadings, kLevelHeadings});
    dcsl.steps = {CheckReports::SideNamesStep()};
    for (int i = 0; i < 7; ++i) {
        ReportVariant v{{50110 + i}};
        v.contentCode = QStringLiteral("0%1").arg(i + 1);
        dcsl.variants.push_back(v);
    }
    ReportVariant consolidatedReconciliation{{50130}, 10, C::None, {{"pdKetQua", S::qDcsl2Function}}};
    consolidatedReconciliation.contentCode = QStringLiteral("07");
    dcsl.variants.push_back(consolidatedReconciliation);
    kinds.push_back(dcsl);
    return kinds;
}
