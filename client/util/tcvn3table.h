#pragma once
#include <array>

// One replacement of the TCVN3 (ABC) to Unicode conversion: the TCVN3 byte read as the Latin-1 character of
// the same code, and the Vietnamese letter it stands for.
struct Tcvn3Pair {
    char16_t from;
    char16_t to;
};

// The 73 replacements in the order they are applied. A letter produced by one pair is the source of an
// earlier pair only, so applying them in this order never converts a character twice.
extern const std::array<Tcvn3Pair, 73> kTcvn3Pairs;
