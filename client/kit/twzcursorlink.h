#pragma once
#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QDataWidgetMapper;
class TWzMemTableModel;

// Keeps a view's current row and a table's cursor together, both ways: the view follows the cursor, and a
// row the user picks in the view becomes the table's current row. The view's model may be the source
// model itself or proxies over it. A data-widget mapper (data-aware edit boxes) follows the cursor the
// same way. The link is a child of the view (or mapper) and ends with it.
class TWzCursorLink : public QObject {
    Q_OBJECT
public:
    TWzCursorLink(QAbstractItemView* view, TWzMemTableModel* source);
    TWzCursorLink(QDataWidgetMapper* mapper, TWzMemTableModel* source);

    // Moves the view (or mapper) to the table's current row.
    void FollowTable();

private:
    void viewMoved(int viewRow);
    int viewRowOf(int sourceRow) const;
    int sourceRowOf(int viewRow) const;

    QPointer<QAbstractItemView> view_;
    QPointer<QDataWidgetMapper> mapper_;
    QPointer<TWzMemTableModel> source_;
    bool following_ = false;
};
