/*
 * Sorts a request's failure by whether the connection still works and whether any of its writes
 * may have been kept.
 */
#include "lostconnection.h"

#include "pgconnectionpool.h"
#include "serverlog.h"

void rethrowRequestFailure(const PgConnection& conn, const PgError& error, bool mayHaveKept) {
    if (dynamic_cast<const PgNotSent*>(&error) || (!mayHaveKept && PgConnectionPool::isConnectionLost(conn)))
        throw LostBeforeCommit(error.what(), error.sqlState());
    // The bare throw below needs an exception in flight, so call this from within a catch block.
    if (!PgConnectionPool::isConnectionLost(conn))
        throw;
    WriteServerLog(std::string("Mất kết nối đến cơ sở dữ liệu trong khi ghi: ") + error.what());
    throw PgError("Mất kết nối đến cơ sở dữ liệu trong khi ghi; hãy kiểm tra lại số liệu vừa ghi", "08006");
}
