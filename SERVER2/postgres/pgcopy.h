#pragma once
#include "pgconnection.h"

#include <cstdint>
#include <string>
#include <string_view>

// PostgreSQL COPY through libpq between a connection and the client side: the statement's own text is the
// caller's (built from fixed names, identifiers quoted); the data travel as data. Failures raise PgError with
// the database's text, or std::runtime_error when the file cannot be written. The connection stays usable.
class PgCopy {
public:
    // Runs `copyToStdout` (COPY ... TO STDOUT) into a new file at `file`; returns the bytes written.
    static std::uint64_t toFile(PgConnection& conn, const std::string& copyToStdout, const std::string& file);
    // Runs `copyFromStdin` (COPY ... FROM STDIN) with `data`; returns the rows loaded.
    static std::uint64_t fromData(PgConnection& conn, const std::string& copyFromStdin,
                                  std::string_view data);
};
