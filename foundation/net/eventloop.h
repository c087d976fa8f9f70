#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

// One epoll set of sockets. The thread that owns it waits on it and serves what it reports; while that thread is
// held up by a long request, a stand-in may wait on it too. Each socket is armed for one event at a time
// (EPOLLONESHOT) and armed again by whoever served it, so one thread at a time serves a socket. The loop keeps
// count of the threads waiting on it, so that one left without any (all serving) is seen. Thread-safe.
class EventLoop {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::uint64_t kWake = ~std::uint64_t{0};
    static constexpr std::uint64_t kListener = kWake - 1;

    // Called by the thread that leaves the loop without anyone waiting on it (from wait(); must not block).
    explicit EventLoop(std::function<void()> onUnattended = {});
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Watches `socket` for one input event, reported with `id`; arm() again after serving it.
    void watch(int socket, std::uint64_t id);
    void arm(int socket, std::uint64_t id);
    // As arm(), for room to write instead: a reply that waits for its peer to take it.
    void armOutput(int socket, std::uint64_t id);
    // Stops reporting the shared listening socket to this loop.
    void unwatchListener(int socket);
    // A listening socket shared with other loops: one of them is woken per connection that comes in.
    void watchListener(int socket);
    // Waits up to `timeoutMs` (negative: no limit) for one event and returns its id; `timedOut` tells when the
    // time ran out instead. After wake() every wait returns kWake at once.
    std::uint64_t wait(int timeoutMs, bool& timedOut);
    void wake();

    int waiting() const { return waiting_.load(std::memory_order_relaxed); }
    // Since when nobody waits on the loop (meaningful while waiting() is 0).
    Clock::time_point unattendedSince() const {
        return Clock::time_point(Clock::duration(unattendedSince_.load(std::memory_order_relaxed)));
    }

private:
    int epoll_ = -1;
    int wake_ = -1;
    std::function<void()> onUnattended_;
    std::atomic<int> waiting_{0};
    std::atomic<Clock::rep> unattendedSince_{0};
};
