#pragma once

// The program's own upper-case mapping of one UTF-16 code unit: the simple mappings of Unicode 4.0 for the
// Latin, Greek, Cyrillic, Armenian, Vietnamese, letter-like, circled and full-width pages; every other
// character maps to itself. Fixed data (see scripts/gen-uppercase-table), so it does not follow the locale.
char16_t UpperChar(char16_t c);
