#pragma once
#include <QString>
#include <QStringList>

// How a pick list searches: filter the rows, or only move to the first matching row.
enum class TWzFindStyle { fsNavigate, fsFilter };
// Where the text must stand in a value: at its start, or anywhere.
enum class TWzFindMode { fmFirstPos, fmAnyPos };

// The matching rules of pick lists, find panels and filter rows, and the pop-up decision of code boxes.
namespace LookupMatch {
// The form in which texts are compared: upper case by the program's own table; accents stay, so "a" does
// not find "á".
QString SearchForm(const QString& text);
// valueText matches when it holds searchForm (already in search form) where mode says.
bool TextMatches(const QString& valueText, const QString& searchForm, TWzFindMode mode);
// A row matches when one of its cells does; a row without cells to look at matches.
bool AnyCellMatches(const QStringList& cells, const QString& searchForm, TWzFindMode mode);
// Whether a code box must open its pick list: on F5 (force); for a blank value only when asked to; for a
// typed code when the catalogue does not hold it exactly.
bool NeedsPopup(bool force, const QString& value, bool popupWhenEmpty, bool codeFound);
} // namespace LookupMatch
