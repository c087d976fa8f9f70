/*
 * Lays out grids over data sets the caller owns and turns the dialog's endings into result codes.
 * A subclass such as TTHEMMUCForm calls pickerGrid() while there is no data yet; when a data set
 * is later put on the model, dataSetChanged runs applyColumns() and the grid gets its columns.
 * Accepting, cancelling and rejecting meet in done(), which posts pending edits before the dialog
 * ends.
 */
#include "ttickpickerform.h"

#include "msgbox.h"
#include "pickercolumndelegate.h"
#include "tickedrows.h"
#include "twzgrid.h"
#include "twzgridview.h"
#include "twzmemtablemodel.h"

#include <QHeaderView>

TTickPickerForm::TTickPickerForm(QWidget* parent) : TBaseForm(parent) {
    ds1 = new TWzMemTableModel(this);
    ds1->setObjectName(QStringLiteral("ds1"));
}

TWzGrid* TTickPickerForm::pickerGrid(const QString& name, TWzMemTableModel* source,
                                     std::initializer_list<Column> columns) {
    auto* grid = new TWzGrid(ClientArea());
    grid->setObjectName(name);
    grid->SetDataSource(source);
    TWzGridView* view = grid->View();
    view->SetEmptyText(QStringLiteral("<Không có dữ liệu>"));
    view->SetAlwaysShowEditor(true);
    view->SetEnterMovesToNextCell(true);
    // The elements of an initializer_list are gone once this call ends, and the slot runs later,
    // so it keeps a copy. The copy still holds raw field and caption pointers: pass string
    // literals.
    std::vector<Column> shown(columns);
    connect(source, &TWzMemTableModel::dataSetChanged, grid,
            [this, grid, shown] { applyColumns(grid, shown); });
    return grid;
}

void TTickPickerForm::applyColumns(TWzGrid* grid, const std::vector<Column>& columns) {
    TWzGridView* view = grid->View();
    TWzKbmMemTable* table = grid->DataSource()->DataSet();
    if (!table)
        return;
    // Every field is first hidden and loses its delegate; otherwise a second data set would
    // inherit the delegates set at the same column numbers for the one before.
    for (int field = 0; field < table->FieldCount(); ++field) {
        view->setItemDelegateForColumn(field, nullptr);
        const FieldDef& def = table->FieldDefs()[static_cast<std::size_t>(field)];
        table->SetFieldDisplay(field, def.displayLabel, def.displayWidth, false);
    }
    for (const Column& column : columns) {
        const int field = table->FindField(column.field);
        if (field < 0)
            continue;
        const bool tick =
            QString::fromLatin1(column.field).compare(QLatin1String("CHK"), Qt::CaseInsensitive) == 0;
        // Width by kind: CHK gets 6, a read-only name such as TEN_HIEU 50, an editable code such
        // as MA_HIEU 12.
        table->SetFieldDisplay(field, column.caption, tick ? 6 : column.readOnly ? 50 : 12, true);
        if (tick)
            view->setItemDelegateForColumn(
                field, new TPickerColumnDelegate(TPickerColumnDelegate::Kind::Tick, view));
        else if (column.readOnly)
            view->setItemDelegateForColumn(
                field, new TPickerColumnDelegate(TPickerColumnDelegate::Kind::ReadOnly, view));
    }
    view->ApplyFieldColumns();
}

void TTickPickerForm::btChapNhanClick() {
    TBaseForm::btChapNhanClick();
    TWzKbmMemTable* classifications = ds1->DataSet();
    if (!classifications || !TickedRows::FindFirstTicked(*classifications)) {
        MsgBox(MsgDefault::Ok, QStringLiteral("Chưa chọn loại khoản"), MsgType::Error, MsgButtons::Ok);
        return;
    }
    done(Accepted);
}

void TTickPickerForm::btHuyBoClick() {
    done(kCancelled);
}

// Esc in a QDialog arrives here; the plain Rejected result would be 0, while callers expect 2.
void TTickPickerForm::reject() {
    done(kCancelled);
}

void TTickPickerForm::done(int result) {
    // A tick still being edited belongs to the caller too: it is posted, never dropped.
    for (TWzMemTableModel* source : findChildren<TWzMemTableModel*>()) {
        // The order matters: the open editor first hands its value to the record, then the record
        // is posted. The search by type also finds a subclass's ds2, since its parent is the form.
        source->CommitEditors();
        if (source->DataSet() && source->Editing())
            source->DataSet()->CheckBrowseMode();
    }
    TBaseForm::done(result);
}
