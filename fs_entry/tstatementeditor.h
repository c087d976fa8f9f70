#pragma once
#include "tbaseform.h"

#ifndef Q_MOC_RUN
#include "linepass.h"
#include "pivot.h"
#include "statementprofile.h"
#endif

#include <QModelIndex>

#include <functional>
#include <memory>

class BandedHeaderView;
class FooterBar;
class GroupedLinesModel;
class NotesSectionLayout;
class QButtonGroup;
class QTextEdit;
class QAbstractItemView;
class QLabel;
class QTableView;
class QTreeView;
class StatementCellDelegate;
class TWzClientQuery;
class TWzMemTableModel;
struct StatementChoice;

// The editor of one statement, trial balance or settlement report of one unit, maximised, over its profile's
// client query, which the opener fetched and closes afterwards. Lines come as a grid, as nested groups with
// sums for a grouped profile, or as a pivot: the template's lines with a band of amounts per ticked
// classification, the table laid out by the pivot (a local table, written back through the pivot's save
// plan). A frozen band stays at the left. The cursor stops only on lines and columns that take the focus;
// Enter in the profile's last column goes to the next line. "Tính công thức" runs the formula pass;
// "&Chấp nhận" writes the changes (a refused write shows the server's text and keeps them); leaving with
// changes not written asks "Có ghi lại không?". User-interface thread only.
class TStatementEditor : public TBaseForm {
    Q_OBJECT
public:
    // What a pivot profile's editor works on besides its table: the pivot, and the classification list its
    // columns came from (with a chk column, which the classification picker ticks).
    struct PivotSource {
        std::unique_ptr<Pivot> pivot;
        std::unique_ptr<TWzKbmMemTable> columns;
    };

    TStatementEditor(const StatementProfile& profile, TWzClientQuery& query, QWidget* parent = nullptr,
                     PivotSource pivot = {});
    ~TStatementEditor() override;

    // Fields an opener sets before showing (the trial balance's lQui is pQui); pMA_BC is the report code the
    // launcher chose, pMA_DT the fee item or funding source.
    int pQui = 0;
    QString pMA_DV, pMA_BC, pMA_NV, pMA_DT;

    // Readies the editor once its fields are set: the buttons of the chosen report code, the opening formula
    // pass (with `runPass`, when the profile runs one on opening), the cell rules on every line when the
    // profile says so. A pivot's or a line rule's opening figures are the starting point: nothing is pending.
    void Prepare(bool runPass);
    // The formula pass over the lines (with a pivot's totals and the profile's every-line cell rules). A
    // circular formula is shown and changes nothing (false); notices are listed in one message when
    // `showNotices`.
    bool TinhCongthuc(bool showNotices);
    // Writes the changes; true when the server took them. A pivot writes through its save plan in one
    // resolve: changed pairs of every line and ticked classification, missing ones added.
    virtual bool Save();
    // A pivot's bands for the ticked classifications that have none yet, at the right.
    void ShowBands();
    // Grouped: every group expanded, then those of the profile's collapse list collapsed.
    void CollapseGroups();
    // Puts the cursor on a table row, in the profile's start column.
    void GoToRow(int tableRow);

    QAbstractItemView* GrdBaseDmView() const { return view_; }
    QAbstractItemView* FrozenView() const { return frozen_; }
    BandedHeaderView* Header() const { return header_; }
    FooterBar* Footer() const { return footer_; }
    GroupedLinesModel* Groups() const { return groups_; }
    StatementCellDelegate* Delegate() const { return delegate_; }
    QPushButton* cxButton3 = nullptr;
    QPushButton* cxButton1 = nullptr;      // fetch, or take again from the reports
    QPushButton* cxButton2 = nullptr;      // workbook export
    QTextEdit* Note = nullptr;             // the profile's note under the bottom bar
    QButtonGroup* cxRadioGroup1 = nullptr; // "Mở" (0), "Thu gọn" (1)
    Pivot* GetPivot() const { return pivot_.get(); }
    // The pivot's classification list (null without a pivot).
    TWzKbmMemTable* Classifications() const { return classifications_.get(); }

    // The profile's fetch: asks, fetches behind the wait form, shows the rows when the profile says so,
    // copies them into the lines and, when the profile says so, runs the formula pass. False when nothing
    // was copied because the user said no or the fetch failed (already shown).
    bool Fetch(const FetchSpec& spec);
    // "Lấy lại số liệu từ báo cáo": after a confirmation (and the save question when there are changes not
    // written) the server takes the lines again from the units' statements; the lines are read again and the
    // formula pass runs. A refusal of the server is shown and leaves the lines as they were. False when
    // nothing was taken.
    bool Consolidate();
    // Writes the grid to a workbook: XLSX when the name ends ".xlsx" (any case), Excel 97-2003 when it ends
    // ".xls"; another name gets the extension of `xlsFormat`'s choice. Errors are shown; nothing is left
    // half-written. Returns the file written, empty on failure.
    QString ExportTo(QString fileName, bool xlsFormat = false);
    // The layout of the focused line's notes section (notes profiles only; null otherwise).
    const NotesSectionLayout* Layout() const { return layout_.get(); }

    // The table row of a view index (-1 for a group row) and back.
    int TableRow(const QModelIndex& index) const;
    QModelIndex IndexOf(int tableRow, std::string_view field) const;
    // The table row and field the cursor is on.
    int CurrentTableRow() const;
    QString CurrentField() const;

protected:
    // Runs a button of the profile; the settlement actions are left to the editors that know them.
    virtual void RunAction(const Action& action);
    // "Chuyển số đơn vị thành số phê duyệt" and its kind: the action's copies on every line (or every pivot
    // column), then the formula pass when the action asks.
    void CopyColumns(const Action& action);
    // Runs `work` with the grid's painting suspended, the cells it writes firing neither cell rules nor pass.
    void RunQuietly(const std::function<void()>& work);
    TWzClientQuery& Query() const { return query_; }
    const StatementProfile& Profile() const { return profile_; }
    // The statement choice of this editor's report, quarter, unit and second code.
    StatementChoice Choice() const;
    void StartOnFirstFocusableLine() { startOnFirstFocusableLine(); }
    void CommitOpenEditor() { commitOpenEditor(); }
    void UpdateFooter() { updateFooter(); }
    // Shows a failure's text in the error box.
    static void ShowError(const std::exception& e);

    void btChapNhanClick() override;
    void btHuyBoClick() override;
    bool FormKeyDown(QKeyEvent* event) override;
    void FormShow() override;
    void reject() override;

private:
    // The grid and the cursor (tstatementeditorgrid.cpp).
    void buildViews();
    void applyFieldDisplay();
    static BandedHeaderView* headerOf(QAbstractItemView* view);
    void applyColumns(QAbstractItemView* view, BandedHeaderView* header, bool frozenPart);
    void applyNotesLayout(int tableRow);
    const ColumnSpec* columnSpec(std::string_view field) const;
    void keepCursorOnFocusable(const QModelIndex& current, const QModelIndex& previous);
    QModelIndex nextRowIndex(const QModelIndex& from, bool down) const;
    QModelIndex focusableInRow(const QModelIndex& from, bool right) const;
    // The next (or previous) cell that takes the focus, on to the following (or preceding) lines: Tab's move.
    QModelIndex nextFocusableCell(const QModelIndex& from, bool forward) const;
    QModelIndex nextFocusableLine(const QModelIndex& from, bool down, std::string_view field) const;
    void moveTo(const QModelIndex& index);
    // The cell itself, or the nearest cell of its line that takes the focus when it does not.
    QModelIndex landingCell(const QModelIndex& index) const;
    void startOnFirstFocusableLine();
    void commitOpenEditor();
    // What is typed into an open cell is dropped, as Esc in the cell drops it.
    void dropOpenEditor();
    std::string enterColumn() const;

    // The pivot's part (tstatementeditorpivot.cpp).
    bool savePivot();
    std::string landingColumn() const;
    std::string startColumn() const;

    // The grouped shape's part (tstatementeditorgrouped.cpp).
    void addExpandChoice();

    void onCellChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void updateFooter();
    void exportClick();
    void updateEmptyNote();
    bool confirmClose();

    const StatementProfile& profile_;
    TWzClientQuery& query_;
    std::unique_ptr<Pivot> pivot_;
    std::unique_ptr<TWzKbmMemTable> classifications_;
    // The profile's columns, then a pivot's cells (shown once they have a band).
    std::vector<ColumnSpec> columns_;
    std::vector<std::pair<const Action*, QPushButton*>> buttons_;
    TWzMemTableModel* model_ = nullptr;
    GroupedLinesModel* groups_ = nullptr;
    QAbstractItemView* view_ = nullptr;
    QAbstractItemView* frozen_ = nullptr;
    QTableView* table_ = nullptr;
    QTreeView* tree_ = nullptr;
    BandedHeaderView* header_ = nullptr;
    FooterBar* footer_ = nullptr;
    StatementCellDelegate* delegate_ = nullptr;
    QLabel* emptyNote_ = nullptr;
    bool adjusting_ = false;
    bool applyingRules_ = false;
    bool programEdits_ = false; // the pass, a fetch: no cell rules or pass on each cell they write
    bool closing_ = false;
    bool positioned_ = false; // an opener chose the line
    std::unique_ptr<NotesSectionLayout> layout_;
};
