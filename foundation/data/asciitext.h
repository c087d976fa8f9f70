#pragma once
#include <string>
#include <string_view>

// Plain-text helpers for settings lines, names and identifiers (ASCII rules; UTF-8 bytes pass unchanged).
// Without blanks, tabs and line breaks at either end.
std::string trimBlanks(std::string_view text);
// ASCII letters in lower case (SQL identifiers, URL schemes).
std::string lowerAscii(std::string text);
