/*
 * Each button here takes ticks or amounts from a list or a fetched table, puts them into the
 * editor's pivot or its line query, and refreshes the view. RunAction hands an action to one of
 * three methods, which also work when called directly. The pivot and the query belong to the
 * running editor and are changed in place, so an open cell is committed before they are touched.
 * The transfers read their amounts from the database, which is why a save can come first.
 * Exceptions from the data calls end in ShowError, and the methods that return bool then return
 * false.
 */
#include "tsettlementeditor.h"

#include "linetransfer.h"
#include "msgbox.h"
#include "neededcatalogue.h"
#include "statementparams.h"
#include "statements.h"
#include "tthdmdf.h"
#include "tthemlkform.h"
#include "tthemmucform.h"
#include "twzgrid.h"
#include "twzmemtablemodel.h"
#include "waitnote.h"

#include <QAbstractItemView>
#include <QShortcut>
#include <QTimer>

#include <map>
#include <string_view>
#include <utility>

namespace {

// The codes of a list's ticked rows, separated by ";".
std::string tickedCodes(const TWzKbmMemTable& list) {
    // Ticked rows A and B give "A;B"; no ticks give an empty string. A null tick counts as not
    // ticked.
    std::string codes;
    const int chk = list.FieldIndex("chk");
    const int code = list.FieldIndex("ma_hieu");
    for (int r = 0; r < list.RecordCount(); ++r) {
        const auto row = list.RowAt(r);
        if (!row[chk].isNull() && row[chk].toText() == "1")
            codes += (codes.empty() ? "" : ";") + row[code].toText();
    }
    return codes;
}

// The catalogue "Thêm mục" takes its items from.
NeededCatalogue itemsOf(const Action& action) {
    // The name of the action's read statement decides. An action without one counts as expense
    // items, in step with AddItems, which then loads qdDMMUCCHI0. The null test comes first
    // because a string_view must not be made from a null pointer.
    return action.fetch.read.name && std::string_view(action.fetch.read.name) == Statements::qdDMMUCTHU0.name
               ? NeededCatalogue::RevenueItems
               : NeededCatalogue::ExpenseItems;
}

void warn(const QString& text) {
    MsgBox(MsgDefault::Ok, text, MsgType::Warning, MsgButtons::Ok);
}

// What an editor whose rows come from a catalogue at opening says when that catalogue is empty: a pivot takes
// its columns from the classifications, B06.1 part II its rows from the expense items; new ones come with the
// next opening.
QString emptyUntilReopened(NeededCatalogue catalogue) {
    return NeededCatalogues::EmptyMessage(catalogue, THDMDF().M_Nam) +
           QStringLiteral("\rHãy nhập danh mục này rồi mở lại báo cáo.");
}

// The wait note, hidden however the work ends.
class WaitNoteShown {
public:
    explicit WaitNoteShown(const QString& text) { ShowWaitNote(text); }
    ~WaitNoteShown() { HideWaitNote(); }
    // A copy's destructor would hide the note while the first object still stands for running
    // work.
    WaitNoteShown(const WaitNoteShown&) = delete;
    WaitNoteShown& operator=(const WaitNoteShown&) = delete;
};

} // namespace

void TSettlementEditor::RunAction(const Action& action) {
    // Kinds without a case here go to the base editor. The bool results are dropped on this path;
    // they serve direct callers.
    switch (action.kind) {
    case ActionKind::AddClassifications:
        AddClassifications();
        break;
    case ActionKind::CarryCumulative:
        CarryCumulative(action);
        break;
    case ActionKind::AddItems:
        AddItems(action);
        break;
    default:
        TStatementEditor::RunAction(action);
    }
}

// Lets the user tick classifications and shows the ticked ones as bands of the pivot. Without a
// pivot or a list it does nothing.
void TSettlementEditor::AddClassifications() {
    Pivot* pivot = GetPivot();
    TWzKbmMemTable* list = Classifications();
    if (!pivot || !list)
        return;
    if (list->IsEmpty()) {
        warn(emptyUntilReopened(NeededCatalogue::Classifications));
        return;
    }
    CommitOpenEditor();
    // The profile names the field whose text ColumnOf turns into a pivot column. A negative column
    // means the pivot does not have that code, and the row is passed over in both directions.
    const int key = list->FieldIndex(Profile().pivot.listKey);
    // The picker ticks the list; the pivot's ticks are what the save writes, so they go there and back.
    auto eachColumn = [&](const std::function<void(int row, int column)>& step) {
        for (int r = 0; r < list->RecordCount(); ++r)
            if (const int c = pivot->ColumnOf(list->RowAt(r)[key].toText()); c >= 0)
                step(r, c);
    };
    try {
        eachColumn([&](int row, int column) {
            // Record numbers start at 1 while RowAt counts from 0, so row 0 is record 1.
            list->SetRecNo(row + 1);
            list->Edit();
            list->SetFieldValue("chk", Value(pivot->Ticked(column) ? 1 : 0));
            list->Post();
        });
        // The loop leaves the cursor on the last row it wrote; the picker is to open at the top.
        list->First();
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    TTHEMLKForm picker(this);
    picker.setWindowTitle(QStringLiteral("Thêm loại khoản"));
    picker.ds1->SetDataSet(list);
    const bool accepted = picker.exec() == QDialog::Accepted;
    // The list outlives this dialog, so the picker's model lets go of it before the dialog is
    // destroyed.
    picker.ds1->SetDataSet(nullptr);
    // Ticks set or cleared stay, also when the picker was left: they count at the next save.
    eachColumn([&](int row, int column) {
        const Value tick = list->RowAt(row)[list->FieldIndex("chk")];
        pivot->SetTicked(column, !tick.isNull() && tick.toText() == "1");
    });
    if (!accepted)
        return;
    ShowBands();
    GrdBaseDmView()->setFocus();
}

bool TSettlementEditor::CarryCumulative(const Action& action) {
    // A pivot takes sums spread over its columns; without one, the amounts go into lines as the
    // action's transfer says.
    return GetPivot() ? carryPart1(action) : carryLines(action);
}

bool TSettlementEditor::carryPart1(const Action& action) {
    // What is carried is what was saved: a failed save stops here.
    if (!Save())
        return false;
    try {
        TWzClientQuery sums(&THDMDF().CnnPool);
        sums.SetStatement(action.fetch.fill);
        BindStatementParams(sums, Choice());
        sums.Fetch();
        // The sums are fetched completely before the pivot is touched, so a failed fetch leaves
        // its figures as they were.
        RunQuietly([&] { GetPivot()->Place(Query(), sums, "ma_lk", Profile().pivot.columnKey); });
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
    // Recomputing has to follow the placing, as the formulas work on the new sums. A false result
    // here does not take the placed sums back.
    return TinhCongthuc(false);
}

bool TSettlementEditor::carryLines(const Action& action) {
    // An action with a wholeYearOnly text needs pQui 0 and at least one row. With pQui 2 the text
    // is shown and nothing is carried, even when rows are there.
    if (!action.wholeYearOnly.empty() && (pQui != 0 || Query().IsEmpty())) {
        MsgBox(MsgDefault::Ok, QString::fromStdString(action.wholeYearOnly), MsgType::Warning,
               MsgButtons::Ok);
        return false;
    }
    // An empty text skips the question. An answer other than Yes leaves before anything is saved
    // or fetched.
    if (!action.confirm.empty() &&
        MsgBox(MsgDefault::Yes, QString::fromStdString(action.confirm), MsgType::Confirmation,
               MsgButtons::Yes | MsgButtons::No) != MsgResult::Yes)
        return false;
    // What is carried is what was saved: a failed save stops here.
    if (action.saveFirst && !Save())
        return false;
    // Needed also when saveFirst is off: the transfer writes into these rows, so a cell still open
    // must be settled before it.
    CommitOpenEditor();
    TWzClientQuery& rows = Query();
    try {
        // The amounts get a query of their own, so the editor's rows are first touched once the
        // fetch has succeeded.
        TWzClientQuery amounts(&THDMDF().CnnPool);
        amounts.SetStatement(action.fetch.fill);
        BindStatementParams(amounts, Choice());
        amounts.Fetch();
        RunQuietly([&] { LineTransfer::run(rows, amounts, action.transfer); });
        // Without writeAtOnce this method does not write the carried amounts to the database
        // itself.
        if (action.writeAtOnce)
            rows.ApplyUpdates();
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
    if (action.recompute && !TinhCongthuc(false))
        return false;
    GrdBaseDmView()->setFocus();
    StartOnFirstFocusableLine();
    return true;
}

// Lets the user tick classifications and items, then has one statement make the rows of the ticked
// pairs. Leaving the picker or a failed step gives false. OK with nothing ticked still sends the
// request, with two empty code lists.
bool TSettlementEditor::AddItems(const Action& action) {
    // Declared before the picker, because its models and the F5 handlers refer to these two
    // tables. They are new at each call, so ticks start from what the statements return.
    TWzKbmMemTable classifications, items;
    const NeededCatalogue itemCatalogue = itemsOf(action);
    try {
        classifications.SetStatement(Statements::QtClassifications);
        items.SetStatement(action.fetch.read.name ? action.fetch.read : Statements::qdDMMUCCHI0);
        BindStatementParams(classifications, Choice());
        BindStatementParams(items, Choice());
        THDMDF().qMDS.GetMultiQueryData({&classifications, &items});
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
    // Empty lists are gathered into one message, and the picker opens all the same, since F5
    // inside it is the way to fill them.
    QStringList empty;
    for (auto [list, catalogue] :
         {std::pair{&classifications, NeededCatalogue::Classifications}, std::pair{&items, itemCatalogue}})
        if (list->IsEmpty())
            empty << NeededCatalogues::EmptyMessage(catalogue, THDMDF().M_Nam);
    if (!empty.isEmpty())
        warn(empty.join(QLatin1Char('\r')) +
             QStringLiteral("\rTrong cửa sổ Thêm mục, bấm F5 ở danh sách cần nhập để mở danh mục."));
    {
        TTHEMMUCForm picker(this);
        picker.setWindowTitle(QStringLiteral("Thêm mục"));
        picker.setWindowState(picker.windowState() | Qt::WindowMaximized);
        picker.ds1->SetDataSet(&classifications);
        picker.ds2->SetDataSet(&items);
        // F5 opens the catalogue of the list the cursor is in; the list is read again afterwards.
        const auto openOnF5 = [&](QWidget* grid, TWzMemTableModel* source, TWzKbmMemTable& list,
                                  NeededCatalogue catalogue) {
            // The shortcut works while the focus is in its own grid or a child of it, so two
            // shortcuts can share the same key without becoming ambiguous.
            auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), grid, nullptr, nullptr,
                                     Qt::WidgetWithChildrenShortcut);
            connect(f5, &QShortcut::activated, &picker, [this, &picker, source, &list, catalogue] {
                NeededCatalogues::Open(catalogue, &picker);
                // The model is detached while the list's rows are replaced. It is attached again
                // even after a failed read, since readAgain handles its own exceptions.
                source->SetDataSet(nullptr);
                readAgain(list);
                source->SetDataSet(&list);
            });
        };
        openOnF5(picker.GrdLK, picker.ds1, classifications, NeededCatalogue::Classifications);
        openOnF5(picker.GrdMuc, picker.ds2, items, itemCatalogue);
        const bool accepted = picker.exec() == QDialog::Accepted;
        picker.ds1->SetDataSet(nullptr);
        picker.ds2->SetDataSet(nullptr);
        if (!accepted)
            return false;
    }
    CommitOpenEditor();
    TWzClientQuery& rows = Query();
    try {
        // The user's own changes are written first.
        rows.CheckBrowseMode();
        // The request below reads the rows again, and changes still pending at that point would be
        // lost.
        if (rows.UpdatesPending())
            rows.ApplyUpdates();
        // Every ticked pair made and the rows read again, in one request and one transaction.
        StatementChoice insert = Choice();
        // Ticks on classifications A and B and on item 1 send plk as "A;B" and pmuc as "1"; the
        // statement forms the pairs from them.
        insert.values = {{"plk", Value(tickedCodes(classifications))}, {"pmuc", Value(tickedCodes(items))}};
        TWzKbmMemTable make;
        make.SetStatement(action.fetch.fill);
        BindStatementParams(make, insert);
        // Tag 1 marks a statement that is executed and brings no rows back, so this table stays
        // closed.
        make.SetTag(1);
        // Inside the try on purpose: when the request throws, the note is gone before the catch
        // shows the error.
        WaitNoteShown note(QStringLiteral("Đang thực hiện....."));
        // The order counts: the rows are read after the new ones have been made, and so include
        // them.
        THDMDF().qMDS.GetMultiQueryData({&make, &rows});
        THDMDF().SetFldFlag(rows);
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
    CollapseGroups();
    UpdateFooter();
    GrdBaseDmView()->setFocus();
    StartOnFirstFocusableLine();
    tellWhatIsMissing();
    return true;
}

// Ticks are kept by code and not by row number, as the catalogue may have changed. If A was ticked
// and a new B now stands before it, A is ticked in its new place and B keeps what the statement
// gave it.
void TSettlementEditor::readAgain(TWzKbmMemTable& list) {
    try {
        const int code = list.FieldIndex("ma_hieu");
        const int chk = list.FieldIndex("chk");
        std::map<std::string, Value> ticks;
        for (int r = 0; r < list.RecordCount(); ++r)
            ticks[list.RowAt(r)[code].toText()] = list.RowAt(r)[chk];
        THDMDF().qMDS.GetMultiQueryData({&list});
        for (int r = 0; r < list.RecordCount(); ++r)
            if (const auto it = ticks.find(list.RowAt(r)[code].toText()); it != ticks.end()) {
                list.SetRecNo(r + 1);
                list.Edit();
                list.SetFieldValue("chk", it->second);
                list.Post();
            }
        list.First();
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TSettlementEditor::FormShow() {
    TStatementEditor::FormShow();
    // Said once the editor is on screen, over it.
    QTimer::singleShot(0, this, [this] { tellWhatIsMissing(); });
}

// Gives the first match. The pointer leads into the profile's own action list and must not be kept
// beyond the profile.
const Action* TSettlementEditor::addItemsAction() const {
    for (const Action& action : Profile().actions)
        if (action.kind == ActionKind::AddItems)
            return &action;
    return nullptr;
}

// Runs after the editor is shown and again after AddItems. A pivot can lack its classifications,
// grouped rows without a picker their expense items, and rows with a picker the sub-items under an
// item.
void TSettlementEditor::tellWhatIsMissing() {
    if (GetPivot()) {
        if (Classifications() && Classifications()->IsEmpty())
            warn(emptyUntilReopened(NeededCatalogue::Classifications));
        return;
    }
    // A query that is not open says nothing about what is missing, so no message is given.
    if (!Query().Active())
        return;
    const Action* add = addItemsAction();
    if (!add) {
        // Grouped rows without a picker are made by the launcher from the expense items: none made, none there.
        if (Profile().shape.kind == ShapeKind::Grouped && Query().IsEmpty())
            warn(emptyUntilReopened(NeededCatalogue::ExpenseItems));
        return;
    }
    if (const auto items = NeededCatalogues::ItemsWithoutSubItems(Query()); !items.empty())
        warn(NeededCatalogues::NoSubItemsMessage(items, itemsOf(*add), THDMDF().M_Nam));
}
