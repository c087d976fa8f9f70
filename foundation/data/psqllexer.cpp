/*
 * Cuts a script into tokens and statements with a state machine whose state outlives each line.
 * feedLine passes a position to code, quoted or blockComment according to state_, and each returns
 * where reading goes on. Consumed text is appended to statement_, while tokens reach the Reader as
 * views, so a reader that keeps one must copy its text. The depths of parentheses and BEGIN bodies
 * decide which semicolon hands statement_ over. Lines must be fed in script order to the same
 * lexer, because quotes and comments may stay open between them.
 */
#include "psqllexer.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool isNewline(char c) {
    return c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isIdentStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Setting bit 0x20 folds A-Z onto a-z. Bytes from 0x80 up count as letters, so a UTF-8 name
    // stays one word.
    return ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') || u == '_' || u >= 0x80;
}
bool isDollarTagChar(char c) {
    // A tag leaves out "$", which names may contain: otherwise the scan for a tag would run over
    // its closing "$".
    return isIdentStart(c) || isDigit(c);
}
bool isIdentChar(char c) {
    return isDollarTagChar(c) || c == '$';
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
bool is(std::string_view line, std::size_t at, char c) {
    // Past the end the answer is false, so callers can look ahead without checking the length
    // first.
    return at < line.size() && line[at] == c;
}
bool isOneOf(std::string_view line, std::size_t at, std::string_view set) {
    return at < line.size() && set.find(line[at]) != npos;
}
bool startsComment(std::string_view line, std::size_t at) {
    return is(line, at, '-') && is(line, at + 1, '-');
}
// A "--" comment runs to the next newline character; a carriage return inside a line is one.
std::size_t commentEnd(std::string_view line, std::size_t at) {
    while (at < line.size() && !isNewline(line[at]))
        ++at;
    return at;
}

// After a closing quote psql looks for whitespace holding a newline and then a quote: the string goes on
// there, in the same kind. Within one line only a carriage return can be that newline. Returns where the
// string goes on, or npos.
std::size_t continuation(std::string_view line, std::size_t at) {
    // First stretch: blanks and a comment before the newline. In 'a' \r 'b' this stops at the
    // carriage return, the second loop skips to the quote, and the result is the position of b.
    // Without the newline, 'a' 'b' gives npos and stays two strings.
    for (;;) {
        if (isOneOf(line, at, " \t\f"))
            ++at;
        else if (startsComment(line, at))
            at = commentEnd(line, at);
        else
            break;
    }
    if (at >= line.size() || !isNewline(line[at]))
        return npos;
    ++at;
    for (;;) {
        if (at < line.size() && isSpace(line[at])) {
            ++at;
        } else if (startsComment(line, at)) {
            at = commentEnd(line, at);
            // A comment here needs its own newline before a quote can follow; the end of the line
            // is not one.
            if (at >= line.size())
                return npos;
            ++at;
        } else {
            break;
        }
    }
    return is(line, at, '\'') ? at + 1 : npos;
}

// Only whitespace and "--" comments from `at` to the end of the line.
bool blankToEnd(std::string_view line, std::size_t at) {
    while (at < line.size()) {
        if (isSpace(line[at]))
            ++at;
        else if (startsComment(line, at))
            at = commentEnd(line, at);
        else
            return false;
    }
    return true;
}

// A number and, glued to it, the letters psql 15 takes for its trailing junk ("1e'x'" is no E'' string).
std::size_t numberEnd(std::string_view line, std::size_t at) {
    // The caller guarantees a digit at this position, or a point with a digit after it.
    if (line[at] == '.') {
        ++at;
        while (at < line.size() && isDigit(line[at]))
            ++at;
    } else {
        while (at < line.size() && isDigit(line[at]))
            ++at;
        // Two points are left alone: "1..10" reads as 1, two symbols and 10, so a range is not
        // taken for a decimal.
        if (is(line, at, '.') && !is(line, at + 1, '.')) {
            ++at;
            while (at < line.size() && isDigit(line[at]))
                ++at;
        }
    }
    if (isOneOf(line, at, "eE")) {
        std::size_t digits = at + 1;
        if (isOneOf(line, digits, "+-")) {
            if (digits + 1 >= line.size() || !isDigit(line[digits + 1]))
                return at; // "1e+": the number ends before the e
            ++digits;
        }
        if (digits < line.size() && isDigit(line[digits])) {
            at = digits;
            while (at < line.size() && isDigit(line[at]))
                ++at;
        }
    }
    // Also reached when an "e" has no digits after it: "1e" takes the letter in here as junk,
    // while "1e+" has already returned before it.
    if (at < line.size() && isIdentStart(line[at]))
        while (at < line.size() && isIdentChar(line[at]))
            ++at;
    return at;
}

} // namespace

void PsqlLexer::feedLine(std::string_view line, Reader& reader) {
    // psql skips empty lines between statements and joins the others with a newline.
    if (line.empty() && state_ == State::Code)
        return;
    if (!statement_.empty())
        statement_ += '\n';
    // A quote still open from an earlier line starts at column 0 here, so its token covers this
    // line's part alone.
    quoteStart_ = 0;
    std::size_t at = 0;
    while (at < line.size()) {
        switch (state_) {
        case State::Code:
            at = code(line, at, reader);
            break;
        case State::BlockComment:
            at = blockComment(line, at);
            break;
        default:
            at = quoted(line, at, reader);
            break;
        }
    }
    // A quote left open yields one token per line, even an empty one for an empty line. Open block
    // comments yield none.
    if (state_ == State::String || state_ == State::EscapeString || state_ == State::QuotedName ||
        state_ == State::DollarQuoted)
        emit(reader, state_ == State::QuotedName ? TokenKind::QuotedName : TokenKind::String,
             line.substr(quoteStart_), true);
}

std::size_t PsqlLexer::open(State state, std::string_view line, std::size_t from, std::size_t to) {
    state_ = state;
    quoteStart_ = from;
    // The opener is stored here, so quoted and blockComment must store just what follows it.
    keep(line.substr(from, to - from));
    return to;
}

std::size_t PsqlLexer::code(std::string_view line, std::size_t at, Reader& reader) {
    const char c = line[at];
    auto token = [&](TokenKind kind, std::size_t end) {
        std::string_view text = line.substr(at, end - at);
        keep(text);
        emit(reader, kind, text);
        return end;
    };
    if (isSpace(c) || startsComment(line, at)) {
        std::size_t end = isSpace(c) ? at + 1 : commentEnd(line, at);
        // Blanks ahead of the first token are dropped; later ones are kept, since the statement
        // must go out as written.
        if (!statement_.empty())
            keep(line.substr(at, end - at));
        return end;
    }
    // The server goes on with an E'' string at a quote after nothing but blanks, "--" comments and a line
    // break; psql, which does not see the break, starts a new string there.
    const bool escapeStringGoesOn = std::exchange(escapeStringMayGoOn_, false) && c == '\'';
    if (c == '/' && is(line, at + 1, '*')) {
        commentDepth_ = 0;
        return open(State::BlockComment, line, at, at + 2);
    }
    if (c == '\\') {
        // The rest of the line goes to the reader but not into statement_, and the state stays
        // Code for the next line.
        emit(reader, TokenKind::Backslash, line.substr(at));
        return line.size();
    }
    if (c == '\'') {
        readOtherwiseByServer_ = escapeStringGoesOn;
        return open(State::String, line, at, at + 1);
    }
    if (c == '"')
        return open(State::QuotedName, line, at, at + 1);
    if (c == '$') {
        if (is(line, at + 1, '$')) {
            dollarTag_ = "$$";
            return open(State::DollarQuoted, line, at, at + 2);
        }
        if (at + 1 < line.size() && isDigit(line[at + 1])) // a parameter, with its junk
            return token(TokenKind::Number, numberEnd(line, at + 1));
        if (at + 1 < line.size() && isIdentStart(line[at + 1])) {
            std::size_t end = at + 1;
            while (end < line.size() && isDollarTagChar(line[end]))
                ++end;
            // A tag needs its second "$" on this line. "$fn$" opens a body; "$fn " gives the
            // symbol "$" and then the word fn.
            if (is(line, end, '$')) {
                dollarTag_ = std::string(line.substr(at, end + 1 - at));
                return open(State::DollarQuoted, line, at, end + 1);
            }
        }
        return token(TokenKind::Symbol, at + 1);
    }
    if (isDigit(c) || (c == '.' && at + 1 < line.size() && isDigit(line[at + 1])))
        return token(TokenKind::Number, numberEnd(line, at));
    if (isIdentStart(c)) {
        const char next = at + 1 < line.size() ? line[at + 1] : '\0';
        // Prefixes are tested before the word scan, which would otherwise swallow the letter and
        // lose the kind of string. A word that merely ends in e, as in type'x', is read whole
        // below and does not get here.
        if ((c == 'e' || c == 'E') && next == '\'')
            return open(State::EscapeString, line, at, at + 2);
        if (std::string_view("bBxXnN").find(c) != npos && next == '\'') // bit, hex, national: read alike
            return open(State::String, line, at, at + 2);
        if ((c == 'u' || c == 'U') && next == '&' && is(line, at + 2, '\''))
            return open(State::String, line, at, at + 3);
        if ((c == 'u' || c == 'U') && next == '&' && is(line, at + 2, '"'))
            return open(State::QuotedName, line, at, at + 3);
        std::size_t end = at + 1;
        while (end < line.size() && isIdentChar(line[end]))
            ++end;
        // Counted before the token is emitted, so BEGIN and END have moved beginDepth_ by the time
        // the next semicolon is judged.
        word(line.substr(at, end - at));
        return token(TokenKind::Word, end);
    }
    if (c == '(')
        ++parenDepth_;
    else if (c == ')' && parenDepth_ > 0)
        --parenDepth_;
    if (c != ';')
        return token(TokenKind::Symbol, at + 1);

    keep(";");
    Token semicolon{TokenKind::Semicolon, line.substr(at, 1)};
    // Inside a function's BEGIN body a semicolon is topLevel yet does not end the statement;
    // inside parentheses it is neither.
    semicolon.topLevel = parenDepth_ == 0;
    semicolon.endsStatement = semicolon.topLevel && beginDepth_ == 0;
    reader.token(semicolon);
    if (semicolon.endsStatement) {
        // Zero makes the next word clear identifiers_, so a CREATE FUNCTION does not affect the
        // statement after it.
        identifierCount_ = 0;
        reader.statement(std::move(statement_));
        // A moved-from string has an unspecified value, and an empty statement_ is what marks the
        // start of a statement.
        statement_.clear();
    }
    return at + 1;
}

// psql counts BEGIN ... END (and CASE ... END inside them) only in a statement that starts
// CREATE [OR REPLACE] FUNCTION or PROCEDURE, and only outside parentheses.
void PsqlLexer::word(std::string_view text) {
    if (identifierCount_ == 0)
        std::fill(std::begin(identifiers_), std::end(identifiers_), '\0');
    std::string lowered;
    for (char c : text)
        lowered += lower(c);
    // Initials are kept for the first four words: CREATE OR REPLACE FUNCTION gives c, o, r, f.
    // Another word leaves its slot at zero, so CREATE TABLE does not match.
    if ((lowered == "create" || lowered == "function" || lowered == "procedure" || lowered == "or" ||
         lowered == "replace") &&
        identifierCount_ < 4)
        identifiers_[identifierCount_] = lowered[0];
    ++identifierCount_;
    const bool functionBody =
        identifiers_[0] == 'c' && (identifiers_[1] == 'f' || identifiers_[1] == 'p' ||
                                   (identifiers_[1] == 'o' && identifiers_[2] == 'r' &&
                                    (identifiers_[3] == 'f' || identifiers_[3] == 'p')));
    if (!functionBody || parenDepth_ != 0)
        return;
    // BEGIN, CASE, END, END moves the depth 1, 2, 1, 0. CASE must count because its END would
    // otherwise close the body early.
    if (lowered == "begin")
        ++beginDepth_;
    else if (lowered == "case" && beginDepth_ >= 1)
        ++beginDepth_;
    else if (lowered == "end" && beginDepth_ > 0)
        --beginDepth_;
}

std::size_t PsqlLexer::blockComment(std::string_view line, std::size_t at) {
    const std::size_t start = at;
    while (at < line.size()) {
        if (line[at] == '/' && is(line, at + 1, '*')) {
            ++commentDepth_;
            at += 2;
        } else if (line[at] == '*') {
            while (is(line, at, '*'))
                ++at;
            if (is(line, at, '/')) {
                ++at;
                if (commentDepth_-- == 0) {
                    state_ = State::Code;
                    break;
                }
            }
        } else {
            ++at;
        }
    }
    keep(line.substr(start, at - start));
    return at;
}

std::size_t PsqlLexer::quoted(std::string_view line, std::size_t at, Reader& reader) {
    const std::size_t start = at;
    auto close = [&](std::size_t end, TokenKind kind) {
        keep(line.substr(start, end - start));
        // Must precede the change of state_, which still tells the kind of string. Code after the
        // quote on the same line rules out a continuation.
        escapeStringMayGoOn_ = state_ == State::EscapeString && blankToEnd(line, end);
        state_ = State::Code;
        emit(reader, kind, line.substr(quoteStart_, end - quoteStart_));
        // Reset after emit, which reads the flag for the closing token; parts on earlier lines
        // carried it too.
        readOtherwiseByServer_ = false;
        return end;
    };
    if (state_ == State::DollarQuoted) {
        // The closing tag must match exactly, case included; other dollar tags inside the body are
        // plain text.
        std::size_t found = line.find(dollarTag_, at);
        if (found == npos) {
            keep(line.substr(start));
            return line.size();
        }
        return close(found + dollarTag_.size(), TokenKind::String);
    }
    const char quote = state_ == State::QuotedName ? '"' : '\'';
    // Just E'' strings stop at a backslash. In 'a\' the string ends at the second quote, in E'a\'
    // it stays open.
    const std::string_view stops = state_ == State::EscapeString ? "'\\" : std::string_view(&quote, 1);
    while ((at = line.find_first_of(stops, at)) != npos) {
        if (line[at] == '\\') {
            // This may step past the end of the line; find_first_of then returns npos and the
            // string stays open.
            at += 2; // an escape never ends the string; a backslash at the end of a line stands alone
            continue;
        }
        // A doubled quote is content: 'it''s' is one string.
        if (is(line, at + 1, quote)) {
            at += 2;
            continue;
        }
        if (quote == '\'') {
            if (std::size_t next = continuation(line, at + 1); next != npos) {
                // Both parts become one token, with the gap between them kept in the text.
                at = next;
                continue;
            }
        }
        return close(at + 1, quote == '"' ? TokenKind::QuotedName : TokenKind::String);
    }
    keep(line.substr(start));
    return line.size();
}

void PsqlLexer::emit(Reader& reader, TokenKind kind, std::string_view text, bool goesOn) {
    Token token{kind, text};
    token.goesOn = goesOn;
    // Quoted names and code tokens do not carry the mark.
    token.readOtherwiseByServer = kind == TokenKind::String && readOtherwiseByServer_;
    reader.token(token);
}
