/*
 * Draws each pause from a doubling step and cuts it to the time left before a deadline fixed at
 * construction.
 */
#include "retrybackoff.h"

#include <algorithm>

RetryBackoff::RetryBackoff(std::chrono::milliseconds budget, std::chrono::milliseconds first,
                           std::chrono::milliseconds longest)
    : deadline_(Clock::now() + budget), step_(first), longest_(longest), random_(std::random_device{}()) {}

std::optional<std::chrono::milliseconds> RetryBackoff::next(Clock::time_point now) {
    if (now >= deadline_)
        return std::nullopt;
    // With the defaults the steps are 100, 200, 400, 800, 1600, then 2000 ms, so the first pause
    // is 50 to 100 ms.
    std::uniform_int_distribution<long long> share(step_.count() / 2, step_.count());
    const auto pause = std::min(std::chrono::milliseconds(share(random_)),
                                std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now));
    step_ = std::min(step_ * 2, longest_);
    return pause;
}
