#pragma once
#include <string>
#include <string_view>

// The rows of an INSERT statement in the form pg_dump writes into its plain scripts (--inserts,
// --rows-per-insert), read for COPY: `INSERT INTO <table> [(<columns>)] VALUES (<value>, …)[, (…)]…;` whose
// values are NULL, true, false, numbers, plain strings and bit strings, with nothing else in between but
// spaces and line ends. Each such value means for its column exactly what its text means to COPY, so the
// rows load alike either way. Any other statement is no such INSERT.
class DumpInsertRows {
public:
    // Reads `statement`. On success `target` is "<table>" or "<table> (<columns>)" as written (plain or
    // quoted names only) and `rows` holds the rows in COPY's text format; otherwise false, and both are left
    // as they were.
    static bool read(std::string_view statement, std::string& target, std::string& rows);
};
