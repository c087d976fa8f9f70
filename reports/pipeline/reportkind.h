#pragma once
#include "noticesentences.h"
#include "statementname.h"
#include "statementprofile.h"

#include <QString>

#include <optional>
#include <vector>

struct ReportRun;

// Which catalogue columns a report form takes from the chooser's row.
namespace Copy {
inline constexpr unsigned Caption = 1u << 0;   // form caption <- RNAME
inline constexpr unsigned Title1 = 1u << 1;    // txtTitle1 <- RTITLE
inline constexpr unsigned Title2 = 1u << 2;    // txtTitle2 <- RTITLE2
inline constexpr unsigned Title = 1u << 3;     // the single title box txtTitle <- RTITLE
inline constexpr unsigned ReportTmp = 1u << 4; // <- REPORTTMP
inline constexpr unsigned ReportTmp2 = 1u << 5;
inline constexpr unsigned MaBc = 1u << 6;  // lMA_Bc <- MAU_BC
inline constexpr unsigned MauSo = 1u << 7; // lMau_So <- MAU_SO
inline constexpr unsigned Xls = 1u << 8;   // XlsFileTmp <- XLS
inline constexpr unsigned RId = 1u << 9;
inline constexpr unsigned S = Caption | Title1 | Title2 | ReportTmp | ReportTmp2 | MaBc | RId;
inline constexpr unsigned N = Caption | ReportTmp | ReportTmp2 | MaBc | Xls | RId;
} // namespace Copy

// The consolidated settings: C sets the quarter to 0 and disables it, disables the block and unit boxes and
// hides their names; C' does the same without touching the quarter.
enum class Consolidated { None, C, CPrime };

// How a report's result reaches the user.
enum class ReportOutput {
    None,     // not in the program yet: the chooser opens nothing for its ids
    Preview,  // the layout of REPORTS filled from the data sets and previewed (printed and exported there)
    CrossTab, // the settlement cross-tab of lines, amounts and columns, paged in blocks over two layouts
    DocxTemplate, // a Word template of XLS filled from the header and the sections
    XlsxTemplate, // a workbook template of XLS filled from the header table and the data sets; no layout
};

// One statement of the report's request, in request order: the form's memory table that holds it, the
// catalogue statement it runs and the name the layout or template reads its rows by (none for the function
// call and for tables a step reads itself). A report fetched in several requests (each one transaction,
// behind its own wait dialog) numbers them: the statements of request 0 go first, then those of 1.
struct ReportDataSet {
    const char* table{};
    StatementName statement{};
    const char* dataSet = nullptr;
    int request = 0;
};

// A statement a variant runs in place of the kind's own.
struct StatementOverride {
    const char* table{};
    StatementName statement{};
};

// What the chooser sets for one catalogue id (or a few) on top of the kind.
struct ReportVariant {
    std::vector<int> ids{};
    int loaiBc = 0; // lLoai_Bc; from 10 on the report is consolidated and the boxes are not bound
    Consolidated consolidated = Consolidated::None;
    std::vector<StatementOverride> statements{};
    QString reportCode{};              // pMa_Bc: the report code the function is given
    QString contentCode{};             // lMA_ND: the content of a reconciliation
    int loaiSl = 0;                    // lLoaiSl
    int listingKind = 0;               // lLoai: the kind of an item listing
    std::vector<const char*> hidden{}; // widgets hidden (labels and boxes by object name)
};

// Which code and title boxes the dialog shows. The quarter box runs 0 to 4.
enum class QuarterBox {
    Enabled,
    Disabled,     // always 0, the whole year
    FirstQuarter, // disabled at 1
    Hidden,       // not shown; 0
};
// The third code box of the fee and other-source reports (txtMA_DT, its name in txtTen_Dt): its label, the
// catalogue it checks codes against (the settlement launchers' own choice), its pick list's caption and the
// label of its line in the object memo.
struct SecondCodeBox {
    SecondCatalogue catalogue = SecondCatalogue::None;
    const char* label = nullptr;   // "Phí, lệ phí"
    const char* caption = nullptr; // "Chọn phí, lệ phí"
    const char* heading = nullptr; // "Phí, lệ phí: "
};

struct ReportBoxes {
    QuarterBox quarter = QuarterBox::Disabled;
    int titleLines = 2;           // 0, 1 (the single title box) or 2
    bool uppercaseTitles = false; // titles typed in upper case
    bool block = true;            // block box, for administrators and developers only
    bool blockForEveryone = false;
    bool unit = true;
    bool account = false; // the account box over the chart of accounts, its pick list also when empty
    SecondCodeBox secondCode{};
};

// A spin box beyond the skeleton's, bound to a parameter of the same value.
struct ParamBox {
    const char* name{}; // object name ("spnBac")
    const char* label{};
    const char* param{}; // "pbactk"
    int minimum{};
    int maximum{};
    int value{};
};

// A code box beyond the skeleton's, its code checked against a catalogue of the data module and its name
// shown beside it; while the box is shown (a variant may hide its row) its trimmed code is bound to `param`,
// NULL when empty.
enum class CodeCatalogue { Classifications, ExpenseItems, FeeItems, OtherSources };
struct CodeBox {
    const char* name{};      // "txtMA_LK"
    const char* nameBox{};   // "txtTen_Lk"
    const char* labelName{}; // "lbLK"
    const char* label{};     // "Loại khoản"
    CodeCatalogue catalogue{};
    const char* caption{}; // the pick list's: "Chọn loại khoản"
    const char* param{};   // "ploai_khoan"
};

// A radio group (its first item chosen when the form opens); steps read the chosen item.
struct ChoiceBox {
    const char* name = nullptr; // "ogBC"; none without a name
    const char* caption = nullptr;
    std::vector<const char*> items{};
};

// When the quarter, block and unit boxes reach the statements: below variant 10 (the skeleton), always, or
// never (all three NULL).
enum class BoxBinding { ByVariant, Always, Never };

// A further parameter of the statements, bound from a typed source whatever the variant.
enum class ParamSource {
    ReportCode,      // the variant's report code (pMa_Bc), NULL when it has none
    CatalogueCode,   // the catalogue's report code (lMA_Bc), NULL when empty
    ConsolidatedOne, // 1 from variant 10 on, else NULL
    Account,         // the account box
    SecondCode,      // the fee item or other funding source box (txtMA_DT), NULL when empty
    ContentCode,     // the content of a reconciliation (lMA_ND)
    ListingKind,     // the kind of an item listing (lLoai)
};
struct ExtraParam {
    const char* name{};
    ParamSource source{};
};

// The check before anything is fetched: the box that must not be empty, the message and whether it binds
// every user (else only those who are neither administrator nor developer, and only while the box is enabled)
// and puts the focus into the box. No box: no check.
struct UnitCheck {
    const char* box = "txtMA_DV";
    const char* message = "Chưa chọn đơn vị";
    bool everyone = false;
    bool focus = false;
};

// A heading of the layout: the text an item (or a report variable) gets from the boxes and the session.
enum class HeadingText {
    Title,        // title lines in upper case, joined by CR
    Period,       // "Quí 2 năm 2025" / "Năm: 2025"
    PositionDate, // "Tại ngày 31 tháng 12 năm 2025": the day a statement of position is drawn up at
    Object, // "Khối: ..." CR "Đơn vị: ... - ..." (CR "Phí, lệ phí: ... - ..." with a second code box)
    Ten1,   // the superior body
    Ten2,   // the working unit
    Ten1Upper,
    Ten2Upper,
    FormNumber,     // lMau_So
    ChapterCode,    // system variable MCHUONG_BC
    ChapterLine,    // "Mã chương: " + MCHUONG_BC
    BudgetUserCode, // system variable MSDVSDNS
    ReportingUnit,  // "Đơn vị báo cáo: " + the working unit
    ClosingHeading, // "Số dư cuối năm" for the whole year and the fourth quarter; otherwise the layout's own
    LevelLine1, // the level lines of the working unit (system variable LOAIDVX); unset when it has none
    LevelLine2,
    LevelLine3,
};
struct Heading {
    const char* target{}; // an item of the layout, or a report variable when `variable`
    HeadingText text{};
    bool variable = false;
};

// Where a kind adds a step of its own to the accept. A step returns false to end the accept (it has told the
// user why).
enum class StepPoint {
    BeforeUnitCheck,
    AfterFetch,
    Output, // in place of the output kind's own output
};
struct ReportStep {
    StepPoint point{};
    const char* name{};
    bool (*run)(ReportRun&) = nullptr;
    std::vector<const char*> needs{}; // memory tables the step reads: the kind must have them
};

// The template of a template output (XLS folder): the DOCX (or the installation's older RTF, converted once),
// the document it fills in the output folder (a fresh name when null) and the viewer's caption.
struct TemplateFile {
    const char* name = nullptr; // null: the catalogue's XLS column
    const char* rtf = nullptr;
    const char* target = nullptr;
    const char* caption = nullptr;
};

// Where an approval notice takes its approved total from.
enum class NoticeTotal {
    TongTien,        // TONG_TIEN of qdTongTien
    TongPsAndTongLk, // TONG_PS of qdTongTien, with TONG_LK as the accumulated total
    Line09,          // the amount of the first line of tmp coded 09; 0 with a warning when there is none
};
// Which of the header's amount columns (TONG_PS, TONG_LK) print the total in figures.
enum class NoticeAmounts {
    None,
    TotalOnly,           // TONG_PS
    TotalInBoth,         // TONG_PS and TONG_LK alike
    TotalAndAccumulated, // TONG_PS the total, TONG_LK the accumulated total
};
// An approval notice (ApprovalNotices): everything the program knows of one but its template, its
// statements and its catalogue row.
struct Notice {
    NoticeTotal total = NoticeTotal::TongTien;
    NoticeAmounts amounts = NoticeAmounts::TotalInBoth;
    bool partOneCrossTab = false; // part I as the settlement cross-tab of qdF1, qdChiTieu and qdDTPS
    bool sysvarIssuer = false;    // issued by the approving body of M_TEN_CQ2 while it is set
    int fitFromRow = 0;           // the first row whose heights the fill fits; 0 for none
    // The template of XLS taken in place of the catalogue's when qdLech shows that the approved figures
    // differ from the unit's own.
    const char* differenceTemplate = nullptr;
    NoticeWording wording{};
};

// A report kind: everything the program knows of a report but its layout or template file, its statements'
// texts and its catalogue row. The chooser opens the kind of a catalogue id with the variant of that id; one
// accept pipeline (ReportPipeline) runs every kind.
struct ReportKind {
    const char* formClass{}; // the dialog's object name
    ReportOutput output = ReportOutput::None;
    unsigned copies = Copy::S;
    std::vector<ReportDataSet> dataSets{};
    std::vector<ReportVariant> variants{};
    ReportBoxes boxes{};
    std::vector<ParamBox> paramBoxes{};
    BoxBinding binding = BoxBinding::ByVariant;
    std::vector<ExtraParam> params{};
    UnitCheck unitCheck{};
    std::vector<Heading> headings{};
    std::vector<ReportStep> steps{};
    // A developer (marker file main.pas) also gets the rows of this table as this workbook in the output
    // folder.
    const char* developerTable = nullptr;
    const char* developerWorkbook = nullptr;
    // Cross-tabs: data slots of the first and of each further block; developers see the column list first.
    int crossFirst = 4;
    int crossFurther = 4;
    bool columnListForDevelopers = false;
    TemplateFile templateFile{};
    std::vector<CodeBox> codeBoxes{};
    ChoiceBox choice{};
    std::optional<Notice> notice{};

    // The memory table's statement for the variant: the variant's override, else the kind's own.
    StatementName StatementOf(const ReportDataSet& dataSet, const ReportVariant& variant) const;
};

// The memory tables the output kind reads (by name): a kind of that output must have them.
std::vector<const char*> OutputNeeds(ReportOutput output);
