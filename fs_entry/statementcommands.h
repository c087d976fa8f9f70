#pragma once
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

class CommandRegistry;
class QWidget;
class TStatementLauncher;
struct StatementProfile;

// One menu command that opens the launcher of a registered profile: the report code it gives the launcher
// (null: the profile's own) and its caption (null: the profile's, or the menu item's when `menuCaption`).
struct LauncherCommand {
    const char* method;
    const char* launcher;
    const char* reportCode = nullptr;
    const char* caption = nullptr;
    bool menuCaption = false;
};

// Makes the launcher of a profile (the statement launcher itself when empty).
using LauncherMaker = std::function<std::unique_ptr<TStatementLauncher>(const StatementProfile&, QWidget*)>;

// Binds each command to its launcher, shown modally over the main window.
void RegisterLauncherCommands(CommandRegistry& commands, std::initializer_list<LauncherCommand> launchers,
                              const LauncherMaker& make = {});

// Adds the statement profiles to the program's profile registry, binds the menu commands of the statement,
// trial-balance, consolidated-statement and worksheet launchers, and registers OpenStatementAt as the data
// check's way to an editor.
void RegisterStatementCommands(CommandRegistry& commands);

// Opens the editor of a report ("B01TC", "B02TC", "B03ATC"/"B03TC", "CDTK") for a unit and quarter,
// positioned on a line, without the formula pass; false when the report has no editor here or its lines could
// not be read.
bool OpenStatementAt(const QString& reportCode, const QString& unit, int quarter, const QString& lineCode,
                     QWidget* parent = nullptr);
