#include "statementcommands.h"

#include "bctcprofiles.h"
#include "bctcthprofiles.h"
#include "commandregistry.h"
#include "statementopener.h"
#include "tstatementlauncher.h"
#include "tthdmdf.h"

namespace {

void registerLauncher(CommandRegistry& commands, const char* method, const char* reportCode) {
    commands.Register(method, [reportCode](const CommandContext& context) {
        const StatementProfile* profile = FindBctcProfile(reportCode);
        TStatementLauncher launcher(*profile, context.owner);
        launcher.exec();
    });
}

void registerThLauncher(CommandRegistry& commands, const char* method, const char* launcherName) {
    commands.Register(method, [launcherName](const CommandContext& context) {
        TStatementLauncher launcher(*FindBctcThProfile(launcherName), context.owner);
        launcher.exec();
    });
}

} // namespace

void RegisterStatementCommands(CommandRegistry& commands) {
    registerLauncher(commands, "act1Execute", "CDTK");
    registerLauncher(commands, "dxBarButton43Click", "B01TC");
    registerLauncher(commands, "dxBarButton44Click", "B02TC");
    registerLauncher(commands, "dxBarButton45Click", "B03TC");
    registerLauncher(commands, "NhapB03B", "B03BTC");
    registerLauncher(commands, "dxBarButton48Click", "B03BTC");
    registerLauncher(commands, "dxBarButton55Click", "B04TC");
    registerLauncher(commands, "NhapC08", "C08");
    registerLauncher(commands, "dxBarButton49Click", "B04ATC");
    registerLauncher(commands, "dxBarButton50Click", "B05TC");
    registerThLauncher(commands, "dxBarButton56Click", "TvB03TCTH0Form");
    registerThLauncher(commands, "dxBarButton57Click", "TvB04TCTH0Form");
    registerThLauncher(commands, "dxBarButton51Click", "TvB01TCDV0Form");
    registerThLauncher(commands, "dxBarButton52Click", "TvB02TCDV0Form");
    registerThLauncher(commands, "dxBarButton53Click", "TvB03TCDV0Form");
    registerThLauncher(commands, "dxBarButton58Click", "TvB04TCDV0Form");
    registerThLauncher(commands, "dxBarButton54Click", "TvS02BTH0Form");
    SetStatementOpener(
        [](QWidget* parent, const QString& reportCode, const QString& unit, int quarter,
           const QString& lineCode) { return OpenStatementAt(reportCode, unit, quarter, lineCode, parent); });
}

bool OpenStatementAt(const QString& reportCode, const QString& unit, int quarter, const QString& lineCode,
                     QWidget* parent) {
    const StatementProfile* profile = FindBctcProfile(reportCode.toStdString());
    if (!profile)
        return false;
    TWzClientQuery query(&THDMDF().CnnPool);
    return TStatementLauncher::OpenEditor(*profile, query, QString::fromStdString(profile->caption), quarter,
                                          unit.trimmed(), lineCode, false, parent);
}
