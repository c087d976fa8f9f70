/*
 * Callers block in enter() until a place is free, and the Slot they receive gives it back through
 * leave() when destroyed.
 */
#include "concurrencygate.h"

#include <algorithm>
#include <stdexcept>

ConcurrencyGate::Slot ConcurrencyGate::enter(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    if (!freed_.wait_for(lock, wait, [this] { return inside_ < limit_; }))
        throw std::runtime_error("Máy chủ đang bận, hãy thử lại sau ít phút");
    ++inside_;
    peak_ = std::max(peak_, inside_);
    return Slot(*this);
}

std::size_t ConcurrencyGate::peak() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

void ConcurrencyGate::leave() {
    {
        std::lock_guard lock(mutex_);
        --inside_;
    }
    // Notified outside the lock, so the woken thread can take it at once.
    freed_.notify_one();
}
