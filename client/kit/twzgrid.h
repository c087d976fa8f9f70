#pragma once
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class TWzCursorLink;
class TWzFilterProxy;
class TWzFilterRow;
class TWzGridView;
class TWzMemTableModel;

// A grid over a data source: the table view (View()) behind a filtering proxy, with an optional find panel
// (searches every visible column), filter row and "new item" bar above it. The view's current row and the
// table's cursor move together unless the grid is told otherwise (a pick list browses without moving the
// table). Filtering happens in the proxy only; the data set's own filter is never touched.
class TWzGrid : public QWidget {
    Q_OBJECT
public:
    explicit TWzGrid(QWidget* parent = nullptr);

    void SetDataSource(TWzMemTableModel* source);
    TWzMemTableModel* DataSource() const;
    // Whether the view and the table cursor follow each other (set before SetDataSource).
    void SetLinkCursor(bool on) { linkCursor_ = on; }

    TWzGridView* View() const { return view_; }
    TWzFilterProxy* Proxy() const { return proxy_; }
    QLineEdit* FindPanel() const { return findPanel_; }
    TWzFilterRow* FilterRow() const { return filterRow_; }
    QPushButton* NewItemBar() const { return newItemBar_; }

    void SetFindPanelVisible(bool visible, const QString& prompt = {});
    void SetFilterRowVisible(bool visible);
    void SetNewItemBarVisible(bool visible, const QString& text = {});

    // The source row of a row of the view, and back; -1 when there is none.
    int SourceRow(int viewRow) const;
    int ViewRow(int sourceRow) const;

signals:
    void newItemRequested();

private:
    void fieldsChanged();
    void searchChanged(const QString& text);

    QPointer<TWzMemTableModel> source_;
    TWzFilterProxy* proxy_;
    TWzGridView* view_;
    QLineEdit* findPanel_;
    TWzFilterRow* filterRow_;
    QPushButton* newItemBar_;
    TWzCursorLink* link_ = nullptr;
    bool linkCursor_ = true;
};
