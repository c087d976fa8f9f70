/*
 * Derives the TLS key from the pass phrase and keeps each result in a process-wide map, so that a
 * phrase is stretched only once. Salt, iteration count and hash must be the same at both ends, or
 * the two sides get different keys and cannot connect.
 */
#include "wirekey.h"

#include <openssl/evp.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

constexpr std::string_view kSalt = "ZARED4-wire-psk-v1";
constexpr int kIterations = 100000;

} // namespace

WireKey WireKey::fromPassPhrase(std::string_view passPhrase) {
    if (passPhrase.empty())
        throw std::invalid_argument("Chưa đặt mật khẩu kết nối (pass phrase) của máy chủ ứng dụng.");

    static std::mutex mutex;
    static std::map<std::string, Bytes, std::less<>> derived;
    // Held through the derivation too: threads asking for the same new phrase at once wait for the
    // first and then find its result.
    std::lock_guard lock(mutex);
    if (const auto found = derived.find(passPhrase); found != derived.end())
        return WireKey(found->second);

    Bytes bytes{};
    if (PKCS5_PBKDF2_HMAC(passPhrase.data(), static_cast<int>(passPhrase.size()),
                          reinterpret_cast<const unsigned char*>(kSalt.data()),
                          static_cast<int>(kSalt.size()), kIterations, EVP_sha256(),
                          static_cast<int>(bytes.size()), bytes.data()) != 1)
        throw std::runtime_error("PBKDF2 failed");
    derived.emplace(std::string(passPhrase), bytes);
    return WireKey(bytes);
}
