#pragma once
#include <openssl/evp.h>

#include <cstddef>
#include <string>
#include <string_view>

// Lower-case hexadecimal text of bytes, of a digest, or of fresh random bytes (for tokens and secrets).
std::string toHex(const unsigned char* bytes, std::size_t size);
std::string digestHex(const EVP_MD* digest, std::string_view text);
std::string randomHex(std::size_t bytes);
