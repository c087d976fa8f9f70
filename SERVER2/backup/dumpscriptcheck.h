#pragma once
#include "psqllexer.h"

#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

// Decides whether a backup script may be loaded: it must be what pg_dump writes for one database in plain
// SQL (its header and its closing line) and hold nothing that reaches beyond the database it is loaded
// into: no psql meta-command (pg_dump's own \restrict pair aside), no transaction control, no ROLE,
// DATABASE, EXTENSION or LANGUAGE statement, no COPY, no change of the session's identity or of the
// settings that decide how the rest of the script is read. The script is read as psql reads it
// (PsqlLexer), so text inside strings, quoted names, dollar-quoted bodies and comments is no statement, and
// the rules apply to every statement the server would see: quoted names as the server reads them (U&""
// escapes and UESCAPE decoded, refused where it could not read them), and a script refused where the server
// would read a statement otherwise than psql. Fed in pieces of any size, as the script is unpacked.
class DumpScriptCheck {
public:
    // `statements` receives each statement of the script as psql would send it, once it has been judged;
    // pg_dump's \restrict and \unrestrict lines are psql's own and are not passed on.
    explicit DumpScriptCheck(std::function<void(std::string&&)> statements = {});

    // The next bytes of the script. False once the script is refused (finish() says why).
    bool feed(std::string_view bytes);
    // The script has ended: an empty text when it may be loaded, else why not, with the line (for the log,
    // not for the user).
    std::string finish();

    // A whole script at hand.
    static std::string check(std::istream& in, std::vector<std::string>* statements = nullptr);

private:
    // The part of a statement that the rules look at: up to a ";" that the server takes as its end.
    struct Piece {
        std::vector<std::string> words;  // unquoted words upper-cased; quoted names as "\"" + upper-cased
        std::vector<std::string> tokens; // its first tokens as written, to compare with pg_dump's own lines
        std::size_t tokenCount = 0;
        bool namesOn = false;             // the keyword ON
        bool namesSetConfig = false;      // set_config, quoted or not
        bool namesReadingSetting = false; // client_encoding or standard_conforming_strings
        std::string name;                 // a quoted name not yet taken: going on past its line, or U&""
        bool nameGoesOn = false;
        bool escapeNext = false; // UESCAPE followed the U&"" name: its string is next
    };
    class Reader;

    void line(std::string_view text);
    std::string judge(const Piece& piece) const;
    void refuse(const std::string& why);

    std::function<void(std::string&&)> statements_;
    PsqlLexer lexer_;
    Piece piece_;
    std::string pending_; // the start of a line whose end has not arrived yet
    long lineNo_ = 0;
    std::string refused_;
    bool complete_ = false;
    bool anyStatement_ = false;
    std::string restrictKey_;
    bool unrestricted_ = false;
};
