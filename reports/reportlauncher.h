#pragma once
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class ReportForm;
class TWzKbmMemTable;
struct DispatchRow;

// The catalogue columns a report form takes, read from the chooser's current row.
struct CatalogueRow {
    int rid = 0;
    QString rname, rtitle, rtitle2, reportTmp, reportTmp2, mauBc, mauSo, xls;

    static CatalogueRow FromTable(const TWzKbmMemTable& catalogue, int row);
};

// Sets a new form up as the dispatch row says: consolidated setting first, then the copied columns, the
// variant and the replaced statements.
void ApplyDispatch(ReportForm& form, const DispatchRow& row, const CatalogueRow& values);

// Opens the report of a catalogue row: creates its form, sets it up, shows it modally and frees it. False,
// with nothing shown, for a row no form serves (separators, reports not in the program).
bool LaunchReport(const CatalogueRow& values, QWidget* parent);

// Creates the form of a class; the program's default makes it for the data module's session. Tests
// replace it.
using ReportFormFactory = std::function<std::unique_ptr<ReportForm>(const QString& formClass, QWidget* parent)>;
ReportFormFactory& ReportFormFactoryHook();
