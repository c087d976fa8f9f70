/*
 * Keeps a source row only if it passes the filter of each column that has one and then the search,
 * if any. The setters store the LookupMatch::SearchForm of a text and invalidate the filter, so a
 * pass over the rows does not convert the typed texts again.
 */
#include "twzfilterproxy.h"

TWzFilterProxy::TWzFilterProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    setDynamicSortFilter(true);
}

void TWzFilterProxy::SetSearch(const QString& text, std::vector<int> columns, TWzFindMode mode) {
    searchText_ = text;
    searchForm_ = LookupMatch::SearchForm(text);
    searchColumns_ = std::move(columns);
    mode_ = mode;
    invalidateFilter();
}

void TWzFilterProxy::SetColumnFilter(int column, const QString& text) {
    if (text.isEmpty())
        columnFilters_.erase(column);
    else
        columnFilters_[column] = LookupMatch::SearchForm(text);
    invalidateFilter();
}

// The search columns and mode stay as they were: with an empty search form filterAcceptsRow
// returns before it reads them.
void TWzFilterProxy::ClearFilters() {
    searchText_.clear();
    searchForm_.clear();
    columnFilters_.clear();
    invalidateFilter();
}

QString TWzFilterProxy::cellText(int row, int column) const {
    return sourceModel()->index(row, column).data(Qt::DisplayRole).toString();
}

bool TWzFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    for (const auto& [column, form] : columnFilters_)
        if (!LookupMatch::TextMatches(cellText(sourceRow, column), form, TWzFindMode::fmAnyPos))
            return false;
    if (searchForm_.isEmpty())
        return true;
    QStringList cells;
    for (int column : searchColumns_)
        cells << cellText(sourceRow, column);
    return LookupMatch::AnyCellMatches(cells, searchForm_, mode_);
}
