/*
 * Converts between raw bytes and Base64 text without keeping state between calls. Both directions
 * gather 24 bits in an unsigned integer: encoding cuts three bytes into four sextets, decoding
 * collects four sextets into three bytes. Each treats a short last group apart from its main loop,
 * and decoding reports bad input by an empty optional instead of an exception.
 */
#include "tktbase64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts kAlphabet: 'A' gives 0, '/' gives 63, and -1 marks a character outside the alphabet.
constexpr std::array<signed char, 256> decodeTable() {
    std::array<signed char, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}

bool isBlank(char c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

} // namespace

std::string TktBase64::encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    auto at = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned group = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out += kAlphabet[group >> 18 & 63];
        out += kAlphabet[group >> 12 & 63];
        out += kAlphabet[group >> 6 & 63];
        out += kAlphabet[group & 63];
    }
    // One or two bytes are left here; the absent ones count as zero bits. "M" (0x4D) gives sextets
    // 19 and 16, so "TQ==".
    if (size_t rest = bytes.size() - i) {
        unsigned group = at(i) << 16 | (rest == 2 ? at(i + 1) << 8 : 0);
        out += kAlphabet[group >> 18 & 63];
        out += kAlphabet[group >> 12 & 63];
        out += rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> TktBase64::decode(std::string_view text) {
    static constexpr auto table = decodeTable();
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned group = 0;
    int sextets = 0;
    int padding = 0;
    for (char c : text) {
        if (isBlank(c))
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int value = table[static_cast<unsigned char>(c)];
        // An alphabet character after a "=" is refused, so padding can stand only at the end.
        if (value < 0 || padding)
            return std::nullopt;
        group = group << 6 | static_cast<unsigned>(value);
        if (++sextets == 4) {
            out += static_cast<char>(group >> 16 & 0xFF);
            out += static_cast<char>(group >> 8 & 0xFF);
            out += static_cast<char>(group & 0xFF);
            group = 0;
            sextets = 0;
        }
    }
    // A single sextet has too few bits for a byte. Padding, when present, must fill the group to
    // four: "TQ==" and "TQ" pass, "TQ=" does not.
    if (sextets == 1 || padding > 2 || (padding && sextets + padding != 4))
        return std::nullopt;
    // Two sextets hold 12 bits, of which the low 4 are filler: 19 and 16 give 1232, and 1232 >> 4
    // is 77, "M".
    if (sextets == 2) {
        out += static_cast<char>(group >> 4 & 0xFF);
    } else if (sextets == 3) {
        out += static_cast<char>(group >> 10 & 0xFF);
        out += static_cast<char>(group >> 2 & 0xFF);
    }
    return out;
}
