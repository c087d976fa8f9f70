#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

// Lets at most `limit` threads at once through a costly step (password hashing), so that requests cannot take
// every core; the others wait their turn. Thread-safe.
class ConcurrencyGate {
public:
    explicit ConcurrencyGate(std::size_t limit) : limit_(limit > 0 ? limit : 1) {}

    // Held while the step runs.
    class Slot {
    public:
        explicit Slot(ConcurrencyGate& gate) : gate_(&gate) {}
        Slot(Slot&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        Slot& operator=(Slot&&) = delete;
        ~Slot() {
            if (gate_)
                gate_->leave();
        }

    private:
        ConcurrencyGate* gate_;
    };

    // Waits up to `wait` for a free place; std::runtime_error (Vietnamese) when none came.
    Slot enter(std::chrono::milliseconds wait);

    std::size_t limit() const { return limit_; }
    // The most threads that were inside at once.
    std::size_t peak() const;

private:
    void leave();

    const std::size_t limit_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t inside_ = 0;
    std::size_t peak_ = 0;
};
