#pragma once

class CommandRegistry;
class QWidget;

// Registers the menu commands that open the user, group, policy and system-parameter forms:
// mnhtUSERMANClick, mnhtUSERGMANClick, htCHQLTK, htCHDP, htThamSoHtClick and htThamSoHt2Click. Each opens
// its form modally over the command's owner and frees it afterwards; errors reach the registry, which shows
// them. Call before the main window is created.
void RegisterUserAdminCommands(CommandRegistry& commands);

// The password change a log-on may demand (the session's mustChangePassword): the user's own password
// dialog, which the server requires before anything else. The main window calls it right after such a
// log-on. True once the password is changed (system parameters are then read anew); false when the user
// left the dialog, and the session can then do nothing but log out.
bool ForcePasswordChange(QWidget* parent);
