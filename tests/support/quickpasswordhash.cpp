/*
 * Calls sodium_init() before hashing, which is harmless when repeated, and throws if either step
 * fails, so a returned string is complete.
 */
#include "quickpasswordhash.h"

#include <sodium.h>

#include <stdexcept>

std::string quickPasswordHash(const std::string& password) {
    char out[crypto_pwhash_STRBYTES];
    if (sodium_init() < 0 || crypto_pwhash_str(out, password.data(), password.size(),
                                               crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0)
        throw std::runtime_error("crypto_pwhash_str failed");
    return out;
}
