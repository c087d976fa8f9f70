#pragma once

class CommandRegistry;

// The menu commands of database maintenance: backup, restore, backup to disc and the structure update.
// All four work on the program's own database, so they open only in the single-machine edition (SERVLOCAL);
// an office or internet client gets the message instead.
void RegisterMaintenanceCommands(CommandRegistry& commands);
