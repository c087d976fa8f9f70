/*
 * Shows a caller's map set in a grid and has a standard code typed for its rows. The constructor
 * builds the controls without data; the caller then hands over the catalogue and the set, and the
 * change of data set makes applyColumns lay out the columns. A typed code has to pass ValidateCode
 * before PostCode stores it, because PostCode takes the standard name from the catalogue row on
 * which the check stopped.
 */
#include "tmapcodeform.h"

#include "mapcodedelegate.h"
#include "mapcoderules.h"
#include "msgbox.h"
#include "pickercolumndelegate.h"
#include "twzgrid.h"
#include "twzgridview.h"
#include "twzlookup.h"
#include "twzmemtablemodel.h"
#include "useraction.h"

#include <QVBoxLayout>

TMapCodeForm::TMapCodeForm(const MapDescriptor& descriptor, QWidget* parent)
    : TBaseForm(parent), descriptor_(descriptor) {
    setObjectName(descriptor.objectName);
    setWindowTitle(descriptor.title);
    resize(760, 480);
    ds1 = new TWzMemTableModel(this);
    ds1->setObjectName(QStringLiteral("ds1"));
    Lookup = new TWzLookup(this);
    Lookup->setObjectName(descriptor.lookupName);
    Lookup->KeyField = QStringLiteral("MA_HIEU");
    Lookup->SearchField = QStringLiteral("MA_HIEU");
    Lookup->SetFindMode(TWzFindMode::fmAnyPos);
    Lookup->LookupType = 11;

    GrdBaseDm = new TWzGrid(ClientArea());
    GrdBaseDm->setObjectName(QStringLiteral("GrdBaseDm"));
    GrdBaseDm->SetDataSource(ds1);
    GrdBaseDmView = GrdBaseDm->View();
    GrdBaseDmView->setObjectName(QStringLiteral("GrdBaseDmView"));
    GrdBaseDmView->SetEmptyText(QStringLiteral("<Không có dữ liệu>"));
    GrdBaseDmView->SetAlwaysShowEditor(true);
    GrdBaseDmView->SetEnterMovesToNextCell(true);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GrdBaseDm);
    connect(ds1, &TWzMemTableModel::dataSetChanged, this, &TMapCodeForm::applyColumns);
}

int TMapCodeForm::codeColumn() const {
    return ds1->FieldColumn(MapCodeRules::kCodeField);
}

void TMapCodeForm::applyColumns() {
    TWzKbmMemTable* table = ds1->DataSet();
    if (!table)
        return;
    // The first pass resets each field's delegate and display so that nothing of an earlier set
    // remains; the second sets up those the descriptor names. A descriptor column the set lacks is
    // skipped.
    for (int field = 0; field < table->FieldCount(); ++field) {
        GrdBaseDmView->setItemDelegateForColumn(field, nullptr);
        const FieldDef& def = table->FieldDefs()[static_cast<std::size_t>(field)];
        table->SetFieldDisplay(field, def.displayLabel, def.displayWidth, false);
    }
    for (const MapDescriptor::Column& column : descriptor_.columns) {
        const int field = table->FindField(column.field);
        if (field < 0)
            continue;
        table->SetFieldDisplay(field, column.caption.toStdString(), column.width, true);
        // A view does not own its column delegates, so each is given a parent.
        if (column.code)
            GrdBaseDmView->setItemDelegateForColumn(field, new TMapCodeDelegate(this));
        else
            GrdBaseDmView->setItemDelegateForColumn(
                field, new TPickerColumnDelegate(TPickerColumnDelegate::Kind::ReadOnly, GrdBaseDmView));
    }
    GrdBaseDmView->ApplyFieldColumns();
}

bool TMapCodeForm::ValidateCode(QString& value) {
    value = MapCodeRules::TypedCode(value);
    bool ok = false;
    // ok stays false unless the check runs to its end. F5Press counts for one check and is cleared
    // after it.
    RunUserAction([&] {
        ok = LookupValidate(*Lookup, true, QStringLiteral("MA_HIEU"), value, descriptor_.pickCaption, F5Press,
                            true);
    });
    F5Press = false;
    return ok;
}

void TMapCodeForm::PostCode(int row, const QString& code) {
    TWzKbmMemTable* table = ds1->DataSet();
    if (!table || row < 0 || row >= ds1->rowCount())
        return;
    RunUserAction([&] {
        // The name is written below through the table's current row, so that row has to be set
        // first.
        ds1->SetCurrentRow(row);
        ds1->setData(ds1->index(row, codeColumn()), code, Qt::EditRole);
        // The standard name follows the code from the caller's catalogue, which stands on the code's row.
        const int name = table->FindField("TEN_CHUAN");
        TWzKbmMemTable* catalogue = Lookup->LookupDataSet.table;
        if (name >= 0 && catalogue && catalogue->FindField("TEN_HIEU") >= 0) {
            table->Edit();
            table->SetFieldValue(name, catalogue->FieldValue("TEN_HIEU"));
        }
        table->CheckBrowseMode();
    });
    // Queued so that the event that posted the code is finished before the current cell moves. The
    // set may have changed by then, so the row count is read again; with 3 rows, row 2 is the last
    // and nothing moves. Qt drops the call if the form is gone.
    QMetaObject::invokeMethod(
        this,
        [this, row] {
            const int next = row + 1;
            if (next >= ds1->rowCount())
                return;
            ds1->SetCurrentRow(next);
            const int viewRow = GrdBaseDm->ViewRow(next);
            if (viewRow >= 0)
                GrdBaseDmView->setCurrentIndex(GrdBaseDmView->model()->index(viewRow, codeColumn()));
        },
        Qt::QueuedConnection);
}

void TMapCodeForm::btChapNhanClick() {
    TBaseForm::btChapNhanClick();
    // An open editor may still hold a typed code; without this step the check below would miss it.
    GrdBaseDmView->CommitEditor();
    TWzKbmMemTable* table = ds1->DataSet();
    if (table && !MapCodeRules::AllRowsCoded(*table)) {
        MsgBox(MsgDefault::Ok, descriptor_.refusal, MsgType::Error, MsgButtons::Ok);
        return;
    }
    accept();
}
