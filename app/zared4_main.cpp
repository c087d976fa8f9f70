// ZARED4 desktop client: formats, look and daily log first, then the single-copy check, the data module
// (session, server.txt, the connection), the main window and the event loop. On a single machine the data
// module brings up the private PostgreSQL cluster and runs the application server in-process at log-on.
#include "appformats.h"
#include "cataloguecommands.h"
#include "commandregistry.h"
#include "dailylog.h"
#include "maintenancecommands.h"
#include "msgbox.h"
#include "receivingcommands.h"
#include "reportcommands.h"
#include "singleinstance.h"
#include "skins.h"
#include "statementcommands.h"
#include "tmainform.h"
#include "tthdmdf.h"
#include "useradmincommands.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZARED4"));
    DailyLog::instance().switchOn(QCoreApplication::applicationFilePath().toStdString());
    AppFormats::Apply();
    Skins::Apply(app, Skins::kMcSkin);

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
