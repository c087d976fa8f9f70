#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class QMenuBar;
class QWidget;

// What a menu command gets when its item is clicked.
struct CommandContext {
    QWidget* owner = nullptr;     // the main window: parent of the form the command opens
    QMenuBar* mainMenu = nullptr; // the menu as built for the logged-on user (the rights editors show it)
    QString caption;              // caption of the item that ran the command
    qint64 id = 0;                // the item's menud id
};

// The program's menu commands by the name that `kveth.menud.method` holds. The main window binds each menu
// item, its copy in the navigation pane and in the second bar to the command its row names; a name that
// nothing registered gives an item that does nothing.
//
// Registration point: the main window registers its own commands (log-on, log-out, years, exit, update);
// each subsystem offers a function that registers the commands opening its forms, and app/zared4_main.cpp
// calls it before the main window is created:
//   void RegisterCatalogueCommands(CommandRegistry& commands) {
//       commands.Register("Action18Execute", [](const CommandContext& c) { TDMDVForm f(c.owner); f.exec();
//       });
//   }
// User-interface thread only.
class CommandRegistry {
public:
    using Handler = std::function<void(const CommandContext&)>;

    // The command that changes the logged-on user's own password. Run right after a log-on whose password is
    // due for a change (the server then allows nothing else); it clears the data module's
    // M_MustChangePassword once the server took the new password. The main window runs it; the users' dialogs register it.
    static constexpr const char* kChangeOwnPasswordCommand = "DoiMatKhauClick";

    // Adds or replaces the command of that method name (names are compared exactly).
    void Register(const QString& method, Handler handler);
    bool Contains(const QString& method) const;
    QStringList Methods() const;

    // Runs the command; false when the name is unknown. An error escaping the command is written to the
    // daily log and shown with its text: the user always learns that the command did not finish.
    bool Run(const QString& method, const CommandContext& context) const;

private:
    std::map<QString, Handler> handlers_;
};
