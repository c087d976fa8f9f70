/*
 * Commits a line edit's text to the model and leaves other editors to the base class; a null field
 * reads as empty text, so an untouched empty box writes nothing.
 */
#include "boxdelegate.h"

#include <QLineEdit>

void TBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* box = qobject_cast<QLineEdit*>(editor);
    if (!box) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    if (box->text() == index.data(Qt::EditRole).toString())
        return;
    model->setData(index, box->text().isEmpty() ? QVariant() : QVariant(box->text()), Qt::EditRole);
}
