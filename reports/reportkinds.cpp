// Every report kind of the program, one record each: the only place where catalogue ids meet report forms.
#include "approvalnotice.h"
#include "checkreports.h"
#include "financialstatementhooks.h"
#include "listingreports.h"
#include "notesdocumentreport.h"
#include "reportkind.h"
#include "settlementreports.h"
#include "statements.h"
#include "trialbalancereports.h"

namespace {

using C = Consolidated;
using H = HeadingText;
namespace S = Statements;

std::vector<Heading> join(std::initializer_list<std::vector<Heading>> parts) {
    std::vector<Heading> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The skeleton's headings; the financial statements also print the unit names in upper case, others the
// chapter and the level lines of the working unit.
const std::vector<Heading> kVariableHeadings = {
    {"VCHUONG", H::ChapterCode, true}, {"VMA_NS", H::BudgetUserCode, true}, {"VTEN_CQ2", H::Ten2, true}};
const std::vector<Heading> kBoxHeadings = {
    {"txtTITLE", H::Title}, {"txtTHOIGIAN", H::Period}, {"txtDOITUONG", H::Object}};
const std::vector<Heading> kSkeletonHeadings = join({kBoxHeadings, kVariableHeadings});
// The statement of position prints the day it is drawn up at (VTAI_NGAY) in place of the period.
const std::vector<Heading> kStatementHeadings =
    join({kSkeletonHeadings,
          {{"txtTEN_CQ1", H::Ten1Upper}, {"txtTEN_C2", H::Ten2Upper}, {"VTAI_NGAY", H::PositionDate, true}}});
const std::vector<Heading> kLevelHeadings = {{"txtCHUONG", H::ChapterLine},
                                             {"txtTEN_CAP1", H::LevelLine1},
                                             {"txtTEN_TG1", H::LevelLine2},
                                             {"txtTEN_TG2", H::LevelLine3}};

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

const SecondCodeBox kFeeItemBox{SecondCatalogue::FeeItems, "Phí, lệ phí", "Chọn phí, lệ phí",
                                "Phí, lệ phí: "};
SecondCodeBox otherSourceBox(const char* caption) {
    return {SecondCatalogue::OtherSources, "Nguồn khác", caption, "Nguồn kinh phí khác: "};
}

// A financial statement of tmpb01tc1 (or its own lines): its function, then the lines the layout prints as
// P1.
ReportKind statement(const char* formClass, StatementName function, StatementName lines,
                     std::vector<ReportVariant> variants) {
    ReportKind kind{formClass, ReportOutput::Preview};
    kind.dataSets = {{"pdKetQua", function}, {"qdKetQUa", lines, "P1"}};
    kind.variants = std::move(variants);
    kind.headings = kStatementHeadings;
    return kind;
}

ReportKind notesDocument(const char* formClass, TemplateFile file) {
    ReportKind kind{formClass, ReportOutput::DocxTemplate};
    kind.boxes.quarter = QuarterBox::Hidden;
    kind.unitCheck.box = nullptr;
    kind.templateFile = file;
    return kind;
}

// An approval notice: its header table, fetches and workbook (ApprovalNotices); it names a unit, whoever
// runs it.
ReportKind notice(const char* formClass, int id, std::vector<ReportDataSet> dataSets) {
    ReportKind kind{formClass, ReportOutput::XlsxTemplate, Copy::N};
    kind.dataSets = std::move(dataSets);
    kind.variants = {{{id}}};
    kind.boxes.titleLines = 0;
    kind.boxes.block = false;
    kind.unitCheck.everyone = true;
    kind.steps = ApprovalNotices::Steps(ApprovalNotices::FormOf(kind));
    return kind;
}

// A notice of part I and part II of a B01.x report, the catalogue's report code (and, with a second box,
// its fee item or funding source) given to both calls.
ReportKind partsNotice(const char* formClass, int id, StatementName partOne, StatementName partTwo) {
    ReportKind kind = notice(formClass, id,
                             {{"pdF1", partOne},
                              {"qdF1", Statements::qQtLineAmounts},
                              {"qdChiTieu", Statements::qTBDQTLines},
                              {"qdDTPS", Statements::qQtColumns},
                              {"pdF2", partTwo, nullptr, 1},
                              {"tmp5", Statements::qQtP2Lines, "tmp5", 1},
                              {"qdTongTien", Statements::qQtP2Total, "qdTongTien", 1}});
    kind.params = {{"pma_bc", ParamSource::CatalogueCode}, {"pma_dt", ParamSource::SecondCode}};
    return kind;
}

ReportKind insuranceNotice(const char* formClass, int id, std::vector<ReportDataSet> dataSets) {
    ReportKind kind = notice(formClass, id, std::move(dataSets));
    kind.boxes.quarter = QuarterBox::Enabled;
    return kind;
}
const UnitCheck kReportingUnitCheck{"txtMA_DV", "Chưa chọn đơn vị báo cáo", true, true};

std::vector<ReportKind> buildKinds() {
    std::vector<ReportKind> kinds;

    // The financial statements.
    kinds.push_back(statement("TB01TCFORM", S::qB01TCFunction, S::qB01TCLines,
                              {{{150060}},
                               {{40060}, 3, C::None, {{"pdKetQua", S::qB01TCDVFunction}}},
                               {{50060}, 10, C::C, {{"pdKetQua", S::qB01TCTHFunction}}},
                               {{50105}, 15, C::C, {{"pdKetQua", S::qS02BTHFunction}}}}));
    ReportKind b02 = statement("TB02TCFORM", S::qB02TCFunction, S::qB01TCLines,
                               {{{150070}},
                                {{40070}, 3, C::None, {{"pdKetQua", S::qB02TCDVFunction}}},
                                {{50070}, 10, C::C, {{"pdKetQua", S::qB02TCTHFunction}}}});
    b02.headings.push_back({"VTEN_CQ1", H::Ten1, true});
    b02.developerTable = "qdKetQUa";
    b02.developerWorkbook = "B02TCTH.XLSX";
    kinds.push_back(b02);
    ReportKind b03 = statement("TB03ATCFORM", S::qB03TCFunction, S::qB01TCLines,
                               {{{150080}, 1, C::None, {}, "B03TC"},
                                {{150085}, 2, C::None, {}, "B03ATC"},
                                {{40080}, 3},
                                {{50080}, 10, C::C, {{"pdKetQua", S::qB03BTCTHFunction}}}});
    b03.headings.push_back({"VTEN_CQ1", H::Ten1, true});
    b03.params = {{"pma_bc", ParamSource::ReportCode}};
    b03.steps = {
        {StepPoint::AfterFetch, "B03/BCTC form number", FinancialStatementHooks::CashFlowFormNumber}};
    kinds.push_back(b03);
    ReportKind b04a = statement("TB04ATCFORM", S::qB04ATCFunction, S::qB01TCLines, {{{50090}, 10, C::C}});
    b04a.developerTable = "qdKetQUa";
    b04a.developerWorkbook = "B04ATC.XLSX";
    kinds.push_back(b04a);
    ReportKind b05 = statement("TB05TCFORM", S::qB05TCFunction, S::qB05TCLines, {{{50092}, 10, C::C}});
    b05.params = {{"ploai_bc", ParamSource::ConsolidatedOne}};
    b05.developerTable = "qdKetQUa";
    b05.developerWorkbook = "B05TC.XLSX";
    kinds.push_back(b05);

    // The supplementary information: two functions, each followed by the lines it prepared.
    ReportKind bstt{"TB01BSTTFORM", ReportOutput::Preview};
    bstt.dataSets = {{"pdKetQua", S::qB011BSTTFunction},
                     {"qdKetQua", S::qB01TCLines, "P1"},
                     {"pdKetQua2", S::qB012BSTTFunction},
                     {"qdKetQua2", S::qB01BSTT2Lines, "P2"}};
    bstt.boxes.quarter = QuarterBox::Enabled;
    bstt.headings = join({kSkeletonHeadings, kLevelHeadings});
    bstt.variants = {
        {{40090}},
        {{150090}},
        {{50100}, 11, C::C, {{"pdKetQua", S::qS01BTHFunction}, {"pdKetQua2", S::qB012BSTTTHFunction}}}};
    kinds.push_back(bstt);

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

    // The notes documents, filled from Word templates.
    ReportKind b04 =
        notesDocument("TB04TCFORM", {"b04tc.docx", "B04TC.RTF", "B04TC.DOCX", "Mẫu số B04/BCTC"});
    b04.dataSets = {
        {"pKetQua", S::qB04TCFunction}, {"ToTalScan", S::qB04TCSections}, {"dbLines", S::qB04NotesLines}};
    b04.params = {{"pma_bc", ParamSource::CatalogueCode}};
    b04.steps = {NotesDocumentReport::SectionsStep()};
    b04.variants = {{{150088}, 1}};
    kinds.push_back(b04);
    ReportKind b04th =
        notesDocument("TB04TCTHFORM", {"b04tcth.docx", "B04TCTH.RTF", "B04TCTH.DOCX", "Mẫu số B04/BCTC-HN"});
    b04th.dataSets = {{"pKetQua", S::qB04TCTH2Function},
                      {"qdKetQUa", S::qB04AllLines},
                      {"ToTalScan", S::qB04TCTHSections},
                      {"dbLines", S::qB04NotesLines}};
    b04th.boxes.block = b04th.boxes.unit = false;
    b04th.binding = BoxBinding::Never;
    b04th.steps = {NotesDocumentReport::SectionsStep()};
    b04th.developerTable = "qdKetQUa";
    b04th.developerWorkbook = "B04TCTH.XLSX";
    b04th.variants = {{{40088}, 3, C::None, {{"pKetQua", S::qB04TCDVFunction}}},
                      {{50088}, 10, C::None, {{"pKetQua", S::qB04TCTH2Function}}}};
    kinds.push_back(b04th);
    ReportKind c08 = notesDocument("TC08FORM", {"c08.docx", "C08.RTF", "C08.DOCX", "Mẫu số C08"});
    c08.dataSets = {{"pKetQua", S::qC08Function}, {"dbLines", S::qC08Lines}};
    c08.boxes.titleLines = 0;
    c08.boxes.block = c08.boxes.unit = false;
    c08.binding = BoxBinding::Never;
    c08.steps = {NotesDocumentReport::C08BandsStep()};
    c08.variants = {{{50094}, 10, C::CPrime}};
    kinds.push_back(c08);

    // The trial balances.
    ReportKind cdtk{"TCDTKForm", ReportOutput::Preview,
                    Copy::Caption | Copy::Title | Copy::ReportTmp | Copy::RId};
    cdtk.dataSets = {{"pdKetQua", S::qCDTKFunction, "rDS"}};
    cdtk.boxes.quarter = QuarterBox::Enabled;
    cdtk.boxes.titleLines = 1;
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
    ReportVariant cdtk2Variant{{150011}, 2, C::None, {{"pdKetQua", S::qCDTK2Function}}};
    cdtk2Variant.loaiSl = 1;
    cdtk.variants = {cdtkVariant, cdtk2Variant};
    kinds.push_back(cdtk);
    ReportKind b1tk{"TB1TKForm", ReportOutput::XlsxTemplate,
                    Copy::Caption | Copy::Title1 | Copy::Title2 | Copy::RId};
    b1tk.dataSets = {{"pKetQua", S::qB1TKFunction}, {"Tmp", S::qB1TKRows, "tmp"}, {"qTong", S::qB1TKTotals}};
    b1tk.boxes = {QuarterBox::Enabled, 2, true, true, true, false, true};
    b1tk.params = {{"ptk", ParamSource::Account}};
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
    check.unitCheck.box = nullptr;
    check.headings = join({{{"txtTHOIGIAN", H::Period}}, kLevelHeadings, kVariableHeadings});
    check.variants = {{{150013}}};
    kinds.push_back(check);

    // The approval notices: workbooks of XLS templates. B01.1, B01.8 and B01.4 fetch part I (a cross-tab) and
    // part II in two requests; the social-insurance notices may cover a quarter.
    ReportKind b011Notice = partsNotice("TTBDQTForm", 150016, S::qB0QTP1Function, S::qB0QTP2Function);
    b011Notice.variants.front().reportCode = QStringLiteral("B011QT");
    b011Notice.params = {{"pma_bc", ParamSource::ReportCode}};
    kinds.push_back(b011Notice);
    ReportKind b018Notice = partsNotice("TTBDQT5Form", 150017, S::qB018QTP1Function, S::qB018QTP2Function);
    b018Notice.boxes.secondCode = otherSourceBox("Chọn nguồn kinh phí khác");
    kinds.push_back(b018Notice);
    ReportKind b014Notice = partsNotice("TTBDQT6Form", 150018, S::qB014QTP1Function, S::qB014QTP2Function);
    b014Notice.boxes.secondCode = kFeeItemBox;
    kinds.push_back(b014Notice);
    kinds.push_back(notice("TTBDQT4Form", 150019,
                           {{"pdF1", S::qTBDQT4Function},
                            {"tmp", S::qTBDQT4Lines, "tmp"},
                            {"qdLech", S::qTBDQT4Difference, "qdLech"}}));
    kinds.push_back(insuranceNotice("TTBDQTB06BHForm", 150021,
                                    {{"pdF1", S::qTBDQTB06H1Function},
                                     {"tmp", S::qQtLineAmounts, "tmp"},
                                     {"pdF2", S::qTBDQTB06H2Function, nullptr, 1},
                                     {"tmp5", S::qQtLineAmounts, "tmp5", 1},
                                     {"qdTongTien", S::qTBDQTB06Total, "qdTongTien", 1}}));
    ReportKind b061Notice = insuranceNotice("TTBDQTB061BHForm", 150022,
                                            {{"pdF1", S::qTBDQTB061Function},
                                             {"tmp", S::qQtLineAmounts, "tmp"},
                                             {"pdF2", S::qTBDQTB061P2Function, nullptr, 1},
                                             {"tmp5", S::qB061BH2Lines, "tmp5", 1},
                                             {"qdTongTien", S::qTBDQTB061P2Total, "qdTongTien", 1}});
    b061Notice.unitCheck = kReportingUnitCheck;
    kinds.push_back(b061Notice);
    ReportKind b062Notice = insuranceNotice("TTBDQTB062BHForm", 150023,
                                            {{"pdF1", S::qTBDQTB062Function},
                                             {"tmp", S::qB013QTP1Lines, "tmp"},
                                             {"qdTongTien", S::qTBDQTB062Total, "qdTongTien"}});
    b062Notice.unitCheck = kReportingUnitCheck;
    kinds.push_back(b062Notice);

    // The checks, the reconciliation of internal transactions, the per-unit listings of the settlement
    // reports, the item listing across units and the part-I/part-II comparisons.
    {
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

        // The per-unit listings: every subordinate unit of one settlement report and period, narrowed to a
        // classification (and a fee item or funding source), as a workbook of the XLS folder.
        const auto perUnitListing = [](const char* formClass) {
            ReportKind kind{formClass, ReportOutput::XlsxTemplate, Copy::S | Copy::MauSo | Copy::Xls};
            kind.boxes.quarter = QuarterBox::Enabled;
            kind.boxes.block = kind.boxes.unit = false;
            kind.codeBoxes = {{"txtMA_LK", "txtTen_Lk", "lbLK", "Loại khoản", CodeCatalogue::Classifications,
                               "Chọn loại khoản", "ploai_khoan"}};
            kind.params = {{"pma_bc", ParamSource::CatalogueCode}};
            kind.unitCheck.box = nullptr;
            kind.steps = ListingReports::PerUnitListingSteps();
            return kind;
        };
        ReportKind listing = perUnitListing("TB0QTP1KTFORM");
        listing.dataSets = {{"pdKetQua", S::qListingP1Function}, {"tmp", S::qListingP1Rows, "tmp"}};
        ReportVariant socialInsurance{{60170, 60171, 60172, 60174},
                                      0,
                                      C::None,
                                      {{"pdKetQua", S::qListingB06Function}, {"tmp", S::qListingB06Rows}}};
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
        feeListing.params.push_back({"pma_dt", ParamSource::SecondCode});
        feeListing.dataSets = {{"pdKetQua", S::qListingB014P1Function}, {"tmp", S::qListingP1Rows, "tmp"}};
        feeListing.variants = {
            {{60140}},
            {{60142}, 0, C::None, {{"pdKetQua", S::qListingB014P2Function}, {"tmp", S::qListingP2Rows}}}};
        kinds.push_back(feeListing);
        ReportKind sourceListing = perUnitListing("TB018QTP1KTFORM");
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
                         Copy::Caption | Copy::Title1 | Copy::Title2 | Copy::ReportTmp | Copy::MaBc |
                             Copy::Xls};
        items.boxes.quarter = QuarterBox::Enabled;
        items.boxes.uppercaseTitles = true;
        items.boxes.block = items.boxes.unit = false;
        items.codeBoxes = {
            {"txtMuc", "txtTen_Muc", "Label1", "Mục", CodeCatalogue::ExpenseItems, "Chọn mục", "pmuctm"},
            {"txtMA_NKP", "txtTen_NKP", "lbNKP", "Nguồn KP", CodeCatalogue::OtherSources,
             "Chọn nguồn kinh phí", "pma_nkp"},
            {"txtMA_PLP", "txtTEN_PLP", "lbPLP", "Phí, lệ phí", CodeCatalogue::FeeItems, "Chọn phí, lệ phí",
             "pma_nkp"}};
        items.params = {{"pma_bc", ParamSource::CatalogueCode}, {"ploai_sl", ParamSource::ListingKind}};
        items.unitCheck = {"txtMuc", "Chưa chọn mục", true, true};
        items.dataSets = {{"tmp", S::qF2MucRows, "tmp"}};
        items.steps = ListingReports::ItemListingSteps();
        ReportVariant itemsBoth{{60204, 60206, 60216}};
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
            kind.choice = {"ogBC", "Đối chiếu số kinh phí đã sử dụng",
                           ListingReports::ComparisonCaptions(formClass)};
            kind.unitCheck.box = nullptr;
            kind.dataSets = {{"tmp", rows, "tmp"}};
            kind.steps = ListingReports::ComparisonSteps();
            kind.variants = {{{id}}};
            return kind;
        };
        kinds.push_back(comparison("TDCP1_2Form", S::qDcp12Rows, 150301));
        kinds.push_back(comparison("TDCP1_2XForm", S::qDcp12XRows, 150302));
    }
    return kinds;
}

} // namespace

StatementName ReportKind::StatementOf(const ReportDataSet& dataSet, const ReportVariant& variant) const {
    for (const StatementOverride& o : variant.statements)
        if (QLatin1String(o.table) == QLatin1String(dataSet.table))
            return o.statement;
    return dataSet.statement;
}

const std::vector<ReportKind>& ReportKinds() {
    static const std::vector<ReportKind> kinds = buildKinds();
    return kinds;
}

ReportKindMatch FindReportKind(int rid) {
    for (const ReportKind& kind : ReportKinds())
        for (const ReportVariant& variant : kind.variants)
            for (int id : variant.ids)
                if (id == rid)
                    return {&kind, &variant};
    return {};
}

std::vector<const char*> OutputNeeds(ReportOutput output) {
    if (output == ReportOutput::CrossTab)
        return {"qdKetQUa", "qdDTPS", "qdChiTieu"};
    return {};
}
