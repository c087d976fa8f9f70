#pragma once
#include "pgconnection.h"

// The connection was lost before anything of a request could have been kept: the request may run again on a
// new connection, whatever its statements.
class LostBeforeCommit : public PgError {
public:
    using PgError::PgError;
};

// Raises what a failure of a request's work means to its caller: the error itself when the connection is
// sound; LostBeforeCommit when the connection is gone and nothing can have been kept (`mayHaveKept` false, or
// the error says the statement was never sent); otherwise a Vietnamese PgError that tells the user to look at
// what was written, the database's own text going to the log only.
[[noreturn]] void rethrowRequestFailure(const PgConnection& conn, const PgError& error, bool mayHaveKept);
