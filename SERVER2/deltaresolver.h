#pragma once
#include "pgconnection.h"
#include "resolverdelta.h"
#include "serversession.h"
#include "statementcatalogue.h"

#include <vector>

// Writes one table's changed rows (RESOLVE) in one transaction: deletions, updates and insertions by the
// delta's key fields, each update or deletion touching exactly one row. Only tables of the catalogue's
// allow-list, only their real columns (other fields of the client's data set, such as joined names, are left
// out), values always as parameters. Rows of a table with a `ma_dv2` column must belong to the session's
// unit; admin-only tables need an administrator. Any failure rolls everything back and raises the text.
class DeltaResolver {
public:
    explicit DeltaResolver(const StatementCatalogue& catalogue) : catalogue_(catalogue) {}

    // Returns the inserted rows as stored (database defaults filled in), in the delta's field order.
    std::vector<std::vector<Value>> resolve(PgConnection& conn, const ServerSession& session,
                                            const ResolverDelta& delta) const;

private:
    const StatementCatalogue& catalogue_;
};
