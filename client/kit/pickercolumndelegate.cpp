/*
 * Serves two kinds of column with one delegate. A tick is painted as a check box and toggled
 * directly in the model, without an editor; a read-only column keeps the standard painting and
 * merely gets no editor.
 */
#include "pickercolumndelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>

TPickerColumnDelegate::TPickerColumnDelegate(Kind kind, QObject* parent)
    : QStyledItemDelegate(parent), kind_(kind) {}

void TPickerColumnDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (kind_ != Kind::Tick)
        return;
    option->features |= QStyleOptionViewItem::HasCheckIndicator;
    option->checkState = index.data(Qt::EditRole).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
    option->text.clear();
    option->displayAlignment = Qt::AlignCenter;
}

bool TPickerColumnDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem&,
                                        const QModelIndex& index) {
    // The model has the last word: a tick whose item is not editable ignores clicks and the space
    // bar.
    if (kind_ != Kind::Tick || !(index.flags() & Qt::ItemIsEditable))
        return false;
    // Reacts to the release only, so one click toggles once; the whole cell counts, not just the
    // box.
    const bool click = event->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    const bool space =
        event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    if (!click && !space)
        return false;
    // Any value other than 1 becomes 1, so 0 and 5 both turn into a tick. The result is false when
    // the model refuses the value.
    return model->setData(index, index.data(Qt::EditRole).toInt() == 1 ? 0 : 1, Qt::EditRole);
}

QWidget* TPickerColumnDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
    if (kind_ != Kind::Tick && kind_ != Kind::ReadOnly)
        return QStyledItemDelegate::createEditor(parent, option, index);
    return nullptr;
}
