#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>

// Refused and timed-out handshakes told in the log as one line at most every `interval`, so that a flood of
// them cannot flood the log: the first of a quiet time at once, the rest summed up once the interval is over.
// The line names the address that caused most of them. Not thread-safe: the server's lock guards it.
class HandshakeLog {
public:
    using Clock = std::chrono::steady_clock;
    enum class Event { Refused, TimedOut };

    explicit HandshakeLog(std::chrono::milliseconds interval = std::chrono::seconds(10))
        : interval_(interval) {}

    // The line to write now, if any.
    std::optional<std::string> record(Event event, const std::string& host,
                                      Clock::time_point now = Clock::now());
    // The summary due at `now`, if any (call it now and then).
    std::optional<std::string> flush(Clock::time_point now = Clock::now());

private:
    std::optional<std::string> lineIfDue(Clock::time_point now);

    std::chrono::milliseconds interval_;
    std::optional<Clock::time_point> lastLine_;
    std::size_t refused_ = 0;
    std::size_t timedOut_ = 0;
    std::map<std::string, std::size_t> byHost_;
};
