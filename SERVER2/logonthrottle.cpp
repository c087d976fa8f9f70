/*
 * Keeps a failure count and a refusal end time per key in one map, guarded by a mutex.
 */
#include "logonthrottle.h"

bool LogonThrottle::isRefused(const std::string& address, Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(address);
    return it != entries_.end() && it->second.refusedUntil > now;
}

void LogonThrottle::recordFailure(const std::string& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto& e = entries_[address];
    // The count outlives the pause: with the defaults, a fifth failure at 0 s refuses until 30 s,
    // and a sixth at 40 s until 70 s.
    if (++e.failures >= maxFailures_) e.refusedUntil = now + pause_;
}

void LogonThrottle::recordSuccess(const std::string& address) {
    std::lock_guard lock(mutex_);
    entries_.erase(address);
}
