// The settlement reports.
#include "kinds.h"
#include "settlementreports.h"
#include "statements.h"

namespace {

using C = Consolidated;
using H = HeadingText;
namespace S = Statements;
using namespace Kinds;

// The settlement reports print their form number too.
const std::vector<Heading> kSettlementHeadings =
    join({kSkeletonHeadings, {{"VMAU_SO", H::FormNumber, true}}});

// Settlement forms: the quarter box enabled, the catalogue's report code given to the function as pma_bc
// and, where the kind has one, the fee item or funding source of its second box as pma_dt.
ReportKind settlement(const char* formClass, ReportOutput output, std::vector<ReportVariant> variants) {
    ReportKind kind{formClass, output, Copy::S | Copy::MauSo};
    kind.boxes.quarter = QuarterBox::Enabled;
    kind.headings = kSettlementHeadings;
    kind.params = {{"pma_bc", ParamSource::CatalogueCode}, {"pma_dt", ParamSource::SecondCode}};
    kind.variants = std::move(variants);
    return kind;
}

// Part I of a settlement report: a cross-tab of its lines by classification.
ReportKind partOne(const char* formClass, StatementName function, std::vector<int> ids) {
    ReportKind kind = settlement(formClass, ReportOutput::CrossTab, {{std::move(ids)}});
    kind.dataSets = {{"pdKetQua", function},
                     {"qdKetQUa", Statements::qQtLineAmounts},
                     {"qdDTPS", Statements::qQtColumns},
                     {"qdChiTieu", Statements::qQtLines}};
    return kind;
}

// Part II of a settlement report: its rows by classification and item as P2, and the total in words.
ReportKind partTwo(const char* formClass, StatementName function, std::vector<int> ids) {
    ReportKind kind = settlement(formClass, ReportOutput::Preview, {{std::move(ids)}});
    kind.dataSets = {{"pdKetQua", function},
                     {"qdKetQua", Statements::qQtP2Lines, "P2"},
                     {"qdTongTien", Statements::qQtP2Total}};
    kind.steps = {SettlementReports::AmountInWordsStep()};
    return kind;
}

} // namespace

std::vector<ReportKind> Kinds::SettlementKinds() {
    std::vector<ReportKind> kinds;

    // B01/BCQT: a cross-tab of its lines by classification.
    ReportKind b01qt{"TB01QTFORM", ReportOutput::CrossTab};
    b01qt.dataSets = {{"pdKetQua", S::qB01QTFunction},
                      {"qdKetQUa", S::qQtLineAmounts},
                      {"qdDTPS", S::qQtColumns},
                      {"qdChiTieu", S::qQtLines}};
    b01qt.headings = kSkeletonHeadings;
    b01qt.columnListForDevelopers = true;
    b01qt.variants = {{{40020, 50020, 150030}}};
    kinds.push_back(b01qt);

    // The settlement reports of the units: parts I (cross-tabs) and II of the B01.x reports; B01.4 and B01.8
    // per fee item or other funding source, six columns a block.
    ReportKind b0p1 = partOne("TB0QTP1FORM", S::qB0QTP1Function, {150110, 150115, 150150, 150166});
    b0p1.unitCheck.box = nullptr;
    kinds.push_back(b0p1);
    ReportKind b14p1 = partOne("TB014QTP1FORM", S::qB014QTP1Function, {150140});
    b14p1.boxes.secondCode = kFeeItemBox;
    b14p1.crossFirst = b14p1.crossFurther = 6;
    kinds.push_back(b14p1);
    ReportKind b18p1 = partOne("TB018QTP1FORM", S::qB018QTP1Function, {150160});
    b18p1.boxes.secondCode = otherSourceBox("Chọn nguồn kinh phí khác");
    b18p1.crossFirst = b18p1.crossFurther = 6;
    kinds.push_back(b18p1);
    kinds.push_back(partTwo("TB0QTP2FORM", S::qB0QTP2Function, {150112, 150116, 150152, 150167}));
    ReportKind b14p2 = partTwo("TB014QTP2FORM", S::qB014QTP2Function, {150142});
    b14p2.boxes.secondCode = kFeeItemBox;
    kinds.push_back(b14p2);
    ReportKind b18p2 = partTwo("TB018QTP2FORM", S::qB018QTP2Function, {150162});
    b18p2.boxes.secondCode = otherSourceBox("Chọn Nguồn kinh phí khác");
    kinds.push_back(b18p2);

    // F01-01: the rows under their totals of funding kind, loại, khoản and item; the second variant names
    // the items as the budget index does. Any user may run it without a unit.
    ReportKind f0101 =
        settlement("TF0101QTFORM", ReportOutput::Preview,
                   {{{40022, 50022, 150032}},
                    {{40024, 50024, 150034}, 0, C::None, {{"pdKetQua", S::qF0101QTMLFunction}}}});
    f0101.copies = Copy::S;
    f0101.dataSets = {{"pdKetQua", S::qF0101QTFunction}, {"qdKetQUa", S::qF0101QTLines, "P2"}};
    f0101.headings = kSkeletonHeadings;
    f0101.unitCheck.box = nullptr;
    kinds.push_back(f0101);

    // B01.3: its lines with the three groups of funds.
    ReportKind b13 = settlement("TB013QTP1FORM", ReportOutput::Preview, {{{150130}}});
    b13.dataSets = {{"pdKetQua", S::qB013QTP1Function}, {"qdKetQUa", S::qB013QTP1Lines, "P1"}};
    kinds.push_back(b13);

    // The B06/BHXH family: each function call followed by the select of what it prepared, the second call
    // overwriting the first's lines (rDS, then P2) in the same request.
    ReportKind b06 = settlement("TB06BHFORM", ReportOutput::Preview, {{{150170}}});
    b06.dataSets = {{"pdKetQua", S::qB06BHFunction},
                    {"qdKetQua", S::qQtLineAmounts, "rDS"},
                    {"pdKetQua2", S::qB06H2Function},
                    {"qdKetQua2", S::qQtLineAmounts, "P2"}};
    kinds.push_back(b06);
    ReportKind b061 = settlement("TB061BHFORM", ReportOutput::Preview, {{{150172}}});
    b061.dataSets = {{"pdKetQua", S::qB061BHFunction},
                     {"qdKetQua", S::qQtLineAmounts, "rDS"},
                     {"pdKetQua2", S::qB061BH2Function},
                     {"qdKetQua2", S::qB061BH2Lines, "P2"}};
    kinds.push_back(b061);
    ReportKind b062 = settlement("TB062BHFORM", ReportOutput::Preview, {{{150174}}});
    b062.dataSets = {{"pdKetQua", S::qB062BHFunction}, {"qdKetQua", S::qQtLineAmounts, "rDS"}};
    kinds.push_back(b062);

    // B07: part I prepared by its function with the group sums the layout makes, part II summed straight
    // from the stored lines; both print the period twice, part I its title and object line too.
    ReportKind b071 = settlement("TB071QTFORM", ReportOutput::Preview, {{{150180}}});
    b071.dataSets = {{"pdKetQua", S::qB071QTFunction}, {"qdKetQua", S::qB071QTLines, "SODU"}};
    b071.headings = join({kBoxHeadings,
                          {{"txtTITLE1", H::Title}, {"txtTHOIGIAN1", H::Period}, {"txtDOITUONG1", H::Object}},
                          kSettlementHeadings});
    kinds.push_back(b071);
    ReportKind b072 = settlement("TB072QTFORM", ReportOutput::Preview, {{{150182}}});
    b072.copies = Copy::Caption | Copy::Title | Copy::ReportTmp | Copy::ReportTmp2 | Copy::MaBc |
                  Copy::MauSo | Copy::RId;
    b072.boxes.titleLines = 1;
    b072.dataSets = {{"qdKetQua", S::qB072QTLines, "TONGNHOM"}};
    b072.headings = join({kBoxHeadings, {{"txtTHOIGIAN1", H::Period}}, kSettlementHeadings});
    kinds.push_back(b072);
    return kinds;
}
