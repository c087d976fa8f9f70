#pragma once
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A few threads kept for decoding large replies, as many as the cores this process may run on (its affinity
// mask, at most 8) less the caller's own. run() spreads tasks over them and the caller; while another caller
// uses them, the tasks run on the calling thread alone. The first task to raise stops nothing else; its
// exception reaches the caller once every task has ended.
class DecodeThreads {
public:
    static DecodeThreads& instance();
    // Cores this process may use (sched_getaffinity), at least 1.
    static unsigned usableCores();
    unsigned size() const { return static_cast<unsigned>(threads_.size()) + 1; }
    void run(unsigned tasks, const std::function<void(unsigned)>& task);

    DecodeThreads(const DecodeThreads&) = delete;
    DecodeThreads& operator=(const DecodeThreads&) = delete;
    ~DecodeThreads();

private:
    explicit DecodeThreads(unsigned helpers);
    void work();
    void runTasks(std::unique_lock<std::mutex>& lock);

    std::mutex callers_; // one run() at a time uses the helpers
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(unsigned)>* task_ = nullptr;
    unsigned tasks_ = 0, next_ = 0, finished_ = 0;
    std::exception_ptr error_;
    unsigned long generation_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
