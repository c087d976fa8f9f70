#pragma once

class CommandRegistry;

// Adds the settlement profiles to the program's profile registry and binds the menu commands of the
// settlement launchers, each with the report code and caption its menu item gives.
void RegisterSettlementCommands(CommandRegistry& commands);
