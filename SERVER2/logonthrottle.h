#pragma once
#include <chrono>
#include <map>
#include <mutex>
#include <string>

// Slows down password guessing: after `maxFailures` failed log-ons in a row from one address, that address is
// refused for `pause` (each further failure while refused starts the pause again). A success clears the address.
class LogonThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit LogonThrottle(int maxFailures = 5, std::chrono::seconds pause = std::chrono::seconds(30))
        : maxFailures_(maxFailures), pause_(pause) {}

    bool isRefused(const std::string& address, Clock::time_point now = Clock::now()) const;
    void recordFailure(const std::string& address, Clock::time_point now = Clock::now());
    void recordSuccess(const std::string& address);

private:
    struct Entry {
        int failures = 0;
        Clock::time_point refusedUntil{};
    };
    int maxFailures_;
    std::chrono::seconds pause_;
    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};
