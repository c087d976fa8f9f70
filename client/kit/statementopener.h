#pragma once
#include <QString>

#include <functional>

class QWidget;

// How the data check opens a statement editor positioned on a line: the statement entry, which is built on
// top of the kit, registers the opener when the program starts. Without one nothing opens.
using StatementOpener = std::function<bool(QWidget* parent, const QString& reportCode, const QString& unit,
                                           int quarter, const QString& lineCode)>;
void SetStatementOpener(StatementOpener opener);
// False when no opener is registered or it opened nothing.
bool OpenStatementEditorAt(QWidget* parent, const QString& reportCode, const QString& unit, int quarter,
                           const QString& lineCode);
