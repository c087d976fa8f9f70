#pragma once
#include "tbaseform.h"
#include "twzclientquery.h"

#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class QLabel;
class QTreeView;
class TWzMemTableModel;

// Where the focus goes when it lands on row `current` coming from `previous` (-1: none): a separator row
// ("-" at the start of its name) passes the focus on in the direction of travel (down when there was no
// previous row); at the first or last row the separator keeps it.
int resolveFocus(const std::vector<bool>& separators, int previous, int current);

// Draws separator rows of the report list as one black line across the middle of the cell.
class SeparatorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// The report chooser of one report group: the catalogue rows the user may see (qdBAOCAO, prepared and
// opened by the command), and "&Chấp nhận" opens the report of the focused row. It stays open, so several
// reports can be run in a row.
class TBAOCAOFORM : public TBaseForm {
    Q_OBJECT
public:
    explicit TBAOCAOFORM(QWidget* parent = nullptr);
    ~TBAOCAOFORM() override;

    QLabel* pnlCapTion;
    TWzClientQuery qdBAOCAO;
    QTreeView* TreeBaocao;
    QPushButton* cxButton1;
    QPushButton* cxButton2;

    // Shows the rows of qdBAOCAO (call after opening it) and focuses the first one that is no separator.
    void ShowRows();
    // The focused row (-1: none).
    int FocusedRow() const;
    void SetFocusedRow(int row);
    // Opens the report of the focused row; the default is LaunchReport.
    std::function<void(int row)> OpenReport;

protected:
    void FormShow() override;

private:
    void cxButton1Click();
    void focusedRowChanged(int current);

    TWzMemTableModel* model_;
    int previous_ = -1;
    bool moving_ = false;
};
