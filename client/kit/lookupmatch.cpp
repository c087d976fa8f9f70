/*
 * Compares texts by upper-casing the cell value at each test, while the caller converts the search
 * text once beforehand.
 */
#include "lookupmatch.h"

#include "wztext.h"

namespace LookupMatch {

QString SearchForm(const QString& text) {
    return UpperText(text);
}

bool TextMatches(const QString& valueText, const QString& searchForm, TWzFindMode mode) {
    const QString value = SearchForm(valueText);
    // An empty search text matches every value in both modes.
    return mode == TWzFindMode::fmAnyPos ? value.contains(searchForm) : value.startsWith(searchForm);
}

bool AnyCellMatches(const QStringList& cells, const QString& searchForm, TWzFindMode mode) {
    if (cells.isEmpty())
        return true;
    for (const QString& cell : cells)
        if (TextMatches(cell, searchForm, mode))
            return true;
    return false;
}

bool NeedsPopup(bool force, const QString& value, bool popupWhenEmpty, bool codeFound) {
    if (force)
        return true;
    // A value of spaces only counts as blank, and codeFound is then not considered.
    if (value.trimmed().isEmpty())
        return popupWhenEmpty;
    return !codeFound;
}

} // namespace LookupMatch
