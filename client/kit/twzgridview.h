#pragma once
#include <QPointer>
#include <QTableView>

class TWzMemTableModel;

// The table view of the program's grids: bold wrapped headers, a row indicator (▶ current, ✎ editing,
// ✱ inserting), sky-blue selection when the grid is not focused, long texts cut with an ellipsis and
// "<Không có dữ liệu>" when there is no row. Its columns come from the source's fields: captions, widths
// and hidden fields as the data set's field settings say, laid out again whenever they change.
class TWzGridView : public QTableView {
    Q_OBJECT
public:
    explicit TWzGridView(QWidget* parent = nullptr);

    // The data source whose fields give the columns (the view's model may be a proxy over it).
    void SetFieldSource(TWzMemTableModel* source);
    TWzMemTableModel* FieldSource() const;
    // Columns again from the fields: one per field in field order, hidden fields hidden.
    void ApplyFieldColumns();
    // The view's visible columns in order (what a find panel or a pick list searches).
    std::vector<int> VisibleColumns() const;

    // Cells cannot be edited.
    void SetReadOnly(bool readOnly);
    // Every cell shows its editor as soon as it is current.
    void SetAlwaysShowEditor(bool on);
    // Enter after a cell's edit goes on to the next cell.
    void SetEnterMovesToNextCell(bool on) { enterMovesNext_ = on; }
    void SetEmptyText(const QString& text) { emptyText_ = text; }
    // Writes what the open cell editor holds into the model (before a save).
    void CommitEditor();
    QString EmptyText() const { return emptyText_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    QPointer<TWzMemTableModel> source_;
    QString emptyText_;
    bool readOnly_ = false;
    bool alwaysShowEditor_ = false;
    bool enterMovesNext_ = false;
};
