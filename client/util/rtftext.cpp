#include "rtftext.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

// Groups whose text is not part of the document when they start with one of these words.
constexpr std::array<std::string_view, 25> kHiddenDestinations = {
    "fonttbl",      "colortbl",  "stylesheet", "info",      "pict",
    "header",       "headerl",   "headerr",    "headerf",   "footer",
    "footerl",      "footerr",   "footerf",    "listtable", "listoverridetable",
    "rsidtbl",      "generator", "xmlnstbl",   "themedata", "colorschememapping",
    "latentstyles", "datastore", "filetbl",    "object",    "fldinst"};

// Writes one code point as one to four bytes: six low bits go into each continuation byte, the
// rest into the first. U+1EBF becomes E1 BA BF.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Takes both letter cases; -1 marks a character that is no hex digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Serves for one call of text(), as the position and the output are not reset.
class RtfReader {
public:
    explicit RtfReader(const std::string& rtf) : in_(rtf) {}

    std::string text() {
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                // The state is copied, not cleared, so a group inside a hidden one is hidden as
                // well.
                groups_.push_back(state_);
                groupStart_ = true;
                ++pos_;
                // Skips the reset at the end of the loop, so groupStart_ still holds for the first
                // item after the brace.
                continue;
            }
            if (c == '}') {
                // A closing brace without a partner is ignored, as there is no state to go back
                // to.
                if (!groups_.empty()) {
                    state_ = groups_.back();
                    groups_.pop_back();
                }
                groupStart_ = false;
                ++pos_;
                continue;
            }
            if (c == '\\') {
                controlSymbol();
            } else {
                // Line breaks in the source are layout of the file, not of the text.
                if (c != '\r' && c != '\n')
                    character(static_cast<unsigned char>(c), false);
                // Only for plain bytes: controlSymbol() moves the position itself.
                ++pos_;
            }
            groupStart_ = false;
        }
        return out_;
    }

private:
    struct State {
        bool hidden = false;
        int fallbackLength = 1; // characters after \uN that stand in for it in old readers
    };

    // A character of the text; `latin1` marks a \'hh byte, which is a code page character, not UTF-8.
    void character(std::uint32_t code, bool latin1) {
        if (skipFallback_ > 0) {
            --skipFallback_;
            return;
        }
        if (state_.hidden)
            return;
        // \'e9 is taken as U+00E9 and written as C3 A9. A plain byte is copied as it is, so UTF-8
        // sequences in the source pass through unchanged.
        if (latin1)
            appendUtf8(out_, code);
        else
            out_ += static_cast<char>(code);
    }

    void codePoint(std::uint32_t code) {
        if (state_.hidden)
            return;
        if (code >= 0xD800 && code < 0xDC00) {
            highSurrogate_ = code;
            return;
        }
        if (code >= 0xDC00 && code < 0xE000 && highSurrogate_) {
            // D83D and DE00 give 10000 + F400 + 200 = 1F600, all in hex.
            code = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (code - 0xDC00);
            highSurrogate_ = 0;
        }
        appendUtf8(out_, code);
    }

    void text(std::string_view value) {
        if (!state_.hidden)
            out_ += value;
    }

    // Starts on the backslash and leaves the position after the whole escape. A backslash at the
    // very end yields nothing.
    void controlSymbol() {
        ++pos_; // the backslash
        if (pos_ >= in_.size())
            return;
        const char c = in_[pos_];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            controlWord();
            return;
        }
        ++pos_;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            character(static_cast<unsigned char>(c), false);
            break;
        case '\'': {
            const int high = pos_ < in_.size() ? hexValue(in_[pos_]) : -1;
            const int low = pos_ + 1 < in_.size() ? hexValue(in_[pos_ + 1]) : -1;
            // If either digit is missing or invalid, nothing is written and the position stays
            // behind the quote, so what follows is read as ordinary text.
            if (high >= 0 && low >= 0) {
                character(static_cast<std::uint32_t>(high * 16 + low), true);
                pos_ += 2;
            }
            break;
        }
        case '*':
            // Hides the rest of the group; its closing brace brings the old state back.
            state_.hidden = true;
            break;
        case '~':
            if (!state_.hidden)
                appendUtf8(out_, 0xA0);
            break;
        case '_':
            character('-', false);
            break;
        // A backslash before a line break means a new paragraph. With CR LF only the CR is used up
        // here, and text() skips the LF as layout, so one break results.
        case '\r':
        case '\n':
            text("\n");
            break;
        default:
            break;
        }
    }

    void controlWord() {
        const std::size_t start = pos_;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])))
            ++pos_;
        // A view into the source, not a copy.
        const std::string_view word(in_.data() + start, pos_ - start);
        bool hasParameter = false;
        bool negative = false;
        long parameter = 0;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
            hasParameter = true;
            parameter = parameter * 10 + (in_[pos_] - '0');
            // Capping at every digit keeps the next multiplication by ten within a 32-bit long,
            // however many digits follow.
            if (parameter > 0xFFFFFF)
                parameter = 0xFFFFFF;
            ++pos_;
        }
        if (negative)
            parameter = -parameter;
        // Only one space is swallowed; a second one is text.
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_; // the delimiter belongs to the word
        apply(word, hasParameter, parameter);
    }

    void apply(std::string_view word, bool hasParameter, long parameter) {
        // The table counts only for the first item of a group: the same word later in the group
        // hides nothing.
        if (groupStart_) {
            for (std::string_view hidden : kHiddenDestinations)
                if (word == hidden)
                    state_.hidden = true;
        }
        if (word == "par" || word == "line" || word == "sect" || word == "page")
            text("\n");
        else if (word == "tab")
            text("\t");
        else if (word == "u" && hasParameter) {
            // RTF writes N as a signed 16-bit number, so values above 32767 arrive negative:
            // -10179 + 65536 = 55357, which is D83D.
            codePoint(static_cast<std::uint32_t>(parameter < 0 ? parameter + 65536 : parameter));
            skipFallback_ = state_.fallbackLength;
        } else if (word == "uc" && hasParameter)
            state_.fallbackLength = static_cast<int>(parameter);
        else if (word == "emdash")
            text("\u2014");
        else if (word == "endash")
            text("\u2013");
        else if (word == "bullet")
            text("\u2022");
        else if (word == "lquote")
            text("\u2018");
        else if (word == "rquote")
            text("\u2019");
        else if (word == "ldblquote")
            text("\u201C");
        else if (word == "rdblquote")
            text("\u201D");
    }

    // A reference: the source text must outlive the reader.
    const std::string& in_;
    std::size_t pos_ = 0;
    std::string out_;
    State state_;
    std::vector<State> groups_;
    bool groupStart_ = false;
    int skipFallback_ = 0;
    // 0 means that no first half is waiting.
    std::uint32_t highSurrogate_ = 0;
};

} // namespace

std::string RtfToPlainText(const std::string& rtf) {
    // Skips white space and the bytes of a UTF-8 byte order mark for the test only; a text that is
    // not RTF is returned with them.
    const std::size_t start = rtf.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (start == std::string::npos || rtf.compare(start, 5, "{\\rtf") != 0)
        return rtf;
    return RtfReader(rtf).text();
}
