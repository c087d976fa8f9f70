// The per-unit listings of the settlement reports, the item listing across units and the part-I/part-II
// comparisons.
#include "kinds.h"
#include "listingreports.h"
#include "statements.h"

namespace {

using C = Consolidated;
namespace S = Statements;

} // namespace

// Each kind is finished before it is pushed, because push_back stores a copy and later changes to
// the local object would not reach the result.
std::vector<ReportKind> Kinds::ListingKinds() {
    std::vector<ReportKind> kinds;

    // The per-unit listings: every subordinate unit of one settlement report and period, narrowed to a
    // classification (and a fee item or funding source), as a workbook of the XLS folder.
    const auto perUnitListing = [](const char* formClass) {
        // Every call starts from a fresh kind, so a parameter or box added to one listing does not
        // leak into the next.
        ReportKind kind{formClass, ReportOutput::XlsxTemplate, Copy::S | Copy::MauSo | Copy::Xls};
        kind.boxes.quarter = QuarterBox::Enabled;
        kind.boxes.block = kind.boxes.unit = false;
        // perUnitHeader finds these boxes by the names txtMA_LK and txtTen_Lk; a rename here has
        // to be made there too, or the selection line loses its classification.
        kind.codeBoxes = {{"txtMA_LK", "txtTen_Lk", "lbLK", "Loại khoản", CodeCatalogue::Classifications,
                           "Chọn loại khoản", "ploai_khoan"}};
        kind.params = {{"pma_bc", ParamSource::CatalogueCode}};
        // The listing covers all subordinate units, so there is no box the user must fill before
        // it runs.
        kind.unitCheck.box = nullptr;
        kind.steps = ListingReports::PerUnitListingSteps();
        return kind;
    };
    ReportKind listing = perUnitListing("TB0QTP1KTFORM");
    // These statements serve the variants that name none of their own: 60110 runs the part-I pair,
    // while 60112 replaces it with the part-II pair.
    listing.dataSets = {{"pdKetQua", S::qListingP1Function}, {"tmp", S::qListingP1Rows, "tmp"}};
    ReportVariant socialInsurance{{60170, 60171, 60172, 60174},
                                  0,
                                  C::None,
                                  {{"pdKetQua", S::qListingB06Function}, {"tmp", S::qListingB06Rows}}};
    // boxText reads a hidden box as empty, so hiding the classification also drops it from the
    // header's selection line.
    socialInsurance.hidden = {"lbLK", "txtMA_LK", "txtTen_Lk"};
    listing.variants = {
        {{60110, 60115, 60150, 60166}},
        {{60112, 60116, 60152, 60167},
         0,
         C::None,
         {{"pdKetQua", S::qListingP2Function}, {"tmp", S::qListingP2Rows}}},
        socialInsurance,
        {{60173}, 0, C::None, {{"pdKetQua", S::qListingB061P2Function}, {"tmp", S::qListingP2Rows}}}};
    kinds.push_back(listing);
    ReportKind feeListing = perUnitListing("TB014QTP1KTFORM");
    feeListing.boxes.secondCode = kFeeItemBox;
    // Added to pma_bc from the shared base, not in place of it. The code comes from the second
    // code box set just above, whose catalogue also supplies the name in perUnitHeader.
    feeListing.params.push_back({"pma_dt", ParamSource::SecondCode});
    feeListing.dataSets = {{"pdKetQua", S::qListingB014P1Function}, {"tmp", S::qListingP1Rows, "tmp"}};
    feeListing.variants = {
        {{60140}},
        {{60142}, 0, C::None, {{"pdKetQua", S::qListingB014P2Function}, {"tmp", S::qListingP2Rows}}}};
    kinds.push_back(feeListing);
    ReportKind sourceListing = perUnitListing("TB018QTP1KTFORM");
    // The catalogue of this box decides where perUnitHeader looks up the name, and its heading
    // becomes the prefix before the code.
    sourceListing.boxes.secondCode = otherSourceBox("Chọn Nguồn kinh phí khác");
    sourceListing.params.push_back({"pma_dt", ParamSource::SecondCode});
    sourceListing.dataSets = {{"pdKetQua", S::qListingB018P1Function}, {"tmp", S::qListingP1Rows, "tmp"}};
    sourceListing.variants = {
        {{60160}},
        {{60162}, 0, C::None, {{"pdKetQua", S::qListingB018P2Function}, {"tmp", S::qListingP2Rows}}}};
    kinds.push_back(sourceListing);

    // The item listing: one expense item across the units, all funding, one funding source or one fee
    // (the fee travels as pma_nkp); the header is filled before the item is asked for.
    ReportKind items{"TF2MUCForm", ReportOutput::XlsxTemplate,
                     Copy::Caption | Copy::Title1 | Copy::Title2 | Copy::ReportTmp | Copy::MaBc | Copy::Xls};
    items.boxes.quarter = QuarterBox::Enabled;
    items.boxes.uppercaseTitles = true;
    items.boxes.block = items.boxes.unit = false;
    // Two boxes send pma_nkp, so no variant may show both: each one below hides the source box,
    // the fee box or both. A new variant has to keep to this.
    items.codeBoxes = {
        {"txtMuc", "txtTen_Muc", "Label1", "Mục", CodeCatalogue::ExpenseItems, "Chọn mục", "pmuctm"},
        {"txtMA_NKP", "txtTen_NKP", "lbNKP", "Nguồn KP", CodeCatalogue::OtherSources, "Chọn nguồn kinh phí",
         "pma_nkp"},
        {"txtMA_PLP", "txtTEN_PLP", "lbPLP", "Phí, lệ phí", CodeCatalogue::FeeItems, "Chọn phí, lệ phí",
         "pma_nkp"}};
    items.params = {{"pma_bc", ParamSource::CatalogueCode}, {"ploai_sl", ParamSource::ListingKind}};
    // The check looks at the expense item here and not at a unit, since the listing runs across
    // the units.
    items.unitCheck = {"txtMuc", "Chưa chọn mục", true, true};
    // The name tmp is also what itemTotalsStep asks for after the fetch; the totals depend on the
    // two staying equal.
    items.dataSets = {{"tmp", S::qF2MucRows, "tmp"}};
    items.steps = ListingReports::ItemListingSteps();
    ReportVariant itemsBoth{{60204, 60206, 60216}};
    // The number is sent as ploai_sl through ParamSource::ListingKind. The kinds run 1 for neither
    // box, 2 for the source and 3 for the fee, the same 2 and 3 that itemHeader tests.
    itemsBoth.listingKind = 1;
    itemsBoth.hidden = {"lbPLP", "txtMA_PLP", "txtTEN_PLP", "lbNKP", "txtMA_NKP", "txtTen_NKP"};
    ReportVariant itemsBySource{{60208}};
    itemsBySource.listingKind = 2;
    itemsBySource.hidden = {"lbPLP", "txtMA_PLP", "txtTEN_PLP"};
    ReportVariant itemsByFee{{60212}};
    itemsByFee.listingKind = 3;
    itemsByFee.hidden = {"lbNKP", "txtMA_NKP", "txtTen_NKP"};
    items.variants = {itemsBoth, itemsBySource, itemsByFee};
    kinds.push_back(items);

    // The part-I/part-II comparisons: the whole year of every unit, the report chosen in the radio group.
    const auto comparison = [](const char* formClass, StatementName rows, int id) {
        ReportKind kind{formClass, ReportOutput::XlsxTemplate, Copy::Caption | Copy::Xls};
        kind.boxes.quarter = QuarterBox::Hidden;
        kind.boxes.titleLines = 0;
        kind.boxes.block = kind.boxes.unit = false;
        // comparisonHeaderStep uses the index of the chosen button in the same Comparisons list
        // these captions come from, so button and codes cannot drift apart.
        kind.choice = {"ogBC", "Đối chiếu số kinh phí đã sử dụng",
                       ListingReports::ComparisonCaptions(formClass)};
        kind.unitCheck.box = nullptr;
        kind.dataSets = {{"tmp", rows, "tmp"}};
        kind.steps = ListingReports::ComparisonSteps();
        // One variant with a single catalogue id and nothing changed from the kind.
        kind.variants = {{{id}}};
        return kind;
    };
    // The form class also selects the list of choices: Comparisons gives the short list to
    // TDCP1_2XForm and the long one to any other name, so the spelling matters.
    kinds.push_back(comparison("TDCP1_2Form", S::qDcp12Rows, 150301));
    kinds.push_back(comparison("TDCP1_2XForm", S::qDcp12XRows, 150302));
    return kinds;
}
