#pragma once
#include <QAbstractItemModel>
#include <QPointer>

#include <string>
#include <vector>

#ifndef Q_MOC_RUN
#include "decimal.h"
#endif

class TWzMemTableModel;

// The lines of a memory table as a two-level tree for a QTreeView: one group row per value of the group
// field (in the order the values first appear), the lines below it. A group row shows its label in the first
// column and, in each sum column, the sum of its lines. Lines read and write through the source model, so
// edits reach the table as in a flat grid. The source must outlive this model.
class GroupedLinesModel : public QAbstractItemModel {
    Q_OBJECT
public:
    GroupedLinesModel(TWzMemTableModel* source, std::string groupField, std::vector<std::string> sumFields,
                      QObject* parent = nullptr);

    TWzMemTableModel* Source() const { return source_; }
    // The table row of an index; -1 for a group row.
    int SourceRow(const QModelIndex& index) const;
    QModelIndex FromSourceRow(int row, int column) const;
    int GroupCount() const { return static_cast<int>(groups_.size()); }
    QString GroupLabel(int group) const;
    Decimal GroupSum(int group, std::string_view field) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Group {
        QString label;
        std::vector<int> rows;
        std::vector<Decimal> sums;
    };
    void rebuild();
    void computeSums(Group& group);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    TWzMemTableModel* source_;
    std::string groupField_;
    std::vector<std::string> sumFields_;
    std::vector<int> sumColumns_;
    int groupColumn_ = -1;
    std::vector<Group> groups_;
    std::vector<std::pair<int, int>> place_; // table row → (group, position in group)
};
