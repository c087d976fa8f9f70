#pragma once
#include <string>
#include <string_view>

// Reads an SQL script as psql 15 reads it with standard-conforming strings: one line at a time (without its
// newline), telling code from strings, quoted names, dollar-quoted bodies and comments exactly as psql's own
// lexer does (E'' escapes, strings that go on after a carriage return, numbers that swallow the letters
// after them, nested block comments), and cutting the statements where psql would send them: at a ";"
// outside parentheses and outside the BEGIN ... END body of CREATE FUNCTION or PROCEDURE. A backslash
// outside quotes (a command of psql's own) ends the reading of its line. Where the server reads the text psql
// sends otherwise than psql (a string on a later line that goes on an E'' string for the server only), the
// lexer says so.
class PsqlLexer {
public:
    enum class TokenKind { Word, QuotedName, String, Number, Symbol, Semicolon, Backslash };

    struct Token {
        TokenKind kind;
        std::string_view text;      // as written; a quote that goes on past its line: the part on this line
        bool goesOn = false;        // a quote that goes on past its line
        bool topLevel = false;      // a ";" outside parentheses: the end of one statement for the server
        bool endsStatement = false; // a ";" at which psql sends what it has read
        // A string that psql reads as a new one, and the server, after the line break psql sends, as the
        // E'' string before it going on: where it ends, and so what is code, may differ.
        bool readOtherwiseByServer = false;
    };

    // What the lexer finds, in the order of the script.
    class Reader {
    public:
        virtual ~Reader() = default;
        // Code only: whitespace and comments are no tokens.
        virtual void token(const Token& token) = 0;
        // A statement as psql sends it: from its first token (whitespace and "--" comments before it
        // dropped, source lines joined by "\n") to its ";" included.
        virtual void statement(std::string&& text) = 0;
    };

    void feedLine(std::string_view line, Reader& reader);
    // At the end of the script: psql would still hold text, or is inside a quote or a comment.
    bool midStatement() const { return state_ != State::Code || !statement_.empty(); }
    // Nothing read since the last statement, and no quote or comment open.
    bool atStatementStart() const { return !midStatement(); }

private:
    enum class State { Code, BlockComment, String, EscapeString, QuotedName, DollarQuoted };

    std::size_t code(std::string_view line, std::size_t at, Reader& reader);
    std::size_t quoted(std::string_view line, std::size_t at, Reader& reader);
    std::size_t blockComment(std::string_view line, std::size_t at);
    std::size_t open(State state, std::string_view line, std::size_t from, std::size_t to);
    void word(std::string_view text);
    void emit(Reader& reader, TokenKind kind, std::string_view text, bool goesOn = false);
    void keep(std::string_view text) { statement_.append(text); }

    State state_ = State::Code;
    std::size_t quoteStart_ = 0;         // where the open quote began on the current line
    bool escapeStringMayGoOn_ = false;   // an E'' string closed, and only blanks and "--" comments since
    bool readOtherwiseByServer_ = false; // of the open string
    std::string dollarTag_;
    int commentDepth_ = 0;
    int parenDepth_ = 0;
    int beginDepth_ = 0;      // BEGIN ... END of a CREATE FUNCTION or PROCEDURE body, as psql counts it
    int identifierCount_ = 0; // words of the statement so far
    char identifiers_[4] = {};
    std::string statement_;
};
