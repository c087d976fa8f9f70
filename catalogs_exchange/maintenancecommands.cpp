/*
 * Ties four menu command names to their dialogs. Each handler first asks onSingleMachine and
 * returns when it is false; otherwise it builds the form on the stack with the context's owner and
 * runs it modally, so the form is gone when the handler returns.
 */
#include "maintenancecommands.h"

#include "commandregistry.h"
#include "msgbox.h"
#include "tbackupcdform.h"
#include "tbackupform.h"
#include "tphuchoipgf.h"
#include "tthdmdf.h"
#include "tupdatedbform.h"

namespace {

const QString kDesktopOnly = QStringLiteral("Chức năng này chỉ áp dụng cho phiên bản máy đơn (DESKTOP)!");

// An office or internet client has no database of its own: these commands would act on the accountant's
// private cluster and not on the data in use.
bool onSingleMachine(const QString& refusal, int type) {
    // The refusal is shown here, so a caller that gets false only has to return.
    if (THDMDF().SERVLOCAL)
        return true;
    MsgBox(MsgDefault::Ok, refusal, type, MsgButtons::Ok);
    return false;
}

} // namespace

void RegisterMaintenanceCommands(CommandRegistry& commands) {
    commands.Register(QStringLiteral("actSaoLuDuLieuExecute"), [](const CommandContext& context) {
        if (!onSingleMachine(kDesktopOnly, MsgType::Warning))
            return;
        TBackupForm form(context.owner);
        // Must be set before exec, which returns only after the dialog closes.
        form.BRType = 1;
        form.exec();
    });
    commands.Register(QStringLiteral("HtPhucHoiDuLieuClick"), [](const CommandContext& context) {
        if (!onSingleMachine(kDesktopOnly, MsgType::Warning))
            return;
        TPhucHoiPgF form(context.owner);
        form.exec();
    });
    commands.Register(QStringLiteral("actSaoCDExecute"), [](const CommandContext& context) {
        if (!onSingleMachine(kDesktopOnly, MsgType::Warning))
            return;
        TBackupCDForm form(context.owner);
        form.BRType = 1;
        form.exec();
    });
    commands.Register(QStringLiteral("HtKiemtraCauTrucClick"), [](const CommandContext& context) {
        // This command passes its own text as information, where the other three share
        // kDesktopOnly as a warning.
        if (!onSingleMachine(QStringLiteral("Chức năng này chỉ sử dụng cho bản máy đơn"),
                             MsgType::Information))
            return;
        TUpdateDbForm form(context.owner);
        form.Checknew = true;
        form.exec();
    });
}
