/*
 * Shows a working set of rights as a fully expanded tree and keeps the cursor on the tick column.
 * Data runs from DataSource1 through RightsTreeModel to the view, and ticks go back the same way
 * into the working set. Each reset of the tree model expands the nodes again and puts the cursor
 * on the first tick.
 */
#include "tquyenform.h"

#include "rightstreemodel.h"
#include "twzmemtablemodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Rows tall enough for the font's accents and descenders and for the check box, whatever the font.
class FontRowDelegate : public QStyledItemDelegate {
public:
    explicit FontRowDelegate(QTreeView* view) : QStyledItemDelegate(view), view_(view) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int indicator = view_->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, view_);
        // The tallest of three heights wins: with a hint of 22, a line spacing of 20 and an
        // indicator of 13, the row gets max(22, 28, 21) = 28.
        size.setHeight(
            std::max({size.height(), view_->fontMetrics().lineSpacing() + kPadding, indicator + kPadding}));
        return size;
    }

private:
    static constexpr int kPadding = 8;
    QTreeView* view_;
};

} // namespace

TQuyenForm::TQuyenForm(QWidget* parent) : TBaseForm(parent) {
    setObjectName(QStringLiteral("QuyenForm"));
    setWindowTitle(QStringLiteral("Phân quyền"));
    resize(640, 560);

    DataSource1 = new TWzMemTableModel(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    tree_ = new RightsTreeModel(this);
    tree_->SetSource(DataSource1);

    cxDBTreeList1 = new QTreeView(ClientArea());
    cxDBTreeList1->setObjectName(QStringLiteral("cxDBTreeList1"));
    cxDBTreeList1->setModel(tree_);
    cxDBTreeList1->setHeaderHidden(true);
    cxDBTreeList1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxDBTreeList1->setSelectionBehavior(QAbstractItemView::SelectItems);
    // No editor opens in a cell, but check boxes still toggle, since the view offers the event to
    // the delegate before it looks at the edit triggers.
    cxDBTreeList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxDBTreeList1->setItemDelegate(new FontRowDelegate(cxDBTreeList1));
    cxDBTreeList1->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #c8c8c8; "
                                                "border-bottom: 1px solid #c8c8c8; padding: 2px; }"));
    cxDBTreeList1->header()->setStretchLastSection(false);
    cxDBTreeList1->header()->setSectionResizeMode(RightsTreeModel::kCaptionColumn, QHeaderView::Stretch);
    cxDBTreeList1->header()->setSectionResizeMode(RightsTreeModel::kEnabledColumn, QHeaderView::Fixed);
    cxDBTreeList1->header()->resizeSection(RightsTreeModel::kEnabledColumn, 60);
    // Must follow setModel(), which creates the selection model connected here.
    connect(cxDBTreeList1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { keepOnTickColumn(current); });
    // Connected after the view has its model, so the view handles a reset first and
    // sourceChanged() then expands the new nodes.
    connect(tree_, &QAbstractItemModel::modelReset, this, &TQuyenForm::sourceChanged);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(cxDBTreeList1);
}

void TQuyenForm::sourceChanged() {
    // A reset leaves the view collapsed and without a current cell. In an empty tree index() is
    // invalid and no cell becomes current.
    cxDBTreeList1->expandAll();
    cxDBTreeList1->setCurrentIndex(tree_->index(0, RightsTreeModel::kEnabledColumn));
}

// The caption column never holds the cursor: it only names the node.
void TQuyenForm::keepOnTickColumn(const QModelIndex& current) {
    // Setting the index fires currentChanged again; that second call finds the tick column and
    // ends there.
    if (current.isValid() && current.column() != RightsTreeModel::kEnabledColumn)
        cxDBTreeList1->setCurrentIndex(current.siblingAtColumn(RightsTreeModel::kEnabledColumn));
}

void TQuyenForm::moveToNextTick() {
    const QModelIndex below = cxDBTreeList1->indexBelow(cxDBTreeList1->currentIndex());
    // On the last visible row there is nothing below, so the cursor stays.
    if (below.isValid())
        cxDBTreeList1->setCurrentIndex(below.siblingAtColumn(RightsTreeModel::kEnabledColumn));
}

bool TQuyenForm::FormKeyDown(QKeyEvent* event) {
    const int key = event->key();
    const bool inTree = cxDBTreeList1->hasFocus();
    // The keypad's Enter carries KeypadModifier, so that bit is masked out. Returning true marks
    // the key as handled, so the base form does not act on Enter or Tab while the tree has the
    // focus.
    if (inTree && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        moveToNextTick();
        return true;
    }
    return TBaseForm::FormKeyDown(event);
}

void TQuyenForm::btChapNhanClick() {
    // Posts a row still being edited before the form closes, so the caller finds the last tick in
    // the working set. A source that is not active has nothing to post.
    if (DataSource1->Active())
        DataSource1->DataSet()->CheckBrowseMode();
    accept();
}
