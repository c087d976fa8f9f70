/*
 * Folds case by decoding one character at a time, mapping its code point and encoding the result
 * again. nextUtf8 always reports a length of at least 1, so the loop in foldCase ends even on
 * broken input.
 */
#include "textfold.h"

namespace {

char32_t lowerCodePoint(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
    if (c <= 0xDE)
        return c == 0xD7 ? c : c + 32;
    // In these blocks a capital and its small letter are neighbours, but which of the two is even
    // differs by range: U+0110 goes to U+0111, U+0139 to U+013A.
    auto evenUpper = [](char32_t x) { return x % 2 == 0 ? x + 1 : x; };
    auto oddUpper = [](char32_t x) { return x % 2 == 1 ? x + 1 : x; };
    if (c >= 0x100 && c <= 0x137)
        return evenUpper(c);
    if (c >= 0x139 && c <= 0x148)
        return oddUpper(c);
    if (c >= 0x14A && c <= 0x177)
        return evenUpper(c);
    // The small letter of U+0178 lies in the Latin-1 block, outside the pairs.
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x179 && c <= 0x17E)
        return oddUpper(c);
    if (c == 0x1A0 || c == 0x1AF)
        return c + 1;
    if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF))
        return evenUpper(c);
    return c;
}

} // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

Utf8Char nextUtf8(std::string_view s, std::size_t at) {
    const auto lead = static_cast<unsigned char>(s[at]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    const Utf8Char broken{lead, 1, false};
    if (length == 0 || at + length > s.size())
        return broken;
    // Keeps the lead byte's payload bits. For E1 BA BE the mask is 0x0F, and 1, 0x3A and 0x3E join
    // to U+1EBE.
    char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[at + k]);
        if ((b & 0xC0) != 0x80)
            return broken;
        c = (c << 6) | (b & 0x3F);
    }
    return {c, length, true};
}

std::string foldCase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Char ch = nextUtf8(s, i);
        if (ch.valid)
            appendUtf8(out, lowerCodePoint(ch.code));
        else
            out += s[i];
        i += ch.length;
    }
    return out;
}
