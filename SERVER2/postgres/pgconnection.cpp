/*
 * Wraps libpq so that failures become PgError and results free themselves. Parameterised
 * statements go through send(), then drain() reads until libpq reports the end, since no new
 * command may start before that, and checked() turns the final result into a value or an
 * exception. Scripts without parameters take PQexec instead. Row-by-row reading uses the same
 * parts but hands out rows in between. The free functions at the end build quoted text for
 * connection strings and array literals.
 */
#include "pgconnection.h"

namespace {

// Prefers the server's primary message, which has no severity prefix; without a result or such a
// field it falls back to the connection's last error.
std::string resultError(PGresult* r, PGconn* conn) {
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string text = primary ? primary : PQerrorMessage(conn);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

namespace {

PGconn* connectWith(const std::string& conninfo, const std::string& options) {
    if (options.empty())
        return PQconnectdb(conninfo.c_str());
    const char* keywords[] = {"dbname", "options", nullptr};
    const char* values[] = {conninfo.c_str(), options.c_str(), nullptr};
    // The final 1 lets libpq expand dbname as a whole connection string, so the options can be
    // passed beside it without being spliced into it.
    return PQconnectdbParams(keywords, values, 1);
}

} // namespace

PgConnection::PgConnection(const std::string& conninfo, const std::string& options)
    : conn_(connectWith(conninfo, options), &PQfinish) {
    // libpq returns an object even for a failed connection; conn_ already owns it, so throwing
    // here still frees it.
    if (PQstatus(conn_.get()) != CONNECTION_OK) {
        std::string text = PQerrorMessage(conn_.get());
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        throw PgError(text);
    }
    PQsetClientEncoding(conn_.get(), "UTF8");
}

PgResult PgConnection::exec(const std::string& sql, const std::vector<std::optional<std::string>>& params) {
    if (params.empty())
        return checked(PQexec(conn_.get(), sql.c_str()));
    return execOne(sql, params);
}

void PgConnection::send(const std::string& sql, const std::vector<std::optional<std::string>>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    // The pointers borrow from `params`, and a null pointer is how libpq is told of SQL NULL.
    for (const auto& p : params)
        values.push_back(p ? p->c_str() : nullptr);
    // Parameter types are left to the server to infer, and the last 0 asks for results as text,
    // which PgResult::value relies on.
    if (!PQsendQueryParams(conn_.get(), sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                           nullptr, nullptr, 0)) {
        std::string text = resultError(nullptr, conn_.get());
        if (PQstatus(conn_.get()) != CONNECTION_OK)
            throw PgNotSent(text, "08006");
        // The connection is still up, for example when an earlier command has not been read to its
        // end, so this is an ordinary error.
        throw PgError(text);
    }
}

// Takes ownership of `kept` and passes ownership of the returned result to the caller; it may be
// null.
PGresult* PgConnection::drain(PGresult* kept) {
    // One statement gives one result; like PQexec, the first error is the one that counts.
    while (PGresult* r = PQgetResult(conn_.get())) {
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(r);
            continue;
        }
        PQclear(kept);
        kept = r;
    }
    return kept;
}

PgResult PgConnection::execOne(const std::string& sql,
                               const std::vector<std::optional<std::string>>& params) {
    send(sql, params);
    return checked(drain(nullptr));
}

PgResult PgConnection::execRows(const std::string& sql, const std::vector<std::optional<std::string>>& params,
                                const std::function<void(const PGresult* row)>& onRow) {
    send(sql, params);
    // Must come right after the send and before the first PQgetResult, or libpq collects the whole
    // result.
    PQsetSingleRowMode(conn_.get());
    for (;;) {
        PgResult r(PQgetResult(conn_.get()));
        // Rows come as single tuples, and a last result without rows or an error ends them. A
        // statement can therefore still fail after onRow has seen some of its rows.
        if (!r.get() || PQresultStatus(r.get()) != PGRES_SINGLE_TUPLE)
            return checked(drain(r.release()));
        try {
            onRow(r.get());
        } catch (...) {
            // The reader gave up: the rest need not be made, only read off the connection.
            if (PGcancel* cancel = canceller()) {
                char error[256];
                PQcancel(cancel, error, sizeof error);
            }
            // Drops what is left, including the cancellation's own error, so that the exception
            // from onRow is the one the caller gets. Without a cancel object this reads the
            // remaining rows through.
            PQclear(drain(nullptr));
            throw;
        }
    }
}

PGcancel* PgConnection::canceller() {
    // A failed attempt leaves cancel_ empty, so the next call tries again.
    if (!cancel_)
        cancel_.reset(PQgetCancel(conn_.get()));
    return cancel_.get();
}

PgResult PgConnection::checked(PGresult* r) {
    // Takes ownership first, so the result is freed when the check below throws. A null result has
    // the status of a fatal error and ends up there too.
    PgResult result(r);
    auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
        auto field = [r](int code) -> std::string {
            const char* v = r ? PQresultErrorField(r, code) : nullptr;
            return v ? v : "";
        };
        throw PgError(resultError(r, conn_.get()), field(PG_DIAG_SQLSTATE), field(PG_DIAG_COLUMN_NAME),
                      field(PG_DIAG_CONSTRAINT_NAME));
    }
    return result;
}

std::optional<std::string> PgConnection::scalar(const std::string& sql,
                                                const std::vector<std::optional<std::string>>& params) {
    auto r = exec(sql, params);
    if (r.rows() == 0 || r.columns() == 0 || r.isNull(0, 0))
        return std::nullopt;
    return r.value(0, 0);
}

std::string PgConnection::quoteIdentifier(const std::string& name) const {
    // The result includes the surrounding quotes: a"b becomes "a""b". libpq allocates it, hence
    // PQfreemem.
    char* q = PQescapeIdentifier(conn_.get(), name.c_str(), name.size());
    if (!q)
        throw PgError(PQerrorMessage(conn_.get()));
    std::string s(q);
    PQfreemem(q);
    return s;
}

std::string PgConnection::quoteLiteral(const std::string& value) const {
    char* q = PQescapeLiteral(conn_.get(), value.c_str(), value.size());
    if (!q)
        throw PgError(PQerrorMessage(conn_.get()));
    std::string s(q);
    PQfreemem(q);
    return s;
}

std::string pgConninfo(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string out;
    for (const auto& [key, value] : parts) {
        if (!out.empty())
            out += ' ';
        out += key + "='";
        for (char c : value) {
            // Backslash and single quote are the two characters special inside a quoted value: the
            // pair dbname and a'b gives dbname='a\'b'. An empty value stays valid as ''.
            if (c == '\'' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '\'';
    }
    return out;
}

// Adds one element only; braces and commas are the caller's. a"b becomes "a\"b", and the quotes
// keep a text such as NULL or one with a comma from being read as array syntax.
void appendArrayElement(std::string& literal, std::string_view text) {
    literal += '"';
    for (char c : text) {
        if (c == '"' || c == '\\')
            literal += '\\';
        literal += c;
    }
    literal += '"';
}
