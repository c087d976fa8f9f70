#include "statementrunner.h"

#include "pgresultwriter.h"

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
            int index = indexOf(p.name);
            if (index < 0)
                throw PgError("Câu lệnh không có tham số " + p.name);
            values[static_cast<std::size_t>(index)] = PgResultWriter::parameterText(p.value);
        }
    }
    // The working unit is the session's, whatever the client sent.
    if (int unit = indexOf("pma_dv2"); unit >= 0)
        values[static_cast<std::size_t>(unit)] = session.info.unit;
    return values;
}

} // namespace

void StatementRunner::run(PgConnection& conn, const ServerSession& session,
                          const ServerMessages::Statement& statement, ByteWriter& out) const {
    const auto* known = catalogue_.find(statement.name);
    if (!known)
        throw PgError("Máy chủ từ chối câu lệnh không có trong danh mục câu lệnh của chương trình");
    auto result = conn.execOne(known->scanned.sql, bindValues(known->scanned, statement.params, session));
    if (statement.flag != 0) {
        ServerMessages::writeNoResult(out);
        return;
    }
    ServerMessages::writeResultStart(out);
    PgResultWriter::write(conn, result, out);
}

void StatementRunner::runAll(PgConnection& conn, const ServerSession& session,
                             const std::vector<ServerMessages::Statement>& statements,
                             ByteWriter& out) const {
    conn.exec("BEGIN");
    try {
        ServerMessages::writeResultCount(out, static_cast<std::uint32_t>(statements.size()));
        for (const auto& s : statements)
            run(conn, session, s, out);
        conn.exec("COMMIT");
    } catch (...) {
        if (PQtransactionStatus(conn.raw()) != PQTRANS_IDLE)
            conn.exec("ROLLBACK");
        throw;
    }
}
