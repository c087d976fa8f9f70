#pragma once
#include <QDateTime>
#include <QString>
#include <cstdint>

// The program's random source: one MT19937 generator for the whole program, seeded from the clock at the
// first draw. Not synchronised: draw from the user-interface thread or from one worker at a time. Not for
// secrets or for names that others must not guess (use CreatePrivateTempFile for temporary files).

// 0xA5F04182 mixed with the fields of the current local date and time (or of moment).
std::uint32_t ClockSeed();
std::uint32_t ClockSeed(const QDateTime& moment);
// Fills the 624 state words with seed, 69069 * previous word (mod 2^32), ...; the next draw regenerates.
void SeedRandom(std::uint32_t seed);
std::uint32_t NextRandom32();
// NextRandom32() modulo n; 0 for n = 0.
std::uint32_t RandomBelow(std::uint32_t n);
// Low 32 bits from one draw, high 32 bits from the next.
std::int64_t RandomInt64();
// An upper-case pseudo-word of length letters, each a vowel of "AEIOUY" or a consonant with equal chance.
// Throws std::invalid_argument for a negative length.
QString RandomPseudoWord(int length);
