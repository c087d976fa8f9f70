/*
 * Produces pseudo-random numbers with a Mersenne Twister whose single state is shared by all
 * callers, so each draw moves the sequence on for everyone. SeedRandom fills the state,
 * NextRandom32 seeds it from the clock if nobody has, and the other functions build on its draws.
 * The same seed and the same order of calls repeat the same results.
 */
#include "crandom.h"

#include <array>
#include <stdexcept>

namespace {

constexpr int kStateSize = 624;
constexpr int kShift = 397;
constexpr std::uint32_t kMatrixA = 0x9908B0DFu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7FFFFFFFu;

struct GeneratorState {
    std::array<std::uint32_t, kStateSize> words{};
    int index = kStateSize;
    bool seeded = false;
};

GeneratorState& generator() {
    static GeneratorState state;
    return state;
}

void regenerate(GeneratorState& state) {
    auto& mt = state.words;
    // Works in place: from i = 227 on, i + 397 wraps round to words already renewed in this pass,
    // so the loop order is part of the algorithm.
    for (int i = 0; i < kStateSize; ++i) {
        const std::uint32_t y =
            (mt[size_t(i)] & kUpperMask) | (mt[size_t((i + 1) % kStateSize)] & kLowerMask);
        mt[size_t(i)] = mt[size_t((i + kShift) % kStateSize)] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    state.index = 0;
}

} // namespace

std::uint32_t ClockSeed() {
    return ClockSeed(QDateTime::currentDateTime());
}

std::uint32_t ClockSeed(const QDateTime& moment) {
    const QDate date = moment.date();
    const QTime time = moment.time();
    // The fields overlap and are mixed by XOR. For 2025-03-04 10:20:30.500 the result is
    // 0xBE075261.
    return 0xA5F04182u ^ std::uint32_t(date.year()) ^ (std::uint32_t(date.month()) << 16) ^
           (std::uint32_t(date.day()) << 24) ^ std::uint32_t(time.hour()) ^
           (std::uint32_t(time.minute()) << 8) ^ (std::uint32_t(time.msec()) << 16) ^
           (std::uint32_t(time.second()) << 24);
}

void SeedRandom(std::uint32_t seed) {
    GeneratorState& state = generator();
    state.words[0] = seed;
    for (int i = 1; i < kStateSize; ++i)
        state.words[size_t(i)] = 69069u * state.words[size_t(i - 1)];
    // Marks the block as used up, so the next draw regenerates first and the raw seed words are
    // never handed out.
    state.index = kStateSize;
    state.seeded = true;
}

std::uint32_t NextRandom32() {
    GeneratorState& state = generator();
    if (!state.seeded)
        SeedRandom(ClockSeed());
    if (state.index >= kStateSize)
        regenerate(state);
    std::uint32_t y = state.words[size_t(state.index++)];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

std::uint32_t RandomBelow(std::uint32_t n) {
    // Zero returns 0 without using up a draw; otherwise the result lies in 0 to n - 1.
    return n == 0 ? 0 : NextRandom32() % n;
}

std::int64_t RandomInt64() {
    // Separate statements fix the order, low half first. Draws 1 and 2 give 0x0000000200000001; a
    // high half from 0x80000000 up makes the result negative.
    const std::uint64_t low = NextRandom32();
    const std::uint64_t high = NextRandom32();
    return std::int64_t((high << 32) | low);
}

QString RandomPseudoWord(int length) {
    if (length < 0)
        throw std::invalid_argument("RandomPseudoWord: Invalid Length parameter");
    static const QString vowels = QStringLiteral("AEIOUY");
    static const QString consonants = QStringLiteral("BCDFGHJKLMNPQRSTVWXZ");
    QString word;
    word.reserve(length);
    for (int i = 0; i < length; ++i) {
        // Each letter takes two draws, one for the kind and one for the letter. The limits 6 and
        // 20 must match the lengths of the two strings.
        if (RandomBelow(2) == 0)
            word += vowels.at(RandomBelow(6));
        else
            word += consonants.at(RandomBelow(20));
    }
    return word;
}
