/*
 * Turns an exception from a user's action into a plain false; EAbort is caught ahead of
 * std::exception so that a cancelled action stays silent.
 */
#include "useraction.h"

#include "dailylog.h"
#include "eabort.h"
#include "msgbox.h"

#include <exception>

bool RunUserAction(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        WriteLog(e.what());
        MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
        return false;
    }
}
