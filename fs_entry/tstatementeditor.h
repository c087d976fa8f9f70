#pragma once
#include "tbaseform.h"

#ifndef Q_MOC_RUN
#include "linepass.h"
#include "statementprofile.h"
#endif

#include <QModelIndex>

#include <memory>

class BandedHeaderView;
class FooterBar;
class GroupedLinesModel;
class NotesSectionLayout;
class QTextEdit;
class QAbstractItemView;
class QLabel;
class QTableView;
class QTreeView;
class StatementCellDelegate;
class TWzClientQuery;
class TWzMemTableModel;

// The editor of one statement (or trial balance) of one unit, maximised, over its profile's client query,
// which the opener fetched and closes afterwards. Lines come as a grid, or as groups with sums for a
// grouped profile; a frozen band stays at the left. The cursor stops only on lines and columns that take
// the focus; Enter in the profile's last column goes to the next line. "Tính công thức" runs the formula
// pass; "&Chấp nhận" writes the changes (a refused write shows the server's text and keeps them); leaving
// with changes not written asks "Có ghi lại không?". User-interface thread only.
class TStatementEditor : public TBaseForm {
    Q_OBJECT
public:
    TStatementEditor(const StatementProfile& profile, TWzClientQuery& query, QWidget* parent = nullptr);
    ~TStatementEditor() override;

    // Fields an opener sets before showing (the trial balance's lQui is pQui).
    int pQui = 0;
    QString pMA_DV, pMA_BC, pMA_NV;

    // The formula pass over the lines. A circular formula is shown and changes nothing (false); notices are
    // listed in one message when `showNotices`.
    bool TinhCongthuc(bool showNotices);
    // Writes the changes; true when the server took them.
    bool Save();
    // Puts the cursor on a table row, in the profile's start column.
    void GoToRow(int tableRow);

    QAbstractItemView* GrdBaseDmView() const { return view_; }
    QAbstractItemView* FrozenView() const { return frozen_; }
    BandedHeaderView* Header() const { return header_; }
    FooterBar* Footer() const { return footer_; }
    GroupedLinesModel* Groups() const { return groups_; }
    StatementCellDelegate* Delegate() const { return delegate_; }
    QPushButton* cxButton3 = nullptr;
    QPushButton* cxButton1 = nullptr; // fetch, or take again from the reports
    QPushButton* cxButton2 = nullptr; // workbook export
    QTextEdit* Note = nullptr;        // the profile's note under the bottom bar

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
    void btChapNhanClick() override;
    void btHuyBoClick() override;
    bool FormKeyDown(QKeyEvent* event) override;
    void FormShow() override;
    void reject() override;

private:
    void buildViews();
    void applyColumns(QAbstractItemView* view, BandedHeaderView* header, bool frozenPart);
    void keepCursorOnFocusable(const QModelIndex& current, const QModelIndex& previous);
    QModelIndex nextRowIndex(const QModelIndex& from, bool down) const;
    QModelIndex focusableInRow(const QModelIndex& from, bool right) const;
    QModelIndex nextFocusableLine(const QModelIndex& from, bool down, std::string_view field) const;
    void moveTo(const QModelIndex& index);
    // The cell itself, or the nearest cell of its line that takes the focus when it does not.
    QModelIndex landingCell(const QModelIndex& index) const;
    void startOnFirstFocusableLine();
    void commitOpenEditor();
    void onCellChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void updateFooter();
    void applyNotesLayout(int tableRow);
    void exportClick();
    void updateEmptyNote();
    bool confirmClose();
    std::string enterColumn() const;
    const ColumnSpec* columnSpec(std::string_view field) const;

    const StatementProfile& profile_;
    TWzClientQuery& query_;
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
