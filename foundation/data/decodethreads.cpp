/*
 * Shares out the numbered tasks of one run() between the calling thread and helper threads that
 * sleep between runs. run() publishes the task under mutex_, raises generation_ and wakes the
 * helpers; everyone then claims indexes from next_ in runTasks. The caller returns after finished_
 * has reached tasks_, so the task object it passed by reference outlives its use.
 */
#include "decodethreads.h"

#include <sched.h>

#include <algorithm>
#include <utility>

DecodeThreads& DecodeThreads::instance() {
    // Four usable cores give three helpers, since the caller works too; one core gives none, and
    // run() then loops inline.
    static DecodeThreads threads(std::min(8u, usableCores()) - 1);
    return threads;
}

unsigned DecodeThreads::usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

DecodeThreads::DecodeThreads(unsigned helpers) {
    for (unsigned i = 0; i < helpers; ++i)
        threads_.emplace_back([this] { work(); });
}

DecodeThreads::~DecodeThreads() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_)
        t.join();
}

// Takes tasks until none are left; `lock` holds mutex_ on entry and on return.
void DecodeThreads::runTasks(std::unique_lock<std::mutex>& lock) {
    while (next_ < tasks_) {
        unsigned mine = next_++;
        const auto* task = task_;
        // Tasks run unlocked, or they would take turns; the counters are touched under the lock.
        lock.unlock();
        std::exception_ptr failure;
        try {
            (*task)(mine);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !error_)
            error_ = failure;
        if (++finished_ == tasks_)
            done_.notify_all();
    }
}

void DecodeThreads::work() {
    std::unique_lock lock(mutex_);
    // Remembering the last generation keeps a helper from re-entering a run it has already served.
    unsigned long seen = 0;
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_)
            return;
        seen = generation_;
        runTasks(lock);
    }
}

void DecodeThreads::run(unsigned tasks, const std::function<void(unsigned)>& task) {
    std::unique_lock caller(callers_, std::try_to_lock);
    if (!caller || threads_.empty() || tasks < 2) {
        for (unsigned i = 0; i < tasks; ++i)
            task(i);
        return;
    }
    std::unique_lock lock(mutex_);
    task_ = &task;
    tasks_ = tasks;
    next_ = finished_ = 0;
    error_ = nullptr;
    ++generation_;
    wake_.notify_all();
    runTasks(lock);
    done_.wait(lock, [&] { return finished_ == tasks_; });
    // A helper that wakes late finds next_ < 0 false and goes back to sleep.
    tasks_ = 0;
    task_ = nullptr;
    if (auto error = std::exchange(error_, nullptr))
        std::rethrow_exception(error);
}
