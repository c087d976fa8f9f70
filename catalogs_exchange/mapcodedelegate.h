#pragma once
#include <QPointer>
#include <QStyledItemDelegate>

class TMapCodeForm;

// The standard-code cell of the map dialogs: an upper-case editor whose text is checked when a changed cell
// is left and on every Enter; an accepted code is posted by the dialog, a refused one (a cancelled pick
// list) leaves the cell as it was, without a message.
class TMapCodeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TMapCodeDelegate(TMapCodeForm* form);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TMapCodeForm> form_;
    mutable bool entered_ = false;
};
