#pragma once
#include "lostconnection.h"
#include "pgconnection.h"
#include "replystream.h"
#include "servermessages.h"
#include "serversession.h"
#include "statementcatalogue.h"

#include <vector>

// Runs the statements of one QUERY or MULTI_QUERY request for a session: only texts of the statement
// catalogue, every value a parameter, `pma_dv2` always the session's unit and `pactor` its user, and nothing
// before StatementGuard has admitted every statement. All statements run on the one connection in one
// transaction (a lone statement in its own, without a transaction block); any error rolls everything back and
// is raised with the database's text; a lost connection as rethrowRequestFailure says. The rows go into the
// reply as the database hands them over (see PgResultWriter); the reply's last frame follows the commit.
class StatementRunner {
public:
    struct Outcome {
        bool plainReads = false; // every statement a plain read: the connection needs no reset
    };

    explicit StatementRunner(const StatementCatalogue& catalogue) : catalogue_(catalogue) {}

    // Writes the reply (one result or none per statement) to `reply`.
    Outcome runAll(PgConnection& conn, const ServerSession& session,
                   const std::vector<ServerMessages::Statement>& statements, ReplyStream& reply) const;

private:
    const StatementCatalogue& catalogue_;
};
