#pragma once
#include <QAbstractItemModel>
#include <QPointer>

#include <vector>

class TWzMemTableModel;

// The rights tree over a data source whose rows carry ID, PID, CAPTION and ENABLED: a row hangs under the
// row whose ID is its PID, rows without a parent in the set are top nodes. Column 0 shows the caption
// (read only), column 1 a check box for ENABLED (checked = 1, unchecked = 0). A tick writes ENABLED of that
// row only, through the data source, never its parents or children. User-interface thread only.
class RightsTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int kCaptionColumn = 0;
    static constexpr int kEnabledColumn = 1;

    explicit RightsTreeModel(QObject* parent = nullptr);

    void SetSource(TWzMemTableModel* source);
    // The source row of a node, -1 for an invalid index; and the node of a source row.
    int SourceRow(const QModelIndex& index) const;
    QModelIndex IndexOfSourceRow(int sourceRow, int column) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    struct Node {
        int parent = -1;  // source row of the parent, -1 for a top node
        int position = 0; // among the parent's children
        std::vector<int> children;
    };

    void rebuild();
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    const std::vector<int>& childrenOf(const QModelIndex& parent) const;
    bool enabled(int sourceRow) const;

    QPointer<TWzMemTableModel> source_;
    std::vector<Node> nodes_;
    std::vector<int> top_;
    int idField_ = -1;
    int pidField_ = -1;
    int captionField_ = -1;
    int enabledField_ = -1;
};
