// ZARED4 desktop client: formats, look and daily log first, then the single-copy check, the data module
// (session, client settings, the connection), the main window and the event loop. On a single machine the
// data module brings up the private PostgreSQL cluster and runs the application server in-process at log-on.
#include "appformats.h"
#include "cataloguecommands.h"
#include "clientsettings.h"
#include "commandregistry.h"
#include "dailylog.h"
#include "maintenancecommands.h"
#include "msgbox.h"
#include "programdatafolder.h"
#include "programdialogs.h"
#include "receivingcommands.h"
#include "reportcommands.h"
#include "settlementcommands.h"
#include "singleinstance.h"
#include "skins.h"
#include "statementcommands.h"
#include "tmainform.h"
#include "tthdmdf.h"
#include "useradmincommands.h"
#include "wzversion.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--version") {
            std::printf("ZARED4 %s\n", GetExeVersion().toUtf8().constData());
            return 0;
        }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZARED4"));
    // The program folder may be read-only: the log goes to the program's data folder (the temporary
    // folder's LOG when that cannot be made). Its old files go after the kept days of the client settings;
    // settings that cannot be read are shown by the data module below.
    std::string settingsFault;
    try {
        if (const auto days = ClientSettings().logKeepDays())
            DailyLog::instance().setKeepDays(*days);
    } catch (const std::exception& e) {
        settingsFault = e.what();
    }
    DailyLog::instance().switchOn(QCoreApplication::applicationFilePath().toStdString(),
                                  ProgramDataFolder::Folder(ProgramDataFolder::kLog).toStdString());
    if (!settingsFault.empty())
        WriteLog(settingsFault);
    AppFormats::Apply();
    Skins::Apply(app, Skins::kMcSkin);
    InstallProgramDialogs(app);

    // A second copy of the same program file brings the first to the front and ends before any window.
    SingleInstance instance(QCoreApplication::applicationFilePath());
    if (!instance.Claim())
        return 0;

    try {
        TTHDMDF dataModule;
        if (dataModule.QuitRequested())
            return 0;
        // Each subsystem registers the commands that open its forms here, before the menu is built.
        CommandRegistry commands;
        RegisterUserAdminCommands(commands);
        RegisterCatalogueCommands(commands);
        RegisterMaintenanceCommands(commands);
        RegisterReceivingCommands(commands);
        RegisterStatementCommands(commands);
        RegisterSettlementCommands(commands);
        RegisterReportCommands(commands);
        TMainForm mainForm(dataModule, commands);
        QObject::connect(&instance, &SingleInstance::ActivationRequested, &mainForm,
                         &TMainForm::BringToFront);
        mainForm.showMaximized();
        return app.exec();
    } catch (const std::exception& e) {
        WriteLog(e.what());
        MsgBox(MsgDefault::Ok, QString::fromUtf8(e.what()), MsgType::Error, MsgButtons::Ok);
        return 1;
    }
}
