/*
 * Runs the editing window of one statement: it builds columns, action buttons and note from the
 * profile, then keeps cell rules, line formulas, pivot totals and footer sums in step with the
 * figures. A user's edit arrives in onCellChanged, while the program's own writes go through
 * RunQuietly, whose programEdits_ flag makes that handler return at once. Prepare completes the
 * figures after opening; Save and confirmClose decide what is written. Saving, closing, exporting
 * and computing first commit the open cell editor, so that text still being typed counts.
 */
#include "tstatementeditor.h"

#include "bandedheaderview.h"
#include "cellrules.h"
#include "columnspecs.h"
#include "dataerror.h"
#include "documentconverter.h"
#include "exportfiledialog.h"
#include "footerbar.h"
#include "gridworkbookexport.h"
#include "lineamount.h"
#include "msgbox.h"
#include "notessectionlayout.h"
#include "statementparams.h"
#include "twzclientquery.h"
#include "twzmemtablemodel.h"
#include "updatessuspended.h"
#include "waitnote.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

TStatementEditor::TStatementEditor(const StatementProfile& profile, TWzClientQuery& query, QWidget* parent,
                                   PivotSource pivot)
    : TBaseForm(parent), profile_(profile), query_(query), pivot_(std::move(pivot.pivot)),
      classifications_(std::move(pivot.columns)), columns_(profile.columns) {
    setObjectName(QString::fromStdString(profile.editorName()));
    setWindowTitle(QString::fromStdString(profile.caption));
    QFont content(QStringLiteral("DejaVu Sans"));
    content.setPixelSize(13);
    setFont(content);
    // columns_ is this editor's copy of the profile's list, so the pivot's measure columns can be
    // added without changing the profile. They are added before buildViews and start hidden.
    if (pivot_)
        for (const auto& field : pivot_->MeasureFields()) {
            ColumnSpec cell = MoneyColumn(field.c_str(), "");
            cell.width = profile.pivot.amountWidth;
            cell.visible = false;
            columns_.push_back(cell);
        }
    buildViews();
    int place = 0;
    for (const auto& action : profile_.actions) {
        auto* button = new QPushButton(QString::fromStdString(action.caption), Panel1);
        button->setObjectName(QString::fromStdString(action.objectName));
        // In a dialog Enter would press an auto-default button; here Enter moves through the grid.
        button->setAutoDefault(false);
        // place counts up so that the buttons stand in the profile's order ahead of what the bar
        // already holds.
        if (auto* bar = qobject_cast<QHBoxLayout*>(Panel1->layout()))
            bar->insertWidget(place++, button);
        if (action.objectName == "cxButton1")
            cxButton1 = button;
        else if (action.objectName == "cxButton2")
            cxButton2 = button;
        else if (action.objectName == "cxButton3")
            cxButton3 = button;
        // buttons_ and the click handlers refer to the elements of profile_.actions, so that list
        // must not change while the editor lives.
        buttons_.emplace_back(&action, button);
        connect(button, &QPushButton::clicked, this, [this, &action] { RunAction(action); });
    }
    if (profile_.shape.expandChoice)
        addExpandChoice();
    if (pivot_)
        ShowBands();
    if (!profile_.note.empty()) {
        // Under the button strip, across the whole width.
        Note = new QTextEdit(this);
        Note->setObjectName(QStringLiteral("Note"));
        Note->setReadOnly(true);
        Note->setFocusPolicy(Qt::NoFocus);
        Note->setLineWrapMode(QTextEdit::WidgetWidth);
        Note->setFixedHeight(78);
        Note->document()->setDefaultFont(QFont(QStringLiteral("Arial"), 9));
        // Kept as written: the note's double spaces are its own.
        Note->document()->setDefaultStyleSheet(QStringLiteral("p { margin: 0; white-space: pre-wrap; }"));
        Note->setHtml(QString::fromStdString(profile_.note));
        if (auto* form = qobject_cast<QVBoxLayout*>(layout()))
            form->addWidget(Note);
    }
    if (profile_.rows.notesLayout) {
        layout_ = std::make_unique<NotesSectionLayout>();
        // The connection belongs to the selection model the view has now. Giving the view another
        // model would replace it, and the layout would stop following the current line.
        connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) { applyNotesLayout(TableRow(current)); });
    }
}

void TStatementEditor::RunAction(const Action& action) {
    switch (action.kind) {
    case ActionKind::Recompute:
        // Only this explicit request shows the notices about formulas; the editor's other calls
        // compute without them.
        TinhCongthuc(true);
        break;
    case ActionKind::FetchMerge:
        Fetch(action.fetch);
        break;
    case ActionKind::Export:
        exportClick();
        break;
    case ActionKind::Consolidate:
        Consolidate();
        break;
    case ActionKind::CopyColumns:
        CopyColumns(action);
        break;
    case ActionKind::AddClassifications:
    case ActionKind::CarryCumulative:
    case ActionKind::AddItems:
        break;
    }
}

void TStatementEditor::ShowError(const std::exception& e) {
    MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
}

StatementChoice TStatementEditor::Choice() const {
    // A report code set on the editor wins over the profile's.
    return {pMA_BC.isEmpty() ? profile_.maBc : pMA_BC.toStdString(), pQui, pMA_DV, pMA_DT, {}};
}

// Runs work with the views' updates suspended and onCellChanged switched off, then sums the footer
// once. An exception passes on to the caller after the flag is restored, without a new footer.
void TStatementEditor::RunQuietly(const std::function<void()>& work) {
    // The former value is put back rather than false, so a nested run does not end the quiet of
    // the outer one.
    const bool was = programEdits_;
    programEdits_ = true;
    try {
        UpdatesSuspended quiet({view_, frozen_});
        work();
    } catch (...) {
        programEdits_ = was;
        throw;
    }
    programEdits_ = was;
    updateFooter();
}

void TStatementEditor::CopyColumns(const Action& action) {
    commitOpenEditor();
    try {
        RunQuietly([&] {
            // Without a pivot the copies name fields of the line. With one they name measure
            // suffixes, which are turned into positions and copied by CopyMeasure.
            if (!pivot_) {
                CellRules::copyEveryLine(query_, action.copies);
                return;
            }
            auto measure = [&](const std::string& suffix) {
                const auto& measures = profile_.pivot.measures;
                for (std::size_t m = 0; m < measures.size(); ++m)
                    if (measures[m].suffix == suffix)
                        return static_cast<int>(m);
                throw DataError("Không có số " + suffix + " trong bảng");
            };
            // A pair holds the target first, while CopyMeasure is given the source first.
            for (const auto& [target, source] : action.copies)
                pivot_->CopyMeasure(query_, measure(source), measure(target));
        });
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    // Reached only when the copying succeeded, and outside the quiet run, as TinhCongthuc starts
    // its own.
    if (action.recompute)
        TinhCongthuc(false);
}

void TStatementEditor::exportClick() {
    QString selected;
    const QString xlsx = QStringLiteral("Excel Workbook (*.xlsx)");
    const QString name =
        AskExportFile(this, QStringLiteral("Luu file Excel"), windowTitle(), QStringLiteral(".xlsx"),
                      {xlsx, QStringLiteral("Excel 97-2003 Workbook (*.xls)")}, &selected);
    if (name.isEmpty())
        return;
    // The chosen filter is only a proposal, as a known suffix in the file name overrides it. No
    // filter reported counts as xlsx.
    if (!ExportTo(name, !selected.isEmpty() && selected != xlsx).isEmpty())
        QMessageBox::information(this, QApplication::applicationName(),
                                 QStringLiteral("Xuat du lieu thanh cong!"));
}

// Returns the name of the file written, or an empty string once the error has been shown.
QString TStatementEditor::ExportTo(QString fileName, bool xlsFormat) {
    commitOpenEditor();
    // Only the last suffix counts, and an unknown one is kept as part of the name: "B01.xls" is
    // written as xls whatever the filter, while "bao.cao" with the xlsx filter becomes
    // "bao.cao.xlsx".
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        xlsFormat = false;
    else if (suffix == QLatin1String("xls"))
        xlsFormat = true;
    else
        fileName += xlsFormat ? QStringLiteral(".xls") : QStringLiteral(".xlsx");
    try {
        if (!xlsFormat) {
            GridWorkbookExport::Export(*model_, fileName, header_);
            return fileName;
        }
        // The older format goes through a workbook beside it, converted, then moved in whole.
        const QFileInfo target(fileName);
        // For "B01.xls" the working files are ".~B01.xlsx" and ".~B01.xls" in the target's own
        // folder, so the final rename stays within one folder.
        const QString work = target.absolutePath() + QStringLiteral("/.~") + target.completeBaseName() +
                             QStringLiteral(".xlsx");
        GridWorkbookExport::Export(*model_, work, header_);
        const QString converted = target.absolutePath() + QStringLiteral("/.~") + target.completeBaseName() +
                                  QStringLiteral(".xls");
        try {
            convert(work, converted, QStringLiteral("xls"));
        } catch (...) {
            // Both working files go, and an existing target is still untouched at this point.
            QFile::remove(work);
            QFile::remove(converted);
            throw;
        }
        QFile::remove(work);
        // QFile::rename does not overwrite, so the old file must go first; by now the converted
        // one is complete.
        QFile::remove(fileName);
        if (!QFile::rename(converted, fileName)) {
            QFile::remove(converted);
            throw WorkbookWriteError("Không ghi được tệp " + fileName.toStdString());
        }
        return fileName;
    } catch (const std::exception& e) {
        MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
        return {};
    }
}

// Qt deletes child widgets only in the base class's destructor, after this class's members are
// gone, so the views are deleted here by hand.
TStatementEditor::~TStatementEditor() {
    // The views go before the model they show.
    delete frozen_;
    delete view_;
}

bool TStatementEditor::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Closing commits an open editor, so its text is dropped first; otherwise Escape would
        // store what was being typed.
        dropOpenEditor();
        btHuyBoClick();
        return true;
    }
    QWidget* focus = QApplication::focusWidget();
    // While a cell is being edited the focus lies in an editor inside the view, hence the ancestor
    // tests.
    const bool inGrid =
        focus && (view_->isAncestorOf(focus) || focus == view_ || (frozen_ && frozen_->isAncestorOf(focus)));
    if (inGrid && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        commitOpenEditor();
        const QModelIndex current = view_->currentIndex();
        if (!current.isValid())
            return true;
        // Enter on the enter column goes straight to the next line that takes the focus. From
        // another cell it goes to the next such cell of the row, and to the next line only when
        // the row has none left.
        if (sameFieldName(CurrentField().toStdString(), enterColumn())) {
            moveTo(landingCell(nextFocusableLine(current, true, landingColumn())));
            return true;
        }
        QModelIndex next = focusableInRow(current, true);
        moveTo(next.isValid() ? next : landingCell(nextFocusableLine(current, true, landingColumn())));
        return true;
    }
    // Tab and Shift+Tab go from cell to cell that takes the figures, line after line, in a tree as in a
    // table.
    if (inGrid && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        commitOpenEditor();
        const QModelIndex current = view_->currentIndex();
        if (current.isValid())
            moveTo(nextFocusableCell(current, event->key() == Qt::Key_Tab));
        // Handled even without a current cell, so Tab does not carry the focus out of the grid.
        return true;
    }
    return TBaseForm::FormKeyDown(event);
}

void TStatementEditor::onCellChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    if (programEdits_)
        return;
    // The rules work on the query's current record, so they run only if that record is being
    // edited and is the changed row. RecNo counts from 1 and rows from 0: record 5 is row 4. While
    // applyingRules_ is set, a further change skips both rules and formulas and only refreshes the
    // footer.
    if (!applyingRules_ && !profile_.cellRules.empty() &&
        (query_.State() == DataSetState::Edit || query_.State() == DataSetState::Insert) &&
        query_.RecNo() - 1 == topLeft.row()) {
        applyingRules_ = true;
        try {
            // A change may span several columns; the rules run once for each, with its field as
            // the one that changed.
            for (int c = topLeft.column(); c <= bottomRight.column(); ++c)
                CellRules::apply(query_, profile_.cellRules,
                                 query_.FieldDefs()[static_cast<std::size_t>(c)].name, pQui);
        } catch (const std::exception& e) {
            // The error ends here, so the flag is still cleared below and the next edit is handled
            // as usual.
            MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
        }
        applyingRules_ = false;
    }
    if (profile_.formula.onEveryEdit && !applyingRules_) {
        applyingRules_ = true;
        TinhCongthuc(false);
        applyingRules_ = false;
    }
    updateFooter();
}

// Sums each footer column afresh over the whole table, so it needs no knowledge of what changed.
void TStatementEditor::updateFooter() {
    if (!footer_ || !query_.Active())
        return;
    // Negative when the table has no such field; then no line is left out by its code.
    const int code = query_.FindField(profile_.shape.footerCodeField);
    for (const auto& field : profile_.shape.sumColumns) {
        const int column = query_.FindField(field);
        if (column < 0)
            continue;
        Decimal sum;
        for (int r = 0; r < query_.RecordCount(); ++r) {
            auto row = query_.RowAt(r);
            const Value& v = row[column];
            if (v.isNull())
                continue;
            if (code >= 0 && !row[code].isNull()) {
                const std::string tk = row[code].toText();
                bool excluded = false;
                // Compares the start of the code: the prefix "00" leaves out "001" but not "100".
                // A line with a null code is always summed.
                for (const auto& prefix : profile_.shape.footerExcludePrefixes)
                    excluded = excluded || tk.rfind(prefix, 0) == 0;
                if (excluded)
                    continue;
            }
            sum += LineAmount(v);
        }
        footer_->SetText(column, QString::fromStdString(sum.toDisplay({0, true, false})));
    }
}

void TStatementEditor::updateEmptyNote() {
    // A closed query counts as empty, and is not asked for its lines.
    emptyNote_->setVisible(!query_.Active() || query_.IsEmpty());
}

// Runs the formula pass, then pivot totals, then rules for whole lines, as one quiet run. True
// also when the profile has no formulas enabled; false once an error has been shown.
bool TStatementEditor::TinhCongthuc(bool showNotices) {
    if (!profile_.formula.enabled)
        return true;
    commitOpenEditor();
    LinePass::Result result;
    try {
        RunQuietly([&] {
            if (!pivot_ || !profile_.formula.everyPivotColumn) {
                result = LinePass::run(query_, profile_.formula);
            } else {
                // A copy of the specification, so the profile keeps its own columns while this
                // pass covers every measure field of the pivot.
                FormulaSpec spec = profile_.formula;
                spec.columns = pivot_->MeasureFields();
                result = LinePass::run(query_, spec);
            }
            // Leaves only the quiet run, with totals and rules not applied; the message follows
            // below, when the views update again.
            if (!result.ok())
                return;
            // Written after the pass, so the totals are made from the figures it has just
            // computed.
            if (pivot_)
                pivot_->WriteTotals(query_);
            // Last, so the rules see both the computed lines and the totals.
            if (profile_.cellRulesOnEveryLine)
                CellRules::applyEveryLine(query_, profile_.cellRules, pQui);
        });
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
    if (!result.ok()) {
        MsgBox(MsgDefault::Ok, QString::fromStdString(result.error), MsgType::Error, MsgButtons::Ok);
        return false;
    }
    if (showNotices && !result.notices.empty()) {
        // Told without stopping the user: the totals are already computed.
        auto* note = new QMessageBox(QMessageBox::Information, kMsgCaption,
                                     QStringLiteral("Công thức của các dòng sau cần xem lại:\n") +
                                         QString::fromStdString(LinePass::noticeText(result.notices)),
                                     QMessageBox::Ok, this);
        note->setObjectName(QStringLiteral("FormulaNotices"));
        note->setModal(false);
        // The note outlives this call, so it deletes itself when closed.
        note->setAttribute(Qt::WA_DeleteOnClose);
        note->show();
    }
    return true;
}

// pMA_BC and pQui must be set before this call, as the buttons and the rules read them.
void TStatementEditor::Prepare(bool runPass) {
    for (const auto& [action, button] : buttons_) {
        const auto& codes = action->reportCodes;
        // An action without report codes belongs to every report and keeps its button.
        if (!codes.empty() && std::find(codes.begin(), codes.end(), pMA_BC.toStdString()) == codes.end())
            button->hide();
    }
    // TinhCongthuc applies the whole-line rules itself, so the other branch runs them only when no
    // pass is made.
    if (runPass && profile_.formula.enabled && profile_.formula.onOpen) {
        TinhCongthuc(false);
    } else if (profile_.cellRulesOnEveryLine) {
        try {
            RunQuietly([&] { CellRules::applyEveryLine(query_, profile_.cellRules, pQui); });
        } catch (const std::exception& e) {
            ShowError(e);
        }
    }
    // What the opening computed only completes what was read: there is nothing to write yet.
    if ((pivot_ || profile_.cellRulesOnEveryLine) && query_.Active())
        query_.CommitUpdates();
}

bool TStatementEditor::Save() {
    commitOpenEditor();
    if (pivot_)
        return savePivot();
    // Noted before the write, so the cursor can be put back on the same cell afterwards.
    const int row = CurrentTableRow();
    const QString field = CurrentField();
    try {
        // Inside the try, so a line refused here is reported like a failed write.
        query_.CheckBrowseMode();
        // An empty table counts as saved, without a write and without the completion message.
        if (query_.IsEmpty())
            return true;
        query_.ApplyUpdates();
    } catch (const std::exception& e) {
        const QString text = QString::fromStdString(e.what());
        MsgBox(MsgDefault::Ok,
               profile_.save.errorPrefix.empty() ? text
                                                 : QString::fromStdString(profile_.save.errorPrefix) + text,
               MsgType::Error, MsgButtons::Ok);
        return false;
    }
    // The row is negative when no line was current; then the cursor is left alone.
    if (row >= 0)
        moveTo(IndexOf(row, field.toStdString()));
    if (profile_.save.completion == SaveCompletion::WaitNote) {
        ShowWaitNote(QStringLiteral("Đã thực hiện xong"));
        QElapsedTimer shown;
        shown.start();
        // Keeps the note up for about 300 ms while events are still handled, so the window goes on
        // painting. User input is handled as well during this time.
        while (shown.elapsed() < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        HideWaitNote();
    } else {
        MsgBox(MsgDefault::Ok, QStringLiteral("Đã thực hiện xong"), MsgType::Warning, MsgButtons::Ok);
    }
    return true;
}

void TStatementEditor::btChapNhanClick() {
    Save();
}

void TStatementEditor::btHuyBoClick() {
    reject();
}

// Answers whether the editor may close. Yes closes only if the save succeeds, No throws the
// changes away, and Cancel keeps the editor open.
bool TStatementEditor::confirmClose() {
    commitOpenEditor();
    if (!query_.Active() || !query_.UpdatesPending())
        return true;
    const int answer = MsgBox(MsgDefault::Yes, QStringLiteral("Có ghi lại không?"), MsgType::Confirmation,
                              MsgButtons::Yes | MsgButtons::No | MsgButtons::Cancel);
    if (answer == MsgResult::Yes)
        return Save();
    if (answer == MsgResult::No) {
        // A record still in edit is cancelled before the changes already held by the query are
        // undone.
        if (query_.State() == DataSetState::Edit || query_.State() == DataSetState::Insert)
            query_.Cancel();
        query_.CancelUpdates();
        return true;
    }
    return false;
}

void TStatementEditor::reject() {
    if (closing_)
        return;
    // The question and the save both let events through, so a second request to close can arrive
    // meanwhile; the flag makes it return at once instead of asking twice.
    closing_ = true;
    const bool leave = confirmClose();
    closing_ = false;
    if (leave)
        TBaseForm::reject();
}

void TStatementEditor::FormShow() {
    TBaseForm::FormShow();
    // Laid out now: an editor opened on a line the tree has not placed yet would be hidden at once.
    for (QAbstractItemView* v : {view_, frozen_})
        if (auto* t = qobject_cast<QTreeView*>(v)) {
            t->expandAll();
            t->doItemsLayout();
        }
    // After the expansion above, which would open these groups again.
    if (!profile_.shape.collapsedGroups.empty())
        CollapseGroups();
    view_->setFocus();
    // A position set before showing is kept, and moving to it again applies it to the finished
    // layout. Otherwise the cursor starts on the first line that takes the focus.
    if (positioned_ && view_->currentIndex().isValid()) {
        moveTo(view_->currentIndex());
        return;
    }
    startOnFirstFocusableLine();
}
