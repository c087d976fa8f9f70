#include "serverlog.h"

#include "dailylog.h"
#include "textfold.h"

#include <cstdio>

std::string logSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = nextUtf8(text, i);
        char escaped[16];
        if (!c.valid) {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c.code));
            out += escaped;
        } else if (c.code == '\n') {
            out += "\\n";
        } else if (c.code == '\r') {
            out += "\\r";
        } else if (c.code == '\t') {
            out += "\\t";
        } else if (c.code < 0x20 || c.code == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c.code));
            out += escaped;
        } else if ((c.code >= 0x80 && c.code < 0xA0) || c.code == 0x2028 || c.code == 0x2029) {
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c.code));
            out += escaped;
        } else {
            out.append(text.substr(i, c.length));
        }
        i += c.length;
    }
    return out;
}

void WriteServerLog(std::string_view text) {
    WriteLog(logSafe(text));
}
