#pragma once
#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Error raised by the database; what() is the server's own message text. The column or constraint it names,
// when the database says, help to tell the user what was wrong.
class PgError : public std::runtime_error {
public:
    PgError(const std::string& message, std::string sqlState = {}, std::string column = {},
            std::string constraint = {})
        : std::runtime_error(message), sqlState_(std::move(sqlState)), column_(std::move(column)),
          constraint_(std::move(constraint)) {}
    const std::string& sqlState() const { return sqlState_; }
    const std::string& column() const { return column_; }
    const std::string& constraint() const { return constraint_; }

private:
    std::string sqlState_;
    std::string column_;
    std::string constraint_;
};

// The statement never left for the server: the connection was gone before it was sent, so nothing of it ran.
class PgNotSent : public PgError {
public:
    using PgError::PgError;
};

// A finished statement's result; owns the PGresult.
class PgResult {
public:
    explicit PgResult(PGresult* r) : result_(r, &PQclear) {}
    int rows() const { return PQntuples(result_.get()); }
    int columns() const { return PQnfields(result_.get()); }
    bool isNull(int row, int col) const { return PQgetisnull(result_.get(), row, col); }
    std::string value(int row, int col) const { return PQgetvalue(result_.get(), row, col); }
    std::string columnName(int col) const { return PQfname(result_.get(), col); }
    PGresult* get() const { return result_.get(); }
    PGresult* release() { return result_.release(); }

private:
    std::unique_ptr<PGresult, decltype(&PQclear)> result_;
};

// One libpq connection. Not thread-safe: one thread uses it at a time.
// Every statement takes its values as parameters; a null optional is SQL NULL.
class PgConnection {
public:
    // `options`: server settings given at connection start ("-c DateStyle=ISO,YMD …"); they outlive RESET and
    // DISCARD ALL, so the connection keeps them whatever the server's or database's defaults.
    explicit PgConnection(const std::string& conninfo, const std::string& options = {});
    PgConnection(PgConnection&&) = default;
    PgConnection& operator=(PgConnection&&) = default;

    // Without parameters the text may hold several statements (scripts); with them, exactly one.
    PgResult exec(const std::string& sql, const std::vector<std::optional<std::string>>& params = {});
    // Exactly one statement, always through the extended protocol. Raises PgNotSent when the connection was
    // found gone while sending.
    PgResult execOne(const std::string& sql, const std::vector<std::optional<std::string>>& params);
    // The same, handing the rows to `onRow` one at a time as they arrive (libpq's single-row mode) instead of
    // keeping them all: each is a one-row result, valid during the call. Returns the statement's last result
    // (its command status, and its columns when no row came). When `onRow` raises, the statement is cancelled
    // and read off the connection before the exception goes on, so the connection stays usable.
    PgResult execRows(const std::string& sql, const std::vector<std::optional<std::string>>& params,
                      const std::function<void(const PGresult* row)>& onRow);
    // The first column of the first row, or nullopt when there is no row or it is NULL.
    std::optional<std::string> scalar(const std::string& sql,
                                      const std::vector<std::optional<std::string>>& params = {});
    bool isOk() const { return PQstatus(conn_.get()) == CONNECTION_OK; }
    PGconn* raw() const { return conn_.get(); }
    // What stops this connection's running statement from another thread (PQcancel); made once, kept with the
    // connection. nullptr when libpq cannot make one.
    PGcancel* canceller();

    // Quotes an identifier for the rare statement that must name an object (roles, databases).
    std::string quoteIdentifier(const std::string& name) const;
    std::string quoteLiteral(const std::string& value) const;

private:
    PgResult checked(PGresult* r);
    void send(const std::string& sql, const std::vector<std::optional<std::string>>& params);
    // Reads what is left of the running statement's results; the first error among them, if any.
    PGresult* drain(PGresult* kept);

    std::unique_ptr<PGconn, decltype(&PQfinish)> conn_;
    std::unique_ptr<PGcancel, decltype(&PQfreeCancel)> cancel_{nullptr, &PQfreeCancel};
};

// Builds a libpq connection string from parts, quoting each value.
std::string pgConninfo(const std::vector<std::pair<std::string, std::string>>& parts);

// Appends `text` to a PostgreSQL array literal as one quoted element, so that any text passes unchanged.
void appendArrayElement(std::string& literal, std::string_view text);
