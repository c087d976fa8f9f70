#pragma once
#include "statementname.h"

#include <string>
#include <vector>

// One report's launcher and editor described as data. Every statement and settlement editor is a profile
// on the same engine (formula pass, cell rules) and the same editor kit; a report differs from another only
// by what its profile says. Profiles are built once and never changed afterwards.

// The launcher dialog in front of an editor.
struct LauncherSpec {
    bool quarterEnabled = true; // the quarter spin box takes input
    bool unitBox = true;        // a subordinate-unit code box with its pick list
    bool listAdminOnly = true;  // "&Danh sách" only for administrators and developers
    StatementName listStmt{};   // lists the stored (qui, ma_dv, ten_dv) triples
};

// Server functions the launcher calls, by statement name. Every parameter the statement names among
// pma_dv2, pnam, pqui, pma_dv and pma_bc is bound from the launcher's choice and the profile's ma_bc.
struct ServerCalls {
    StatementName create{}; // makes the statement's lines exist; called at every opening
    StatementName remove{}; // deletes them
};

enum class ShapeKind { Lines, Grouped };

// How the lines are arranged on screen.
struct Shape {
    ShapeKind kind = ShapeKind::Lines;
    std::string groupField;                         // Grouped: the field whose value labels a group
    std::vector<std::string> sumColumns;            // Grouped: amounts summed on group rows and in the footer
    std::vector<std::string> footerExcludePrefixes; // a row whose code starts so stays out of the footer
    std::string footerCodeField;                    // the code those prefixes look at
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
// ByNumbering: lines without a code or with an stt as headings, other K lines shaded.
enum class ShadingRule { None, ByCode, ByNumberedHeading, KLines, ByNumbering };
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
};

// Consolidate: has the server take the lines again from the units' statements (the creation call with
// ptinh_sl 1), after a confirmation, then reads them again and runs the formula pass.
enum class ActionKind { Recompute, FetchMerge, Export, Consolidate };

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

struct Action {
    ActionKind kind = ActionKind::Recompute;
    std::string caption;
    std::string objectName;
    FetchSpec fetch;
};

enum class SaveCompletion { MessageBox, WaitNote };

struct SavePolicy {
    SaveCompletion completion = SaveCompletion::MessageBox;
    std::string errorPrefix; // put before the server's text when a save is refused
};

struct StatementProfile {
    std::string id;      // "launcher/editor" form names; also their objectNames
    std::string caption; // of both forms
    std::string maBc;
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
    std::vector<Action> actions;
    SavePolicy save;
    std::string note; // rich text (HTML) under the bottom bar; empty: none

    std::string launcherName() const { return id.substr(0, id.find('/')); }
    std::string editorName() const {
        auto slash = id.find('/');
        return slash == std::string::npos ? id : id.substr(slash + 1);
    }
};
