#pragma once
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class ReportForm;
class TWzKbmMemTable;
struct ReportKind;
struct ReportVariant;

// The catalogue columns a report form takes, read from the chooser's current row.
struct CatalogueRow {
    int rid = 0;
    QString rname, rtitle, rtitle2, reportTmp, reportTmp2, mauBc, mauSo, xls;

    static CatalogueRow FromTable(const TWzKbmMemTable& catalogue, int row);
};

// Sets a new form up for a catalogue id as its variant says: the consolidated setting first, then the columns
// the kind copies, the variant's fields, hidden boxes and replaced statements.
void ApplyVariant(ReportForm& form, const ReportVariant& variant, const CatalogueRow& values);

// Opens the report of a catalogue row: creates the form of its kind, sets it up, shows it modally and frees
// it. False, with nothing shown, for a row no kind in the program serves (separators, reports still to come).
bool LaunchReport(const CatalogueRow& values, QWidget* parent);

// Creates the form of a kind; the program's default makes it for the data module's session. Tests replace it.
using ReportFormFactory = std::function<std::unique_ptr<ReportForm>(const ReportKind& kind, QWidget* parent)>;
ReportFormFactory& ReportFormFactoryHook();
