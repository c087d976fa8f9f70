#pragma once
#include <QPointer>
#include <QStyledItemDelegate>

class TWzLookup;

// The code column of a grid: a typed code is checked with LookupValidate when the cell is left (F5 in the
// cell forces the pick list); the cell takes the catalogue's key of the found or picked row, and a cancelled
// pick refuses the value (the cell keeps what it held).
class TWzLookupDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TWzLookupDelegate(TWzLookup* lookup, QString fieldName, QString caption, QObject* parent = nullptr);

    bool PopupWhenEmpty = true;

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TWzLookup> lookup_;
    QString fieldName_;
    QString caption_;
    mutable bool f5Press_ = false;
};
