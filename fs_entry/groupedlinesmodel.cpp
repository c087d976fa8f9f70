#include "groupedlinesmodel.h"

#include "lineamount.h"

#include "twzmemtablemodel.h"

namespace {

// Group rows carry internal id 0; a line carries its group's number plus one.
constexpr quintptr kGroupId = 0;

} // namespace

GroupedLinesModel::GroupedLinesModel(TWzMemTableModel* source, std::string groupField,
                                     std::vector<std::string> sumFields, QObject* parent)
    : QAbstractItemModel(parent), source_(source), groupField_(std::move(groupField)),
      sumFields_(std::move(sumFields)) {
    auto reset = [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    };
    connect(source, &QAbstractItemModel::modelReset, this, reset);
    connect(source, &QAbstractItemModel::rowsInserted, this, reset);
    connect(source, &QAbstractItemModel::rowsRemoved, this, reset);
    connect(source, &QAbstractItemModel::layoutChanged, this, reset);
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& tl, const QModelIndex& br) { sourceDataChanged(tl, br); });
    connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    rebuild();
}

void GroupedLinesModel::rebuild() {
    groups_.clear();
    place_.clear();
    sumColumns_.clear();
    groupColumn_ = -1;
    TWzKbmMemTable* table = source_ ? source_->DataSet() : nullptr;
    if (!table || !table->Active())
        return;
    for (const auto& f : sumFields_)
        sumColumns_.push_back(table->FindField(f));
    const int groupColumn = table->FindField(groupField_);
    groupColumn_ = groupColumn;
    const int rows = table->RecordCount();
    place_.resize(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        QString label =
            groupColumn < 0 ? QString() : QString::fromStdString(table->RowAt(r)[groupColumn].toText());
        auto it =
            std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.label == label; });
        if (it == groups_.end()) {
            groups_.push_back({label, {}, {}});
            it = groups_.end() - 1;
        }
        place_[static_cast<std::size_t>(r)] = {static_cast<int>(it - groups_.begin()),
                                               static_cast<int>(it->rows.size())};
        it->rows.push_back(r);
    }
    for (auto& g : groups_)
        computeSums(g);
}

void GroupedLinesModel::computeSums(Group& group) {
    TWzKbmMemTable* table = source_->DataSet();
    group.sums.assign(sumColumns_.size(), Decimal());
    for (int r : group.rows) {
        auto row = table->RowAt(r);
        for (std::size_t c = 0; c < sumColumns_.size(); ++c)
            if (sumColumns_[c] >= 0)
                group.sums[c] += LineAmount(row[sumColumns_[c]]);
    }
}

void GroupedLinesModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    if (place_.empty())
        return;
    std::vector<bool> touched(groups_.size(), false);
    for (int r = topLeft.row(); r <= bottomRight.row() && r < static_cast<int>(place_.size()); ++r) {
        auto [g, pos] = place_[static_cast<std::size_t>(r)];
        touched[static_cast<std::size_t>(g)] = true;
        emit dataChanged(createIndex(pos, topLeft.column(), quintptr(g + 1)),
                         createIndex(pos, bottomRight.column(), quintptr(g + 1)));
    }
    for (std::size_t g = 0; g < groups_.size(); ++g)
        if (touched[g]) {
            computeSums(groups_[g]);
            emit dataChanged(createIndex(static_cast<int>(g), 0, kGroupId),
                             createIndex(static_cast<int>(g), columnCount() - 1, kGroupId));
        }
}

int GroupedLinesModel::SourceRow(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == kGroupId)
        return -1;
    const Group& g = groups_[static_cast<std::size_t>(index.internalId() - 1)];
    return g.rows[static_cast<std::size_t>(index.row())];
}

QModelIndex GroupedLinesModel::FromSourceRow(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(place_.size()))
        return {};
    auto [g, pos] = place_[static_cast<std::size_t>(row)];
    return createIndex(pos, column, quintptr(g + 1));
}

QString GroupedLinesModel::GroupLabel(int group) const {
    return groups_.at(static_cast<std::size_t>(group)).label;
}

Decimal GroupedLinesModel::GroupSum(int group, std::string_view field) const {
    for (std::size_t c = 0; c < sumFields_.size(); ++c)
        if (sumFields_[c] == field)
            return groups_.at(static_cast<std::size_t>(group)).sums[c];
    return {};
}

QModelIndex GroupedLinesModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row < static_cast<int>(groups_.size()) ? createIndex(row, column, kGroupId) : QModelIndex();
    if (parent.internalId() != kGroupId || parent.row() >= static_cast<int>(groups_.size()))
        return {};
    if (row >= static_cast<int>(groups_[static_cast<std::size_t>(parent.row())].rows.size()))
        return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex GroupedLinesModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kGroupId)
        return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kGroupId);
}

int GroupedLinesModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return static_cast<int>(groups_.size());
    if (parent.internalId() != kGroupId || parent.column() != 0)
        return 0;
    return static_cast<int>(groups_[static_cast<std::size_t>(parent.row())].rows.size());
}

int GroupedLinesModel::columnCount(const QModelIndex&) const {
    return source_ ? source_->columnCount() : 0;
}

QVariant GroupedLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (index.internalId() != kGroupId) {
        // The label stands on the group row only.
        if (index.column() == groupColumn_ && role == Qt::DisplayRole)
            return {};
        return source_->data(source_->index(SourceRow(index), index.column()), role);
    }
    const Group& g = groups_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        if (index.column() == 0)
            return g.label;
        for (std::size_t c = 0; c < sumColumns_.size(); ++c)
            if (sumColumns_[c] == index.column())
                return QString::fromStdString(g.sums[c].toDisplay({0, true, false}));
    }
    if (role == Qt::TextAlignmentRole && index.column() != 0)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool GroupedLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    int row = SourceRow(index);
    return row >= 0 && source_->setData(source_->index(row, index.column()), value, role);
}

Qt::ItemFlags GroupedLinesModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.internalId() == kGroupId)
        return Qt::ItemIsEnabled;
    return source_->flags(source_->index(SourceRow(index), index.column()));
}

QVariant GroupedLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return source_ ? source_->headerData(section, orientation, role) : QVariant();
}
