#pragma once
#include <QStyledItemDelegate>

// How the catalogue forms' boxes write into their fields: a text the field already shows changes nothing
// (no edit state), and an emptied box makes the field null, as a code the box never had (a top-level
// item's parent, for one, is null).
class TBoxDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
