/*
 * Edits a cell in a line edit and lets the form check and post the trimmed text. eventFilter notes
 * an Enter in entered_, which setModelData reads to tell Enter from merely leaving the cell.
 */
#include "mapcodedelegate.h"

#include "tmapcodeform.h"
#include "uppercasevalidator.h"
#include "wztext.h"

#include <QKeyEvent>
#include <QLineEdit>

TMapCodeDelegate::TMapCodeDelegate(TMapCodeForm* form) : QStyledItemDelegate(form), form_(form) {}

QWidget* TMapCodeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setValidator(new UpperCaseValidator(editor));
    return editor;
}

void TMapCodeDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    auto* box = qobject_cast<QLineEdit*>(editor);
    const bool entered = entered_;
    // Cleared before any return, so one Enter cannot force a check in the next edit.
    entered_ = false;
    if (!box || !form_)
        return;
    QString value = TrimText(box->text());
    if (!entered && value == TrimText(index.data(Qt::EditRole).toString()))
        return; // an unchanged cell left without Enter is not checked again
    if (form_->ValidateCode(value))
        form_->PostCode(index.row(), value);
    else
        box->setText(index.data(Qt::EditRole).toString());
}

bool TMapCodeDelegate::eventFilter(QObject* watched, QEvent* event) {
    // The flag is set before the base class sees the key, because its handling of Enter commits
    // the editor through setModelData.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            entered_ = true;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
