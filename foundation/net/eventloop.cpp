/*
 * Wraps an epoll set and an eventfd so that threads can wait for socket events and be woken for
 * good. watch() adds a socket, wait() hands out its id once, and arm() or armOutput() must follow
 * before it is reported again. A shared counter of waiting threads lets the last one to leave
 * report the loop as unattended.
 */
#include "eventloop.h"

#include <cerrno>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace {

void control(int epoll, int operation, int socket, std::uint32_t events, std::uint64_t id) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = id;
    if (::epoll_ctl(epoll, operation, socket, &event) != 0)
        throw std::system_error(errno, std::generic_category(), "epoll_ctl");
}

} // namespace

EventLoop::EventLoop(std::function<void()> onUnattended)
    : onUnattended_(std::move(onUnattended)), unattendedSince_(Clock::now().time_since_epoch().count()) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_ < 0 || wake_ < 0) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        if (epoll_ >= 0)
            ::close(epoll_);
        if (wake_ >= 0)
            ::close(wake_);
        throw std::system_error(error, std::generic_category(), "epoll");
    }
    // Level-triggered and never read: once woken, every wait returns at once.
    control(epoll_, EPOLL_CTL_ADD, wake_, EPOLLIN, kWake);
}

EventLoop::~EventLoop() {
    ::close(wake_);
    ::close(epoll_);
}

void EventLoop::watch(int socket, std::uint64_t id) {
    control(epoll_, EPOLL_CTL_ADD, socket, EPOLLIN | EPOLLRDHUP | EPOLLONESHOT, id);
}

void EventLoop::arm(int socket, std::uint64_t id) {
    // The one-shot event left the socket registered but disabled, so it is modified, not added
    // again.
    control(epoll_, EPOLL_CTL_MOD, socket, EPOLLIN | EPOLLRDHUP | EPOLLONESHOT, id);
}

void EventLoop::armOutput(int socket, std::uint64_t id) {
    control(epoll_, EPOLL_CTL_MOD, socket, EPOLLOUT | EPOLLONESHOT, id);
}

void EventLoop::unwatchListener(int socket) {
    control(epoll_, EPOLL_CTL_DEL, socket, 0, kListener);
}

void EventLoop::watchListener(int socket) {
    // EPOLLEXCLUSIVE is accepted only when adding and cannot be combined with EPOLLONESHOT, so the
    // listener is added and removed instead of armed.
    control(epoll_, EPOLL_CTL_ADD, socket, EPOLLIN | EPOLLEXCLUSIVE, kListener);
}

std::uint64_t EventLoop::wait(int timeoutMs, bool& timedOut) {
    waiting_.fetch_add(1, std::memory_order_relaxed);
    epoll_event event{};
    int ready;
    do
        ready = ::epoll_wait(epoll_, &event, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    // fetch_sub returns the count before the subtraction. Of two waiters the first to leave gets 2
    // and does nothing; the second gets 1, stores the time and then runs the callback.
    if (waiting_.fetch_sub(1, std::memory_order_relaxed) == 1) {
        unattendedSince_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        if (onUnattended_)
            onUnattended_();
    }
    timedOut = ready <= 0;
    return timedOut ? 0 : event.data.u64;
}

void EventLoop::wake() {
    const std::uint64_t one = 1;
    // The counter is never read back, so it stays above zero and the result can be ignored: a
    // write that would block means it is already set.
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}
