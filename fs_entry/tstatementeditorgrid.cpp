// The editor's grid, shared by every shape: the views and their columns, a notes section's columns, and the
// cursor, which stops only on lines and cells that take the focus.
#include "tstatementeditor.h"

#include "bandedheaderview.h"
#include "columnspecs.h"
#include "footerbar.h"
#include "groupedlinesmodel.h"
#include "notessectionlayout.h"
#include "rowpresentation.h"
#include "statementcelldelegate.h"
#include "twzclientquery.h"
#include "twzmemtablemodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// QAbstractItemView has no column hiding of its own, so both concrete kinds are tried; a view
// matches one cast at most, and another kind of view is left alone.
void hideColumn(QAbstractItemView* view, int column, bool hidden) {
    if (auto* t = qobject_cast<QTableView*>(view))
        t->setColumnHidden(column, hidden);
    if (auto* t = qobject_cast<QTreeView*>(view))
        t->setColumnHidden(column, hidden);
}

// Works through the same pair of casts as hideColumn.
void setWidth(QAbstractItemView* view, int column, int width) {
    if (auto* t = qobject_cast<QTableView*>(view))
        t->setColumnWidth(column, width);
    if (auto* t = qobject_cast<QTreeView*>(view))
        t->setColumnWidth(column, width);
}

} // namespace

// Rebuilds the layout from the line's ma_ct and the layout before it, then fits columns, captions
// and band widths to it. layout_ must already exist, since it is assigned through; a row outside
// the table changes nothing.
void TStatementEditor::applyNotesLayout(int tableRow) {
    if (tableRow < 0 || tableRow >= query_.RecordCount())
        return;
    *layout_ = NotesSectionLayout(query_.RowAt(tableRow).value("ma_ct").toText(), *layout_);
    for (const char* field :
         {"so_cuoi", "so_dau", "cot1", "cot2", "cot3", "cot4", "cot5", "cot6", "cot7", "tong_cong"}) {
        const int f = query_.FindField(field);
        if (f < 0)
            continue;
        const bool show = layout_->shows(field);
        hideColumn(view_, f, !show);
        // A table reports width 0 for a column that has no size yet. Such a column gets its
        // designed width, or 137 without a spec; a column that already has a width keeps it.
        if (show && table_ && table_->columnWidth(f) == 0)
            setWidth(view_, f, columnSpec(field) ? columnSpec(field)->width : 137);
        // The leading c picks cot1 to cot7, and the fourth character is the number: for cot3, '3'
        // - '0' gives caption 3. This reads one digit, so a cot10 would be taken as 1. An empty
        // caption leaves the present one standing.
        if (field[0] == 'c' && !layout_->caption(field[3] - '0').empty()) {
            query_.SetFieldDisplay(f, layout_->caption(field[3] - '0'), 0, true);
            emit model_->headerDataChanged(Qt::Horizontal, f, f);
        }
    }
    for (const char* field : {"ma_kh", "ten_kh"}) {
        const int f = query_.FindField(field);
        if (f >= 0)
            hideColumn(view_, f, !layout_->customersShown());
    }
    // Band widths count from the designed width of so_dau, not its current one, which the last band set.
    auto band = [this](std::initializer_list<const char*> fields) {
        // Fields without a column spec are left out of the band, as they have no designed width to
        // count from.
        std::vector<BandedHeaderView::BandMember> members;
        for (const char* field : fields)
            if (const ColumnSpec* spec = columnSpec(field))
                members.push_back({query_.FindField(field), spec->width});
        return members;
    };
    const ColumnSpec* start = columnSpec("so_dau");
    header_->SetBandWidth(band({"stt", "ten_hieu", "tong_cong", "ma_kh", "ten_kh"}),
                          layout_->lineBandWidth());
    header_->SetBandWidth(band({"so_cuoi", "so_dau", "cot1", "cot2", "cot3", "cot4", "cot5", "cot6", "cot7"}),
                          layout_->amountBandWidth(start ? start->width : 140));
    header_->viewport()->update();
}

// Finds the first match by sameFieldName, or null when the profile has no such column. The pointer
// goes into columns_, so it must not be kept across a change of that vector.
const ColumnSpec* TStatementEditor::columnSpec(std::string_view field) const {
    for (const auto& c : columns_)
        if (sameFieldName(c.field, field))
            return &c;
    return nullptr;
}

// Builds from the data outwards: the table model, the grouping over it, the delegate, then the
// views that use them. The signals are connected last, when the views and footer their handlers
// touch exist. The frozen band is a second view on the same model, kept in step through a shared
// selection model and linked scroll bars.
void TStatementEditor::buildViews() {
    model_ = new TWzMemTableModel(this);
    model_->SetDataSet(&query_);
    model_->SetAmountFormat({0, true, true});
    applyFieldDisplay();

    auto* box = new QVBoxLayout(ClientArea());
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    box->addLayout(row, 1);

    const bool grouped = profile_.shape.kind == ShapeKind::Grouped;
    // A frozen column that is not visible does not count, so a profile whose frozen columns are
    // hidden gets no second view.
    const bool anyFrozen = std::any_of(columns_.begin(), columns_.end(),
                                       [](const ColumnSpec& c) { return c.frozen && c.visible; });
    if (grouped) {
        groups_ = new GroupedLinesModel(model_, profile_.shape.groups, profile_.shape.sumColumns,
                                        profile_.shape.groupFooters, this);
        // An item's heading line carries the item's name, which its group's caption shows beside the code.
        if (!profile_.rows.headingWhenNull.empty())
            groups_->NameGroupsByHeading(profile_.rows.headingWhenNull, "ten_ct");
    }
    delegate_ = new StatementCellDelegate(
        profile_.rows, columns_, query_, [this](const QModelIndex& i) { return TableRow(i); }, pQui, this);

    auto makeView = [&](bool frozenPart) -> QAbstractItemView* {
        QAbstractItemView* v;
        auto* header = new BandedHeaderView;
        if (grouped) {
            auto* t = new QTreeView;
            t->setModel(groups_);
            t->setHeader(header);
            t->setUniformRowHeights(true);
            t->setItemsExpandable(true);
            t->setAllColumnsShowFocus(false);
            // The branches stand in the column of the group labels, wherever it is.
            t->setTreePosition(query_.FindField(profile_.shape.groups.front().field));
            // With a frozen band the branches and indents are drawn there; the main tree drops its
            // own, so its cells start flush.
            if (!frozenPart && anyFrozen) {
                t->setRootIsDecorated(false);
                t->setIndentation(0);
            }
            v = t;
        } else {
            auto* t = new QTableView;
            t->setModel(model_);
            t->setHorizontalHeader(header);
            t->verticalHeader()->hide();
            t->verticalHeader()->setDefaultSectionSize(25);
            t->setWordWrap(profile_.wrapLines);
            if (profile_.wrapLines)
                t->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
            v = t;
        }
        header->setParent(v);
        // Grouped and pivot shapes show the band row even while no column names a band; a plain
        // grid shows it when at least one column does.
        header->SetBandsVisible(grouped || pivot_ ||
                                std::any_of(columns_.begin(), columns_.end(),
                                            [](const ColumnSpec& c) { return !c.bands.empty(); }));
        v->setItemDelegate(delegate_);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setSelectionBehavior(QAbstractItemView::SelectItems);
        // A tree places its lines late and hides an editor opened before; it opens one at the first key.
        v->setEditTriggers((grouped ? QAbstractItemView::NoEditTriggers : QAbstractItemView::CurrentChanged) |
                           QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
        v->setTabKeyNavigation(true);
        applyColumns(v, header, frozenPart);
        return v;
    };

    view_ = makeView(false);
    view_->setObjectName(QStringLiteral("GrdBaseDmView"));
    table_ = qobject_cast<QTableView*>(view_);
    tree_ = qobject_cast<QTreeView*>(view_);
    // The cast holds because makeView has just put a BandedHeaderView on the view, whichever kind
    // it is.
    header_ = static_cast<BandedHeaderView*>(table_ ? table_->horizontalHeader() : tree_->header());
    if (anyFrozen) {
        frozen_ = makeView(true);
        frozen_->setObjectName(QStringLiteral("FrozenBand"));
        // Its columns take no focus; taking the focus would also move the shared cursor on by one.
        frozen_->setFocusPolicy(Qt::NoFocus);
        // It shares the cursor but never edits: an editor there would sit in a hidden column.
        frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        frozen_->setTabKeyNavigation(false);
        // Sharing is possible because both views were given the same model; a view cannot take a
        // selection model made for another one.
        frozen_->setSelectionModel(view_->selectionModel());
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Frame on both sides plus the visible sections: a frame of 1 and columns of 60 and 200
        // give 2 + 260 = 262. The width is fixed, so the band itself needs no sideways scrolling.
        int width = frozen_->frameWidth() * 2;
        auto* fh = static_cast<QHeaderView*>(grouped ? static_cast<QTreeView*>(frozen_)->header()
                                                     : static_cast<QTableView*>(frozen_)->horizontalHeader());
        for (int c = 0; c < fh->count(); ++c)
            if (!fh->isSectionHidden(c))
                width += fh->sectionSize(c);
        frozen_->setFixedWidth(width);
        // Linked both ways, so scrolling either view moves the other. It does not loop: a scroll
        // bar tells of a value only when it changes, so the echo stops at the second bar.
        connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, view_->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
                &QScrollBar::setValue);
        if (grouped) {
            auto* ft = static_cast<QTreeView*>(frozen_);
            // Both trees must have the same groups open, or their lines would no longer stand side
            // by side. The echo ends here too, as expanding an open group or collapsing a closed
            // one does nothing.
            connect(ft, &QTreeView::expanded, tree_, &QTreeView::expand);
            connect(ft, &QTreeView::collapsed, tree_, &QTreeView::collapse);
            connect(tree_, &QTreeView::expanded, ft, &QTreeView::expand);
            connect(tree_, &QTreeView::collapsed, ft, &QTreeView::collapse);
        }
        row->addWidget(frozen_);
    }
    // The frozen view's horizontal bar is shown permanently, so this one must be too: otherwise
    // the two viewports would differ in height and the last lines would not line up.
    view_->setHorizontalScrollBarPolicy(anyFrozen ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    row->addWidget(view_, 1);

    if (!profile_.shape.sumColumns.empty()) {
        auto* footerRow = new QHBoxLayout;
        footerRow->setSpacing(0);
        // An empty spacer as wide as the frozen band, so that the footer starts under view_, whose
        // header it follows. Without a band it is hidden and takes no room.
        auto* frozenFooter = new QWidget;
        if (frozen_)
            frozenFooter->setFixedWidth(frozen_->width());
        footerRow->addWidget(frozenFooter);
        frozenFooter->setVisible(frozen_ != nullptr);
        footer_ = new FooterBar(header_);
        footer_->setObjectName(QStringLiteral("Footer"));
        footerRow->addWidget(footer_, 1);
        box->addLayout(footerRow);
    }
    emptyNote_ = new QLabel(QStringLiteral("Không có dữ liệu"), view_->viewport());
    emptyNote_->setObjectName(QStringLiteral("EmptyNote"));
    emptyNote_->setAlignment(Qt::AlignCenter);
    emptyNote_->move(20, 20);
    emptyNote_->adjustSize();

    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& c, const QModelIndex& p) { keepCursorOnFocusable(c, p); });
    // Listens to the table model, not to the grouping over it, so onCellChanged gets table indexes
    // in either shape.
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& tl, const QModelIndex& br) { onCellChanged(tl, br); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // Rows read again come with the server's field definitions and a fresh header.
        if (!pivot_) {
            applyFieldDisplay();
            applyColumns(view_, header_, false);
            if (frozen_)
                applyColumns(frozen_, headerOf(frozen_), true);
        }
        // A reset makes a tree forget which groups were open, so both trees are opened again in
        // full; groups collapsed before the reset do not stay collapsed.
        if (tree_)
            tree_->expandAll();
        if (auto* ft = qobject_cast<QTreeView*>(frozen_))
            ft->expandAll();
        updateFooter();
        updateEmptyNote();
    });
    // Rows may have been in the query before the reset handler was connected, so both are brought
    // up to date once by hand.
    updateFooter();
    updateEmptyNote();
}

// Relies on buildViews having given the view a banded header. The view must be a table or a tree
// and not null, as the second cast is not checked.
BandedHeaderView* TStatementEditor::headerOf(QAbstractItemView* view) {
    if (auto* t = qobject_cast<QTableView*>(view))
        return static_cast<BandedHeaderView*>(t->horizontalHeader());
    return static_cast<BandedHeaderView*>(static_cast<QTreeView*>(view)->header());
}

// Hands captions and visibility to the query's fields. A column the query does not have is
// skipped, so a profile may list more than the server sends.
void TStatementEditor::applyFieldDisplay() {
    for (const auto& c : columns_) {
        int f = query_.FindField(c.field);
        if (f >= 0)
            query_.SetFieldDisplay(f, c.caption, 0, c.visible);
    }
    // Comes after the loop on purpose: the grouping field may have a column spec too, perhaps a
    // hidden one, and the group caption and visibility must win over it.
    if (profile_.shape.kind == ShapeKind::Grouped) {
        int g = query_.FindField(profile_.shape.groups.front().field);
        if (g >= 0)
            query_.SetFieldDisplay(g, profile_.shape.groupColumnCaption, 0, true);
    }
}

// Sets visibility, width, bands and order for one view, over the query's fields rather than the
// specs, so that a field without a spec gets hidden. It can run again on the same view, as the
// reset handler does.
void TStatementEditor::applyColumns(QAbstractItemView* view, BandedHeaderView* header, bool frozenPart) {
    const int count = query_.FieldCount();
    const bool grouped = profile_.shape.kind == ShapeKind::Grouped;
    const int groupColumn = grouped ? query_.FindField(profile_.shape.groups.front().field) : -1;
    const bool anyFrozen = std::any_of(columns_.begin(), columns_.end(),
                                       [](const ColumnSpec& c) { return c.frozen && c.visible; });
    for (int f = 0; f < count; ++f) {
        const ColumnSpec* spec = columnSpec(query_.FieldDefs()[static_cast<std::size_t>(f)].name);
        // With a frozen band a column shows in just one of the two views, the one its frozen flag
        // names; without a band the single view takes every visible column.
        bool visible = spec && spec->visible && (spec->frozen == frozenPart || !anyFrozen);
        int width = spec ? spec->width : 80;
        // The grouping field shows the group labels in the tree's first column.
        if (f == groupColumn) {
            visible = frozenPart || !anyFrozen;
            // Inner groups' labels stand indented under the outer ones.
            width = profile_.shape.groupColumnWidth > 0
                        ? profile_.shape.groupColumnWidth
                        : 150 + 50 * static_cast<int>(profile_.shape.groups.size() - 1);
            // Room for the items' names beside their codes.
            if (profile_.shape.groupColumnWidth <= 0 && !profile_.rows.headingWhenNull.empty())
                width += 150;
        }
        hideColumn(view, f, !visible);
        if (visible)
            setWidth(view, f, width);
        QStringList bands;
        if (spec)
            for (const auto& b : spec->bands)
                bands << QString::fromStdString(b);
        // Set even when the list is empty, so that bands left from an earlier run are cleared.
        header->SetBands(f, bands);
    }
    // Columns are moved one by one into the next visual place, the group column first, then in the
    // order of columns_. For fields A, B, C and specs C, A: C goes to 0, giving C, A, B, and A
    // stays at 1. Fields without a spec end up behind. Logical numbers do not change, so a column
    // number remains the field number.
    int visual = 0;
    if (groupColumn >= 0)
        header->moveSection(header->visualIndex(groupColumn), visual++);
    for (const auto& c : columns_) {
        int f = query_.FindField(c.field);
        if (f >= 0 && f != groupColumn)
            header->moveSection(header->visualIndex(f), visual++);
    }
    header->SetCaptionHeight(profile_.headerHeight);
    header->setStretchLastSection(false);
}

// Lines are looked up in the query by table row, and in a grouped view the index's own row counts
// within its parent, so it must be mapped first.
int TStatementEditor::TableRow(const QModelIndex& index) const {
    if (!index.isValid())
        return -1;
    return groups_ ? groups_->SourceRow(index) : index.row();
}

// An unknown field or a negative row gives an invalid index, which moveTo ignores, so callers can
// pass the result on unchecked.
QModelIndex TStatementEditor::IndexOf(int tableRow, std::string_view field) const {
    const int column = query_.FindField(field);
    if (tableRow < 0 || column < 0)
        return {};
    return groups_ ? groups_->FromSourceRow(tableRow, column) : model_->index(tableRow, column);
}

int TStatementEditor::CurrentTableRow() const {
    return TableRow(view_->currentIndex());
}

// A view's logical column is the field's number in the query; a column beyond the fields gives an
// empty name.
QString TStatementEditor::CurrentField() const {
    const QModelIndex i = view_->currentIndex();
    if (!i.isValid() || i.column() >= query_.FieldCount())
        return {};
    return QString::fromStdString(query_.FieldDefs()[static_cast<std::size_t>(i.column())].name);
}

// One step in the order shown on screen, keeping the column. In a tree that passes through group
// rows and skips the lines of collapsed groups; a table just checks its bounds. Invalid past
// either end.
QModelIndex TStatementEditor::nextRowIndex(const QModelIndex& from, bool down) const {
    if (!from.isValid())
        return {};
    if (tree_) {
        QModelIndex next = down ? tree_->indexBelow(from) : tree_->indexAbove(from);
        return next.isValid() ? next.sibling(next.row(), from.column()) : next;
    }
    const int row = from.row() + (down ? 1 : -1);
    return row >= 0 && row < model_->rowCount() ? model_->index(row, from.column()) : QModelIndex();
}

// Starts beside the given line, so that line itself is not a candidate. Group rows have table row
// -1 and are passed over. An unknown field keeps the column the walk started in.
QModelIndex TStatementEditor::nextFocusableLine(const QModelIndex& from, bool down,
                                                std::string_view field) const {
    const int column = query_.FindField(field);
    for (QModelIndex i = nextRowIndex(from, down); i.isValid(); i = nextRowIndex(i, down)) {
        const int row = TableRow(i);
        if (row >= 0 && RowPresentation::canFocus(profile_.rows, query_.RowAt(row)))
            return column >= 0 ? i.sibling(i.row(), column) : i;
    }
    return {};
}

// Walks in visual order, since applyColumns moves columns away from their logical order. Hidden
// sections are skipped, which also passes over the frozen columns, as they are hidden in this
// header. The starting cell is not tested.
QModelIndex TStatementEditor::focusableInRow(const QModelIndex& from, bool right) const {
    const QHeaderView* h = header_;
    for (int v = h->visualIndex(from.column()) + (right ? 1 : -1); v >= 0 && v < h->count();
         v += right ? 1 : -1) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical))
            continue;
        QModelIndex i = from.sibling(from.row(), logical);
        if (delegate_->CanEdit(i))
            return i;
    }
    return {};
}

// Tries the rest of the present line, then following lines from their near edge. Going forward
// that edge is visual column 0, going back the last one; it is tested by itself because
// focusableInRow starts one past it. Invalid when the grid has no further cell, which leaves the
// caller's cursor to stay.
QModelIndex TStatementEditor::nextFocusableCell(const QModelIndex& from, bool forward) const {
    if (QModelIndex cell = focusableInRow(from, forward); cell.isValid())
        return cell;
    for (QModelIndex line = nextRowIndex(from, forward); line.isValid(); line = nextRowIndex(line, forward)) {
        // From beyond the line's far edge, so that its first (or last) column counts too.
        const QModelIndex edge =
            line.sibling(line.row(), header_->logicalIndex(forward ? 0 : header_->count() - 1));
        if (delegate_->CanEdit(edge))
            return edge;
        if (QModelIndex cell = focusableInRow(edge, forward); cell.isValid())
            return cell;
    }
    return {};
}

// Looks to the left first, then to the right. A line without a cell that takes the focus gives an
// invalid index, and moveTo then leaves the cursor where it is.
QModelIndex TStatementEditor::landingCell(const QModelIndex& index) const {
    if (!index.isValid() || delegate_->CanEdit(index))
        return index;
    QModelIndex cell = focusableInRow(index, false);
    return cell.isValid() ? cell : focusableInRow(index, true);
}

void TStatementEditor::moveTo(const QModelIndex& index) {
    if (!index.isValid())
        return;
    // While the flag is set keepCursorOnFocusable returns at once, so the move is not corrected
    // again from within its own signal. The former value is restored because moves can nest.
    const bool was = adjusting_;
    adjusting_ = true;
    // Selected as well: a view that takes the focus with nothing selected moves its cursor on by one.
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view_->scrollTo(index);
    adjusting_ = was;
    // A key move selects its own target after telling of the move; the cell the cursor ended on wins.
    QTimer::singleShot(0, this, [this] {
        // Reads the cursor when the timer fires instead of using the index given, as further moves
        // may have come in between.
        if (view_->currentIndex().isValid())
            view_->selectionModel()->select(view_->currentIndex(), QItemSelectionModel::ClearAndSelect);
    });
}

// Corrects a cursor the user or the view has moved, in two steps: first a line that takes the
// focus, then a cell in it that does. Moves made through moveTo do not pass through here.
void TStatementEditor::keepCursorOnFocusable(const QModelIndex& current, const QModelIndex& previous) {
    if (adjusting_ || !current.isValid())
        return;
    QModelIndex target = current;
    const int row = TableRow(target);
    if (row < 0 || !RowPresentation::canFocus(profile_.rows, query_.RowAt(row))) {
        const bool down =
            !previous.isValid() || view_->visualRect(current).y() >= view_->visualRect(previous).y();
        const std::string field = query_.FieldDefs()[static_cast<std::size_t>(current.column())].name;
        QModelIndex found = nextFocusableLine(current, down, field);
        if (!found.isValid())
            found = nextFocusableLine(current, !down, field);
        target = found.isValid() ? found : previous;
    }
    if (target.isValid() && !delegate_->CanEdit(target)) {
        // The same idea sideways: stepping from visual column 3 to a locked 4 tries 5 and on, then
        // turns back towards 3. If the line has no such cell, the target stays as the first step
        // left it.
        const bool right = !previous.isValid() ||
                           header_->visualIndex(target.column()) >= header_->visualIndex(previous.column());
        QModelIndex cell = focusableInRow(target, right);
        if (!cell.isValid())
            cell = focusableInRow(target, !right);
        if (cell.isValid())
            target = cell;
    }
    if (target.isValid() && target != current)
        moveTo(target);
}

// Writes what is typed in an open cell into the model, so that steps such as a fetch see it.
// commitData is a protected slot of the view, hence the call by name; the direct connection has
// the value written before this returns.
void TStatementEditor::commitOpenEditor() {
    for (QAbstractItemView* v : {view_, frozen_}) {
        if (!v)
            continue;
        // To the view that owns the editor only (its viewport's own children: the frozen view may sit inside
        // the other's); the delegate's signal would reach the other view too.
        for (auto* edit : v->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            if (edit->isVisible())
                QMetaObject::invokeMethod(v, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, edit));
    }
}

// Closes the editor without a commitData before it, so the typed text does not reach the model.
void TStatementEditor::dropOpenEditor() {
    for (QAbstractItemView* v : {view_, frozen_}) {
        if (!v)
            continue;
        for (auto* edit : v->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            if (edit->isVisible())
                QMetaObject::invokeMethod(
                    v, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, edit),
                    Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
    }
}

// Worked out at each call, since whether the usual column is locked depends on pQui.
std::string TStatementEditor::enterColumn() const {
    if (!profile_.rows.enterFromWhenLocked.empty() &&
        RowPresentation::columnLocked(profile_.rows, profile_.rows.enterFrom, pQui))
        return profile_.rows.enterFromWhenLocked;
    return profile_.rows.enterFrom;
}

// moveTo bypasses the cursor correction, so the cursor lands on exactly this cell; the caller
// should pass a line that takes the focus.
void TStatementEditor::GoToRow(int tableRow) {
    positioned_ = true;
    moveTo(IndexOf(tableRow, startColumn()));
}

void TStatementEditor::startOnFirstFocusableLine() {
    if (tree_) {
        // The first line shown: groups may be collapsed.
        const QModelIndex top = groups_->index(0, 0);
        // The first top-level row is a group, so the search may start below it. No line found
        // gives an invalid index, and the cursor does not move.
        if (top.isValid())
            moveTo(landingCell(nextFocusableLine(top, true, startColumn())));
        return;
    }
    for (int r = 0; r < query_.RecordCount(); ++r)
        if (RowPresentation::canFocus(profile_.rows, query_.RowAt(r))) {
            // The start column may be locked on this line, so landingCell picks a neighbour that
            // takes the focus. The loop ends at the first fitting line, even if that line offers
            // no cell.
            moveTo(landingCell(IndexOf(r, startColumn())));
            break;
        }
}
