#pragma once
#include "pgserveraccount.h"
#include "processrunner.h"

#include <string>
#include <vector>

// Runs a PostgreSQL command-line tool (pg_dump, psql) on a database of an account's server, with an
// argument list: the connection goes in --dbname without the password, which the tool finds in its own
// environment only; the tool never prompts. Every line the tool prints goes to the daily log.
class PgTool {
public:
    PgTool(std::string program, PgServerAccount account);

    bool exists() const;
    const std::string& program() const { return program_; }
    ProcessResult run(const std::string& database, const std::vector<std::string>& args) const;

    // A Vietnamese text for a run that did not end with exit code 0: the first line says so, the tool's
    // own output follows on the next lines.
    std::string failureText(const ProcessResult& result) const;

private:
    std::string program_;
    PgServerAccount account_;
};
