/*
 * Rewrites the SQL in one pass from left to right. run() looks at the current character and the
 * one after it, picks the copier for whatever starts there, and that copier appends to result_.sql
 * and moves pos_ past what it took. Quoted text, comments and dollar bodies go over whole, so a
 * colon inside them is not read as a parameter. Only replaceParameter changes text and adds to the
 * names. run() moves the result out, so a Scanner serves for one scan.
 */
#include "sqlparameterscanner.h"

#include "fielddef.h"

namespace {

bool isIdentifierStart(char c) {
    // Bytes from 0x80 up count as letters, which keeps UTF-8 names whole without decoding them.
    // The cast matters where char is signed and such bytes are negative.
    auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || u >= 0x80;
}

bool isIdentifierChar(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9') || c == '$';
}

class Scanner {
public:
    explicit Scanner(std::string_view sql) : s_(sql) { result_.sql.reserve(sql.size() + 8); }

    SqlParameterScanner::Result run() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            char next = pos_ + 1 < s_.size() ? s_[pos_ + 1] : '\0';
            if (c == '\'') {
                // The E is a string prefix only when it is not the tail of a longer word: "= E'a'"
                // has backslash escapes, "nameE'a'" has not.
                bool escapes = pos_ > 0 && (s_[pos_ - 1] == 'E' || s_[pos_ - 1] == 'e') &&
                               (pos_ < 2 || !isIdentifierChar(s_[pos_ - 2]));
                copyQuoted('\'', escapes);
            } else if (c == '"') {
                copyQuoted('"', false);
            } else if (c == '-' && next == '-') {
                copyUntil("\n");
            } else if (c == '/' && next == '*') {
                copyBlockComment();
            } else if (c == '$' && !precededByIdentifier()) {
                // A "$" inside a word such as "a$b$" opens no quote and is copied as it is.
                copyDollarQuoted();
            } else if (c == ':' && next == ':') {
                // Both colons go together; taken singly, the second one of "x::int" would start a
                // parameter "int".
                copy(2);
            } else if (c == ':' && isIdentifierStart(next)) {
                replaceParameter();
            } else {
                copy(1);
            }
        }
        return std::move(result_);
    }

private:
    void copy(std::size_t n) {
        // The limit is needed because copyQuoted steps two characters over a backslash and can
        // land past the end of the text.
        n = std::min(n, s_.size() - pos_);
        result_.sql.append(s_.substr(pos_, n));
        pos_ += n;
    }

    bool precededByIdentifier() const { return pos_ > 0 && isIdentifierChar(s_[pos_ - 1]); }

    // Copies a quoted run; a doubled quote stands for one, a backslash escapes the next char in E'…'.
    void copyQuoted(char quote, bool backslashEscapes) {
        std::size_t end = pos_ + 1;
        while (end < s_.size()) {
            if (backslashEscapes && s_[end] == '\\') {
                end += 2;
            } else if (s_[end] == quote) {
                if (end + 1 < s_.size() && s_[end + 1] == quote) {
                    end += 2;
                } else {
                    ++end;
                    break;
                }
            } else {
                ++end;
            }
        }
        copy(end - pos_);
    }

    // Copies up to and including `terminator`, or to the end.
    void copyUntil(std::string_view terminator) {
        std::size_t end = s_.find(terminator, pos_);
        copy(end == std::string_view::npos ? s_.size() - pos_ : end + terminator.size() - pos_);
    }

    void copyBlockComment() {
        std::size_t end = pos_ + 2;
        int depth = 1;
        while (end < s_.size() && depth > 0) {
            if (s_.compare(end, 2, "/*") == 0) {
                ++depth;
                end += 2;
            } else if (s_.compare(end, 2, "*/") == 0) {
                --depth;
                end += 2;
            } else {
                ++end;
            }
        }
        copy(end - pos_);
    }

    // $$…$$ or $tag$…$tag$; a "$" that opens no such quote ("$1") is plain text.
    void copyDollarQuoted() {
        std::size_t tagEnd = pos_ + 1;
        if (tagEnd < s_.size() && isIdentifierStart(s_[tagEnd]))
            while (tagEnd < s_.size() && isIdentifierChar(s_[tagEnd]) && s_[tagEnd] != '$')
                ++tagEnd;
        if (tagEnd >= s_.size() || s_[tagEnd] != '$') {
            copy(1);
            return;
        }
        std::string_view tag = s_.substr(pos_, tagEnd - pos_ + 1);
        // The opening tag is copied first; otherwise the search would find it again instead of the
        // closing one.
        copy(tag.size());
        copyUntil(tag);
    }

    void replaceParameter() {
        std::size_t start = pos_ + 1, end = start;
        while (end < s_.size() && isIdentifierChar(s_[end]) && s_[end] != '$')
            ++end;
        std::string_view name = s_.substr(start, end - start);
        std::size_t number = 0;
        // Position n in names stands for $n+1. When the search finds nothing, number equals the
        // size, which is the position the new name then gets: ":x, :y, :x" becomes "$1, $2, $1"
        // with the names x and y.
        while (number < result_.names.size() && !sameFieldName(result_.names[number], name))
            ++number;
        if (number == result_.names.size())
            result_.names.emplace_back(name);
        result_.sql += '$';
        result_.sql += std::to_string(number + 1);
        pos_ = end;
    }

    // Refers to the caller's text, which must outlive the scan; the result holds copies.
    std::string_view s_;
    std::size_t pos_ = 0;
    SqlParameterScanner::Result result_;
};

} // namespace

SqlParameterScanner::Result SqlParameterScanner::scan(std::string_view sql) {
    return Scanner(sql).run();
}
