/*
 * Turns the statements named by a request into catalogue texts with bound values, has them
 * admitted together, then runs them in order and streams their results. The first loop of runAll
 * fills request without touching the database. The guard and the execution loop both read that
 * list, and index i means the same statement in statements and request.
 */
#include "statementrunner.h"

#include "pgresultwriter.h"
#include "pgtransaction.h"
#include "statementguard.h"

#include <optional>

namespace {

// The values of the statement's $n in order, from the request's parameters.
std::vector<std::optional<std::string>> bindValues(const SqlParameterScanner::Result& scanned,
                                                   const std::optional<ParamList>& params,
                                                   const ServerSession& session) {
    std::vector<std::optional<std::string>> values(scanned.names.size());
    auto indexOf = [&](std::string_view name) -> int {
        for (std::size_t i = 0; i < scanned.names.size(); ++i)
            if (sameFieldName(scanned.names[i], name))
                return static_cast<int>(i);
        return -1;
    };
    if (params) {
        for (const auto& p : *params) {
            if (!p.isBound())
                continue;
            // A name the statement lacks refuses the request, even pma_dv2 or pactor. A parameter
            // sent twice keeps its last value, and one not sent stays unset.
            int index = indexOf(p.name);
            if (index < 0)
                throw PgError("Câu lệnh không có tham số " + p.name);
            values[static_cast<std::size_t>(index)] = PgResultWriter::parameterText(p.value);
        }
    }
    // The working unit and the acting user are the session's, whatever the client sent.
    if (int unit = indexOf("pma_dv2"); unit >= 0)
        values[static_cast<std::size_t>(unit)] = session.info.unit;
    // Both overwrites must follow the loop above, or a value sent under these names would replace
    // the session's.
    if (int actor = indexOf("pactor"); actor >= 0)
        values[static_cast<std::size_t>(actor)] = session.info.userName;
    return values;
}

} // namespace

StatementRunner::Outcome StatementRunner::runAll(PgConnection& conn, const ServerSession& session,
                                                 const std::vector<ServerMessages::Statement>& statements,
                                                 ReplyStream& reply) const {
    Outcome outcome{true};
    std::vector<StatementGuard::Bound> request;
    request.reserve(statements.size());
    for (const auto& s : statements) {
        const auto* known = catalogue_.find(s.name);
        if (!known)
            throw PgError("Máy chủ từ chối câu lệnh không có trong danh mục câu lệnh của chương trình");
        // One statement that is not a plain read makes this false for the whole request.
        outcome.plainReads = outcome.plainReads && known->plainRead;
        request.push_back({known, bindValues(known->scanned, s.params, session)});
    }
    // A lone statement is its own transaction: no BEGIN and COMMIT round trips.
    const bool block = statements.size() > 1;
    bool mayHaveKept = false; // a write may have reached the database for good
    try {
        StatementGuard::check(conn, session, request);
        // Declared inside the try, so that an exception destroys an open transaction before the
        // catch below runs.
        std::optional<PgTransaction> transaction;
        if (block)
            transaction.emplace(conn);
        ResultStreamWriter results(reply.out());
        results.count(static_cast<std::uint32_t>(statements.size()));
        for (std::size_t i = 0; i < statements.size(); ++i) {
            // A lone statement commits by itself as it runs, so a connection lost from here on
            // leaves its outcome unknown. In a block nothing is kept before the commit.
            mayHaveKept = !block;
            const std::string& sql = request[i].statement->scanned.sql;
            // The rows are dropped, but an entry is still written, because the count above
            // announced one for each statement.
            if (statements[i].flag != 0) {
                conn.execRows(sql, request[i].values, [](const PGresult*) {});
                results.noResult();
                continue;
            }
            PgResultWriter rows(reply, results);
            const PgResult last =
                conn.execRows(sql, request[i].values, [&](const PGresult* row) { rows.row(row); });
            rows.end(conn, last);
        }
        if (transaction) {
            // Set before the commit: if the connection breaks during it, nobody can tell here
            // whether the database kept the writes.
            mayHaveKept = true;
            transaction->commit();
        }
    } catch (const PgError& e) {
        // A lone read keeps nothing, lost or not.
        rethrowRequestFailure(conn, e, mayHaveKept && !outcome.plainReads);
    }
    return outcome;
}
