/*
 * Presents the flat rows of a source table model as a tree of groups with sums, without copying
 * any cell values of the lines. One pass over the table builds the group tree and, beside it, a
 * list that leads from each table row back to its place in the tree. Structural changes in the
 * source rebuild both inside a model reset, while value changes keep the tree and only refresh
 * sums and repaint. Reads and edits of lines are passed to the source; group and footer rows are
 * answered from the stored groups.
 */
#include "groupedlinesmodel.h"

#include "lineamount.h"

#include "twzmemtablemodel.h"

#include <algorithm>

// An index's internal pointer is the group it stands in (the root for the outermost groups): its row is a
// group of that group's, or one of its lines at the innermost level.

GroupedLinesModel::GroupedLinesModel(TWzMemTableModel* source, std::vector<GroupLevel> levels,
                                     std::vector<std::string> sumFields, bool footers, QObject* parent)
    : QAbstractItemModel(parent), source_(source), levels_(std::move(levels)),
      sumFields_(std::move(sumFields)), footers_(footers) {
    // Rebuilding frees every group, and existing indexes point at groups, so it has to happen
    // inside a reset that makes views drop their indexes.
    auto reset = [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    };
    connect(source, &QAbstractItemModel::modelReset, this, reset);
    connect(source, &QAbstractItemModel::rowsInserted, this, reset);
    connect(source, &QAbstractItemModel::rowsRemoved, this, reset);
    connect(source, &QAbstractItemModel::layoutChanged, this, reset);
    // A value change avoids the reset, so the view keeps its expanded groups and its cursor during
    // editing.
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& tl, const QModelIndex& br) { sourceDataChanged(tl, br); });
    connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    rebuild();
}

GroupedLinesModel::~GroupedLinesModel() = default;

void GroupedLinesModel::NameGroupsByHeading(std::string headingField, std::string nameField) {
    beginResetModel();
    headingField_ = std::move(headingField);
    nameField_ = std::move(nameField);
    rebuild();
    endResetModel();
}

// Outside the constructor, call this only between beginResetModel and endResetModel. Without an
// active table or any level everything stays empty and the model has no rows.
void GroupedLinesModel::rebuild() {
    root_.groups.clear();
    root_.rows.clear();
    place_.clear();
    sumColumns_.clear();
    labelColumn_ = -1;
    TWzKbmMemTable* table = source_ ? source_->DataSet() : nullptr;
    if (!table || !table->Active() || levels_.empty())
        return;
    // A field the table lacks keeps its negative entry here, so that these columns and each
    // group's sums stay in the same order as sumFields_, which GroupSum relies on.
    for (const auto& f : sumFields_)
        sumColumns_.push_back(table->FindField(f));
    std::vector<int> fields;
    for (const auto& level : levels_)
        fields.push_back(table->FindField(level.field));
    labelColumn_ = fields.front();
    const int heading = headingField_.empty() ? -1 : table->FindField(headingField_);
    const int name = nameField_.empty() ? -1 : table->FindField(nameField_);
    const int rows = table->RecordCount();
    place_.resize(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        const auto line = table->RowAt(r);
        Group* at = &root_;
        // Walks from the root to the innermost group, creating what is missing. With two levels,
        // rows (A,1), (B,1), (A,2) give A with 1 and 2, and B with its own 1: equal values need
        // not be adjacent, and they share a group only under the same parent.
        for (std::size_t l = 0; l < levels_.size(); ++l) {
            const QString value =
                fields[l] < 0 ? QString() : QString::fromStdString(line[fields[l]].toText());
            auto it = std::find_if(at->groups.begin(), at->groups.end(),
                                   [&](const std::unique_ptr<Group>& g) { return g->value == value; });
            if (it == at->groups.end()) {
                auto group = std::make_unique<Group>();
                // Raw pointers to groups stay valid while the vectors grow, because each group is
                // allocated separately and only its unique_ptr moves.
                group->parent = at;
                group->position = static_cast<int>(at->groups.size());
                group->value = value;
                const QString caption = QString::fromStdString(levels_[l].caption);
                group->label = caption.isEmpty() ? value : caption + QStringLiteral(": ") + value;
                at->groups.push_back(std::move(group));
                // push_back may have invalidated the iterator, so it is taken again from the end.
                it = at->groups.end() - 1;
            }
            at = it->get();
        }
        // Taken before the row is appended, so the current size is the position the row will get:
        // 2 for the third line.
        place_[static_cast<std::size_t>(r)] = {at, static_cast<int>(at->rows.size())};
        at->rows.push_back(r);
        // The first heading line with a non-blank name wins. A name of blanks only is trimmed to
        // nothing, which leaves the group open to a later heading line.
        if (heading >= 0 && name >= 0 && at->name.isEmpty() && line[heading].isNull() &&
            !line[name].isNull()) {
            at->name = QString::fromStdString(line[name].toText()).trimmed();
            if (!at->name.isEmpty())
                at->label += QStringLiteral(" - ") + at->name;
        }
    }
    computeSums(root_);
}

// Works from the inside out: inner groups summing to 100 and 250 give their parent 350. Lines hang
// only under innermost groups, so no line is added twice on the way up. A sum column the table
// lacks stays zero.
void GroupedLinesModel::computeSums(Group& group) {
    group.sums.assign(sumColumns_.size(), Decimal());
    for (auto& inner : group.groups) {
        computeSums(*inner);
        for (std::size_t c = 0; c < sumColumns_.size(); ++c)
            group.sums[c] += inner->sums[c];
    }
    TWzKbmMemTable* table = source_->DataSet();
    for (int r : group.rows) {
        auto row = table->RowAt(r);
        for (std::size_t c = 0; c < sumColumns_.size(); ++c)
            if (sumColumns_[c] >= 0)
                group.sums[c] += LineAmount(row[sumColumns_[c]]);
    }
}

// Neighbouring table rows may lie in different groups, so each changed row is announced by itself
// instead of as one range.
void GroupedLinesModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    if (place_.empty())
        return;
    bool touched = false;
    for (int r = topLeft.row(); r <= bottomRight.row() && r < static_cast<int>(place_.size()); ++r) {
        auto [group, pos] = place_[static_cast<std::size_t>(r)];
        touched = true;
        emit dataChanged(createIndex(pos, topLeft.column(), group),
                         createIndex(pos, bottomRight.column(), group));
    }
    if (!touched)
        return;
    // Sums must be renewed before the group rows are announced, since a view may read them again
    // as soon as it gets the signal.
    computeSums(root_);
    // Every group row and footer may show other sums now.
    std::vector<const Group*> pending{&root_};
    // Visits the groups with an explicit stack. The root only starts the walk; it has no row of
    // its own to announce.
    while (!pending.empty()) {
        const Group* g = pending.back();
        pending.pop_back();
        for (const auto& inner : g->groups) {
            emit dataChanged(indexOf(*inner, 0), indexOf(*inner, columnCount() - 1));
            if (footers_) {
                const int footer = childCount(*inner) - 1;
                emit dataChanged(createIndex(footer, 0, inner.get()),
                                 createIndex(footer, columnCount() - 1, inner.get()));
            }
            pending.push_back(inner.get());
        }
    }
}

// An innermost group with three lines counts 4 rows with footers and 3 without. The root never
// gets a footer.
int GroupedLinesModel::childCount(const Group& group) const {
    const std::size_t own = group.groups.empty() ? group.rows.size() : group.groups.size();
    return static_cast<int>(own) + (footers_ && &group != &root_ ? 1 : 0);
}

// Inner groups fill the first rows, so a row at or past their number is a footer or, in an
// innermost group, a line.
const GroupedLinesModel::Group* GroupedLinesModel::groupAt(const QModelIndex& index) const {
    if (!index.isValid())
        return nullptr;
    const auto* in = static_cast<const Group*>(index.internalPointer());
    if (static_cast<std::size_t>(index.row()) >= in->groups.size())
        return nullptr;
    return in->groups[static_cast<std::size_t>(index.row())].get();
}

bool GroupedLinesModel::IsFooter(const QModelIndex& index) const {
    if (!index.isValid() || !footers_)
        return false;
    const auto* in = static_cast<const Group*>(index.internalPointer());
    return in != &root_ && index.row() == childCount(*in) - 1;
}

// Must not be called for the root: it has no parent, and the index would carry a null pointer that
// the other methods dereference.
QModelIndex GroupedLinesModel::indexOf(const Group& group, int column) const {
    return createIndex(group.position, column, group.parent);
}

// Groups and footers are ruled out first; a footer's row number would reach past the end of the
// group's lines.
int GroupedLinesModel::SourceRow(const QModelIndex& index) const {
    if (!index.isValid() || groupAt(index) || IsFooter(index))
        return -1;
    const auto* in = static_cast<const Group*>(index.internalPointer());
    return in->rows[static_cast<std::size_t>(index.row())];
}

QModelIndex GroupedLinesModel::FromSourceRow(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(place_.size()))
        return {};
    auto [group, pos] = place_[static_cast<std::size_t>(row)];
    return createIndex(pos, column, group);
}

int GroupedLinesModel::GroupCount() const {
    return static_cast<int>(root_.groups.size());
}

// A group number out of range, negative ones included, makes at() throw std::out_of_range.
QString GroupedLinesModel::GroupLabel(int group) const {
    return root_.groups.at(static_cast<std::size_t>(group))->label;
}

Decimal GroupedLinesModel::GroupSum(int group, std::string_view field) const {
    return GroupSum(indexOf(*root_.groups.at(static_cast<std::size_t>(group)), 0), field);
}

bool GroupedLinesModel::IsGroup(const QModelIndex& index) const {
    return groupAt(index) != nullptr;
}

QString GroupedLinesModel::GroupValue(const QModelIndex& index) const {
    const Group* g = groupAt(index);
    return g ? g->value : QString();
}

Decimal GroupedLinesModel::GroupSum(const QModelIndex& index, std::string_view field) const {
    const Group* g = groupAt(index);
    if (!g)
        return {};
    // Gives the stored sum, so a field that was not named among the sum fields yields a default
    // Decimal even if the table has it.
    for (std::size_t c = 0; c < sumFields_.size(); ++c)
        if (sumFields_[c] == field)
            return g->sums[c];
    return {};
}

QModelIndex GroupedLinesModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    const Group* in = parent.isValid() ? groupAt(parent) : &root_;
    if (!in || row >= childCount(*in))
        return {};
    return createIndex(row, column, const_cast<Group*>(in));
}

// Parents are given in column 0, the only column under which rowCount reports children.
QModelIndex GroupedLinesModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const auto* in = static_cast<const Group*>(child.internalPointer());
    return in == &root_ ? QModelIndex() : indexOf(*in, 0);
}

int GroupedLinesModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const Group* in = parent.isValid() ? groupAt(parent) : &root_;
    return in ? childCount(*in) : 0;
}

int GroupedLinesModel::columnCount(const QModelIndex&) const {
    return source_ ? source_->columnCount() : 0;
}

QVariant GroupedLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // A footer's internal pointer is the very group whose sums it shows, whereas a group row's
    // pointer is its container and has to be resolved through groupAt.
    const bool footer = IsFooter(index);
    const Group* g = footer ? static_cast<const Group*>(index.internalPointer()) : groupAt(index);
    // Only the displayed text is blanked in the label column; other roles, such as the edit value,
    // still come from the source.
    if (!g) {
        // The label stands on the group rows only.
        if (index.column() == labelColumn_ && role == Qt::DisplayRole)
            return {};
        return source_->data(source_->index(SourceRow(index), index.column()), role);
    }
    // A label cut at the column's edge is read whole in its tooltip.
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && index.column() == labelColumn_)) {
        if (index.column() == labelColumn_)
            return footer ? QStringLiteral("Cộng ") + g->label : g->label;
        for (std::size_t c = 0; c < sumColumns_.size(); ++c)
            if (sumColumns_[c] == index.column())
                return QString::fromStdString(g->sums[c].toDisplay({0, true, false}));
    }
    if (role == Qt::TextAlignmentRole && index.column() != labelColumn_)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// Emits nothing itself: the source's dataChanged signal leads to sourceDataChanged, which repaints
// the line and renews the sums. Group and footer rows refuse the edit.
bool GroupedLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    int row = SourceRow(index);
    return row >= 0 && source_->setData(source_->index(row, index.column()), value, role);
}

Qt::ItemFlags GroupedLinesModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Enabled but neither selectable nor editable, so these rows can be expanded without taking a
    // selection or an editor.
    if (groupAt(index) || IsFooter(index))
        return Qt::ItemIsEnabled;
    return source_->flags(source_->index(SourceRow(index), index.column()));
}

// Columns match the source one to one at every level, so sections need no translation, here or in
// the forwarded header signal.
QVariant GroupedLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return source_ ? source_->headerData(section, orientation, role) : QVariant();
}
