#pragma once

#include <chrono>
#include <optional>
#include <random>

// The pauses between attempts to reach a busy or restarting server: doubling from `first` up to `longest`,
// each drawn between half and all of its length so that clients refused together do not come back together,
// until `budget` has passed since the first attempt.
class RetryBackoff {
public:
    using Clock = std::chrono::steady_clock;

    explicit RetryBackoff(std::chrono::milliseconds budget = std::chrono::seconds(10),
                          std::chrono::milliseconds first = std::chrono::milliseconds(100),
                          std::chrono::milliseconds longest = std::chrono::seconds(2));

    // The pause before the next attempt (never past the budget), or nullopt once the budget is spent.
    std::optional<std::chrono::milliseconds> next(Clock::time_point now = Clock::now());

private:
    Clock::time_point deadline_;
    std::chrono::milliseconds step_;
    std::chrono::milliseconds longest_;
    std::minstd_rand random_;
};
