/*
 * Commits a grid cell's typed code only after LookupValidate has passed it. Leaving the cell and
 * pressing F5 both end in setModelData; F5 differs only in the f5Press_ flag, which eventFilter
 * raises before it asks the view to commit and setModelData lowers after the check.
 */
#include "twzlookupdelegate.h"

#include "twzlookup.h"
#include "useraction.h"
#include "wztext.h"

#include <QKeyEvent>
#include <QLineEdit>

TWzLookupDelegate::TWzLookupDelegate(TWzLookup* lookup, QString fieldName, QString caption, QObject* parent)
    : QStyledItemDelegate(parent), lookup_(lookup), fieldName_(std::move(fieldName)),
      caption_(std::move(caption)) {}

void TWzLookupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    auto* box = qobject_cast<QLineEdit*>(editor);
    if (!box || !lookup_) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    QString value = TrimText(box->text());
    const QString before = TrimText(index.data(Qt::EditRole).toString());
    if (value == before && !f5Press_)
        return; // an unchanged cell is not checked again
    bool force = f5Press_;
    bool ok = false;
    RunUserAction(
        [&] { ok = LookupValidate(*lookup_, true, fieldName_, value, caption_, force, PopupWhenEmpty); });
    f5Press_ = false;
    // LookupValidate may have put a picked key into value, so the cell takes value and not the
    // text of the box.
    if (ok)
        model->setData(index, value, Qt::EditRole);
}

bool TWzLookupDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
        if (auto* editor = qobject_cast<QWidget*>(watched)) {
            f5Press_ = true;
            // The view runs setModelData inside this signal, so the editor must still be open;
            // closing it first would lose its text.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
