#pragma once
#include "statementname.h"

#include <string>
#include <utility>
#include <vector>

// One report's launcher and editor described as data. Every statement and settlement editor is a profile
// on the same engine (formula pass, cell rules) and the same editor kit; a report differs from another only
// by what its profile says. Profiles are built once and never changed afterwards.

// The catalogue a launcher's second code box checks its code against (the data module's query).
enum class SecondCatalogue { None, FeeItems, OtherSources };

// A second code box under the unit's (a fee item, a funding source): its code goes to pma_dt.
struct SecondCodeSpec {
    SecondCatalogue catalogue = SecondCatalogue::None;
    std::string label;
    std::string pickCaption;    // caption of its pick list
    std::string emptyOnOpen;    // "&Chấp nhận" with the box empty
    std::string emptyOnDelete;  // "&Xóa" with the box empty
    std::string listCodeHeader; // "&Danh sách": headers of ma_dt and ten_dt
    std::string listNameHeader;
};

// A tick box of the launcher whose code, followed by ",", goes into the report code when ticked (F01-01's
// kinds of funding: "01," and "02,", both ticked at first).
struct KindBox {
    std::string objectName;
    std::string caption;
    std::string code;
};

// The launcher dialog in front of an editor.
struct LauncherSpec {
    bool quarterEnabled = true; // the quarter spin box takes input
    bool unitBox = true;        // a subordinate-unit code box with its pick list
    bool listAdminOnly = true;  // "&Danh sách" only for administrators and developers
    StatementName listStmt{};   // lists the stored (qui, ma_dv, ten_dv) triples
    bool listHeaders = false; // the list shows "Quí", "Mã đơn vị", "Tên đơn vị" (and the second code's)
    SecondCodeSpec secondCode;
    // Further values of the creation call (part II makes the rows of classification 040/041).
    std::vector<std::pair<std::string, std::string>> createValues;
    // Tick boxes in a group box of this caption; their codes are the report code the editor opens and that
    // open and delete need one of (`noKind` otherwise). After "&Danh sách", `kindsStmt` (its rows' first
    // field) ticks those the chosen unit and quarter hold.
    std::string kindsCaption;
    std::vector<KindBox> kinds;
    std::string noKind;
    StatementName kindsStmt{};
};

// Server functions the launcher calls, by statement name. Every parameter the statement names among
// pma_dv2, pnam, pqui, pma_dv, pma_dt and pma_bc is bound from the launcher's choice and report code.
struct ServerCalls {
    StatementName create{}; // makes the statement's lines exist; called at every opening
    StatementName remove{}; // deletes them
};

enum class ShapeKind { Lines, Grouped, Pivot };

// One level of grouping: the field whose value forms a group, and the word put before the value in the
// group's label ("Khoản: 041"); without a word the label is the value.
struct GroupLevel {
    std::string field;
    std::string caption;
};

// How the lines are arranged on screen.
struct Shape {
    ShapeKind kind = ShapeKind::Lines;
    std::vector<GroupLevel> groups;                 // Grouped: outermost first
    std::string groupColumnCaption;                 // Grouped: header of the column the labels stand in
    int groupColumnWidth = 0;                       // Grouped: its width; 0: 150, and 50 more per inner level
    std::vector<std::string> sumColumns;            // amounts summed on group rows and in the footer
    std::vector<std::string> footerExcludePrefixes; // a row whose code starts so stays out of the footer
    std::string footerCodeField;                    // the code those prefixes look at
    // Grouped: the groups of the level whose field is `collapsedLevel` start collapsed when their value is
    // one of the codes of `collapsedGroups` (each followed by ","); "Mở" and "Thu gọn" above the grid expand
    // or collapse every group.
    std::string collapsedGroups;
    std::string collapsedLevel;
    bool expandChoice = false;
    // Grouped: every group also shows its sums in a footer row under its lines, seen while it is expanded.
    bool groupFooters = false;
};

// One amount a pivot keeps per line and column: its field suffix, its caption in the column's band, the
// column of the stored rows it goes back to, and the line field that totals it over every column.
struct PivotMeasure {
    std::string suffix;
    std::string caption;
    std::string storedField;
    std::string totalField;
};

// Pivot: the lines of a template, one band of measures per ticked classification. The lines come from
// `linesStmt`, the classifications (every one a column, ticked or not) from `columnsStmt`, the stored rows
// (one per line and classification) from `storedStmt`, written back into `storedTable` with ids from
// `newIdsStmt`.
struct PivotSpec {
    StatementName linesStmt{};
    StatementName columnsStmt{};
    StatementName storedStmt{};
    StatementName newIdsStmt{};
    std::string storedTable;
    std::string fieldPrefix = "C";
    std::vector<PivotMeasure> measures; // in band order
    std::string lineKey = "ma_ct";      // in the lines and the stored rows
    std::string columnKey = "loai_khoan";
    std::string listKey = "ma_hieu"; // of the classifications
    std::string secondKey;           // stored rows carry the launcher's second code here ("ma_dt")
    std::vector<std::string> preTicked;
    std::string bandCaption = "Khoản "; // followed by the last three characters of the code
    int amountWidth = 120;
    bool storedNullAsZero = false; // a stored empty amount is loaded (and so saved again) as 0
    // Cells named prefix + the column's 1-based position + suffix ("SL3"), as cross-tab layouts address
    // their column slots, instead of prefix + key + suffix.
    bool positionalFields = false;
};

enum class Align { Left, Centre, Right };

struct ColumnSpec {
    std::string field;
    std::string caption;            // empty: the field name shows as the header
    std::vector<std::string> bands; // band captions above the column, outermost first
    int width = 80;                 // pixels
    bool visible = true;
    bool editable = true;
    bool amount = false;     // exact decimal shown ",0;(,0)"
    bool zeroAsEmpty = true; // amounts only
    bool frozen = false;     // stays at the left while the rest scrolls
    bool focusable = true;   // false: the cursor never enters the column
    // When set, the column takes the focus only on lines whose `focusIfField` holds exactly `focusIfValue`
    // (the worksheet's sum is keyed in only where the template allows it).
    std::string focusIfField;
    std::string focusIfValue;
};

// Which lines take the focus and how they look.
// NotK: chitiet "K" lines are skipped; NotKNoStt: so are lines that carry an stt (numbered note headings).
enum class FocusRule { All, NotK, NotKNoStt };
// ByNumbering: lines without a code or with an stt as headings, other K lines shaded. KHeadings: K lines as
// headings. ByNumberedHeading: K lines numbered I to VIII, A, B or C as headings, other K lines shaded.
enum class ShadingRule { None, ByCode, ByNumberedHeading, KLines, ByNumbering, KHeadings };
enum class CaptionAlignRule { Left, CentreUncodedAnd50And80, CentreUncoded };

struct RowRules {
    FocusRule focus = FocusRule::NotK;
    ShadingRule shading = ShadingRule::None;
    CaptionAlignRule captionAlign = CaptionAlignRule::Left;
    std::string captionField = "ten_hieu";
    std::string enterFrom; // Enter in this column goes to the next focusable line's `landing` column
    std::string landing;
    std::string startColumn; // the column the editor starts in
    // When the quarter is below this, these columns refuse the focus (trial balance: LK for quarters 0–1).
    int lockBelowQuarter = 0;
    std::vector<std::string> lockedColumns;
    // The last editable column once the locked ones are out (Enter moves to the next row there).
    std::string enterFromWhenLocked;
    // The notes: the amount columns and their captions follow the section of the focused line.
    bool notesLayout = false;
    // A line whose field of this name is null is a heading: drawn so, and never focused.
    std::string headingWhenNull;
};

enum class FormulaMatch { FirstCaseFold, FirstExact, SumAll };
enum class FormulaLines { KOnly, AnyWithFormula };
enum class KWithoutFormula { Keep, Zero, Null };

// A computed column whose value, read from a named line, is the sum of other columns of that line
// (the notes' total is formed from the details, not from the named lines' totals).
struct DerivedColumn {
    std::string column;
    std::vector<std::string> from;
};

// The formula pass: which columns it computes and how a term finds its line.
struct FormulaSpec {
    bool enabled = false;
    std::vector<std::string> columns; // computed with the same terms each
    bool everyPivotColumn = false;    // instead of `columns`: every measure of every pivot column
    FormulaMatch match = FormulaMatch::FirstCaseFold;
    FormulaLines lines = FormulaLines::KOnly;
    KWithoutFormula kWithoutFormula = KWithoutFormula::Zero;
    std::vector<std::string> kColumns; // the columns the K rule sets; empty: every computed column
    bool roundTerms = false;           // each term's sum is taken to a whole number, half away from zero
    std::vector<DerivedColumn> derived;
    bool wholeTerms = true; // only terms closed by ";" count
    bool onOpen = true;     // run when the launcher opens the editor
    bool onButton = true;   // "Tính công thức"
    bool onEveryEdit = false;
    std::string codeField = "ma_hieu";
    std::string formulaField = "congthuc";
    std::string kindField = "chitiet";
    std::string orderField = "ma_ct";
};

enum class CellRuleKind { Sum, Copy, Difference };

// What an edit of a cell does to other cells of the same row.
struct CellRule {
    CellRuleKind kind = CellRuleKind::Copy;
    std::vector<std::string> triggers; // an edit of one of these fires the rule
    std::string target;
    std::vector<std::string> sources; // Sum: Σ; Copy: the first; Difference: first − the rest
    int onlyBelowQuarter = 5;         // the rule applies only while the quarter is below this
    std::vector<std::string> less{};  // Sum: subtracted from Σ sources
};

// Consolidate: has the server take the lines again from the units' statements (the creation call with
// ptinh_sl 1), after a confirmation, then reads them again and runs the formula pass.
// CopyColumns: `copies` (target, source) on every line, an empty source giving 0; on a pivot, measure
// `copies` of every column (suffixes); then the formula pass when `recompute`.
// AddClassifications, CarryCumulative, AddItems: the settlement editors' own (their editor runs them).
enum class ActionKind {
    Recompute,
    FetchMerge,
    Export,
    Consolidate,
    CopyColumns,
    AddClassifications,
    CarryCumulative,
    AddItems
};

// FetchMerge: asks, runs `fill` then `read` in one request behind the wait form, optionally shows the rows,
// copies them into the lines (FetchMergeAction) and, when `recompute`, runs the formula pass.
// With `choices`, the user picks which columns to take in the worksheet's dialog (TLayS02BTHForm) instead of
// confirming; `read` empty: `fill` returns the rows itself. The profile's cell rules run on every copied
// line.
struct FetchSpec {
    StatementName fill{};
    StatementName read{};
    std::string key;
    std::vector<std::string> columns;
    std::vector<std::string> skipKeys;
    bool browse = false;
    bool recompute = true;
    std::vector<std::vector<std::string>> choices; // columns copied per choice, in the dialog's order
    int presetChoice = 0;
};

// Fetched amounts put into the lines (LineTransfer): each fetched row finds the first line whose `lineKeys`
// equal its `rowKeys` (whole codes), and each target of that line takes the row's source, plus the line's
// own `plusOwn` when named. A later row for the same line overwrites an earlier one; a row with an empty key
// finds no line. Without any fetched row, every line takes `whenEmpty` (target, source of its own; an empty
// source gives 0) instead.
struct TransferTarget {
    std::string target;
    std::string source;
    std::string plusOwn;
};
struct TransferSpec {
    std::vector<std::string> lineKeys;
    std::vector<std::string> rowKeys;
    std::vector<TransferTarget> targets;
    std::vector<std::pair<std::string, std::string>> whenEmpty;
};

struct Action {
    Action(ActionKind kind = ActionKind::Recompute, std::string caption = {}, std::string objectName = {},
           FetchSpec fetch = {})
        : kind(kind), caption(std::move(caption)), objectName(std::move(objectName)),
          fetch(std::move(fetch)) {}

    ActionKind kind = ActionKind::Recompute;
    std::string caption;
    std::string objectName;
    // CarryCumulative, AddItems: `fill` is their statement; AddItems: `read` lists the items to pick from
    // (the top-level expense items when not named).
    FetchSpec fetch;
    std::vector<std::pair<std::string, std::string>> copies;
    bool recompute = false;
    std::vector<std::string> reportCodes; // shown only for these report codes; empty: always
    // CarryCumulative over lines (not a pivot): the fetched rows (`fetch.fill`) go in as `transfer` says,
    // after `confirm` is answered Yes (nothing asked when empty); refused with `wholeYearOnly` unless the
    // quarter is 0 (when set); after a save that succeeded when `saveFirst`; written at once without a
    // completion message when `writeAtOnce`; then the formula pass when `recompute`.
    TransferSpec transfer;
    std::string confirm;
    std::string wholeYearOnly;
    bool saveFirst = false;
    bool writeAtOnce = false;
};

enum class SaveCompletion { MessageBox, WaitNote };

struct SavePolicy {
    SaveCompletion completion = SaveCompletion::MessageBox;
    std::string errorPrefix; // put before the server's text when a save is refused
};

struct StatementProfile {
    std::string id;      // "launcher/editor" form names; also their objectNames
    std::string caption; // of both forms
    std::string maBc;    // the report code, or the default one when a command may give another
    std::vector<std::string> otherCodes; // further report codes this profile serves
    LauncherSpec launcher;
    ServerCalls calls;
    StatementName openStmt{}; // the editor's query
    std::string table;        // written back through RESOLVE
    std::string keyFields;
    Shape shape;
    std::vector<ColumnSpec> columns;
    int headerHeight = 30;  // of the column captions, in pixels
    bool wrapLines = false; // a line grows with its wrapped caption (the notes' long captions)
    RowRules rows;
    FormulaSpec formula;
    std::vector<CellRule> cellRules;
    // The cell rules also run on every line when the editor opens and after every formula pass.
    bool cellRulesOnEveryLine = false;
    PivotSpec pivot;
    std::vector<Action> actions;
    SavePolicy save;
    std::string note; // rich text (HTML) under the bottom bar; empty: none

    std::string launcherName() const { return id.substr(0, id.find('/')); }
    std::string editorName() const {
        auto slash = id.find('/');
        return slash == std::string::npos ? id : id.substr(slash + 1);
    }
};
