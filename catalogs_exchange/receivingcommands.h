#pragma once

class CommandRegistry;

// Registers the menu commands of receiving the units' reports (htchuyendulieuKVEClick), of the treasury XML
// export (dxBarButton62Click) and of the data check (KiemTraSL). Each opens its form modally over the command's owner and frees it afterwards; errors reach the
// registry, which shows them. Call before the main window is made.
void RegisterReceivingCommands(CommandRegistry& commands);
