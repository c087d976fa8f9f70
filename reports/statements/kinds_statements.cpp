// The financial statements, their supplementary information and the notes documents.
#include "financialstatementhooks.h"
#include "kinds.h"
#include "notesdocumentreport.h"
#include "statements.h"

namespace {

using C = Consolidated;
using H = HeadingText;
namespace S = Statements;
using namespace Kinds;

// The statement of position prints the day it is drawn up at (VTAI_NGAY) in place of the period.
const std::vector<Heading> kStatementHeadings =
    join({kSkeletonHeadings,
          {{"txtTEN_CQ1", H::Ten1Upper}, {"txtTEN_C2", H::Ten2Upper}, {"VTAI_NGAY", H::PositionDate, true}}});

// A financial statement of tmpb01tc1 (or its own lines): its function, then the lines the layout prints as
// P1.
ReportKind statement(const char* formClass, StatementName function, StatementName lines,
                     std::vector<ReportVariant> variants) {
    ReportKind kind{formClass, ReportOutput::Preview};
    // The function must come first, as the select reads the lines it prepared. Variants replace an
    // entry by its table name, so "pdKetQua" here and in the variant lists must agree.
    kind.dataSets = {{"pdKetQua", function}, {"qdKetQUa", lines, "P1"}};
    kind.variants = std::move(variants);
    kind.headings = kStatementHeadings;
    return kind;
}

// The common base of the notes documents: a Word template as output, no quarter box and no unit
// demanded of the user. The caller still has to add the data sets, the variants and the step that
// cuts the lines and fills the header.
ReportKind notesDocument(const char* formClass, TemplateFile file) {
    ReportKind kind{formClass, ReportOutput::DocxTemplate};
    kind.boxes.quarter = QuarterBox::Hidden;
    kind.unitCheck.box = nullptr;
    kind.templateFile = file;
    return kind;
}

} // namespace

// A variant lists its catalogue ids, then its number, its consolidated setting and the statements
// it replaces. Row 40060, for example, opens TB01TCFORM as variant 3 with qB01TCDVFunction in
// place of qB01TCFunction, while the lines select stays the same.
std::vector<ReportKind> Kinds::StatementKinds() {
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
    // The kind has its own copy of the shared headings, so this addition does not reach the other
    // statements. VTEN_CQ1 takes the unit name as it is, beside the upper-case txtTEN_CQ1.
    b02.headings.push_back({"VTEN_CQ1", H::Ten1, true});
    // This must name one of the kind's data sets, here the lines select set up by statement().
    b02.developerTable = "qdKetQUa";
    b02.developerWorkbook = "B02TCTH.XLSX";
    kinds.push_back(b02);
    // Rows 150080 and 150085 run the same function and select. They differ in their variant number
    // and in the code that ends the entry.
    ReportKind b03 = statement("TB03ATCFORM", S::qB03TCFunction, S::qB01TCLines,
                               {{{150080}, 1, C::None, {}, "B03TC"},
                                {{150085}, 2, C::None, {}, "B03ATC"},
                                {{40080}, 3},
                                {{50080}, 10, C::C, {{"pdKetQua", S::qB03BTCTHFunction}}}});
    b03.headings.push_back({"VTEN_CQ1", H::Ten1, true});
    // pma_bc comes from ReportCode here but from CatalogueCode in the B04 notes below, so copying
    // this line between kinds changes what the function receives.
    b03.params = {{"pma_bc", ParamSource::ReportCode}};
    // The step belongs to the kind and so runs for each variant. It tests for variant 1 itself:
    // row 150080 gets the bold form number, while 150085, 40080 and 50080 pass through unchanged.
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
    // The second pair has table names of its own so that a variant can replace either function
    // separately. Row 50100 replaces both and keeps the two selects.
    bstt.dataSets = {{"pdKetQua", S::qB011BSTTFunction},
                     {"qdKetQua", S::qB01TCLines, "P1"},
                     {"pdKetQua2", S::qB012BSTTFunction},
                     {"qdKetQua2", S::qB01BSTT2Lines, "P2"}};
    bstt.boxes.quarter = QuarterBox::Enabled;
    // Built from the skeleton headings, not from kStatementHeadings, so the upper-case unit names
    // and VTAI_NGAY are not part of this list.
    bstt.headings = join({kSkeletonHeadings, kLevelHeadings});
    bstt.variants = {
        {{40090}},
        {{150090}},
        {{50100}, 11, C::C, {{"pdKetQua", S::qS01BTHFunction}, {"pdKetQua2", S::qB012BSTTTHFunction}}}};
    kinds.push_back(bstt);

    // The notes documents, filled from Word templates.
    ReportKind b04 =
        notesDocument("TB04TCFORM", {"b04tc.docx", "B04TC.RTF", "B04TC.DOCX", "Mẫu số B04/BCTC"});
    // SectionsStep asks for dbLines and ToTalScan by these names, so they cannot be renamed here
    // alone.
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
    // The consolidated setting does not follow from the variant number: 10 goes with C::None here
    // and with C::C in the statements above.
    b04th.variants = {{{40088}, 3, C::None, {{"pKetQua", S::qB04TCDVFunction}}},
                      {{50088}, 10, C::None, {{"pKetQua", S::qB04TCTH2Function}}}};
    kinds.push_back(b04th);
    ReportKind c08 = notesDocument("TC08FORM", {"c08.docx", "C08.RTF", "C08.DOCX", "Mẫu số C08"});
    c08.dataSets = {{"pKetQua", S::qC08Function}, {"dbLines", S::qC08Lines}};
    c08.boxes.titleLines = 0;
    c08.boxes.block = c08.boxes.unit = false;
    c08.binding = BoxBinding::Never;
    // C08 has no section list to fetch, because its step cuts the lines at fixed codes.
    c08.steps = {NotesDocumentReport::C08BandsStep()};
    c08.variants = {{{50094}, 10, C::CPrime}};
    kinds.push_back(c08);
    return kinds;
}
