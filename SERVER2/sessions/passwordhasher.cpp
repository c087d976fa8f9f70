/*
 * Hashes and checks passwords, letting the Argon2id work run only while the caller holds a turn at
 * one process-wide queue. hash() and verify() take the turn as a local object, whose destructor
 * gives it back even when an exception leaves the method. MD5 work takes no turn.
 */
#include "passwordhasher.h"

#include "hexdigest.h"

#include <openssl/crypto.h>
#include <sodium.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace {

void ensureSodium() {
    // Runs once, even with concurrent first callers; a failure is remembered and thrown on later
    // calls too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium không khởi tạo được");
}

} // namespace

PasswordHasher::Queue::Turn PasswordHasher::Queue::enter(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    if (inside_ < limit_ && waiting_.empty()) {
        peak_ = std::max(peak_, ++inside_);
        return Turn(*this);
    }
    // The list points into this stack frame, so the entry must be gone before returning: leave()
    // pops it on admission, the time-out branch erases it.
    Waiter self;
    const auto place = waiting_.insert(waiting_.end(), &self);
    // The flag, not the wake-up, decides, so a spurious wake-up admits nobody. On success leave()
    // has already raised inside_, so it is not counted again here.
    if (!self.admitted.wait_for(lock, wait, [&] { return self.ready; })) {
        waiting_.erase(place);
        throw std::runtime_error("Máy chủ đang bận, hãy thử lại sau ít phút");
    }
    return Turn(*this);
}

void PasswordHasher::Queue::leave() {
    std::lock_guard lock(mutex_);
    --inside_;
    // The turn passes to the longest waiting, counted in before it wakes, so that nobody slips in ahead.
    while (inside_ < limit_ && !waiting_.empty()) {
        Waiter* next = waiting_.front();
        waiting_.pop_front();
        next->ready = true;
        peak_ = std::max(peak_, ++inside_);
        // Notified under the lock, so the waiter cannot return and destroy its condition variable
        // during the call.
        next->admitted.notify_one();
    }
}

std::size_t PasswordHasher::Queue::peak() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

std::size_t PasswordHasher::Queue::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

PasswordHasher::Queue& PasswordHasher::gate() {
    // Eight cores give four turns; one core, or an unknown count reported as 0, gives one.
    static Queue queue(std::max(1u, std::thread::hardware_concurrency() / 2));
    return queue;
}

std::string PasswordHasher::hash(const std::string& password) {
    ensureSodium();
    auto turn = gate().enter(kDefaultWait);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("Không đủ bộ nhớ để mã hóa mật khẩu");
    return out;
}

bool PasswordHasher::verify(const std::string& storedHash, const std::string& password,
                            std::chrono::milliseconds wait) {
    ensureSodium();
    // An unusable stored value is rejected before it costs a turn.
    if (storedHash.empty() || storedHash.size() >= crypto_pwhash_STRBYTES)
        return false;
    auto turn = gate().enter(wait);
    return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

std::string PasswordHasher::md5Hex(const std::string& text) {
    return digestHex(EVP_md5(), text);
}

bool PasswordHasher::verifyLegacyMd5(const std::string& storedMd5, const std::string& password) {
    if (storedMd5.size() != 32)
        return false;
    std::string computed = md5Hex(password);
    return CRYPTO_memcmp(computed.data(), storedMd5.data(), 32) == 0;
}
