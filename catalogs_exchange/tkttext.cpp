/*
 * Provides stateless text helpers that work on bytes, independent of the locale. trimmed() returns
 * a view into its argument, while the routines that change text return new strings. UTF-8 letters
 * beyond ASCII keep their case, as their bytes lie outside A-Z and a-z.
 */
#include "tkttext.h"

#include <charconv>

namespace tkttext {

std::string_view trimmed(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative chars and be trimmed
    // as blanks.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.substr(begin, end - begin);
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty from would match at the same place forever.
    if (from.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    // pos moves past each hit, so "aaa" with "aa" replaced by "b" gives "ba".
    for (size_t hit; (hit = text.find(from, pos)) != std::string_view::npos; pos = hit + from.size()) {
        out.append(text.substr(pos, hit - pos));
        out.append(to);
    }
    out.append(text.substr(pos));
    return out;
}

std::string replaceFirst(std::string_view text, std::string_view from, std::string_view to) {
    size_t hit = from.empty() ? std::string_view::npos : text.find(from);
    if (hit == std::string_view::npos)
        return std::string(text);
    std::string out(text.substr(0, hit));
    out.append(to);
    out.append(text.substr(hit + from.size()));
    return out;
}

bool isDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

long long toInt64(std::string_view text, long long fallback) {
    // from_chars() takes "-" but not "+", so the plus is removed by hand; "+-5" must then be
    // refused or it would read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return fallback;
    }
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // end must reach the end of the text, so "12a" gives the fallback and not 12; a lone "+" is
    // empty by now.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return fallback;
    return value;
}

} // namespace tkttext
