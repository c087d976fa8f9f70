#pragma once

class CommandRegistry;

// The menu commands of database maintenance: backup, restore, backup to disc and the structure update.
// Backup, restore and the update work on the program's own database, so they open only in the
// single-machine edition.
void RegisterMaintenanceCommands(CommandRegistry& commands);
