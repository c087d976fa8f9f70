#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The 32-byte pre-shared key of the TLS channel, derived from the installation's pass phrase with
// PBKDF2-HMAC-SHA256 (fixed application salt, 100,000 iterations). Both ends derive the same key from the
// same phrase. The derivation is slow on purpose, so results are kept per phrase for the life of the process.
class WireKey {
public:
    static constexpr std::size_t kSize = 32;
    using Bytes = std::array<unsigned char, kSize>;

    // Throws std::invalid_argument for an empty phrase: an unset setting must not become a known key.
    static WireKey fromPassPhrase(std::string_view passPhrase);

    const Bytes& bytes() const { return bytes_; }
    bool operator==(const WireKey&) const = default;

private:
    explicit WireKey(const Bytes& bytes) : bytes_(bytes) {}

    Bytes bytes_;
};
