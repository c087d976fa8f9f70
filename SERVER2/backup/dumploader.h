#pragma once
#include "pgconnection.h"

#include <string>

// Sends the statements of a checked backup to a database in their order, one at a time and never two in one
// message, so that the server runs no statement the check has not seen. The rows of consecutive INSERT
// statements of pg_dump's own form into one table travel together through COPY instead (DumpInsertRows):
// the same rows, loaded many times faster. Throws PgError with the database's text and the statement it
// failed at.
class DumpLoader {
public:
    explicit DumpLoader(PgConnection& conn) : conn_(conn) {}

    void statement(const std::string& text);
    // Sends the rows still held; the last call.
    void finish();
    long statements() const { return number_; }

private:
    void flush();

    PgConnection& conn_;
    long number_ = 0;
    std::string target_; // the table (and columns) the held rows go into
    std::string rows_;   // in COPY's text format
    long firstHeld_ = 0; // the statement the held rows begin with
};
