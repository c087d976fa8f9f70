#include "maintenancecommands.h"

#include "commandregistry.h"
#include "msgbox.h"
#include "tbackupcdform.h"
#include "tbackupform.h"
#include "tphuchoipgf.h"
#include "tthdmdf.h"
#include "tupdatedbform.h"

void RegisterMaintenanceCommands(CommandRegistry& commands) {
    commands.Register(QStringLiteral("actSaoLuDuLieuExecute"), [](const CommandContext& context) {
        if (!THDMDF().SERVLOCAL) {
            MsgBox(MsgDefault::Ok,
                   QStringLiteral("Chức năng này chỉ áp dụng cho phiên bản máy đơn (DESKTOP)!"),
                   MsgType::Warning, MsgButtons::Ok);
            return;
        }
        TBackupForm form(context.owner);
        form.BRType = 1;
        form.exec();
    });
    commands.Register(QStringLiteral("HtPhucHoiDuLieuClick"), [](const CommandContext& context) {
        if (!THDMDF().SERVLOCAL) {
            MsgBox(MsgDefault::Ok,
                   QStringLiteral("Chức năng này chỉ áp dụng cho phiên bản máy đơn (DESKTOP)!"),
                   MsgType::Warning, MsgButtons::Ok);
            return;
        }
        TPhucHoiPgF form(context.owner);
        form.exec();
    });
    commands.Register(QStringLiteral("actSaoCDExecute"), [](const CommandContext& context) {
        TBackupCDForm form(context.owner);
        form.BRType = 1;
        form.exec();
    });
    commands.Register(QStringLiteral("HtKiemtraCauTrucClick"), [](const CommandContext& context) {
        if (!THDMDF().SERVLOCAL) {
            MsgBox(MsgDefault::Ok, QStringLiteral("Chức năng này chỉ sử dụng cho bản máy đơn"),
                   MsgType::Information, MsgButtons::Ok);
            return;
        }
        TUpdateDbForm form(context.owner);
        form.Checknew = true;
        form.exec();
    });
}
