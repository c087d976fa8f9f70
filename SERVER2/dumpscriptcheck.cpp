/*
 * Decides whether a text is a complete pg_dump script without statements that a restore must not
 * run. feed() cuts the bytes into lines, and line() checks the header, the closing line and psql's
 * bracket commands and passes the rest to the lexer. The Reader collects the lexer's tokens into a
 * Piece, which judge() examines at the semicolon that ends the statement. The first refusal is
 * kept with its line number and stops the work. finish() has to come last, since it takes in an
 * unfinished last line and tests whether the script is whole.
 */
#include "dumpscriptcheck.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kHeader[] = {"--", "-- PostgreSQL database dump", "--"};
constexpr const char* kClosingLine = "-- PostgreSQL database dump complete";
constexpr std::size_t kWordsKept = 8;
// Must not be less than the longest pattern below, the 11 tokens of kSearchPath, or that statement
// could never match.
constexpr std::size_t kTokensKept = 16;

// The only statements that may touch how the rest of the script is read: pg_dump's own, token by token.
const std::vector<std::vector<std::string>> kReadingSettings = {
    {"SET", "client_encoding", "=", "'UTF8'"},
    {"SET", "standard_conforming_strings", "=", "on"},
};
const std::vector<std::string> kSearchPath = {"SELECT", "pg_catalog", ".", "set_config", "(", "'search_path'",
                                              ",",      "''",         ",", "false",      ")"};

std::string upper(std::string_view text) {
    std::string result(text);
    // toupper() is undefined for negative values, which a plain char may hold for bytes above 127,
    // hence the cast.
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// A quoted name's content, without its quotes and with doubled quotes single.
std::string unquoted(std::string_view token) {
    // Starting at the first quote skips a prefix such as U&.
    auto open = token.find('"');
    std::string name;
    for (std::size_t i = open + 1; i < token.size(); ++i) {
        // A quote followed by another stands for one quote and the loop goes on; a lone one ends
        // the name. So "a""b" in quotes gives a"b.
        if (token[i] == '"' && (++i >= token.size() || token[i] != '"'))
            break;
        name += token[i];
    }
    return name;
}

// Lets a script with CR LF line ends match the fixed lines; the lexer still gets the line as it
// came.
std::string_view withoutCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

} // namespace

class DumpScriptCheck::Reader : public PsqlLexer::Reader {
public:
    explicit Reader(DumpScriptCheck& check) : check_(check) {}

    void token(const PsqlLexer::Token& token) override {
        // The lexer may still deliver tokens of a line that has been refused.
        if (!check_.refused_.empty())
            return;
        Piece& piece = check_.piece_;
        switch (token.kind) {
        case PsqlLexer::TokenKind::Backslash:
            check_.refuse("lệnh riêng của psql");
            return;
        case PsqlLexer::TokenKind::Semicolon:
            // A semicolon inside a nested construct does not end the statement and is counted as
            // an ordinary token.
            if (token.topLevel) {
                endPiece();
                return;
            }
            break;
        case PsqlLexer::TokenKind::Word: {
            std::string word = upper(token.text);
            // Noted for every word, not just the kept ones: a GRANT with a long column list
            // reaches its ON after the eighth word.
            piece.namesOn = piece.namesOn || word == "ON";
            noteName(word);
            if (piece.words.size() < kWordsKept)
                piece.words.push_back(std::move(word));
            break;
        }
        case PsqlLexer::TokenKind::QuotedName: {
            std::string name = upper(unquoted(token.text));
            noteName(name);
            // The opening quote alone marks a quoted name: "role" is kept as "ROLE, which differs
            // from the keyword ROLE.
            if (piece.words.size() < kWordsKept)
                piece.words.push_back("\"" + name);
            break;
        }
        default:
            break;
        }
        if (piece.tokens.size() < kTokensKept)
            piece.tokens.emplace_back(token.text);
        // Counts past the kept tokens, so that judge() can tell whether it sees the whole
        // statement.
        ++piece.tokenCount;
    }

    void statement(std::string&& text) override {
        if (check_.refused_.empty() && check_.statements_)
            check_.statements_(std::move(text));
    }

private:
    void noteName(const std::string& name) {
        Piece& piece = check_.piece_;
        piece.namesSetConfig = piece.namesSetConfig || name == "SET_CONFIG";
        piece.namesReadingSetting =
            piece.namesReadingSetting || name == "CLIENT_ENCODING" || name == "STANDARD_CONFORMING_STRINGS";
    }

    void endPiece() {
        Piece piece = std::move(check_.piece_);
        check_.piece_ = Piece();
        // A lone semicolon is no statement, so it neither rules out a later \restrict nor breaks
        // the rule about text after the closing line.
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

void DumpScriptCheck::refuse(const std::string& why) {
    // Later reasons are dropped, so the message names the first line at fault.
    if (refused_.empty())
        refused_ = why + " (dòng " + std::to_string(lineNo_) + ")";
}

// Returns false once the script is refused, and the caller may stop. Chunks may end anywhere:
// "SELECT 1" followed by ";\nSE" passes on the line "SELECT 1;" and keeps "SE" in pending_.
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
    // The last line may lack its line break and is still waiting in pending_.
    if (refused_.empty() && !pending_.empty()) {
        std::string last = std::move(pending_);
        pending_.clear();
        line(last);
    }
    if (!refused_.empty())
        return refused_;
    if (lineNo_ < 3)
        return "không phải script của pg_dump";
    // Tested before the closing line, so a script that breaks off within a statement is reported
    // as cut short.
    if (lexer_.midStatement())
        return "script bị cắt ngang";
    if (!complete_)
        return "thiếu dòng kết thúc của pg_dump";
    if (!restrictKey_.empty() && !unrestricted_)
        return "thiếu \\unrestrict";
    return {};
}

void DumpScriptCheck::line(std::string_view text) {
    ++lineNo_;
    // The statement being collected lives in piece_, not in the Reader, so a new Reader for each
    // line loses nothing.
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
    // Only at the start of a statement; a backslash at the start of a line inside a string or
    // function body is left to the lexer.
    if (lexer_.atStatementStart() && !bare.empty() && bare.front() == '\\') {
        // pg_dump brackets its script with "\restrict KEY" and "\unrestrict KEY"; nothing else of psql's own.
        auto keyAfter = [&](std::string_view command) -> std::string {
            if (bare.substr(0, command.size()) != command)
                return {};
            std::string_view key = bare.substr(command.size());
            // Only letters and digits make a key. "\restrict abc def" therefore yields an empty
            // one, as does a different command, and the line is refused.
            bool plain = !key.empty() &&
                         std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c); });
            return plain ? std::string(key) : std::string();
        };
        // Accepted once and only before the first statement; its counterpart needs the same key
        // and must follow the closing line.
        if (std::string key = keyAfter("\\restrict "); !key.empty() && restrictKey_.empty() && !anyStatement_)
            restrictKey_ = key;
        else if (std::string key = keyAfter("\\unrestrict ");
                 !key.empty() && key == restrictKey_ && complete_ && !unrestricted_)
            unrestricted_ = true;
        else
            refuse("lệnh riêng của psql");
        // Bracket lines are not fed to the lexer, since the Reader refuses any backslash command.
        return;
    }
    // The same text inside a string or function body does not count as the end.
    if (lexer_.atStatementStart() && bare == kClosingLine)
        complete_ = true;
    lexer_.feedLine(text, reader);
}

std::string DumpScriptCheck::judge(const Piece& s) const {
    if (s.words.empty())
        return {};
    // Gives an empty text past the kept words, so the tests below need no bounds checks.
    auto word = [&](std::size_t i) { return i < s.words.size() ? s.words[i] : std::string(); };
    const std::string first = word(0);
    // The script is loaded in a single transaction, which such statements would disturb.
    for (const char* w : {"BEGIN", "START", "COMMIT", "END", "ROLLBACK", "ABORT", "SAVEPOINT", "RELEASE"})
        if (first == w)
            return "điều khiển giao dịch (" + first + ")";
    if (first == "PREPARE" && word(1) == "TRANSACTION")
        return "điều khiển giao dịch (PREPARE TRANSACTION)";
    // With COPY refused, table data has to come as INSERT statements.
    if (first == "LOAD" || first == "COPY")
        return "lệnh " + first;
    if (first == "CREATE" || first == "ALTER" || first == "DROP" || first == "COMMENT" ||
        first == "SECURITY") {
        // Skips the words between the verb and the object kind: CREATE OR REPLACE TRUSTED LANGUAGE
        // stops at LANGUAGE, and SECURITY LABEL ON ROLE at ROLE.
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
    // member of a.
    if ((first == "GRANT" || first == "REVOKE") && !s.namesOn)
        return "cấp quyền vai trò (" + first + " không có ON)";
    if (first == "SET" || first == "RESET") {
        // SET SESSION AUTHORIZATION is tested at AUTHORIZATION and SET LOCAL ROLE at ROLE. The
        // forms with an opening quote match quoted names as the Reader keeps them.
        std::size_t i = 1;
        while (word(i) == "SESSION" || word(i) == "LOCAL")
            ++i;
        for (const char* identity : {"ROLE", "\"ROLE", "AUTHORIZATION", "\"SESSION_AUTHORIZATION"})
            if (word(i) == identity)
                return "đổi vai trò của phiên (" + first + " ROLE)";
    }
    const bool whole = s.tokenCount == s.tokens.size();
    // The comparison is with the tokens as written, so another spelling or other arguments are
    // refused.
    if (s.namesSetConfig && !(whole && s.tokens == kSearchPath))
        return "gọi set_config";
    // SET client_encoding = 'UTF8' passes, while the same statement with 'LATIN1' does not.
    if (s.namesReadingSetting && !(whole && std::find(kReadingSettings.begin(), kReadingSettings.end(),
                                                      s.tokens) != kReadingSettings.end()))
        return "đổi cách đọc script (client_encoding, standard_conforming_strings)";
    return {};
}

std::string DumpScriptCheck::check(std::istream& in, std::vector<std::string>* statements) {
    DumpScriptCheck check([statements](std::string&& text) {
        if (statements)
            statements->push_back(std::move(text));
    });
    char buffer[64 * 1024];
    // The last read usually comes up short and fails, yet its bytes count: 70000 bytes arrive as
    // 65536 and then 4464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        if (!check.feed(std::string_view(buffer, static_cast<std::size_t>(in.gcount()))))
            break;
    return check.finish();
}
