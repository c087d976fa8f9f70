/*
 * Sends each statement either by itself or as rows of a COPY. Rows of consecutive INSERTs with the
 * same target text gather in rows_, and flush() sends them before a different target, before any
 * other statement, at 8 MiB and at the end. This keeps the script's order, and finish() must
 * follow the last statement() or the rows still held are never sent.
 */
#include "dumploader.h"

#include "dumpinsertrows.h"
#include "pgcopy.h"

#include <algorithm>

namespace {

// Rows held before they go: enough to make each COPY worth starting, little beside the script itself.
constexpr std::size_t kBatch = 8u << 20;

// The start of a statement for a message, cut between two characters.
std::string beginningOf(const std::string& statement) {
    std::size_t size = std::min<std::size_t>(statement.size(), 200);
    // UTF-8 continuation bytes look like 10xxxxxx: if byte 200 is the second of a character, the
    // cut moves to 199.
    while (size > 0 && size < statement.size() &&
           (static_cast<unsigned char>(statement[size]) & 0xC0) == 0x80)
        --size;
    return statement.substr(0, size) + (size < statement.size() ? "…" : "");
}

PgError withPlace(const PgError& e, const std::string& place) {
    return PgError(std::string(e.what()) + " (" + place + ")", e.sqlState(), e.column(), e.constraint());
}

} // namespace

void DumpLoader::statement(const std::string& text) {
    ++number_;
    std::string target;
    std::string rows;
    if (!DumpInsertRows::read(text, target, rows)) {
        flush();
        try {
            conn_.execOne(text, {});
        } catch (const PgError& e) {
            throw withPlace(e, "câu lệnh thứ " + std::to_string(number_) + ": " + beginningOf(text));
        }
        return;
    }
    // Must come before target_ changes, because flush() names the old table.
    if (target != target_)
        flush();
    if (rows_.empty())
        firstHeld_ = number_;
    target_ = std::move(target);
    rows_ += rows;
    if (rows_.size() >= kBatch)
        flush();
}

void DumpLoader::finish() {
    flush();
}

void DumpLoader::flush() {
    if (rows_.empty())
        return;
    try {
        PgCopy::fromData(conn_, "COPY " + target_ + " FROM STDIN", rows_);
    } catch (const PgError& e) {
        throw withPlace(e, "các câu lệnh INSERT INTO " + target_ + " từ câu lệnh thứ " +
                               std::to_string(firstHeld_));
    }
    rows_.clear();
}
