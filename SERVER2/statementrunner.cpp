/*
 * Turns the named statements of one client request into catalogue SQL, runs them on one connection
 * and serialises the replies. runAll looks up every name and checks every report right before it
 * opens a transaction, then calls run for each statement in request order. run relies on that
 * earlier lookup, and bindValues lines the request's parameters up with the statement's
 * placeholders. When a PgError interrupts the work, runAll decides from the connection and the
 * commit stage whether the request may be repeated.
 */
#include "statementrunner.h"

#include "pgresultwriter.h"

#include <optional>

namespace {

// The values of the statement's $n in order, from the request's parameters.
std::vector<std::optional<std::string>> bindValues(const SqlParameterScanner::Result& scanned,
                                                   const std::optional<ParamList>& params,
                                                   const ServerSession& session) {
    // Every slot starts empty, so a parameter the client omits or leaves unbound goes to the
    // database as NULL.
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
            int index = indexOf(p.name);
            if (index < 0)
                throw PgError("Câu lệnh không có tham số " + p.name);
            // When a name comes twice in the request, the later value replaces the earlier one.
            values[static_cast<std::size_t>(index)] = PgResultWriter::parameterText(p.value);
        }
    }
    // The working unit is the session's, whatever the client sent.
    if (int unit = indexOf("pma_dv2"); unit >= 0)
        values[static_cast<std::size_t>(unit)] = session.info.unit;
    return values;
}

// "{150060,40060}": the ids as a PostgreSQL array literal, for one parameter.
std::string reportIdArray(const std::vector<long long>& ids) {
    std::string text = "{";
    for (std::size_t i = 0; i < ids.size(); ++i)
        text += (i ? "," : "") + std::to_string(ids[i]);
    return text + "}";
}

} // namespace

void StatementRunner::checkReportRight(PgConnection& conn, const ServerSession& session,
                                       const StatementCatalogue::Statement& statement) const {
    if (statement.reportIds.empty() || session.isAdmin())
        return;
    const auto granted = conn.scalar("SELECT 1 FROM kveth.ubaocao WHERE ma_dv2 = $1 AND username = $2 "
                                     "AND rid = ANY ($3::bigint[]) LIMIT 1",
                                     {session.info.unit, session.info.userName, reportIdArray(statement.reportIds)});
    if (!granted)
        throw PgError("Người sử dụng không có quyền xem báo cáo này");
}

void StatementRunner::run(PgConnection& conn, const ServerSession& session,
                          const ServerMessages::Statement& statement, ByteWriter& out) const {
    // Dereferenced without a test because runAll has already refused unknown names; a new caller
    // must do the same lookup first.
    const auto* known = catalogue_.find(statement.name);
    auto result = conn.execOne(known->scanned.sql, bindValues(known->scanned, statement.params, session));
    // A nonzero flag still executes the statement, but its rows are dropped and only a marker is
    // written.
    if (statement.flag != 0) {
        ServerMessages::writeNoResult(out);
        return;
    }
    ServerMessages::writeResultStart(out);
    PgResultWriter::write(conn, result, out);
}

StatementRunner::Outcome StatementRunner::runAll(PgConnection& conn, const ServerSession& session,
                                                 const std::vector<ServerMessages::Statement>& statements,
                                                 ByteWriter& out) const {
    // Starts true and is and-ed per statement, so read, write, read ends as false.
    Outcome outcome{true};
    for (const auto& s : statements) {
        const auto* known = catalogue_.find(s.name);
        if (!known)
            throw PgError("Máy chủ từ chối câu lệnh không có trong danh mục câu lệnh của chương trình");
        outcome.plainReads = outcome.plainReads && known->plainRead;
    }
    // Runs before BEGIN and before any output, so a refusal leaves neither an open transaction nor
    // a partly written reply.
    for (const auto& s : statements)
        checkReportRight(conn, session, *catalogue_.find(s.name));
    // A lone statement is its own transaction: no BEGIN and COMMIT round trips.
    const bool block = statements.size() > 1;
    bool committing = false;
    try {
        if (block)
            conn.exec("BEGIN");
        ServerMessages::writeResultCount(out, static_cast<std::uint32_t>(statements.size()));
        for (const auto& s : statements)
            run(conn, session, s, out);
        // Set before COMMIT is sent: if the connection drops during it, the server may or may not
        // have committed.
        committing = true;
        if (block)
            conn.exec("COMMIT");
    } catch (const PgError& e) {
        if (PgConnectionPool::isConnectionLost(conn)) {
            // Before COMMIT nothing was kept; a lone read keeps nothing either way.
            if ((block && !committing) || outcome.plainReads)
                throw LostBeforeCommit(e.what(), e.sqlState());
            // Reached by a block lost during COMMIT or a lone statement that is not a plain read;
            // its outcome is unknown, so the user is told to check the data.
            throw PgError("Mất kết nối đến cơ sở dữ liệu trong khi ghi; hãy kiểm tra lại số liệu vừa ghi\r" +
                          std::string(e.what()));
        }
        // A failed statement inside a block leaves the transaction open in an error state; a lone
        // one is already idle and needs no ROLLBACK.
        if (PQtransactionStatus(conn.raw()) != PQTRANS_IDLE)
            conn.exec("ROLLBACK");
        throw;
    }
    return outcome;
}
