/*
 * Makes and checks password hashes with libsodium, and checks old MD5 values with OpenSSL's
 * constant-time compare. The Argon2id paths initialise the library and then take a slot of the
 * shared gate; the MD5 path needs neither.
 */
#include "passwordhasher.h"

#include "hexdigest.h"

#include <openssl/crypto.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

void ensureSodium() {
    // The static runs sodium_init once, even when several threads arrive together.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium không khởi tạo được");
}

constexpr std::chrono::seconds kGateWait{20};

} // namespace

ConcurrencyGate& PasswordHasher::gate() {
    // The lower bound matters on one core or when the count is unknown (0), where the half would
    // be 0; 8 cores give 4.
    static ConcurrencyGate gate(std::max(1u, std::thread::hardware_concurrency() / 2));
    return gate;
}

std::string PasswordHasher::hash(const std::string& password) {
    ensureSodium();
    // The slot is held until the function returns, so it covers the whole memory-hungry
    // computation.
    auto slot = gate().enter(kGateWait);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("Không đủ bộ nhớ để mã hóa mật khẩu");
    return out;
}

bool PasswordHasher::verify(const std::string& storedHash, const std::string& password) {
    ensureSodium();
    if (storedHash.empty() || storedHash.size() >= crypto_pwhash_STRBYTES) return false;
    auto slot = gate().enter(kGateWait);
    return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

std::string PasswordHasher::md5Hex(const std::string& text) { return digestHex(EVP_md5(), text); }

bool PasswordHasher::verifyLegacyMd5(const std::string& storedMd5, const std::string& password) {
    // The length check also keeps the compare below within the stored string.
    if (storedMd5.size() != 32) return false;
    std::string computed = md5Hex(password);
    return CRYPTO_memcmp(computed.data(), storedMd5.data(), 32) == 0;
}
