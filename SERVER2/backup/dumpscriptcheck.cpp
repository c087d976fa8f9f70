/*
 * Judges a script line by line while its bytes arrive. feed() cuts the bytes into lines; line()
 * checks the header and the closing line, takes the \restrict pair itself and feeds the lexer,
 * which calls the nested Reader with tokens and statements. Reader gathers tokens in piece_, which
 * outlives a line because a statement may span several, and judge() gets the piece at a top-level
 * semicolon. The first refusal stays in refused_ and ends the reading. finish() must still be
 * called, since a missing end shows only there.
 */
#include "dumpscriptcheck.h"
#include "textfold.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

constexpr const char* kHeader[] = {"--", "-- PostgreSQL database dump", "--"};
constexpr const char* kClosingLine = "-- PostgreSQL database dump complete";
// judge() looks up words by their position near the start; names that matter anywhere in a
// statement are kept as flags instead.
constexpr std::size_t kWordsKept = 8;
// Must not be less than the longest form judge() compares, the eleven tokens of kSearchPath.
constexpr std::size_t kTokensKept = 16;
constexpr const char* kUnreadableName = "tên U&\"…\" không đọc được";

// The only statements that may touch how the rest of the script is read: pg_dump's own, token by token.
const std::vector<std::vector<std::string>> kReadingSettings = {
    {"SET", "client_encoding", "=", "'UTF8'"},
    {"SET", "standard_conforming_strings", "=", "on"},
};
const std::vector<std::string> kSearchPath = {"SELECT", "pg_catalog", ".", "set_config", "(", "'search_path'",
                                              ",",      "''",         ",", "false",      ")"};

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// A quoted name's content, without its quotes and with doubled quotes single.
std::string unquoted(std::string_view token) {
    // Finding the first quote also skips a U& prefix. In the loop, ++i steps onto the second quote
    // of a pair, so "a""b" gives a"b; a quote followed by anything else, or by the end, closes the
    // name.
    auto open = token.find('"');
    std::string name;
    for (std::size_t i = open + 1; i < token.size(); ++i) {
        if (token[i] == '"' && (++i >= token.size() || token[i] != '"'))
            break;
        name += token[i];
    }
    return name;
}

bool isHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

char32_t hexValue(char c) {
    // Expects a character that passed isHex(). Setting bit 0x20 lowers a letter's case, so 'B'
    // becomes 'b' and gives 11.
    return static_cast<char32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
}

// What the server takes for a UESCAPE character.
bool isEscapeCharacter(char c) {
    return !isHex(c) && std::string_view("+'\" \t\n\r\f").find(c) == std::string_view::npos;
}

// The name a U&"" name's content stands for, its escapes read as the server reads them: the escape
// character twice for itself, then four hex digits or "+" and six, surrogate pairs joined. Nothing where the
// server would refuse the name.
std::optional<std::string> unicodeUnescaped(std::string_view text, char escape) {
    if (!isEscapeCharacter(escape))
        return std::nullopt;
    auto hex = [&](std::size_t at, std::size_t digits) -> std::optional<char32_t> {
        // Too few characters left makes the name unreadable, as with \00e at its end.
        if (at + digits > text.size())
            return std::nullopt;
        char32_t value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            if (!isHex(text[i]))
                return std::nullopt;
            value = value * 16 + hexValue(text[i]);
        }
        return value;
    };
    std::string name;
    char32_t high = 0; // the first half of a surrogate pair
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] != escape) {
            if (high != 0)
                return std::nullopt;
            name += text[at++];
            continue;
        }
        if (at + 1 < text.size() && text[at + 1] == escape) {
            if (high != 0)
                return std::nullopt;
            name += escape;
            at += 2;
            continue;
        }
        const bool six = at + 1 < text.size() && text[at + 1] == '+';
        auto c = six ? hex(at + 2, 6) : hex(at + 1, 4);
        if (!c || *c == 0 || *c > 0x10FFFF)
            return std::nullopt;
        // \0061 takes 1 + 4 = 5 characters and \+000061 takes 1 + 1 + 6 = 8; both give the letter
        // a.
        at += six ? 8 : 5;
        const bool first = *c >= 0xD800 && *c <= 0xDBFF;
        const bool second = *c >= 0xDC00 && *c <= 0xDFFF;
        // True for a second half with no first half waiting, and for anything but a second half
        // when one is.
        if (second != (high != 0))
            return std::nullopt;
        if (first) {
            high = *c;
            continue;
        }
        // The pair D83D, DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        appendUtf8(name, second ? 0x10000 + ((high - 0xD800) << 10) + (*c - 0xDC00) : *c);
        high = 0;
    }
    if (high != 0)
        return std::nullopt;
    return name;
}

bool isUnicodeName(std::string_view token) {
    return token.size() > 1 && (token[0] == 'u' || token[0] == 'U') && token[1] == '&';
}

// Lets a script with CRLF line ends match the fixed lines; the lexer still gets the line with its
// carriage return.
std::string_view withoutCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

} // namespace

// Collects from the lexer's tokens what judge() needs. line() makes a new one for each line, so
// anything that must last longer belongs in the check, not here.
class DumpScriptCheck::Reader : public PsqlLexer::Reader {
public:
    explicit Reader(DumpScriptCheck& check) : check_(check) {}

    // A quoted name can need several calls: it may go on over lines, and a U& name is decoded only
    // once the next token shows whether UESCAPE follows. Until then it waits in piece.name, and
    // takeName() ends the wait.
    void token(const PsqlLexer::Token& token) override {
        if (!check_.refused_.empty())
            return;
        Piece& piece = check_.piece_;
        if (piece.nameGoesOn) { // the rest of a quoted name that went on past its line
            // Lines arrive here without their line feed, so it is put back into the name.
            piece.name += '\n';
            piece.name += token.text;
            piece.nameGoesOn = token.goesOn;
            if (!piece.nameGoesOn && !isUnicodeName(piece.name))
                takeName('\\');
            keep(token);
            return;
        }
        if (!piece.name.empty()) { // a U&"" name, which UESCAPE and a one-character string may follow
            if (!piece.escapeNext && token.kind == PsqlLexer::TokenKind::Word &&
                upper(token.text) == "UESCAPE") {
                // The name stays pending until the next token gives its escape character:
                // U&"!0061" UESCAPE '!' is the name a.
                piece.escapeNext = true;
                keep(token);
                return;
            }
            if (piece.escapeNext) {
                // Escape characters in other spellings than the plain one are refused, not read.
                if (token.kind == PsqlLexer::TokenKind::String && token.text.size() == 3 &&
                    token.text.front() == '\'' && token.text.back() == '\'')
                    takeName(token.text[1]);
                else
                    check_.refuse(kUnreadableName);
                keep(token);
                return;
            }
            // No UESCAPE came, so the backslash is the escape character. The current token is not
            // part of the name and is still handled below.
            takeName('\\');
            if (!check_.refused_.empty())
                return;
        }
        switch (token.kind) {
        case PsqlLexer::TokenKind::Backslash:
            check_.refuse("lệnh riêng của psql");
            return;
        case PsqlLexer::TokenKind::Semicolon:
            if (token.topLevel) {
                endPiece();
                return;
            }
            break;
        case PsqlLexer::TokenKind::Word: {
            std::string word = upper(token.text);
            // Noted however late it comes, because a long list of privileges can push ON past the
            // words kept. A quoted "ON" goes through takeName() and does not count.
            piece.namesOn = piece.namesOn || word == "ON";
            noteName(word);
            if (piece.words.size() < kWordsKept)
                piece.words.push_back(std::move(word));
            break;
        }
        case PsqlLexer::TokenKind::QuotedName:
            piece.name = token.text;
            piece.nameGoesOn = token.goesOn;
            if (!piece.nameGoesOn && !isUnicodeName(piece.name))
                takeName('\\');
            break;
        case PsqlLexer::TokenKind::String:
            if (token.readOtherwiseByServer) {
                check_.refuse("chuỗi E'' nối sang dòng sau (máy chủ và psql đọc khác nhau)");
                return;
            }
            break;
        default:
            break;
        }
        keep(token);
    }

    // After a refusal nothing more goes out, but statements passed on earlier have already reached
    // the receiver, which must be able to undo or discard them.
    void statement(std::string&& text) override {
        if (check_.refused_.empty() && check_.statements_)
            check_.statements_(std::move(text));
    }

private:
    void keep(const PsqlLexer::Token& token) {
        Piece& piece = check_.piece_;
        if (piece.tokens.size() < kTokensKept)
            piece.tokens.emplace_back(token.text);
        // Counts on past the limit, so that judge() can tell a statement kept whole from the start
        // of a longer one.
        ++piece.tokenCount;
    }

    // The quoted name read whole, as the server reads it.
    void takeName(char escape) {
        Piece& piece = check_.piece_;
        std::optional<std::string> name = unquoted(piece.name);
        if (isUnicodeName(piece.name))
            name = unicodeUnescaped(*name, escape);
        // An empty name means that none is pending; left in place, it would be taken again at the
        // next token.
        piece.name.clear();
        piece.escapeNext = false;
        if (!name) {
            check_.refuse(kUnreadableName);
            return;
        }
        std::string word = upper(*name);
        noteName(word);
        // The leading quote keeps a quoted "role" apart from the keyword ROLE in judge(), while
        // noteName() gets the name without it and so treats both spellings alike.
        if (piece.words.size() < kWordsKept)
            piece.words.push_back("\"" + word);
    }

    void noteName(const std::string& name) {
        Piece& piece = check_.piece_;
        piece.namesSetConfig = piece.namesSetConfig || name == "SET_CONFIG";
        piece.namesReadingSetting =
            piece.namesReadingSetting || name == "CLIENT_ENCODING" || name == "STANDARD_CONFORMING_STRINGS";
    }

    void endPiece() {
        Piece piece = std::move(check_.piece_);
        check_.piece_ = Piece();
        // A semicolon with nothing before it is no statement: it is not judged, and it is allowed
        // even after the closing line.
        if (piece.tokenCount == 0)
            return;
        std::string why = check_.judge(piece);
        if (why.empty() && check_.complete_)
            why = "lệnh sau dòng kết thúc của pg_dump";
        check_.anyStatement_ = true;
        if (!why.empty())
            check_.refuse(why);
    }

    DumpScriptCheck& check_;
};

DumpScriptCheck::DumpScriptCheck(std::function<void(std::string&&)> statements)
    : statements_(std::move(statements)) {}

// Keeps the first reason only. The line is the one being read, so a statement refused by judge()
// is reported at its semicolon, not where it began.
void DumpScriptCheck::refuse(const std::string& why) {
    if (refused_.empty())
        refused_ = why + " (dòng " + std::to_string(lineNo_) + ")";
}

// Gives line() whole lines only. "SEL" followed by "ECT 1;\n" waits in pending_ and is read as the
// one line "SELECT 1;"; a line that lies whole in `bytes` is passed on without a copy.
bool DumpScriptCheck::feed(std::string_view bytes) {
    while (refused_.empty()) {
        const auto end = bytes.find('\n');
        if (end == std::string_view::npos) {
            pending_.append(bytes);
            return true;
        }
        if (pending_.empty()) {
            line(bytes.substr(0, end));
        } else {
            pending_.append(bytes.substr(0, end));
            line(pending_);
            pending_.clear();
        }
        bytes.remove_prefix(end + 1);
    }
    return false;
}

std::string DumpScriptCheck::finish() {
    // The last line may lack its line feed; it is still in pending_ and has to be read before the
    // end is judged.
    if (refused_.empty() && !pending_.empty()) {
        std::string last = std::move(pending_);
        pending_.clear();
        line(last);
    }
    if (!refused_.empty())
        return refused_;
    if (lineNo_ < 3)
        return "không phải script của pg_dump";
    // Comes before the test of complete_, because a script cut inside a statement usually lacks
    // the closing line too, and this reason says more.
    if (lexer_.midStatement())
        return "script bị cắt ngang";
    if (!complete_)
        return "thiếu dòng kết thúc của pg_dump";
    if (!restrictKey_.empty() && !unrestricted_)
        return "thiếu \\unrestrict";
    return {};
}

void DumpScriptCheck::line(std::string_view text) {
    // Counted before any check, so that refuse() names this line, starting from 1.
    ++lineNo_;
    Reader reader(*this);
    const std::string_view bare = withoutCarriageReturn(text);
    if (text.find('\0') != std::string_view::npos) {
        refuse("ký tự NUL"); // psql would stop reading the line there
        return;
    }
    if (lineNo_ <= 3) {
        if (bare != kHeader[lineNo_ - 1])
            refuse("không phải script của pg_dump");
        else
            lexer_.feedLine(text, reader);
        return;
    }
    // Elsewhere the line goes to the lexer, since a backslash inside a string or a function body
    // may be plain text.
    if (lexer_.atStatementStart() && !bare.empty() && bare.front() == '\\') {
        // pg_dump brackets its script with "\restrict KEY" and "\unrestrict KEY"; nothing else of psql's own.
        auto keyAfter = [&](std::string_view command) -> std::string {
            if (bare.substr(0, command.size()) != command)
                return {};
            std::string_view key = bare.substr(command.size());
            // Anything besides letters and digits, even a trailing space, gives an empty key, and
            // so the line is refused.
            bool plain = !key.empty() &&
                         std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c); });
            return plain ? std::string(key) : std::string();
        };
        if (std::string key = keyAfter("\\restrict "); !key.empty() && restrictKey_.empty() && !anyStatement_)
            restrictKey_ = key;
        else if (std::string key = keyAfter("\\unrestrict ");
                 !key.empty() && key == restrictKey_ && complete_ && !unrestricted_)
            unrestricted_ = true;
        else
            refuse("lệnh riêng của psql");
        return;
    }
    // The same text within an unfinished statement does not count as the end of the script.
    if (lexer_.atStatementStart() && bare == kClosingLine)
        complete_ = true;
    lexer_.feedLine(text, reader);
}

std::string DumpScriptCheck::judge(const Piece& s) const {
    if (s.words.empty())
        return {};
    // Past the end this gives an empty text, which equals no keyword, so the scans below stop by
    // themselves and need no length check.
    auto word = [&](std::size_t i) { return i < s.words.size() ? s.words[i] : std::string(); };
    const std::string first = word(0);
    for (const char* w : {"BEGIN", "START", "COMMIT", "END", "ROLLBACK", "ABORT", "SAVEPOINT", "RELEASE"})
        if (first == w)
            return "điều khiển giao dịch (" + first + ")";
    if (first == "PREPARE" && word(1) == "TRANSACTION")
        return "điều khiển giao dịch (PREPARE TRANSACTION)";
    if (first == "LOAD" || first == "COPY")
        return "lệnh " + first;
    if (first == "CREATE" || first == "ALTER" || first == "DROP" || first == "COMMENT" ||
        first == "SECURITY") {
        // Steps over words that may precede the kind of object: CREATE OR REPLACE TRUSTED
        // PROCEDURAL LANGUAGE stops at i = 5, COMMENT ON EXTENSION at i = 2. Only that word is
        // compared, so CREATE TABLE role passes.
        std::size_t i = 1;
        while (word(i) == "OR" || word(i) == "REPLACE" || word(i) == "TRUSTED" || word(i) == "PROCEDURAL" ||
               word(i) == "ON" || word(i) == "LABEL")
            ++i;
        for (const char* kind : {"ROLE", "USER", "GROUP", "DATABASE", "EXTENSION", "LANGUAGE", "SYSTEM",
                                 "TABLESPACE", "SUBSCRIPTION", "EVENT", "SERVER"})
            if (word(i) == kind)
                return "lệnh " + first + " " + kind;
    }
    // GRANT SELECT ON t TO r gives a right on an object; GRANT a TO b has no ON and makes b a
    // member of a role.
    if ((first == "GRANT" || first == "REVOKE") && !s.namesOn)
        return "cấp quyền vai trò (" + first + " không có ON)";
    if (first == "SET" || first == "RESET") {
        std::size_t i = 1;
        while (word(i) == "SESSION" || word(i) == "LOCAL")
            ++i;
        // SET SESSION AUTHORIZATION has its SESSION skipped above and is met at AUTHORIZATION. The
        // entries with a quote catch the settings written as quoted names.
        for (const char* identity : {"ROLE", "\"ROLE", "AUTHORIZATION", "\"SESSION_AUTHORIZATION"})
            if (word(i) == identity)
                return "đổi vai trò của phiên (" + first + " ROLE)";
    }
    // The exceptions below need every token to match as written: SET client_encoding = 'UTF8'
    // passes, while another value, a lower-case set or one token more is refused.
    const bool whole = s.tokenCount == s.tokens.size();
    if (s.namesSetConfig && !(whole && s.tokens == kSearchPath))
        return "gọi set_config";
    if (s.namesReadingSetting && !(whole && std::find(kReadingSettings.begin(), kReadingSettings.end(),
                                                      s.tokens) != kReadingSettings.end()))
        return "đổi cách đọc script (client_encoding, standard_conforming_strings)";
    return {};
}

// `statements` may hold the first part of a script that is then refused, so use it only if the
// returned text is empty.
std::string DumpScriptCheck::check(std::istream& in, std::vector<std::string>* statements) {
    DumpScriptCheck check([statements](std::string&& text) {
        if (statements)
            statements->push_back(std::move(text));
    });
    char buffer[64 * 1024];
    // The last read usually fails for want of a full buffer but still delivers bytes, hence
    // gcount(): 100,000 bytes come as 65,536 and 34,464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        if (!check.feed(std::string_view(buffer, static_cast<std::size_t>(in.gcount()))))
            break;
    return check.finish();
}
