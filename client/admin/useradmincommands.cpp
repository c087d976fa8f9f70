/*
 * Ties menu command names to functions that open the administration forms. Each function creates
 * its form on the stack and runs it with exec, so the form lives until the user closes it and is
 * destroyed on return. The policy commands also give their form a Save callback that writes to the
 * server and refreshes the data module's copy. The forced password change is both a command and a
 * function that can be called directly.
 */
#include "useradmincommands.h"

#include "commandregistry.h"
#include "tedituserform.h"
#include "tsysvarform.h"
#include "tthdmdf.h"
#include "tusercfgform.h"
#include "tusergmngrform.h"
#include "tusermngrform.h"
#include "tusertoform.h"
#include "useradminclient.h"

namespace {

// The main menu must be handed over before exec, which does not return until the form closes.
template <typename Manager> void showManager(const CommandContext& context) {
    Manager form(context.owner);
    form.mainmn = context.mainMenu;
    form.exec();
}

// Both policy forms edit the unit's one policy; after a write the data module's copy is read again.
template <typename PolicyForm> void showPolicyForm(const CommandContext& context) {
    // The callback captures dm and client by reference. That holds because client is declared
    // before the form, and so outlives it, and the form runs inside this function.
    TTHDMDF& dm = THDMDF();
    UserAdminClient client(dm.CnnPool);
    PolicyForm form(context.owner);
    // The values shown come from the server at each opening, not from qUserCfg; if reading them
    // throws, no form appears.
    form.SetPolicy(client.policy());
    form.Save = [&dm, &client](const ServerMessages::PasswordPolicy& policy) {
        // The copy is refreshed only after the write succeeds; an exception leaves qUserCfg open
        // with its former values.
        client.savePolicy(policy);
        dm.qUserCfg.Close();
        dm.qUserCfg.ParamByName("PMA_DV2").setValue(dm.M_MA_DV2.toStdString());
        dm.qUserCfg.Fetch();
    };
    form.exec();
}

void showSystemParameters(const CommandContext& context, bool withUnitPage) {
    TSYSVARFORM form(context.owner);
    if (!withUnitPage)
        form.HideUnitPage();
    form.exec();
}

} // namespace

void RegisterUserAdminCommands(CommandRegistry& commands) {
    commands.Register(QStringLiteral("mnhtUSERMANClick"), &showManager<TUSERMNGRFORM>);
    commands.Register(QStringLiteral("mnhtUSERGMANClick"), &showManager<TUSERGMNGRFORM>);
    commands.Register(QStringLiteral("htCHQLTK"), &showPolicyForm<TUserCfgForm>);
    commands.Register(QStringLiteral("htCHDP"), &showPolicyForm<TUserToForm>);
    commands.Register(QStringLiteral("htThamSoHtClick"),
                      [](const CommandContext& context) { showSystemParameters(context, true); });
    commands.Register(QStringLiteral("htThamSoHt2Click"),
                      [](const CommandContext& context) { showSystemParameters(context, false); });
    // The main window runs this after a log-on whose password has expired.
    commands.Register(QString::fromLatin1(CommandRegistry::kChangeOwnPasswordCommand), [](const CommandContext& context) {
        // The flag stays set when the user leaves the dialog, so the change remains due.
        if (ForcePasswordChange(context.owner))
            THDMDF().M_MustChangePassword = false;
    });
}

bool ForcePasswordChange(QWidget* parent) {
    TTHDMDF& dm = THDMDF();
    TEditUserForm dialog(TEditUserForm::Mode::OwnPassword, parent);
    dialog.SetEntry(dm.M_UserName, dm.M_HO_TEN, dm.M_UserAdmin);
    dialog.SetNote(UserFormTexts::kPasswordExpired);
    dialog.Save = [&dm](const UserEntry& entry) {
        // UserRequest is used here just for its trimmed password; the rest of the request is
        // dropped.
        UserAdminClient(dm.CnnPool).changeOwnPassword(UserFormRules::UserRequest(entry, {}).password);
    };
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The log-on could not read the system parameters while the change was due; GetSysvar reads them anew.
    dm.qSysvar.Close();
    return true;
}
