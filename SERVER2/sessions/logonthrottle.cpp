/*
 * Keeps failure counts per string key in one mutex-guarded table and derives from them whether a
 * key is refused at a given moment. Callers ask isRefused() first and report the outcome
 * afterwards. Old entries go without a timer, because recordFailure() sweeps the table from time
 * to time.
 */
#include "logonthrottle.h"

bool LogonThrottle::isForgotten(const Entry& entry, Clock::time_point now) const {
    return entry.refusedUntil <= now && now - entry.lastFailure >= forgetAfter_;
}

bool LogonThrottle::isRefused(const std::string& key, Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.refusedUntil > now;
}

void LogonThrottle::recordFailure(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    sweepLocked(now);
    auto& e = entries_[key];
    // Sweeps are spaced out, so a stale entry can still be here; it restarts from zero.
    if (isForgotten(e, now))
        e = Entry{};
    e.lastFailure = now;
    // With the defaults, the fifth failure at second 100 refuses the key until 130, and a sixth at
    // 110 moves that to 140.
    if (++e.failures >= maxFailures_)
        e.refusedUntil = now + pause_;
}

void LogonThrottle::recordSuccess(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

void LogonThrottle::relax(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    // Five failures become two; a pause already running is not shortened.
    if (it != entries_.end())
        it->second.failures /= 2;
}

std::size_t LogonThrottle::size(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    lastSweep_ = {};
    sweepLocked(now);
    return entries_.size();
}

void LogonThrottle::sweepLocked(Clock::time_point now) {
    // Now and then, so that a flood of one-off keys costs no more than the keys of the last minutes.
    if (lastSweep_ != Clock::time_point{} && now - lastSweep_ < std::chrono::seconds(10))
        return;
    lastSweep_ = now;
    std::erase_if(entries_, [&](const auto& item) { return isForgotten(item.second, now); });
}

std::string LogonThrottle::hostOf(const std::string& peerAddress) {
    if (peerAddress.starts_with("[")) {
        const auto end = peerAddress.find(']');
        return end == std::string::npos ? peerAddress : peerAddress.substr(0, end + 1);
    }
    const auto colon = peerAddress.rfind(':');
    return colon == std::string::npos ? peerAddress : peerAddress.substr(0, colon);
}
