#pragma once
#include "concurrencygate.h"

#include <string>

// Password storage of user accounts: salted Argon2id strings (libsodium). The legacy MD5 form (lower-case hex
// of the trimmed password's UTF-8 bytes) is only ever checked, so an old account can log on once and be upgraded.
// At most half the cores hash at once (gate()); a caller that waits too long for its turn gets an error.
class PasswordHasher {
public:
    static ConcurrencyGate& gate();
    static std::string hash(const std::string& password);
    static bool verify(const std::string& storedHash, const std::string& password);
    static bool verifyLegacyMd5(const std::string& storedMd5, const std::string& password);
    static std::string md5Hex(const std::string& text);
};
