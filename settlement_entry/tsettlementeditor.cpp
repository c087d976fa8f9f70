#include "tsettlementeditor.h"

#include "linetransfer.h"
#include "msgbox.h"
#include "statementparams.h"
#include "statements.h"
#include "tthdmdf.h"
#include "tthemlkform.h"
#include "tthemmucform.h"
#include "twzmemtablemodel.h"
#include "waitnote.h"

#include <QAbstractItemView>

namespace {

// The codes of a list's ticked rows, separated by ";".
std::string tickedCodes(const TWzKbmMemTable& list) {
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

// The wait note, hidden however the work ends.
class WaitNoteShown {
public:
    explicit WaitNoteShown(const QString& text) { ShowWaitNote(text); }
    ~WaitNoteShown() { HideWaitNote(); }
    WaitNoteShown(const WaitNoteShown&) = delete;
    WaitNoteShown& operator=(const WaitNoteShown&) = delete;
};

} // namespace

void TSettlementEditor::RunAction(const Action& action) {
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

void TSettlementEditor::AddClassifications() {
    Pivot* pivot = GetPivot();
    TWzKbmMemTable* list = Classifications();
    if (!pivot || !list)
        return;
    CommitOpenEditor();
    const int key = list->FieldIndex(Profile().pivot.listKey);
    // The picker ticks the list; the pivot's ticks are what the save writes, so they go there and back.
    auto eachColumn = [&](const std::function<void(int row, int column)>& step) {
        for (int r = 0; r < list->RecordCount(); ++r)
            if (const int c = pivot->ColumnOf(list->RowAt(r)[key].toText()); c >= 0)
                step(r, c);
    };
    try {
        eachColumn([&](int row, int column) {
            list->SetRecNo(row + 1);
            list->Edit();
            list->SetFieldValue("chk", Value(pivot->Ticked(column) ? 1 : 0));
            list->Post();
        });
        list->First();
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    TTHEMLKForm picker(this);
    picker.setWindowTitle(QStringLiteral("Thêm loại khoản"));
    picker.ds1->SetDataSet(list);
    const bool accepted = picker.exec() == QDialog::Accepted;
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
        RunQuietly([&] { GetPivot()->Place(Query(), sums, "ma_lk", Profile().pivot.columnKey); });
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
    return TinhCongthuc(false);
}

bool TSettlementEditor::carryLines(const Action& action) {
    if (!action.wholeYearOnly.empty() && (pQui != 0 || Query().IsEmpty())) {
        MsgBox(MsgDefault::Ok, QString::fromStdString(action.wholeYearOnly), MsgType::Warning,
               MsgButtons::Ok);
        return false;
    }
    if (!action.confirm.empty() &&
        MsgBox(MsgDefault::Yes, QString::fromStdString(action.confirm), MsgType::Confirmation,
               MsgButtons::Yes | MsgButtons::No) != MsgResult::Yes)
        return false;
    // What is carried is what was saved: a failed save stops here.
    if (action.saveFirst && !Save())
        return false;
    CommitOpenEditor();
    TWzClientQuery& rows = Query();
    try {
        TWzClientQuery amounts(&THDMDF().CnnPool);
        amounts.SetStatement(action.fetch.fill);
        BindStatementParams(amounts, Choice());
        amounts.Fetch();
        RunQuietly([&] { LineTransfer::run(rows, amounts, action.transfer); });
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

bool TSettlementEditor::AddItems(const Action& action) {
    TWzKbmMemTable classifications, items;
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
    {
        TTHEMMUCForm picker(this);
        picker.setWindowTitle(QStringLiteral("Thêm mục"));
        picker.setWindowState(picker.windowState() | Qt::WindowMaximized);
        picker.ds1->SetDataSet(&classifications);
        picker.ds2->SetDataSet(&items);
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
        if (rows.UpdatesPending())
            rows.ApplyUpdates();
        // Every ticked pair made and the rows read again, in one request and one transaction.
        StatementChoice insert = Choice();
        insert.values = {{"plk", Value(tickedCodes(classifications))}, {"pmuc", Value(tickedCodes(items))}};
        TWzKbmMemTable make;
        make.SetStatement(action.fetch.fill);
        BindStatementParams(make, insert);
        make.SetTag(1);
        WaitNoteShown note(QStringLiteral("Đang thực hiện....."));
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
    return true;
}
