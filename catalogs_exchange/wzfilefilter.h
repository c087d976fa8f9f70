#pragma once
#include <QString>
#include <QStringList>

// The program's file filters ("Description|*.xls;*.xlsx|All Files|*.*") as Qt file-dialog name filters.
// Each pattern is made case-blind ("*.Zip" finds "x.zip" and "X.ZIP"), and "*.*" means every file, as on
// the system the filters were written for. A blank filter gives the Excel default.
namespace WzFileFilter {

inline const QString kExcelDefault = QStringLiteral("All Excel Files|*.xls;*.xlsx|All Files|*.*");

// One Qt name filter per description: "Description (pattern pattern)".
QStringList ToQt(const QString& filter);
// A pattern that matches names whatever the case of their letters ("*.[zZ][iI][pP]").
QString CaseBlind(const QString& pattern);

} // namespace WzFileFilter
