#pragma once
#include <QAbstractItemModel>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#ifndef Q_MOC_RUN
#include "decimal.h"
#include "statementprofile.h"
#endif

class TWzMemTableModel;

// The lines of a memory table as a tree for a QTreeView: groups by the value of each level's field, nested
// in level order (groups in the order their values first appear), the lines below the innermost ones. A group
// row shows its label (the level's caption, ": ", the value; the value alone without a caption; an innermost
// group named by its heading line adds " - " and that name), also as its tooltip, in the column of the first
// level's field and, in each sum column, the sum of its lines; with footers, each group shows the same sums
// once more in a last row of its own ("Cộng" and its label), under its lines. Lines read and write through
// the source model, so edits reach the table as in a flat grid. The source must outlive this model.
class GroupedLinesModel : public QAbstractItemModel {
    Q_OBJECT
public:
    GroupedLinesModel(TWzMemTableModel* source, std::vector<GroupLevel> levels,
                      std::vector<std::string> sumFields, bool footers = false, QObject* parent = nullptr);
    ~GroupedLinesModel() override;

    TWzMemTableModel* Source() const { return source_; }
    // Innermost groups take the name their heading line (the line whose `headingField` is empty) holds in
    // `nameField`: "Mục: 6000 - Tiền lương".
    void NameGroupsByHeading(std::string headingField, std::string nameField);
    // The table row of an index; -1 for a group row.
    int SourceRow(const QModelIndex& index) const;
    QModelIndex FromSourceRow(int row, int column) const;
    // Outermost groups.
    int GroupCount() const;
    QString GroupLabel(int group) const;
    Decimal GroupSum(int group, std::string_view field) const;
    // Any group row: its field's value and its sum of a field.
    bool IsGroup(const QModelIndex& index) const;
    // A group's footer row (its sums under its lines).
    bool IsFooter(const QModelIndex& index) const;
    QString GroupValue(const QModelIndex& index) const;
    Decimal GroupSum(const QModelIndex& index, std::string_view field) const;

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
        Group* parent = nullptr;
        int position = 0; // among its parent's groups
        QString value;
        QString label;
        QString name;                               // from its heading line
        std::vector<std::unique_ptr<Group>> groups; // inner groups, or none at the innermost level
        std::vector<int> rows;                      // the lines of an innermost group
        std::vector<Decimal> sums;
    };
    void rebuild();
    void computeSums(Group& group);
    const Group* groupAt(const QModelIndex& index) const; // null for a line or a footer
    // The rows under a group: its inner groups or its lines, and its footer.
    int childCount(const Group& group) const;
    QModelIndex indexOf(const Group& group, int column) const;
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    TWzMemTableModel* source_;
    std::vector<GroupLevel> levels_;
    std::vector<std::string> sumFields_;
    bool footers_;
    std::string headingField_;
    std::string nameField_;
    std::vector<int> sumColumns_;
    int labelColumn_ = -1;
    Group root_;
    std::vector<std::pair<Group*, int>> place_; // table row → (innermost group, position in it)
};
