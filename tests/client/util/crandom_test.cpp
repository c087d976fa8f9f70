/*
 * Checks the random functions against the standard Mersenne Twister and against values worked out
 * in the tests. The generator keeps one state shared by all calls, so the tests that draw from it
 * seed it first, and the order of draws matters.
 */
#include "crandom.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

// The standard engine put into the state that SeedRandom describes: the 69069 sequence, regenerated at
// the next draw.
std::mt19937 engineSeededLikeSeedRandom(std::uint32_t seed) {
    std::stringstream state;
    std::uint32_t word = seed;
    for (int i = 0; i < 624; ++i) {
        state << word << ' ';
        // Wraps modulo 2^32: seed 1 gives 1, 69069, 475559465 and so on, while seed 0 stays 0
        // throughout.
        word *= 69069u;
    }
    // The position after the 624 words, in the form libstdc++ reads it: 624 means that all are
    // used up, so the next draw regenerates them.
    state << 624;
    std::mt19937 engine;
    state >> engine;
    return engine;
}

TEST(CRandom, MatchesTheStandardMersenneTwisterFromTheSameState) {
    for (const std::uint32_t seed : {0u, 1u, 4357u, 0xA5F04182u}) {
        SeedRandom(seed);
        std::mt19937 reference = engineSeededLikeSeedRandom(seed);
        // More than two regenerations of the 624 words.
        for (int i = 0; i < 1500; ++i)
            ASSERT_EQ(NextRandom32(), reference()) << "seed " << seed << " draw " << i;
    }
}

TEST(CRandom, Int64TakesLowWordFirst) {
    SeedRandom(77);
    const std::uint64_t low = NextRandom32();
    const std::uint64_t high = NextRandom32();
    // The same seed replays the same two draws, now taken inside RandomInt64.
    SeedRandom(77);
    EXPECT_EQ(std::uint64_t(RandomInt64()), (high << 32) | low);
}

TEST(CRandom, BelowAndPseudoWords) {
    SeedRandom(12345);
    // No number lies below 0, so a bound of 0 gives 0.
    EXPECT_EQ(RandomBelow(0), 0u);
    for (int i = 0; i < 100; ++i)
        EXPECT_LT(RandomBelow(6), 6u);
    EXPECT_EQ(RandomPseudoWord(0), "");
    const QString word = RandomPseudoWord(2000);
    ASSERT_EQ(word.size(), 2000);
    std::set<QChar> letters(word.begin(), word.end());
    for (const QChar letter : letters)
        EXPECT_TRUE(QString("AEIOUYBCDFGHJKLMNPQRSTVWXZ").contains(letter)) << int(letter.unicode());
    EXPECT_EQ(letters.size(), 26u); // every vowel and consonant turns up in 2000 letters
    try {
        RandomPseudoWord(-1);
        FAIL() << "a negative length must fail";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "RandomPseudoWord: Invalid Length parameter");
    }
}

TEST(CRandom, ClockSeedMixesDateAndTime) {
    const QDateTime moment(QDate(2024, 3, 15), QTime(10, 20, 30, 456));
    // The date part is 0x0F0307E8 and the time part 0x1FC8140A. The milliseconds need more than
    // eight bits (456 is 0x1C8), so they reach into the byte of the seconds. With the constant the
    // result is 0xB53B5260.
    const std::uint32_t expected =
        0xA5F04182u ^ 2024u ^ (3u << 16) ^ (15u << 24) ^ 10u ^ (20u << 8) ^ (456u << 16) ^ (30u << 24);
    EXPECT_EQ(ClockSeed(moment), expected);
}

} // namespace
