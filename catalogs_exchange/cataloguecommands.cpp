/*
 * Binds menu command names to handlers that build a catalogue form, run it modally and drop it.
 * Most commands open a form type of their own, while the opener registered at the end takes a
 * catalogue value instead, turns it into a descriptor and runs the general editor on it. Nothing
 * is built at registration: a form comes into being when its handler or the opener is called.
 */
#include "cataloguecommands.h"

#include "catalogueopener.h"
#include "commandregistry.h"
#include "tcatalogueeditform.h"
#include "tkbnkpform.h"

namespace {

// The form keeps the caption of its own unless the menu gives one.
const CatalogueDescriptor& descriptorOf(EntryCatalogue catalogue) {
    switch (catalogue) {
    case EntryCatalogue::Units:
        return CatalogueDescriptor::Units();
    case EntryCatalogue::Classifications:
        return CatalogueDescriptor::Classifications();
    case EntryCatalogue::ExpenseItems:
        return CatalogueDescriptor::ExpenseItems();
    case EntryCatalogue::RevenueItems:
        return CatalogueDescriptor::RevenueItems();
    case EntryCatalogue::FundingSources:
        return CatalogueDescriptor::FundingSources();
    }
    // A value without a case above opens the units catalogue.
    return CatalogueDescriptor::Units();
}

// The caption is captured by value, so the handler stays valid after registration ends. The form
// is a local of the handler: exec() blocks until it closes, and leaving the handler destroys it,
// also when an exception passes through.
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
    SetCatalogueOpener([](EntryCatalogue catalogue, QWidget* owner) {
        // The descriptor is a function-local static, so the reference handed to the form outlives
        // it.
        TCatalogueEditForm form(descriptorOf(catalogue), owner);
        form.exec();
    });
}
