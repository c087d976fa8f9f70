#pragma once
#include "pgconnection.h"
#include "resolverdelta.h"
#include "serversession.h"
#include "statementcatalogue.h"

#include <vector>

// Writes one table's changed rows (RESOLVE) in one transaction: deletions, updates and insertions by the
// table's own key (primary key, else a unique key over non-null columns; the client's key fields are not
// used), each update or deletion touching exactly one row. Only tables of the catalogue's allow-list, only
// their real columns (other fields of the client's data set, such as joined names, are left out), values
// always as parameters. Every update and deletion of a table with a `ma_dv2` column carries `ma_dv2 =
// <session unit>`; in the unit list public.dmdv an administrator writes only the rows of units that his unit
// lists below it, that no other unit lists and that have no users of their own (a unit's identity is nobody
// else's to change). Admin-only tables need an administrator. Any failure rolls everything back and raises
// the text; a lost connection as rethrowRequestFailure says. Each stretch of new rows that write the same
// fields goes in as one statement, in the rows' order.
class DeltaResolver {
public:
    explicit DeltaResolver(const StatementCatalogue& catalogue) : catalogue_(catalogue) {}

    // Returns the inserted rows as stored (database defaults filled in), in the delta's field order.
    std::vector<std::vector<Value>> resolve(PgConnection& conn, const ServerSession& session,
                                            const ResolverDelta& delta) const;

private:
    const StatementCatalogue& catalogue_;
};
