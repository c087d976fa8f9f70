#pragma once
#include <QPointer>
#include <QWidget>

#include <vector>

class QLineEdit;
class QTableView;
class TWzFilterProxy;

// The filter row of a grid: one box above each visible column, kept in line with the column as it is
// resized or scrolled; what is typed keeps only the rows whose cell holds it (any letter case).
class TWzFilterRow : public QWidget {
    Q_OBJECT
public:
    TWzFilterRow(QTableView* view, TWzFilterProxy* proxy, QWidget* parent = nullptr);

    // One box per column of the view's model (after its columns changed); the typed texts are dropped.
    void Rebuild();
    QLineEdit* Editor(int column) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QPointer<QTableView> view_;
    QPointer<TWzFilterProxy> proxy_;
    std::vector<QLineEdit*> editors_;
};
