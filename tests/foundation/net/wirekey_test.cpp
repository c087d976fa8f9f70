/*
 * Checks that a pass phrase turns into the same key each time and matches fixed expected values,
 * compared as hex text. An empty phrase must be refused with an exception.
 */
#include "wirekey.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

std::string hex(const WireKey& key) {
    std::string text;
    for (unsigned char byte : key.bytes()) {
        // Two hex digits and the terminating zero that snprintf writes.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

} // namespace

// Pinned values: a change of salt, iteration count or digest would cut every installation off its server.
TEST(WireKeyTest, DerivesThePinnedKeyFromThePassPhrase) {
    struct Case {
        std::string phrase;
        std::string key;
    };
    const Case cases[] = {
        {"abcd", "8d2c2afa35335826da50933a8e6265ec77476decc4e8cba7338f36d84320f748"},
        {"Mật khẩu cài đặt", "3cc5018a038e2c5e0597907825929c9bd99da9c070343084a71105144b80948d"},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(hex(WireKey::fromPassPhrase(item.phrase)), item.key) << item.phrase;
        // Deriving twice must agree, since client and server each derive the key on their own.
        EXPECT_EQ(WireKey::fromPassPhrase(item.phrase), WireKey::fromPassPhrase(item.phrase));
    }
    // One differing letter is enough to give another key.
    EXPECT_FALSE(WireKey::fromPassPhrase("abcd") == WireKey::fromPassPhrase("abce"));
}

TEST(WireKeyTest, RefusesAnEmptyPassPhrase) {
    EXPECT_THROW(WireKey::fromPassPhrase(""), std::invalid_argument);
}
