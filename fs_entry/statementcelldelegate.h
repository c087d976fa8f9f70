#pragma once
#include <QStyledItemDelegate>

#include <functional>

#ifndef Q_MOC_RUN
#include "statementprofile.h"
#include "twzkbmmemtable.h"
#endif

// Paints and edits the cells of a statement editor as its row rules and columns say: row shading (cxStyle2,
// cxStyle3), group footers in bold, caption alignment, amounts right-aligned; editors only on lines and
// columns that take the focus. An amount that is not a number is refused with "Số tiền không hợp lệ: «…»" and
// the cell keeps its value; an amount left as shown is not written again (what is shown may be rounded). A
// double click in an amount selects the whole of it, so that what is typed next replaces it.
class StatementCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // rowOf: the table row of an index, -1 for a group row. quarter: the editor's quarter (locked columns).
    // The rules and columns are the editor's and must outlive the delegate.
    StatementCellDelegate(const RowRules& rows, const std::vector<ColumnSpec>& columns,
                          const TWzKbmMemTable& table, std::function<int(const QModelIndex&)> rowOf,
                          const int& quarter, QObject* parent);

    // Whether the cell may take the focus and be edited.
    bool CanEdit(const QModelIndex& index) const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QColor HeadingFill() { return QColor(70, 75, 136); }
    static QColor ShadedFill() { return QColor(243, 243, 243); }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    const ColumnSpec* columnOf(const QModelIndex& index) const;

    const RowRules& rows_;
    const std::vector<ColumnSpec>& columns_;
    const TWzKbmMemTable& table_;
    std::function<int(const QModelIndex&)> rowOf_;
    const int& quarter_;
};
