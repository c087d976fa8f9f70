#pragma once
#include <string>
#include <string_view>

// Small text routines shared by the TKT pieces. Letters are changed in ASCII only, as the file formats
// expect.
namespace tkttext {

// Without leading and trailing characters up to the space (control characters included).
std::string_view trimmed(std::string_view text);
std::string upper(std::string_view text);
std::string lower(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// Every occurrence of `from` replaced, scanning left to right without revisiting replaced text.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);
std::string replaceFirst(std::string_view text, std::string_view from, std::string_view to);
bool isDigits(std::string_view text); // non-empty and 0-9 only
// Optional sign and decimal digits that fit into 64 bits; anything else gives `fallback`.
long long toInt64(std::string_view text, long long fallback = 0);

} // namespace tkttext
