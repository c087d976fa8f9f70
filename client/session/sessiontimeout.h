#pragma once
#include "sessionlimitrule.h"

#include <QString>

// The rule of the session timer, which looks once a minute at how long the user has been logged on. The
// limit is the unit's `usercfg.apptimeout` in minutes; 0 or less means no limit, and in developer mode
// (marker file main.pas) there is never one.
class SessionTimeout {
public:
    static constexpr int kGraceMinutes = SessionLimitRule::kGraceMinutes;

    enum class Action {
        None,
        Warn, // past the limit while a dialog is open: the user has the grace minutes to finish
        End,  // tell the user, close the open forms through their save question, then log off
    };

    static Action Decide(bool developerMode, int timeoutMinutes, bool loggedOn, double elapsedMinutes,
                         bool modalFormOpen);
    // "Bạn đã sử dụng  quá N phút." and the grace warning, as the program words them.
    static QString EndText(int timeoutMinutes);
    static QString WarningText(int timeoutMinutes);
};
