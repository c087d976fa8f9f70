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
// <session unit>`. In the unit list public.dmdv the system's administrator (a developer account) writes any
// row; a unit's administrator only changes or deletes the rows of units his unit created through its
// catalogue of subordinate units that have no users of their own, never their code, creator or superior, and
// adds none (listing a unit grants nothing over its row). Admin-only tables need an administrator. Any
// failure rolls everything back and raises the text; a lost connection as rethrowRequestFailure says. Each
// stretch of new rows that write the same fields goes in as one statement, in the rows' order.
class DeltaResolver {
public:
    explicit DeltaResolver(const StatementCatalogue& catalogue) : catalogue_(catalogue) {}

    // Returns the inserted rows as stored (database defaults filled in), in the delta's field order.
    std::vector<std::vector<Value>> resolve(PgConnection& conn, const ServerSession& session,
                                            const ResolverDelta& delta) const;

private:
    const StatementCatalogue& catalogue_;
};
