#pragma once
#include <istream>
#include <ostream>
#include <string>

// Decides whether a backup script may be loaded: it must be what pg_dump writes for one database in plain
// SQL (its header and its closing line) and hold nothing that reaches beyond the database it is loaded
// into: no psql meta-command (pg_dump's own \restrict pair aside), no transaction control, no ROLE,
// DATABASE, EXTENSION or LANGUAGE statement, no COPY, no change of the session's identity or of the
// settings that decide how psql reads the rest of the script. Strings, quoted names, dollar-quoted bodies
// and comments are read as psql reads them, so text inside them is no statement.
class DumpScriptCheck {
public:
    // Reads the script from `in`. When `out` is given the script is copied there without pg_dump's
    // \restrict and \unrestrict lines (the loader puts its own restriction in front). Returns an empty
    // text when the script is acceptable, else why not, with the line (for the log, not for the user).
    static std::string check(std::istream& in, std::ostream* out = nullptr);
};
