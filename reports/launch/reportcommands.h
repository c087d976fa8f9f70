#pragma once

class CommandRegistry;

// Registers the menu commands of the report production: the four report choosers (Circular 24, Circular
// 108 as sent by the units, Circular 108, other reports) and the two guides of the main window's buttons.
void RegisterReportCommands(CommandRegistry& commands);
