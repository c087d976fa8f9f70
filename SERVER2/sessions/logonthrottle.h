#pragma once
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

// Slows down password guessing: after `maxFailures` failed log-ons under one key (an address, or an address
// with a unit and user), that key is refused for `pause` (each further failure while refused starts the pause
// again). A success clears the key, or relaxes it (halves its failures); a key with no failure for
// `forgetAfter` is forgotten, so the table holds only recent guessers. Thread-safe; `now` is for tests.
class LogonThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit LogonThrottle(int maxFailures = 5, std::chrono::seconds pause = std::chrono::seconds(30),
                           std::chrono::seconds forgetAfter = std::chrono::minutes(15))
        : maxFailures_(maxFailures), pause_(pause), forgetAfter_(forgetAfter) {}

    bool isRefused(const std::string& key, Clock::time_point now = Clock::now()) const;
    void recordFailure(const std::string& key, Clock::time_point now = Clock::now());
    void recordSuccess(const std::string& key);
    void relax(const std::string& key);
    std::size_t size(Clock::time_point now = Clock::now());

    // The address of "host:port" or "[v6 host]:port" without the port: one guesser, many connections.
    static std::string hostOf(const std::string& peerAddress);

private:
    struct Entry {
        int failures = 0;
        Clock::time_point refusedUntil{};
        Clock::time_point lastFailure{};
    };
    bool isForgotten(const Entry& entry, Clock::time_point now) const;
    void sweepLocked(Clock::time_point now);

    int maxFailures_;
    std::chrono::seconds pause_;
    std::chrono::seconds forgetAfter_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    Clock::time_point lastSweep_{};
};
