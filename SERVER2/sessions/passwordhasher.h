#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>

// Password storage of user accounts: salted Argon2id strings (libsodium). The legacy MD5 form (lower-case hex
// of the trimmed password's UTF-8 bytes) is only ever checked, so an old account can log on once and be
// upgraded. At most half the cores hash at once (gate()), taken in the order asked for; a caller that waits
// longer than its `wait` for its turn gets an error.
class PasswordHasher {
public:
    // Turns at a costly step for at most `limit` callers at once, first come first served: one who comes as a
    // turn frees up waits behind those already waiting. Thread-safe.
    class Queue {
    public:
        explicit Queue(std::size_t limit) : limit_(limit > 0 ? limit : 1) {}

        // Held while the step runs.
        class Turn {
        public:
            explicit Turn(Queue& queue) : queue_(&queue) {}
            Turn(Turn&& other) noexcept : queue_(other.queue_) { other.queue_ = nullptr; }
            Turn(const Turn&) = delete;
            Turn& operator=(const Turn&) = delete;
            Turn& operator=(Turn&&) = delete;
            ~Turn() {
                if (queue_)
                    queue_->leave();
            }

        private:
            Queue* queue_;
        };

        // Waits up to `wait` for its turn; std::runtime_error (Vietnamese) when it did not come.
        Turn enter(std::chrono::milliseconds wait);

        std::size_t limit() const { return limit_; }
        // The most callers that held a turn at once.
        std::size_t peak() const;
        // Callers waiting for their turn now.
        std::size_t waiting() const;

    private:
        struct Waiter {
            std::condition_variable admitted;
            bool ready = false;
        };
        void leave();

        const std::size_t limit_;
        mutable std::mutex mutex_;
        std::list<Waiter*> waiting_;
        std::size_t inside_ = 0;
        std::size_t peak_ = 0;
    };

    // How long a password change waits for its turn; a log-on says how long it waits.
    static constexpr std::chrono::seconds kDefaultWait{20};

    static Queue& gate();
    static std::string hash(const std::string& password);
    static bool verify(const std::string& storedHash, const std::string& password,
                       std::chrono::milliseconds wait = kDefaultWait);
    static bool verifyLegacyMd5(const std::string& storedMd5, const std::string& password);
    static std::string md5Hex(const std::string& text);
};
