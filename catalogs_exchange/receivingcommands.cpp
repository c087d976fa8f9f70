/*
 * Ties three menu command names to modal dialogs, each built on the stack for one click and gone
 * when its handler returns.
 */
#include "receivingcommands.h"

#include "commandregistry.h"
#include "tchepxmlthform.h"
#include "tkiemtraslf.h"
#include "tnhandlform.h"

void RegisterReceivingCommands(CommandRegistry& commands) {
    commands.Register(QStringLiteral("htchuyendulieuKVEClick"), [](const CommandContext& context) {
        TNHANDLForm form(context.owner);
        // Only this form takes its title from the menu; an empty caption keeps the form's own.
        if (!context.caption.isEmpty())
            form.setWindowTitle(context.caption);
        form.exec();
    });
    commands.Register(QStringLiteral("dxBarButton62Click"), [](const CommandContext& context) {
        TChepXMLTHForm form(context.owner);
        form.exec();
    });
    commands.Register(QStringLiteral("KiemTraSL"), [](const CommandContext& context) {
        TKiemTraSLF form(context.owner);
        form.exec();
    });
}
