#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Events of a few kinds told in the log as one line at most every `interval`, so that a flood of them cannot
// flood the log: the first of a quiet time at once, the rest summed up once the interval is over. The line
// counts each kind and names the peer that caused most of them. Not thread-safe: its owner's lock guards it.
class TallyLog {
public:
    using Clock = std::chrono::steady_clock;

    // Each line starts with `heading`; `kinds[i]` tells the events of kind i, "{}" standing for their count.
    TallyLog(std::string heading, std::vector<std::string> kinds, std::chrono::milliseconds interval);

    // The line to write now, if any. An empty `peer` is counted but never named.
    std::optional<std::string> record(std::size_t kind, const std::string& peer,
                                      Clock::time_point now = Clock::now());
    // The summary due at `now`, if any (call it now and then).
    std::optional<std::string> flush(Clock::time_point now = Clock::now());

private:
    std::string heading_;
    std::vector<std::string> kinds_;
    std::chrono::milliseconds interval_;
    std::optional<Clock::time_point> lastLine_;
    std::vector<std::size_t> counts_;
    std::map<std::string, std::size_t> byPeer_;
};
