#pragma once

class CommandRegistry;

// Registers the menu commands that open the catalogue forms and the funding-source groups: act10Execute,
// act11Execute, Action18Execute, Action19Execute, Action20Execute, Action21Execute, Action24Execute,
// mhDMCTClick, dxBarButton86Click and Action25Execute. Each opens its form modally over the command's owner
// and frees it afterwards; errors reach the registry, which shows them. Also registers how the entry forms
// open a catalogue to fill (F5 over an empty pick list). Call before the main window is made.
void RegisterCatalogueCommands(CommandRegistry& commands);
