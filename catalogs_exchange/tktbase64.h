#pragma once
#include <optional>
#include <string>
#include <string_view>

// Standard Base64 (A-Z a-z 0-9 + /, "=" padding) on one line, as the TKT file holds it.
class TktBase64 {
public:
    static std::string encode(std::string_view bytes);
    // The bytes of `text`; line breaks, spaces and tabs are passed over, missing padding is accepted; nothing
    // for any other character outside the alphabet or a malformed end.
    static std::optional<std::string> decode(std::string_view text);
};
