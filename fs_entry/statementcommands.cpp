/*
 * Ties menu command names to statement launchers and gives callers a direct way to a statement's
 * editor. A command's handler looks up its profile when it runs, makes the launcher, adjusts its
 * report code and title and shows it. OpenStatementAt skips the launcher window and finds its
 * profile by report code instead.
 */
#include "statementcommands.h"

#include "bctcprofiles.h"
#include "commandregistry.h"
#include "profileregistry.h"
#include "statementopener.h"
#include "tstatementlauncher.h"
#include "tthdmdf.h"

// Each handler keeps its own copy of the command and of the maker, as it runs long after this
// call. The command holds bare character pointers, so its strings must live as long as the
// registry; literals do.
void RegisterLauncherCommands(CommandRegistry& commands, std::initializer_list<LauncherCommand> launchers,
                              const LauncherMaker& make) {
    for (const LauncherCommand& c : launchers)
        commands.Register(c.method, [c, make](const CommandContext& context) {
            // The result is used untested, so the launcher name must belong to a registered
            // profile by the time the command runs.
            const StatementProfile& profile = *ProfileRegistry::Program().ByLauncher(c.launcher);
            std::unique_ptr<TStatementLauncher> launcher =
                make ? make(profile, context.owner)
                     : std::make_unique<TStatementLauncher>(profile, context.owner);
            if (c.reportCode)
                launcher->VMA_BC = QString::fromUtf8(c.reportCode);
            // A fixed caption wins over the menu item's. With neither, or with an empty menu
            // caption, the launcher keeps the title it was made with.
            if (c.caption)
                launcher->setWindowTitle(QString::fromUtf8(c.caption));
            else if (c.menuCaption && !context.caption.isEmpty())
                launcher->setWindowTitle(context.caption);
            // exec returns once the window is closed, and the launcher is then destroyed with the
            // handler's scope.
            launcher->exec();
        });
}

void RegisterStatementCommands(CommandRegistry& commands) {
    AddStatementProfiles(ProfileRegistry::Program());
    // No maker is passed, so these all open a plain TStatementLauncher, with the profile's own
    // code and title. Two commands may share a launcher, as NhapB03B and dxBarButton48Click do.
    RegisterLauncherCommands(commands, {{"act1Execute", "TVCDTK0Form"},
                                        {"dxBarButton43Click", "TvB01TC0Form"},
                                        {"dxBarButton44Click", "TvB02TC0Form"},
                                        {"dxBarButton45Click", "TvB03ATC0Form"},
                                        {"NhapB03B", "TvB03BTC0Form"},
                                        {"dxBarButton48Click", "TvB03BTC0Form"},
                                        {"dxBarButton55Click", "TvB04TC0Form"},
                                        {"NhapC08", "TvC080Form"},
                                        {"dxBarButton49Click", "TvB04ATC0Form"},
                                        {"dxBarButton50Click", "TvB05TC0Form"},
                                        {"dxBarButton56Click", "TvB03TCTH0Form"},
                                        {"dxBarButton57Click", "TvB04TCTH0Form"},
                                        {"dxBarButton51Click", "TvB01TCDV0Form"},
                                        {"dxBarButton52Click", "TvB02TCDV0Form"},
                                        {"dxBarButton53Click", "TvB03TCDV0Form"},
                                        {"dxBarButton58Click", "TvB04TCDV0Form"},
                                        {"dxBarButton54Click", "TvS02BTH0Form"}});
    // The opener takes the parent first, OpenStatementAt takes it last.
    SetStatementOpener(
        [](QWidget* parent, const QString& reportCode, const QString& unit, int quarter,
           const QString& lineCode) { return OpenStatementAt(reportCode, unit, quarter, lineCode, parent); });
}

bool OpenStatementAt(const QString& reportCode, const QString& unit, int quarter, const QString& lineCode,
                     QWidget* parent) {
    const StatementProfile* profile = ProfileRegistry::Program().ByReportCode(reportCode.toStdString());
    if (!profile)
        return false;
    // The query lives in this call, so an editor working on it must be finished when OpenEditor
    // returns.
    TWzClientQuery query(&THDMDF().CnnPool);
    return TStatementLauncher::OpenEditor(*profile, query, QString::fromStdString(profile->caption),
                                          {profile->maBc, quarter, unit.trimmed(), {}, {}}, lineCode, false,
                                          parent);
}
