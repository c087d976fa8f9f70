#pragma once
#include <QStyledItemDelegate>

// Columns of the pickers' grids: a tick (an integer field, 1 checked and 0 not, toggled by a click or the
// space bar) or a column shown but not edited.
class TPickerColumnDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { Tick, ReadOnly };
    TPickerColumnDelegate(Kind kind, QObject* parent);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    Kind kind_;
};
