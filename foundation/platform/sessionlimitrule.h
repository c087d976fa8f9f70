#pragma once
#include <chrono>

// The unit's session limit (usercfg.apptimeout, in minutes) as the client and the server both keep it, so
// that the client's warning and the server's end of the session agree. Past the limit the client warns and
// leaves the user kGraceMinutes to finish; then it closes the open forms, each through its save question, and
// logs off. The server keeps the session until that end and kClosingMinutes more, so that those saves reach
// the database; only a client that ignores the limit is cut off by the server.
namespace SessionLimitRule {

inline constexpr int kGraceMinutes = 5;
inline constexpr int kClosingMinutes = 15;

// How long the server keeps a session of a unit whose limit is `limitMinutes` (above 0).
inline constexpr std::chrono::minutes ServerLifetime(int limitMinutes) {
    return std::chrono::minutes(limitMinutes + kGraceMinutes + kClosingMinutes);
}

} // namespace SessionLimitRule
