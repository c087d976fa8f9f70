#pragma once
#include "bytewriter.h"
#include "pgconnection.h"
#include "pgconnectionpool.h"
#include "servermessages.h"
#include "serversession.h"
#include "statementcatalogue.h"

#include <vector>

// Runs the statements of one QUERY or MULTI_QUERY request for a session: only texts of the statement
// catalogue, every value a parameter, `pma_dv2` always the session's unit, report functions only with the
// right to one of their reports. All statements run on the one connection in one transaction (a lone
// statement in its own, without a transaction block); any error rolls everything back and is raised with the
// database's text.
class StatementRunner {
public:
    // The connection was lost before anything of the request could have been kept: the request may run again
    // on a new connection.
    class LostBeforeCommit : public PgError {
    public:
        using PgError::PgError;
    };
    struct Outcome {
        bool plainReads = false; // every statement a plain read: the connection needs no reset
    };

    explicit StatementRunner(const StatementCatalogue& catalogue) : catalogue_(catalogue) {}

    // Writes the reply (one result or none per statement) to `out`.
    Outcome runAll(PgConnection& conn, const ServerSession& session,
                   const std::vector<ServerMessages::Statement>& statements, ByteWriter& out) const;

private:
    // A report function runs only for administrators, developers and users with the right to one of its
    // reports; the check reads kveth.ubaocao before anything of the request runs.
    void checkReportRight(PgConnection& conn, const ServerSession& session,
                          const StatementCatalogue::Statement& statement) const;
    void run(PgConnection& conn, const ServerSession& session, const ServerMessages::Statement& statement,
             ByteWriter& out) const;

    const StatementCatalogue& catalogue_;
};
