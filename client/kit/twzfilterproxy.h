#pragma once
#include "lookupmatch.h"

#include <QSortFilterProxyModel>

#include <map>
#include <vector>

// The rows a grid shows of its source: those that match the search text in one of the search columns (find
// panel, pick list) and, column by column, the filter row's texts (anywhere in the cell, any letter case).
// Filtering here never touches the data set itself.
class TWzFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TWzFilterProxy(QObject* parent = nullptr);

    // Empty text: no search.
    void SetSearch(const QString& text, std::vector<int> columns, TWzFindMode mode);
    QString SearchText() const { return searchText_; }
    // Empty text: no filter on that column.
    void SetColumnFilter(int column, const QString& text);
    void ClearFilters();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString cellText(int row, int column) const;

    QString searchText_;
    QString searchForm_;
    std::vector<int> searchColumns_;
    TWzFindMode mode_ = TWzFindMode::fmAnyPos;
    std::map<int, QString> columnFilters_; // column -> search form of its text
};
