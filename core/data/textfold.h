#pragma once
#include <string>
#include <string_view>

// Lower-cases UTF-8 text for comparisons that ignore case: ASCII and the Latin letters Vietnamese uses
// ("Đ", "Ơ", "Ư", "Ế", …). Other characters and broken UTF-8 bytes pass unchanged.
std::string foldCase(std::string_view utf8);
