/*
 * Brings a database up to date by comparing the SHA-256 of each script that loadOrder names with
 * the checksum stored for it in zared4_meta.applied_script. migrate skips a script whose digest
 * matches, refuses a changed one unless it is repeatable, and otherwise runs it and stores the new
 * digest. hasRecord vets the table before its rows are read. That table is the state carried
 * between runs, so a run that stopped halfway can be repeated.
 */
#include "databasemigrator.h"

#include "asciitext.h"
#include "pgconnection.h"
#include "pgtransaction.h"

#include "hexdigest.h"
#include "installationlayout.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are, so the checksum covers the exact file: changing only
// its line ends counts as a change.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw MigrationError("Không đọc được tệp " + path.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A match at position 0 is a prefix test: functions/a.sql is repeatable, schema/functions/a.sql is
// not.
bool isRepeatable(const std::string& script) {
    return script.rfind("functions/", 0) == 0;
}

} // namespace

DatabaseMigrator::DatabaseMigrator(std::string dbDir) : dbDir_(std::move(dbDir)) {}

std::vector<std::string> DatabaseMigrator::loadOrder() const {
    std::istringstream in(readFile(fs::path(dbDir_) / "LOADORDER"));
    std::vector<std::string> scripts;
    std::string line;
    while (std::getline(in, line)) {
        line = trimBlanks(line);
        if (line.empty() || line[0] == '#')
            continue;
        // Entries are later joined to dbDir_, and an absolute path would replace that folder
        // instead of extending it. Two dots are refused anywhere in the line, so even a..b.sql
        // stops the load.
        if (line.find("..") != std::string::npos || line[0] == '/')
            throw MigrationError("LOADORDER: đường dẫn không hợp lệ " + line);
        scripts.push_back(line);
    }
    return scripts;
}

bool DatabaseMigrator::hasRecord(PgConnection& conn) {
    // Tables and operators are qualified with pg_catalog so that the search path cannot put others
    // in their place.
    auto found = conn.exec("SELECT c.relkind::text, pg_catalog.pg_get_userbyid(c.relowner)::text, "
                           "(c.relrowsecurity OR c.relforcerowsecurity)::text FROM pg_catalog.pg_class c "
                           "JOIN pg_catalog.pg_namespace n ON n.oid OPERATOR(pg_catalog.=) c.relnamespace "
                           "WHERE n.nspname OPERATOR(pg_catalog.=) 'zared4_meta' "
                           "AND c.relname OPERATOR(pg_catalog.=) 'applied_script'");
    if (found.rows() == 0)
        return false;
    // relkind r is an ordinary table. A view fails here, as does a table with row security, which
    // could hide rows from the reader.
    if (found.value(0, 0) != "r" || found.value(0, 1) != kOwnerRole || found.value(0, 2) != "false")
        throw MigrationError("zared4_meta.applied_script không phải bảng dữ liệu thường của " +
                             std::string(kOwnerRole));
    return true;
}

std::vector<std::string> DatabaseMigrator::unknownScripts(PgConnection& conn) const {
    std::vector<std::string> unknown;
    if (!hasRecord(conn))
        return unknown;
    auto known = loadOrder();
    auto rows = conn.exec("SELECT script FROM zared4_meta.applied_script");
    for (int i = 0; i < rows.rows(); ++i)
        if (std::find(known.begin(), known.end(), rows.value(i, 0)) == known.end())
            unknown.push_back(rows.value(i, 0));
    std::sort(unknown.begin(), unknown.end());
    return unknown;
}

std::vector<std::string> DatabaseMigrator::migrate(PgConnection& conn) const {
    if (conn.scalar("SELECT current_user::text") != kOwnerRole)
        throw MigrationError(std::string("Các script cơ sở dữ liệu phải chạy với vai trò ") + kOwnerRole);
    conn.exec("SET client_min_messages = warning");
    conn.exec("CREATE SCHEMA IF NOT EXISTS zared4_meta");
    conn.exec("CREATE TABLE IF NOT EXISTS zared4_meta.applied_script ("
              " script text PRIMARY KEY, checksum text NOT NULL,"
              " applied_at timestamptz NOT NULL DEFAULT now())");
    // Called for its exception: IF NOT EXISTS accepts whatever relation already bears the name, so
    // this check must come before the first read.
    hasRecord(conn);

    std::map<std::string, std::string> applied;
    auto rows = conn.exec("SELECT script, checksum FROM zared4_meta.applied_script");
    for (int i = 0; i < rows.rows(); ++i)
        applied[rows.value(i, 0)] = rows.value(i, 1);

    std::vector<std::string> done;
    for (const auto& script : loadOrder()) {
        std::string text = readFile(fs::path(dbDir_) / script);
        std::string checksum = digestHex(EVP_sha256(), text);
        auto it = applied.find(script);
        if (it != applied.end()) {
            if (it->second == checksum)
                continue;
            if (!isRepeatable(script))
                throw MigrationError(
                    "Tệp " + script +
                    " đã được áp dụng nhưng nội dung đã thay đổi; hãy thêm tệp mới thay vì sửa tệp cũ");
        }
        // Scripts before a failing one stay committed, so the next run skips them by checksum and
        // tries the failing one again.
        try {
            PgTransaction transaction(conn);
            conn.exec(text);
            // A re-applied script already has its row, and the primary key would refuse a second;
            // replacing the checksum lets the next run skip it.
            conn.exec("INSERT INTO zared4_meta.applied_script(script, checksum) VALUES ($1, $2) "
                      "ON CONFLICT (script) DO UPDATE SET checksum = excluded.checksum, applied_at = now()",
                      {script, checksum});
            transaction.commit();
        } catch (const PgError& e) {
            throw MigrationError("Lỗi khi áp dụng " + script + ": " + e.what());
        }
        done.push_back(script);
    }
    return done;
}

std::string DatabaseMigrator::defaultDbDir() {
    // An empty variable counts as unset.
    if (const char* env = std::getenv("ZARED4_DB_DIR"); env && *env)
        return env;
    return (InstallationLayout::dataRoot() / "db").string();
}
