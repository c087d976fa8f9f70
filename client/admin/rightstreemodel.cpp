/*
 * Turns the flat rows of a memory-table source into a tree with a caption and a tick per node.
 * rebuild() works out the whole shape at once and keeps it in nodes_, indexed by source row, with
 * top_ listing the top nodes. A model index carries its source row as internal id, so going from
 * an index to its node needs no search. Captions and ticks are not copied: data() reads them from
 * the source and setData() writes back to it. Resets, layout changes and inserted or removed rows
 * rebuild the tree, while a changed value is only passed on to the views.
 */
#include "rightstreemodel.h"

#include "twzmemtablemodel.h"

#include <optional>
#include <unordered_map>

namespace {

// Null, and anything whose conversion to an integer throws, gives no value, so one unreadable ID,
// PID or ENABLED does not break the rebuild or the painting.
std::optional<std::int64_t> integerOf(const Value& value) {
    if (value.isNull())
        return std::nullopt;
    if (value.type() == ValueType::Int)
        return value.asInt();
    try {
        return value.convertTo(ValueType::Int).asInt();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

RightsTreeModel::RightsTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// The former source is disconnected first, or its signals would go on rebuilding this tree. A null
// source is accepted and leaves the tree empty.
void RightsTreeModel::SetSource(TWzMemTableModel* source) {
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source) {
        connect(source, &QAbstractItemModel::dataChanged, this, &RightsTreeModel::sourceDataChanged);
        connect(source, &QAbstractItemModel::modelReset, this, &RightsTreeModel::rebuild);
        connect(source, &QAbstractItemModel::layoutChanged, this, &RightsTreeModel::rebuild);
        connect(source, &QAbstractItemModel::rowsInserted, this, &RightsTreeModel::rebuild);
        connect(source, &QAbstractItemModel::rowsRemoved, this, &RightsTreeModel::rebuild);
    }
    rebuild();
}

void RightsTreeModel::rebuild() {
    beginResetModel();
    nodes_.clear();
    top_.clear();
    idField_ = pidField_ = captionField_ = enabledField_ = -1;
    if (source_ && source_->Active()) {
        idField_ = source_->FieldColumn("ID");
        pidField_ = source_->FieldColumn("PID");
        captionField_ = source_->FieldColumn("CAPTION");
        enabledField_ = source_->FieldColumn("ENABLED");
    }
    // Unless all four fields are found, nodes_ and top_ stay empty and the tree shows nothing.
    if (idField_ >= 0 && pidField_ >= 0 && captionField_ >= 0 && enabledField_ >= 0) {
        const TWzKbmMemTable& table = *source_->DataSet();
        const int count = source_->rowCount();
        nodes_.resize(static_cast<std::size_t>(count));
        // The IDs are collected before any parent is looked up, because a child row may stand
        // before its parent. emplace() keeps the first row of a duplicated ID, and the children
        // hang under that one.
        std::unordered_map<std::int64_t, int> rowOfId;
        for (int row = 0; row < count; ++row)
            if (auto id = integerOf(table.RowAt(row)[idField_]))
                rowOfId.emplace(*id, row);
        for (int row = 0; row < count; ++row) {
            const auto pid = integerOf(table.RowAt(row)[pidField_]);
            const auto found = pid ? rowOfId.find(*pid) : rowOfId.end();
            nodes_[static_cast<std::size_t>(row)].parent = found == rowOfId.end() ? -1 : found->second;
        }
        // A row that would end up among its own descendants stands at the top instead.
        for (int row = 0; row < count; ++row) {
            int steps = 0;
            // The step limit ends a walk that runs into a loop the row itself is not part of. With
            // row 0 as ID 1, PID 2 and row 1 as ID 2, PID 1, the walk from row 0 goes to row 1 and
            // back to 0, so row 0 becomes a top node; row 1 then reaches the top through row 0 and
            // stays its child.
            for (int up = nodes_[static_cast<std::size_t>(row)].parent; up >= 0 && steps <= count; ++steps) {
                if (up == row) {
                    nodes_[static_cast<std::size_t>(row)].parent = -1;
                    break;
                }
                up = nodes_[static_cast<std::size_t>(up)].parent;
            }
        }
        // Must follow the cutting of loops, as it files each row under its final parent. Siblings
        // keep their source order, and position is what IndexOfSourceRow() needs to build an
        // index.
        for (int row = 0; row < count; ++row) {
            Node& node = nodes_[static_cast<std::size_t>(row)];
            auto& siblings = node.parent < 0 ? top_ : nodes_[static_cast<std::size_t>(node.parent)].children;
            node.position = static_cast<int>(siblings.size());
            siblings.push_back(row);
        }
    }
    endResetModel();
}

void RightsTreeModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        if (row < 0 || row >= static_cast<int>(nodes_.size()))
            continue;
        // Sent row by row, since neighbouring source rows may have different parents and one
        // dataChanged range must lie under a single parent.
        emit dataChanged(IndexOfSourceRow(row, kCaptionColumn), IndexOfSourceRow(row, kEnabledColumn));
    }
}

const std::vector<int>& RightsTreeModel::childrenOf(const QModelIndex& parent) const {
    if (!parent.isValid())
        return top_;
    return nodes_[static_cast<std::size_t>(SourceRow(parent))].children;
}

int RightsTreeModel::SourceRow(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this)
        return -1;
    return static_cast<int>(index.internalId());
}

QModelIndex RightsTreeModel::IndexOfSourceRow(int sourceRow, int column) const {
    if (sourceRow < 0 || sourceRow >= static_cast<int>(nodes_.size()))
        return {};
    return createIndex(nodes_[static_cast<std::size_t>(sourceRow)].position, column,
                       static_cast<quintptr>(sourceRow));
}

QModelIndex RightsTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // Children hang under column 0 only, as Qt's views expect; rowCount() keeps the same rule.
    if (column < 0 || column >= columnCount() || (parent.isValid() && parent.column() != 0))
        return {};
    const auto& children = childrenOf(parent);
    if (row < 0 || row >= static_cast<int>(children.size()))
        return {};
    return createIndex(row, column, static_cast<quintptr>(children[static_cast<std::size_t>(row)]));
}

QModelIndex RightsTreeModel::parent(const QModelIndex& child) const {
    const int row = SourceRow(child);
    if (row < 0)
        return {};
    return IndexOfSourceRow(nodes_[static_cast<std::size_t>(row)].parent, 0);
}

int RightsTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(childrenOf(parent).size());
}

int RightsTreeModel::columnCount(const QModelIndex&) const {
    return 2;
}

bool RightsTreeModel::enabled(int sourceRow) const {
    const auto value = integerOf(source_->DataSet()->RowAt(sourceRow)[enabledField_]);
    // Only 1 counts as ticked; null and other numbers show as unticked.
    return value && *value == 1;
}

QVariant RightsTreeModel::data(const QModelIndex& index, int role) const {
    const int row = SourceRow(index);
    if (row < 0 || !source_)
        return {};
    if (index.column() == kCaptionColumn) {
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        return source_->data(source_->index(row, captionField_), Qt::DisplayRole);
    }
    if (role == Qt::CheckStateRole)
        return enabled(row) ? Qt::Checked : Qt::Unchecked;
    return {};
}

QVariant RightsTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !source_)
        return {};
    const int field = section == kCaptionColumn ? captionField_ : enabledField_;
    if (field < 0)
        return {};
    return source_->headerData(field, Qt::Horizontal, role);
}

Qt::ItemFlags RightsTreeModel::flags(const QModelIndex& index) const {
    if (SourceRow(index) < 0)
        return Qt::NoItemFlags;
    if (index.column() == kCaptionColumn)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (source_->CanModify())
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool RightsTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int row = SourceRow(index);
    if (row < 0 || index.column() != kEnabledColumn || role != Qt::CheckStateRole || !source_)
        return false;
    // Whatever is not fully checked is stored as 0. No signal is sent from here: views are
    // refreshed when the source reports the change to sourceDataChanged().
    const int flag = value.toInt() == Qt::Checked ? 1 : 0;
    return source_->setData(source_->index(row, enabledField_), flag, Qt::EditRole);
}
