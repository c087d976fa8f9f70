/*
 * Decides from the elapsed minutes whether a session goes on, is warned or ends, and builds the
 * messages that name the limit.
 */
#include "sessiontimeout.h"

SessionTimeout::Action SessionTimeout::Decide(bool developerMode, int timeoutMinutes, bool loggedOn,
                                              double elapsedMinutes, bool modalFormOpen) {
    if (developerMode || timeoutMinutes <= 0 || !loggedOn || elapsedMinutes <= timeoutMinutes)
        return Action::None;
    // Past the grace minutes an open dialog no longer delays the end.
    if (elapsedMinutes > timeoutMinutes + kGraceMinutes)
        return Action::End;
    return modalFormOpen ? Action::Warn : Action::End;
}

QString SessionTimeout::EndText(int timeoutMinutes) {
    return QStringLiteral("Bạn đã sử dụng  quá %1 phút.").arg(timeoutMinutes);
}

QString SessionTimeout::WarningText(int timeoutMinutes) {
    return QStringLiteral("Bạn đã sử dụng  quá %1 phút, 5 phút nữa phần mềm sẽ thoát ra").arg(timeoutMinutes);
}
