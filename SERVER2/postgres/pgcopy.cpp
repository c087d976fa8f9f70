#include "pgcopy.h"

#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

PgError errorOf(PGconn* conn, const PGresult* r) {
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    std::string text = primary ? primary : PQerrorMessage(conn);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return PgError(text, state ? state : "");
}

PgResult start(PGconn* conn, const std::string& sql, ExecStatusType expected) {
    PgResult started(PQexec(conn, sql.c_str()));
    if (PQresultStatus(started.get()) != expected)
        throw errorOf(conn, started.get());
    return started;
}

// Reads every result the COPY left, so the connection is ready for the next statement, then raises the
// first failure; returns the rows the command reported.
std::uint64_t finish(PGconn* conn) {
    std::optional<PgError> failure;
    std::uint64_t rows = 0;
    while (PGresult* raw = PQgetResult(conn)) {
        PgResult r(raw);
        auto status = PQresultStatus(raw);
        if (status == PGRES_COMMAND_OK) {
            rows = std::strtoull(PQcmdTuples(raw), nullptr, 10);
        } else if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT) {
            // Still copying means the connection is broken; asking again would return the same.
            throw PgError("Mất kết nối với cơ sở dữ liệu trong khi sao chép dữ liệu");
        } else if (!failure) {
            failure = errorOf(conn, raw);
        }
    }
    if (failure)
        throw *failure;
    return rows;
}

} // namespace

std::uint64_t PgCopy::toFile(PgConnection& conn, const std::string& copyToStdout, const std::string& file) {
    PGconn* raw = conn.raw();
    start(raw, copyToStdout, PGRES_COPY_OUT);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    bool writing = static_cast<bool>(out);
    std::uint64_t size = 0;
    char* buffer = nullptr;
    int n = 0;
    // The rows are read to the end even when the file fails, or the connection would stay inside the COPY.
    while ((n = PQgetCopyData(raw, &buffer, 0)) > 0) {
        if (writing)
            writing = static_cast<bool>(out.write(buffer, n));
        size += static_cast<std::uint64_t>(n);
        PQfreemem(buffer);
    }
    finish(raw);
    out.close();
    if (!writing || !out)
        throw std::runtime_error("Không ghi được tệp " + file);
    return size;
}

std::uint64_t PgCopy::fromData(PgConnection& conn, const std::string& copyFromStdin, std::string_view data) {
    constexpr std::size_t kChunk = 256 * 1024;
    PGconn* raw = conn.raw();
    start(raw, copyFromStdin, PGRES_COPY_IN);
    bool sent = true;
    for (std::size_t at = 0; sent && at < data.size(); at += kChunk) {
        auto chunk = data.substr(at, kChunk);
        sent = PQputCopyData(raw, chunk.data(), static_cast<int>(chunk.size())) == 1;
    }
    // Ending with a message makes the server drop the rows of a copy that could not be sent whole.
    PQputCopyEnd(raw, sent ? nullptr : "không gửi hết được dữ liệu");
    return finish(raw);
}
