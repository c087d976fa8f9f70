#include "databaserestore.h"

#include "dailylog.h"
#include "serverlog.h"
#include "databasebackup.h"
#include "databasemigrator.h"
#include "databasesetup.h"
#include "pgconnection.h"
#include "pgtool.h"
#include "privatetempfolder.h"
#include "ziparchive.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kNotOurArchive = "File sao lưu không đúng của ZARED4.";

RestoreResult failure(const std::string& message) {
    WriteServerLog("Phục hồi dữ liệu lỗi: " + message.substr(0, message.find('\n')));
    return {message};
}

} // namespace

DatabaseRestore::DatabaseRestore(Options options) : options_(std::move(options)) {}

RestoreResult DatabaseRestore::checkArchive(const std::string& archive) const {
    std::error_code ec;
    if (!fs::is_regular_file(archive, ec))
        return failure("File: " + archive + " không có!");
    try {
        auto zip = ZipArchive::openForReading(archive, options_.archivePassword);
        if (!zip.contains(DatabaseBackup::kEntryName))
            return failure(kNotOurArchive);
        zip.checkPassword(DatabaseBackup::kEntryName);
    } catch (const ZipError& e) {
        return failure(e.what());
    }
    return {};
}

RestoreResult DatabaseRestore::restoreInto(const std::string& archive, const std::string& database) const {
    if (auto checked = checkArchive(archive); !checked.ok())
        return checked;
    PgTool psql(options_.psqlPath, options_.account);
    if (!psql.exists())
        return failure("Không có file" + options_.psqlPath);
    WriteServerLog("Bắt đầu phục hồi dữ liệu từ " + archive + " vào " + database);
    bool created = false;
    try {
        PrivateTempFolder work(options_.workFolder, "zared4-restore-");
        std::string script = work.file(DatabaseBackup::kEntryName);
        ZipArchive::openForReading(archive, options_.archivePassword)
            .extractEntry(DatabaseBackup::kEntryName, script);
        createDatabase(database);
        created = true;
        // One transaction that stops at the first error: a database is either loaded completely or dropped.
        auto loaded = psql.run(database, {"-X", "-q", "-v", "ON_ERROR_STOP=1", "--single-transaction", "-o",
                                          "/dev/null", "-f", script});
        if (loaded.exitCode != 0) {
            dropDatabase(database);
            return failure(psql.failureText(loaded));
        }
        PgConnection admin(options_.account.conninfo("postgres"));
        DatabaseSetup::configureDatabase(admin, database);
    } catch (const PgError& e) {
        if (created)
            dropDatabase(database);
        return failure("Lỗi cơ sở dữ liệu khi phục hồi " + database + ": " + e.what());
    } catch (const std::exception& e) {
        if (created)
            dropDatabase(database);
        return failure(e.what());
    }
    WriteServerLog("Đã phục hồi dữ liệu xong: " + database);
    return {};
}

void DatabaseRestore::createDatabase(const std::string& database) const {
    DatabaseSetup::ensureRoles(options_.account.conninfo("postgres"));
    PgConnection admin(options_.account.conninfo("postgres"));
    if (admin.scalar("SELECT 1 FROM pg_database WHERE datname = $1", {database}))
        throw std::runtime_error("Cơ sở dữ liệu " + database + " đã có, không phục hồi đè lên được");
    admin.exec("CREATE DATABASE " + admin.quoteIdentifier(database) +
               " WITH TEMPLATE = template0 ENCODING = 'UTF8'" + " OWNER " + DatabaseMigrator::kOwnerRole);
}

void DatabaseRestore::dropDatabase(const std::string& database) const {
    try {
        PgConnection admin(options_.account.conninfo("postgres"));
        admin.exec("DROP DATABASE IF EXISTS " + admin.quoteIdentifier(database) + " WITH (FORCE)");
    } catch (const PgError& e) {
        WriteServerLog("Không xóa được cơ sở dữ liệu phục hồi dở " + database + ": " + e.what());
    }
}
