/*
 * Turns bytes into hexadecimal text; the digest and random functions fill a buffer through
 * OpenSSL, throw when it reports failure, and hand the bytes to toHex.
 */
#include "hexdigest.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

std::string toHex(const unsigned char* bytes, std::size_t size) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High half first: 0xAF gives 10 and 15, so "af".
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 15];
    }
    return out;
}

std::string digestHex(const EVP_MD* digest, std::string_view text) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), out, &len, digest, nullptr) != 1)
        throw std::runtime_error("EVP_Digest failed");
    // len is the digest's real size: 32 bytes for SHA-256, so 64 characters.
    return toHex(out, len);
}

std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    if (RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1) throw std::runtime_error("RAND_bytes failed");
    return toHex(buffer.data(), bytes);
}
