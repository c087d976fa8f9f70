#pragma once

#include "tallylog.h"

#include <chrono>
#include <optional>
#include <string>

// Refused and timed-out handshakes told in the log as one line at most every `interval` (TallyLog), naming
// the address that caused most of them. Not thread-safe: the server's lock guards it.
class HandshakeLog {
public:
    using Clock = TallyLog::Clock;
    enum class Event { Refused, TimedOut };

    explicit HandshakeLog(std::chrono::milliseconds interval = std::chrono::seconds(10));

    // The line to write now, if any.
    std::optional<std::string> record(Event event, const std::string& host,
                                      Clock::time_point now = Clock::now()) {
        return tally_.record(static_cast<std::size_t>(event), host, now);
    }
    // The summary due at `now`, if any (call it now and then).
    std::optional<std::string> flush(Clock::time_point now = Clock::now()) { return tally_.flush(now); }

private:
    TallyLog tally_;
};
