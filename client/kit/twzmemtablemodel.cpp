/*
 * Turns the table's change events into Qt model signals, and cell edits into table writes. The
 * model keeps its own counts, rows_ and columns_, which are what the views see; onTableChange
 * moves them in step with the table and resets everything when an insertion or removal does not
 * fit them. An edit takes the round trip: setData changes the table, whose RowChanged event then
 * reports the cell back to the views.
 */
#include "twzmemtablemodel.h"

#include "fieldcaptions.h"
#include "fieldtext.h"
#include "msgbox.h"

#include <algorithm>
#include <exception>

namespace {

// Row indicator of the current row, by state.
QString indicatorFor(DataSetState state) {
    switch (state) {
    case DataSetState::Edit:
        return QStringLiteral("✎");
    case DataSetState::Insert:
        return QStringLiteral("✱");
    default:
        return QStringLiteral("▶");
    }
}

} // namespace

TWzMemTableModel::TWzMemTableModel(QObject* parent) : QAbstractTableModel(parent) {}

TWzMemTableModel::~TWzMemTableModel() {
    detach();
}

// Drops the listener before the pointer, since the callback captures this model and the table may
// outlive it. Calling it with no table does no harm.
void TWzMemTableModel::detach() {
    if (table_)
        table_->RemoveListener(listener_);
    table_ = nullptr;
    query_ = nullptr;
    listener_ = 0;
}

TWzDataSetRef TWzMemTableModel::DataSetRef() const {
    TWzDataSetRef ref;
    ref.table = table_;
    ref.query = query_;
    return ref;
}

void TWzMemTableModel::SetDataSet(TWzDataSetRef dataSet) {
    if (dataSet.table == table_ && dataSet.query == query_)
        return;
    // listener_ belongs to the old table, so it is released before table_ takes the new one.
    detach();
    table_ = dataSet.table;
    query_ = dataSet.query;
    if (table_)
        listener_ = table_->AddListener([this](const TableChange& change) { onTableChange(change); });
    // The counts are renewed before the two signals, so that slots already read the new table.
    resetFromTable();
    emit dataSetChanged();
    emit stateChanged(State());
}

bool TWzMemTableModel::Editing() const {
    return State() == DataSetState::Edit || State() == DataSetState::Insert;
}

void TWzMemTableModel::SetAmountFormat(const Decimal::DisplayFormat& format) {
    amounts_ = format;
    if (rows_ > 0 && columns_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1), {Qt::DisplayRole});
}

int TWzMemTableModel::CurrentRow() const {
    // RecNo counts from 1 and rows from 0: RecNo 5 is row 4, and RecNo 0 becomes -1.
    return Active() ? table_->RecNo() - 1 : -1;
}

void TWzMemTableModel::SetCurrentRow(int row) {
    if (Active() && row >= 0 && row != CurrentRow())
        table_->SetRecNo(row + 1);
}

const FieldDef& TWzMemTableModel::Field(int column) const {
    return table_->FieldDefs().at(static_cast<std::size_t>(column));
}

void TWzMemTableModel::resetFromTable() {
    beginResetModel();
    // A closed table shows no rows but keeps its columns, so the headers remain.
    rows_ = Active() ? table_->RecordCount() : 0;
    columns_ = table_ ? table_->FieldCount() : 0;
    indicatorRow_ = CurrentRow();
    endResetModel();
    emit currentRowChanged(CurrentRow());
}

void TWzMemTableModel::indicatorChanged(int row) {
    if (row >= 0 && row < rows_)
        emit headerDataChanged(Qt::Vertical, row, row);
}

void TWzMemTableModel::EndUpdate() {
    // Calls may nest: at depth 2 the first EndUpdate only brings updating_ to 1, and the reset
    // waits for the last one. A surplus call is ignored.
    if (updating_ > 0 && --updating_ == 0) {
        // A view that settles on its first row while it resets must not take the table's cursor with it.
        const int row = CurrentRow();
        resetFromTable();
        SetCurrentRow(row);
        emit stateChanged(State());
    }
}

void TWzMemTableModel::onTableChange(const TableChange& change) {
    if (updating_ > 0)
        return;
    const int count = Active() ? table_->RecordCount() : 0;
    switch (change.event) {
    case TableEvent::RowInserted:
        // One insertion must explain the whole difference in count. With rows_ 5, a count of 6 and
        // row 5 is an append; a count of 7 means that more has changed than this event tells, and
        // only a reset brings the views back in step.
        if (count != rows_ + 1 || change.row < 0 || change.row > rows_)
            return resetFromTable();
        beginInsertRows({}, change.row, change.row);
        rows_ = count;
        endInsertRows();
        break;
    case TableEvent::RowRemoved:
        if (count != rows_ - 1 || change.row < 0 || change.row >= rows_)
            return resetFromTable();
        beginRemoveRows({}, change.row, change.row);
        rows_ = count;
        endRemoveRows();
        break;
    case TableEvent::RowChanged:
        if (change.row >= 0 && change.row < rows_ && columns_ > 0) {
            // A cell written through setData reports that cell only: a whole-row report would make edit
            // boxes not yet handed over show the row's old values again.
            const int first = writingColumn_ >= 0 ? writingColumn_ : 0;
            const int last = writingColumn_ >= 0 ? writingColumn_ : columns_ - 1;
            emit dataChanged(index(change.row, first), index(change.row, last));
        }
        break;
    case TableEvent::CursorMoved: {
        // Both the row left and the row entered renew their headers: on a move from row 2 to row
        // 4, row 2 loses the mark and row 4 gains it.
        const int previous = indicatorRow_;
        indicatorRow_ = CurrentRow();
        indicatorChanged(previous);
        indicatorChanged(indicatorRow_);
        emit currentRowChanged(indicatorRow_);
        break;
    }
    case TableEvent::StateChanged:
        // A state change can come with other rows or fields, as when a table of 20 rows closes and
        // count falls to 0; the views then need a reset as well as the new indicator.
        if (count != rows_ || (table_ && table_->FieldCount() != columns_))
            resetFromTable();
        indicatorChanged(CurrentRow());
        emit stateChanged(State());
        break;
    case TableEvent::PropertyChanged:
        if (columns_ > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
        emit fieldsChanged();
        break;
    case TableEvent::Reset:
        resetFromTable();
        emit fieldsChanged();
        break;
    }
}

int TWzMemTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TWzMemTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant TWzMemTableModel::data(const QModelIndex& index, int role) const {
    // rows_ can lag behind the table between BeginUpdate and EndUpdate: with rows_ 10 and 7
    // records left, row 8 yields nothing instead of reading past the end.
    if (!index.isValid() || !Active() || index.row() >= std::min(rows_, table_->RecordCount()) ||
        index.column() >= columns_)
        return {};
    const FieldDef& field = Field(index.column());
    const Value& value = table_->RowAt(index.row())[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        if (field.type == ValueType::Bool)
            return {};
        if (const QStringList& names = KnownValueNames(field.name); !names.isEmpty() && !value.isNull()) {
            bool number = false;
            const int code = QString::fromStdString(value.toText()).toInt(&number);
            // Only a code inside the list is replaced: with three names, 2 shows the third, while
            // 3 or a text that is no integer falls through to the plain display.
            if (number && code >= 0 && code < names.size())
                return names[code];
        }
        return FieldDisplayText(value, field, amounts_);
    case Qt::EditRole:
        if (field.type == ValueType::Bool)
            return !value.isNull() && value.asBool();
        return FieldEditText(value, field);
    case Qt::CheckStateRole:
        if (field.type != ValueType::Bool)
            return {};
        return !value.isNull() && value.asBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        // A coded value shown by its name reads as text.
        return IsNumericField(field) && KnownValueNames(field.name).isEmpty()
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TWzMemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section == CurrentRow() ? indicatorFor(State()) : QString();
    if (!table_ || section < 0 || section >= columns_)
        return {};
    return FieldCaption(Field(section));
}

Qt::ItemFlags TWzMemTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || !CanModify() || Field(index.column()).readOnly)
        return flags;
    if (Field(index.column()).type == ValueType::Bool)
        return flags | Qt::ItemIsUserCheckable;
    return flags | Qt::ItemIsEditable;
}

bool TWzMemTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !CanModify() || index.row() >= rows_)
        return false;
    const FieldDef& field = Field(index.column());
    if (field.readOnly || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    try {
        // A check box sends a check state and not a bool, so it is compared with Qt::Checked
        // before the conversion.
        Value typed = role == Qt::CheckStateRole ? FieldValueFromVariant(value.toInt() == Qt::Checked, field)
                                                 : FieldValueFromVariant(value, field);
        // Compared before the cursor moves, so an unchanged cell leaves the current row and its
        // pending edit alone.
        if (typed == table_->RowAt(index.row())[index.column()])
            return true;
        // Edit and SetFieldValue name no row and act on the current one, hence the move first.
        SetCurrentRow(index.row());
        table_->Edit();
        writingColumn_ = index.column();
        table_->SetFieldValue(index.column(), std::move(typed));
        writingColumn_ = -1;
        return true;
    } catch (const std::exception& e) {
        // Left set after a failure, it would narrow later row reports to this one column.
        writingColumn_ = -1;
        MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
        return false;
    }
}
