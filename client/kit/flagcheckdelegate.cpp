/*
 * Shows a cell holding 1 as a ticked, centred check box without text, any other value as unticked.
 */
#include "flagcheckdelegate.h"

void FlagCheckDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->features |= QStyleOptionViewItem::HasCheckIndicator;
    option->checkState = index.data(Qt::EditRole).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
    option->text.clear();
    option->displayAlignment = Qt::AlignCenter;
}

// The base class toggles a checkable item here; returning false without calling it leaves the
// model unchanged.
bool FlagCheckDelegate::editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                                    const QModelIndex&) {
    return false;
}

QWidget* FlagCheckDelegate::createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const {
    return nullptr;
}
