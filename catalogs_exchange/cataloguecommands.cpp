#include "cataloguecommands.h"

#include "commandregistry.h"
#include "tcatalogueeditform.h"
#include "tkbnkpform.h"

namespace {

// The form keeps the caption of its own unless the menu gives one.
template <typename Form> CommandRegistry::Handler opens(QString caption = {}) {
    return [caption](const CommandContext& context) {
        Form form(context.owner);
        if (!caption.isEmpty())
            form.setWindowTitle(caption);
        form.exec();
    };
}

} // namespace

void RegisterCatalogueCommands(CommandRegistry& commands) {
    commands.Register(QStringLiteral("act10Execute"), opens<TDMTKForm>());
    commands.Register(QStringLiteral("act11Execute"), opens<TDMHDSNForm>());
    commands.Register(QStringLiteral("Action18Execute"), opens<TDMDVForm>());
    commands.Register(QStringLiteral("Action19Execute"), opens<TDMLKForm>());
    commands.Register(QStringLiteral("Action20Execute"), opens<TDMNVForm>());
    commands.Register(QStringLiteral("Action21Execute"), opens<TDMNKPForm>());
    commands.Register(QStringLiteral("Action24Execute"), opens<TDMKHOIForm>());
    commands.Register(QStringLiteral("mhDMCTClick"),
                      opens<TDMMUCCHIFORM>(QStringLiteral("Damu mục Mục chi")));
    commands.Register(QStringLiteral("dxBarButton86Click"),
                      opens<TDMMUCTHUFORM>(QStringLiteral("Damu mục Mục thu")));
    commands.Register(QStringLiteral("Action25Execute"), opens<TKbNkpForm>());
}
