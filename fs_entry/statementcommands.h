#pragma once
#include <QString>

class CommandRegistry;
class QWidget;

// Binds the menu commands of the statement, trial-balance, consolidated-statement and worksheet launchers,
// and registers OpenStatementAt as the data check's way to an editor.
void RegisterStatementCommands(CommandRegistry& commands);

// Opens the editor of a report ("B01TC", "B02TC", "B03ATC"/"B03TC", "CDTK") for a unit and quarter,
// positioned on a line, without the formula pass; false when the report has no editor here or its lines could
// not be read.
bool OpenStatementAt(const QString& reportCode, const QString& unit, int quarter, const QString& lineCode,
                     QWidget* parent = nullptr);
