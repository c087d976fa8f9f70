#pragma once
#ifndef Q_MOC_RUN // moc cannot read the C++20 library headers that these include
#include "decimal.h"
#include "twzkbmmemtable.h"
#endif

#include "twzdatasetref.h"

#include <QAbstractTableModel>

class TWzClientQuery;

// The one way a memory table (or client query) reaches Qt views: one row per visible row of the table, one
// column per field (views hide the fields marked invisible; a code whose names the program knows shows its
// name, see KnownValueNames), the table's current row and state published as signals, and cell edits
// written into the table (Edit, then the field's value; the row is posted when the cursor leaves it or the
// form posts). It is also the "data source" that forms, grids and the navigator share. User-interface
// thread only. The table is not owned: it must outlive the model, or be detached with SetDataSet(nullptr)
// first.
class TWzMemTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TWzMemTableModel(QObject* parent = nullptr);
    ~TWzMemTableModel() override;

    // A client query's changes are sent to the server by the navigator's save (see TWzDataSetRef).
    void SetDataSet(TWzDataSetRef dataSet);
    TWzKbmMemTable* DataSet() const { return table_; }
    TWzClientQuery* ClientQuery() const { return query_; }
    TWzDataSetRef DataSetRef() const;
    bool Active() const { return table_ && table_->Active(); }
    DataSetState State() const { return table_ ? table_->State() : DataSetState::Inactive; }
    bool Editing() const;

    // Views of a read-only source change nothing, and a navigator on it offers no editing.
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool ReadOnly() const { return readOnly_; }
    bool CanModify() const { return Active() && !readOnly_; }

    // How Decimal fields are shown (decimals, negatives in parentheses, zero as empty).
    void SetAmountFormat(const Decimal::DisplayFormat& format);

    // The table's current row (0-based), -1 when it has none. Moving posts a pending edit, as the table does.
    int CurrentRow() const;
    void SetCurrentRow(int row);
    int FieldColumn(std::string_view fieldName) const { return table_ ? table_->FindField(fieldName) : -1; }
    const FieldDef& Field(int column) const;

    // Changes of the table between BeginUpdate and EndUpdate reach the views as one reset at EndUpdate (a
    // change of many rows at once); the table's current row stays current.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

    // Asks the editors on this source (edit boxes, an open grid cell) to hand over what they hold, as a
    // post must see it; run before saving and before the save question.
    void CommitEditors() { emit commitEditorsRequested(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Puts the row into edit state and writes the value; a value the field cannot take is refused with a
    // message. Writing the value a cell already holds changes nothing (no edit state).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);
    void stateChanged(DataSetState state);
    // Field labels, widths or visibility changed: views lay their columns out again.
    void fieldsChanged();
    // Another table, or none, is shown.
    void dataSetChanged();
    void commitEditorsRequested();

private:
    void onTableChange(const TableChange& change);
    void resetFromTable();
    void detach();
    void indicatorChanged(int row);

    TWzKbmMemTable* table_ = nullptr;
    TWzClientQuery* query_ = nullptr; // the same table when it is a client query
    int listener_ = 0;
    int rows_ = 0;
    int columns_ = 0;
    int indicatorRow_ = -1;
    int writingColumn_ = -1; // the column setData writes, while it does
    bool readOnly_ = false;
    int updating_ = 0;
    Decimal::DisplayFormat amounts_;
};
