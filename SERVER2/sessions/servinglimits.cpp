/*
 * Takes each limit from the installation settings with the struct's own default as the fallback,
 * and lifts the process's soft limit of open files to its hard limit.
 */
#include "servinglimits.h"

#include "installationsettings.h"
#include "settingsfile.h"

#include <sys/resource.h>

ServingLimits ServingLimits::read(const InstallationSettings& settings) {
    ServingLimits limits;
    const auto number = [&](const char* key, auto fallback) {
        // The fallback's type is also the result's type, so one lambda serves the std::size_t
        // counts and the tick counts of the durations.
        return static_cast<decltype(fallback)>(
            SettingsFile::positiveNumber(key, settings.value(key), static_cast<long long>(fallback)));
    };
    limits.streamsPerSession = number(kStreamsPerSession, limits.streamsPerSession);
    limits.streamsPerUser = number(kStreamsPerUser, limits.streamsPerUser);
    limits.replyStall = std::chrono::seconds(number(kReplyStall, limits.replyStall.count()));
    limits.sessionless = std::chrono::seconds(number(kSessionless, limits.sessionless.count()));
    limits.connectionsPerAddress = number(kConnectionsPerAddress, limits.connectionsPerAddress);
    return limits;
}

void ServingLimits::raiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        // A process may raise its soft limit up to the hard one without privileges.
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}
