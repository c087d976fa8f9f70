#pragma once
#include <string>
#include <string_view>

// Lower-cases UTF-8 text for comparisons that ignore case: ASCII and the Latin letters Vietnamese uses
// ("Đ", "Ơ", "Ư", "Ế", …). Other characters and broken UTF-8 bytes pass unchanged.
std::string foldCase(std::string_view utf8);

// One character of UTF-8 text starting at byte `at`. A broken or cut sequence gives its first byte alone
// (length 1, `valid` false, `code` that byte), so a caller can always move on.
struct Utf8Char {
    char32_t code = 0;
    std::size_t length = 1;
    bool valid = false;
};
Utf8Char nextUtf8(std::string_view text, std::size_t at);
// Appends one code point to `out` as UTF-8.
void appendUtf8(std::string& out, char32_t c);
