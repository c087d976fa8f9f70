/*
 * Ties the current row of a view or a widget mapper to the cursor of a table model. Cursor changes
 * in the table reach FollowTable(), which moves the view; a move in the view reaches viewMoved(),
 * which sets the table's cursor. Row numbers are translated through the proxies on the way, and
 * following_ stops a move made by FollowTable() from coming back as a move by the user.
 */
#include "twzcursorlink.h"

#include "twzgridview.h"
#include "twzmemtablemodel.h"
#include "useraction.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QDataWidgetMapper>

namespace {

// Maps between the source model and what the view shows through any chain of proxies.
QModelIndex toView(const QAbstractItemModel* viewModel, const QModelIndex& sourceIndex) {
    // The recursion reaches the innermost proxy first and maps outwards: for view, P2, P1, source
    // the result is P2's mapping of P1's mapping. A row that a proxy filters out gives an invalid
    // index, whose row is -1.
    if (auto* proxy = qobject_cast<const QAbstractProxyModel*>(viewModel))
        return proxy->mapFromSource(toView(proxy->sourceModel(), sourceIndex));
    return sourceIndex;
}

QModelIndex toSource(const QAbstractItemModel* viewModel, const QModelIndex& viewIndex) {
    if (auto* proxy = qobject_cast<const QAbstractProxyModel*>(viewModel))
        return toSource(proxy->sourceModel(), proxy->mapToSource(viewIndex));
    return viewIndex;
}

} // namespace

TWzCursorLink::TWzCursorLink(QAbstractItemView* view, TWzMemTableModel* source)
    : QObject(view), view_(view), source_(source) {
    connect(source, &TWzMemTableModel::currentRowChanged, this, &TWzCursorLink::FollowTable);
    // The connections below bind to the view's present model and selection model. setModel()
    // replaces both, so the view needs its final model before the link is made.
    QAbstractItemModel* shown = view->model();
    // These four are queued so that the proxies and the view have finished their own update before
    // the row is looked up and made current.
    connect(shown, &QAbstractItemModel::modelReset, this, &TWzCursorLink::FollowTable, Qt::QueuedConnection);
    connect(shown, &QAbstractItemModel::layoutChanged, this, &TWzCursorLink::FollowTable,
            Qt::QueuedConnection);
    connect(shown, &QAbstractItemModel::rowsInserted, this, &TWzCursorLink::FollowTable,
            Qt::QueuedConnection);
    connect(shown, &QAbstractItemModel::rowsRemoved, this, &TWzCursorLink::FollowTable, Qt::QueuedConnection);
    connect(source, &TWzMemTableModel::commitEditorsRequested, this, [this] {
        if (auto* grid = qobject_cast<TWzGridView*>(view_))
            grid->CommitEditor();
    });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { viewMoved(current.row()); });
    FollowTable();
}

TWzCursorLink::TWzCursorLink(QDataWidgetMapper* mapper, TWzMemTableModel* source)
    : QObject(mapper), mapper_(mapper), source_(source) {
    connect(source, &TWzMemTableModel::currentRowChanged, this, &TWzCursorLink::FollowTable);
    connect(source, &QAbstractItemModel::modelReset, this, &TWzCursorLink::FollowTable);
    connect(source, &TWzMemTableModel::commitEditorsRequested, mapper, &QDataWidgetMapper::submit);
    FollowTable();
}

int TWzCursorLink::viewRowOf(int sourceRow) const {
    if (sourceRow < 0)
        return -1;
    return toView(view_->model(), source_->index(sourceRow, 0)).row();
}

int TWzCursorLink::sourceRowOf(int viewRow) const {
    if (viewRow < 0)
        return -1;
    return toSource(view_->model(), view_->model()->index(viewRow, 0)).row();
}

void TWzCursorLink::FollowTable() {
    if (!source_ || following_)
        return;
    following_ = true;
    const int sourceRow = source_->CurrentRow();
    if (mapper_) {
        // The source row is passed on unmapped, so the mapper must work on the source model
        // itself. QDataWidgetMapper ignores an index of -1, so it stays where it was when the
        // table has no current row.
        mapper_->setCurrentIndex(sourceRow);
    } else if (view_ && view_->selectionModel()) {
        const int row = viewRowOf(sourceRow);
        if (row >= 0 && row != view_->currentIndex().row()) {
            // Keeps the user's column while the row changes; a view without a current cell reports
            // column -1, which becomes 0.
            const int column = std::max(view_->currentIndex().column(), 0);
            const auto rows = view_->selectionBehavior() == QAbstractItemView::SelectRows
                                  ? QItemSelectionModel::Rows
                                  : QItemSelectionModel::NoUpdate;
            view_->selectionModel()->setCurrentIndex(view_->model()->index(row, column),
                                                     QItemSelectionModel::ClearAndSelect | rows);
        }
        // Also runs when the row was already current, since sorting or inserting rows may have
        // moved it out of sight.
        if (row >= 0)
            view_->scrollTo(view_->model()->index(row, std::max(view_->currentIndex().column(), 0)));
    }
    following_ = false;
}

void TWzCursorLink::viewMoved(int viewRow) {
    if (following_ || !source_ || !view_)
        return;
    const int sourceRow = sourceRowOf(viewRow);
    // A view that has lost its current row, for example after a reset, reports -1 and leaves the
    // table's cursor alone.
    if (sourceRow < 0 || sourceRow == source_->CurrentRow())
        return;
    // A pending edit that cannot be posted keeps the table where it was, and the view goes back there.
    if (!RunUserAction([&] { source_->SetCurrentRow(sourceRow); }))
        QMetaObject::invokeMethod(this, &TWzCursorLink::FollowTable, Qt::QueuedConnection);
}
