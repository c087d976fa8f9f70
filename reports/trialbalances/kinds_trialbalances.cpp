// The trial balances and their check.
#include "kinds.h"
#include "statements.h"
#include "trialbalancereports.h"

namespace {

using C = Consolidated;
using H = HeadingText;
namespace S = Statements;

} // namespace

// Describes the reports of this group as data: output kind, data sets with their queries, boxes,
// headings and the variants that select them by number. The records are returned by value, so a
// caller's changes do not reach a later call.
std::vector<ReportKind> Kinds::TrialBalanceKinds() {
    std::vector<ReportKind> kinds;

    // The trial balances.
    ReportKind cdtk{"TCDTKForm", ReportOutput::Preview,
                    Copy::Caption | Copy::Title | Copy::ReportTmp | Copy::RId};
    cdtk.dataSets = {{"pdKetQua", S::qCDTKFunction, "rDS"}};
    cdtk.boxes.quarter = QuarterBox::Enabled;
    cdtk.boxes.titleLines = 1;
    // Range 1 to 12 with 5 at the start; the chosen level is bound to the query as pbactk.
    cdtk.paramBoxes = {{"spnBac", "In tài khoản đến bậc", "pbactk", 1, 12, 5}};
    cdtk.binding = BoxBinding::Always;
    cdtk.headings = join({kBoxHeadings,
                          {{"hDUCUOI1", H::ClosingHeading},
                           {"hDUCUOI2", H::ClosingHeading},
                           {"txtTlTen_Cq2", H::ReportingUnit},
                           {"txtTlChuong", H::ChapterLine}},
                          kVariableHeadings});
    ReportVariant cdtkVariant{{20010, 150010, 150012}, 2};
    cdtkVariant.loaiSl = 1;
    // Number 150011 keeps the data set name pdKetQua but names another query for it, so the
    // headings and boxes above serve both variants.
    ReportVariant cdtk2Variant{{150011}, 2, C::None, {{"pdKetQua", S::qCDTK2Function}}};
    cdtk2Variant.loaiSl = 1;
    cdtk.variants = {cdtkVariant, cdtk2Variant};
    kinds.push_back(cdtk);
    ReportKind b1tk{"TB1TKForm", ReportOutput::XlsxTemplate,
                    Copy::Caption | Copy::Title1 | Copy::Title2 | Copy::RId};
    // The name qTong must match the one the "B1TK totals" step asks for. It has no third entry as
    // Tmp has, because its figures reach the workbook through the header table.
    b1tk.dataSets = {{"pKetQua", S::qB1TKFunction}, {"Tmp", S::qB1TKRows, "tmp"}, {"qTong", S::qB1TKTotals}};
    b1tk.boxes = {QuarterBox::Enabled, 2, true, true, true, false, true};
    b1tk.params = {{"ptk", ParamSource::Account}};
    // The check is pointed at the account box in place of a unit box, with its own message for a
    // missing account.
    b1tk.unitCheck = {"txtMA_DV2", "Chưa chọn tài khoản", true, true};
    b1tk.steps = TrialBalanceReports::B1tkSteps();
    b1tk.templateFile.name = "B1TK.XLSX";
    b1tk.variants = {{{150270}}};
    kinds.push_back(b1tk);
    ReportKind check{"TCHECK_CDTK2FORM", ReportOutput::Preview, Copy::Caption | Copy::ReportTmp | Copy::RId};
    check.dataSets = {{"pdKetQua", S::qCheckCDTK2Function, "rDS"}};
    check.boxes.quarter = QuarterBox::FirstQuarter;
    check.boxes.titleLines = 0;
    check.boxes.block = check.boxes.unit = false;
    // Both the block and unit boxes are off, so there is no box for the check to look at.
    check.unitCheck.box = nullptr;
    check.headings = join({{{"txtTHOIGIAN", H::Period}}, kLevelHeadings, kVariableHeadings});
    check.variants = {{{150013}}};
    kinds.push_back(check);
    return kinds;
}
