/*
 * Turns one INSERT statement of a pg_dump script into its table with columns and its rows in
 * COPY's text format. DumpInsertRows::read() goes through the statement once from left to right
 * with a Reader, whose methods consume what they recognise or return false. A false anywhere means
 * the statement has another form; the caller's strings are then unchanged, as they are written
 * only after the last character has been accepted.
 */
#include "dumpinsertrows.h"

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || c == '_' || isDigit(c);
}

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool atEnd() const { return at_ >= text_.size(); }
    // The NUL returned at the end matches none of the character tests, so the loops below stop
    // there without a bounds check.
    char peek() const { return atEnd() ? '\0' : text_[at_]; }
    void skipSpace() {
        while (!atEnd() && isSpace(text_[at_]))
            ++at_;
    }
    // Moves only on a full match. Near the end substr() gives a shorter piece, which simply
    // compares unequal.
    bool take(std::string_view word) {
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }
    // A name as pg_dump writes it: lower-case letters, digits and "_", or within double quotes.
    bool name(std::string& out) {
        const std::size_t start = at_;
        if (take("\"")) {
            for (;;) {
                // A doubled quote belongs to the name, so the loop goes on after it: "a""b" takes
                // two rounds.
                const auto close = text_.find('"', at_);
                if (close == std::string_view::npos)
                    return false;
                at_ = close + 1;
                if (!take("\""))
                    break;
            }
        } else {
            if (!isNameChar(peek()) || isDigit(peek()))
                return false;
            while (isNameChar(peek()))
                ++at_;
        }
        // The name is copied as written, quotes included, so that it can stand in SQL again.
        out.append(text_.substr(start, at_ - start));
        return true;
    }
    bool qualifiedName(std::string& out) {
        if (!name(out))
            return false;
        if (!take("."))
            return true;
        out.push_back('.');
        return name(out);
    }
    // One value, appended in COPY's text format.
    bool value(std::string& out) {
        const char c = peek();
        if (c == '\'')
            return string(out);
        // A bit string loses its wrapping: B'101' becomes 101.
        if (take("B'")) {
            while (peek() == '0' || peek() == '1')
                out.push_back(text_[at_++]);
            return take("'") && ended();
        }
        for (std::string_view word : {"NULL", "true", "false"})
            if (take(word)) {
                // NULL becomes \N. A string holding those two characters comes out as \\N, as
                // string() doubles backslashes, so the two stay distinct.
                out.append(word == "NULL" ? "\\N" : word);
                return ended();
            }
        return number(out);
    }

private:
    // What follows a value: it is whole.
    bool ended() const {
        const char c = peek();
        return isSpace(c) || c == ',' || c == ')';
    }
    // Undoes SQL quoting and applies COPY's escapes in one pass: 'it''s' becomes it's, and a tab
    // becomes \t because a raw tab would start a new column. A backslash is taken as an ordinary
    // character of the literal.
    bool string(std::string& out) {
        ++at_;
        for (;;) {
            if (atEnd())
                return false;
            const char c = text_[at_++];
            if (c == '\'') {
                if (!take("'"))
                    break;
                out.push_back('\'');
            } else if (c == '\\') {
                out.append("\\\\");
            } else if (c == '\n') {
                out.append("\\n");
            } else if (c == '\r') {
                out.append("\\r");
            } else if (c == '\t') {
                out.append("\\t");
            } else {
                out.push_back(c);
            }
        }
        // A string that goes on after a line end would be joined to the next: pg_dump writes none.
        std::size_t next = at_;
        while (next < text_.size() && isSpace(text_[next]))
            ++next;
        // The look-ahead uses its own index; at_ stays right behind the closing quote, and ended()
        // tests that character.
        return next < text_.size() && text_[next] != '\'' && ended();
    }
    // Accepts forms such as -12.50, .5 and 1e-7 and copies them unchanged. The digits flag refuses
    // a lone "-" or ".".
    bool number(std::string& out) {
        const std::size_t start = at_;
        take("-");
        bool digits = false;
        for (; isDigit(peek()); ++at_)
            digits = true;
        if (take("."))
            for (; isDigit(peek()); ++at_)
                digits = true;
        if (digits && (peek() == 'e' || peek() == 'E')) {
            ++at_;
            if (peek() == '+' || peek() == '-')
                ++at_;
            if (!isDigit(peek()))
                return false;
            while (isDigit(peek()))
                ++at_;
        }
        if (!digits || !ended())
            return false;
        out.append(text_.substr(start, at_ - start));
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

bool DumpInsertRows::read(std::string_view statement, std::string& target, std::string& rows) {
    Reader in(statement);
    std::string table;
    if (!in.take("INSERT INTO ") || !in.qualifiedName(table))
        return false;
    if (in.take(" (")) {
        // The column list is rebuilt behind the table name, giving for example: public.t (a, b).
        table += " (";
        for (;;) {
            if (!in.name(table))
                return false;
            if (in.take(")"))
                break;
            if (!in.take(", "))
                return false;
            table += ", ";
        }
        table += ")";
    }
    if (!in.take(" VALUES"))
        return false;
    // Rows gather in a local string, so a fault in a late row leaves nothing of the earlier ones
    // with the caller.
    std::string copied;
    // Each round reads one row: (1, 'x'), (2, NULL); gives 1, tab, x, newline, then 2, tab, \N,
    // newline.
    for (;;) {
        in.skipSpace();
        if (!in.take("("))
            return false;
        for (;;) {
            in.skipSpace();
            if (!in.value(copied))
                return false;
            in.skipSpace();
            if (in.take(")"))
                break;
            if (!in.take(","))
                return false;
            copied.push_back('\t');
        }
        copied.push_back('\n');
        in.skipSpace();
        if (in.take(";"))
            break;
        if (!in.take(","))
            return false;
    }
    in.skipSpace();
    // Only white space may follow the semicolon, so a second statement in the same text is
    // refused.
    if (!in.atEnd())
        return false;
    // The target is replaced but the rows are appended, so a caller can collect several statements
    // in one string.
    target = std::move(table);
    rows += copied;
    return true;
}
