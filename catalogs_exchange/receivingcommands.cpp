#include "receivingcommands.h"

#include "commandregistry.h"
#include "tkiemtraslf.h"
#include "tnhandlform.h"

void RegisterReceivingCommands(CommandRegistry& commands) {
    commands.Register(QStringLiteral("htchuyendulieuKVEClick"), [](const CommandContext& context) {
        TNHANDLForm form(context.owner);
        if (!context.caption.isEmpty())
            form.setWindowTitle(context.caption);
        form.exec();
    });
    commands.Register(QStringLiteral("KiemTraSL"), [](const CommandContext& context) {
        TKiemTraSLF form(context.owner);
        form.exec();
    });
}
