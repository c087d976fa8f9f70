/*
 * Turns an encrypted backup archive into a PostgreSQL database. unpack() extracts the dump into a
 * private folder and makes the checked copy, load() creates a database and has psql run that copy
 * as the owner role, and replace() also migrates the result before swapping it with the live
 * database by renaming. The public methods own the Script, so its folder lasts as long as psql
 * needs it and goes when they return. Exceptions from these steps are caught and come back as a
 * RestoreResult.
 */
#include "databaserestore.h"

#include "dailylog.h"
#include "serverlog.h"
#include "databasebackup.h"
#include "databasemigrator.h"
#include "databasesetup.h"
#include "dumpscriptcheck.h"
#include "pgconnection.h"
#include "pgtool.h"
#include "privatetempfolder.h"
#include "processrunner.h"
#include "ziparchive.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

RestoreResult failure(const std::string& message) {
    // The log gets only the first line; without a line break find() gives npos and substr() takes
    // the whole message.
    WriteServerLog("Phục hồi dữ liệu lỗi: " + message.substr(0, message.find('\n')));
    return {message};
}

// The result carries the fixed sentence and the detail on separate lines, while the log has both
// on one.
RestoreResult notOurs(const std::string& detail, bool wrongPassword = false) {
    WriteServerLog("Phục hồi dữ liệu lỗi: " + std::string(DatabaseRestore::kNotOurArchive) + " " + detail);
    return {std::string(DatabaseRestore::kNotOurArchive) + "\n" + detail, wrongPassword};
}

// A key nobody can read from the script: psql refuses every command of its own until it sees it again.
std::string restrictKey() {
    // sizeof counts the closing NUL as well, so one less leaves the 62 letters and digits, the
    // characters psql accepts in such a key.
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string key;
    for (int i = 0; i < 48; ++i)
        key += kAlphabet[random() % (sizeof kAlphabet - 1)];
    return key;
}

// The moment and the process: two restores of one second on one cluster get names of their own.
// psql learnt \restrict in the releases of August 2025; an older one would stop at that line.
bool psqlKnowsRestrict(const std::string& psql) {
    auto version = ProcessRunner::run(psql, {"--version"});
    int major = 0, minor = 0;
    // In "psql (PostgreSQL) 15.14" the first ") " ends the product name, and two characters
    // further the scan reads 15 and 14. A text such as "18beta1" yields one number only and counts
    // as not knowing the command.
    auto at = version.output.find(") ");
    if (version.exitCode != 0 || at == std::string::npos ||
        std::sscanf(version.output.c_str() + at + 2, "%d.%d", &major, &minor) != 2)
        return false;
    // Each major release has its own first minor: 15.14 passes, 15.13 does not, and majors below
    // 13 never do.
    return major >= 18 || (major == 17 && minor >= 6) || (major == 16 && minor >= 10) ||
           (major == 15 && minor >= 14) || (major == 14 && minor >= 19) || (major == 13 && minor >= 22);
}

std::string nowStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DatabaseRestore::stamp(local) + "_" + std::to_string(getpid());
}

} // namespace

// The checked script in a private folder that only the user running psql may enter; gone with the object.
class DatabaseRestore::Script {
public:
    // The folder exists from here on, but path stays empty until unpack() has the archive's entry
    // extracted.
    explicit Script(const std::string& parent) : folder(parent, "zared4-restore-") {}
    PrivateTempFolder folder;
    std::string path;
};

DatabaseRestore::DatabaseRestore(Options options) : options_(std::move(options)) {}

std::string DatabaseRestore::stamp(const std::tm& t) {
    char text[32];
    // tm_year counts from 1900 and tm_mon from zero, hence the additions. The fixed widths make
    // the names sort by time.
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// Only root can hand files to another user and run psql as that user; an empty clusterUser turns
// the switch off.
bool DatabaseRestore::runsAsClusterUser() const {
    return geteuid() == 0 && !options_.clusterUser.empty();
}

// Sets script.path, the file load() gives to psql. The raw extraction stays a separate file, so
// psql is never pointed at unchecked text.
RestoreResult DatabaseRestore::unpack(const std::string& archive, Script& script) const {
    std::error_code ec;
    if (!fs::is_regular_file(archive, ec))
        return failure("File: " + archive + " không có!");
    const std::string raw = script.folder.file("archive.sql");
    try {
        auto zip = ZipArchive::openForReading(archive, options_.archivePassword);
        if (!zip.contains(DatabaseBackup::kEntryName))
            return notOurs("Không có " + std::string(DatabaseBackup::kEntryName) + " trong " + archive);
        if (zip.encryptionOf(DatabaseBackup::kEntryName) == ZipEncryption::None)
            return notOurs("Dữ liệu trong " + archive + " không được mã hóa");
        // The whole entry is read here, so a damaged end or a wrong password is found before anything else.
        zip.extractEntry(DatabaseBackup::kEntryName, raw);
    } catch (const ZipError& e) {
        // A full disk or a failed read or write says nothing about the archive, so it is not
        // reported as a foreign file.
        if (e.failure() == ZipFailure::DiskFull || e.failure() == ZipFailure::InputOutput)
            return failure(e.what());
        return notOurs(e.what(), e.failure() == ZipFailure::WrongPassword);
    }
    script.path = script.folder.file(DatabaseBackup::kEntryName);
    std::string why;
    {
        std::ifstream in(raw, std::ios::binary);
        std::ofstream out(script.path, std::ios::binary | std::ios::trunc);
        // This has to be the first line, ahead of anything that comes from the archive. A psql
        // that does not know the command gets the script without it.
        if (psqlKnowsRestrict(options_.psqlPath))
            out << "\\restrict " << restrictKey() << "\n";
        why = DumpScriptCheck::check(in, &out);
        // Closing flushes the last buffer, so a full disk may show in the stream's state only now.
        // A refused script is reported as refused, whatever that state.
        out.close();
        if (why.empty() && !out)
            return failure("Không ghi được " + script.path + " (ổ đĩa đầy?)");
    }
    // The dump is on disk twice at this point; removing the raw one frees the space before
    // loading.
    fs::remove(raw, ec);
    if (!why.empty())
        return notOurs("Nội dung không phải bản sao lưu của ZARED4: " + why);
    // The folder admits only its owner, which is root here, so both it and the script must change
    // hands before psql can read them as the cluster user.
    if (runsAsClusterUser()) {
        passwd* pw = getpwnam(options_.clusterUser.c_str());
        if (!pw || chown(script.folder.path().c_str(), pw->pw_uid, pw->pw_gid) != 0 ||
            chown(script.path.c_str(), pw->pw_uid, pw->pw_gid) != 0)
            return failure("Không giao được script cho người dùng hệ thống " + options_.clusterUser);
    }
    return {};
}

// Stops after unpack(), so no connection to the cluster is made.
RestoreResult DatabaseRestore::checkArchive(const std::string& archive) const {
    try {
        Script script(options_.workFolder);
        return unpack(archive, script);
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

RestoreResult DatabaseRestore::load(const Script& script, const std::string& database) const {
    // Same server, but the owner role instead of the superuser. The password is cleared because
    // createDatabase() leaves that role with none.
    PgServerAccount owner = options_.account;
    owner.user = DatabaseMigrator::kOwnerRole;
    owner.password.clear();
    PgTool psql(options_.psqlPath, owner);
    if (!psql.exists())
        return failure("Không có file" + options_.psqlPath);
    if (runsAsClusterUser())
        psql.setRunAsUser(options_.clusterUser);
    WriteServerLog("Bắt đầu phục hồi dữ liệu vào " + database);
    // Set only once createDatabase() has returned: it throws when the database already exists, and
    // that one must not be dropped by the handlers below.
    bool created = false;
    try {
        createDatabase(database);
        created = true;
        // -X ignores the user's psqlrc, ON_ERROR_STOP turns the first SQL error into a nonzero
        // exit code, and -o discards the rows that the script's SELECTs return.
        auto loaded = psql.run(database, {"-X", "-q", "-v", "ON_ERROR_STOP=1", "--single-transaction", "-o",
                                          "/dev/null", "-f", script.path});
        if (loaded.exitCode != 0) {
            dropDatabase(database);
            return failure(psql.failureText(loaded));
        }
        // The settings are made by the superuser after the load. If this fails, created is already
        // true and the loaded database goes again.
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
    WriteServerLog("Đã nạp dữ liệu phục hồi vào " + database);
    return {};
}

RestoreResult DatabaseRestore::restoreInto(const std::string& archive, const std::string& database) const {
    try {
        // The cluster user may be unable to reach the configured work folder, so the system's
        // temporary folder is used when psql runs as that user.
        Script script(runsAsClusterUser() ? std::string() : options_.workFolder);
        if (auto unpacked = unpack(archive, script); !unpacked.ok())
            return unpacked;
        return load(script, database);
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

namespace {

// While a script runs as the owner role, the live database belongs to the superuser, so that nothing in
// the script (even past a transaction it managed to end) can drop or alter it. Given back on every path.
class LiveDatabaseGuard {
public:
    LiveDatabaseGuard(const PgServerAccount& superuser, const std::string& database) : superuser_(superuser) {
        PgConnection admin(superuser_.conninfo("postgres"));
        auto oid = admin.scalar("SELECT oid::text FROM pg_database WHERE datname = $1", {database});
        if (!oid)
            return;
        // Kept as an oid because replace() renames the database during the guard's life. When
        // there is no such database, oid_ stays empty and the destructor has nothing to give back.
        oid_ = *oid;
        admin.exec("ALTER DATABASE " + admin.quoteIdentifier(database) + " OWNER TO " +
                   admin.quoteIdentifier(superuser_.user));
    }
    ~LiveDatabaseGuard() {
        if (oid_.empty())
            return;
        // An exception must not leave a destructor, so a failure here is only logged.
        try {
            PgConnection admin(superuser_.conninfo("postgres"));
            // The name is looked up afresh: the database may be back under its first name, still
            // bear the "zared4_old_" name, or be dropped, in which case no row comes back and
            // nothing is altered.
            if (auto name = admin.scalar("SELECT datname::text FROM pg_database WHERE oid = $1::oid", {oid_}))
                admin.exec("ALTER DATABASE " + admin.quoteIdentifier(*name) + " OWNER TO " +
                           DatabaseMigrator::kOwnerRole);
        } catch (const std::exception& e) {
            WriteServerLog(std::string("Không trả lại chủ sở hữu cơ sở dữ liệu: ") + e.what());
        }
    }
    bool exists() const { return !oid_.empty(); }

private:
    PgServerAccount superuser_;
    std::string oid_;
};

} // namespace

RestoreResult DatabaseRestore::replace(const std::string& archive, const std::string& liveDatabase) const {
    // One stamp serves both names, so a new and an old database left by the same run can be
    // matched.
    const std::string stamped = nowStamp();
    const std::string fresh = "zared4_restore_" + stamped;
    const std::string old = "zared4_old_" + stamped;
    try {
        Script script(runsAsClusterUser() ? std::string() : options_.workFolder);
        if (auto unpacked = unpack(archive, script); !unpacked.ok())
            return unpacked;
        // Taken after unpack(), so a refused archive leaves the live database's owner alone, and
        // held until after the swap.
        LiveDatabaseGuard guard(options_.account, liveDatabase);
        if (auto loaded = load(script, fresh); !loaded.ok())
            return loaded;
        try {
            PgConnection conn(options_.account.conninfo(fresh));
            DatabaseMigrator migrator(options_.dbDir.empty() ? DatabaseMigrator::defaultDbDir()
                                                             : options_.dbDir);
            // Asked before migrate(), so that no script of this program runs on a database made by
            // a newer one.
            if (auto unknown = migrator.unknownScripts(conn); !unknown.empty()) {
                WriteServerLog("Phục hồi dữ liệu lỗi: bản sao lưu có " + unknown.front() +
                         " mà chương trình không có");
                // Assigning a new connection takes this session off the database that is about to
                // be dropped.
                conn = PgConnection(options_.account.conninfo("postgres"));
                dropDatabase(fresh);
                return {kNewerProgram};
            }
            for (const auto& applied : migrator.migrate(conn))
                WriteServerLog("Phục hồi dữ liệu: đã áp dụng " + applied);
        } catch (const std::exception& e) {
            // Unwinding has already closed conn, so no session of this method is left in the
            // database.
            dropDatabase(fresh);
            return failure(std::string("Không nâng cấp được dữ liệu phục hồi: ") + e.what());
        }

        // PostgreSQL does not rename the database a session is connected to, so the swap runs from
        // "postgres".
        PgConnection admin(options_.account.conninfo("postgres"));
        auto quote = [&](const std::string& name) { return admin.quoteIdentifier(name); };
        if (guard.exists()) {
            // A rename is also refused while others are connected, so their sessions are ended
            // first.
            admin.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1",
                       {liveDatabase});
            admin.exec("ALTER DATABASE " + quote(liveDatabase) + " RENAME TO " + quote(old));
        }
        try {
            // The swap is two separate renames. If the second fails, the live database gets its
            // name back, the new one is dropped, and the rethrown error is reported by the handler
            // below.
            admin.exec("ALTER DATABASE " + quote(fresh) + " RENAME TO " + quote(liveDatabase));
        } catch (const PgError&) {
            if (guard.exists())
                admin.exec("ALTER DATABASE " + quote(old) + " RENAME TO " + quote(liveDatabase));
            dropDatabase(fresh);
            throw;
        }
        DatabaseSetup::configureDatabase(admin, liveDatabase);
        // Dropped last, so the former data exists until the new database is in place. A PgError
        // while dropping is only logged, and the restore still counts as done.
        if (guard.exists())
            dropDatabase(old);
    } catch (const PgError& e) {
        return failure("Lỗi cơ sở dữ liệu khi phục hồi: " + std::string(e.what()));
    } catch (const std::exception& e) {
        return failure(e.what());
    }
    WriteServerLog("Đã phục hồi dữ liệu xong: " + liveDatabase);
    return {};
}

void DatabaseRestore::createDatabase(const std::string& database) const {
    // Comes first because the ALTER ROLE below needs the role to exist.
    DatabaseSetup::ensureRoles(options_.account.conninfo("postgres"));
    PgConnection admin(options_.account.conninfo("postgres"));
    // The owner logs on only to load a restore, through the private socket: never superuser, no new roles,
    // no databases of its own.
    admin.exec(std::string("ALTER ROLE ") + DatabaseMigrator::kOwnerRole +
               " LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS PASSWORD NULL");
    // Thrown before anything is created, and not as a PgError, so load() passes the text on
    // without its database error prefix.
    if (admin.scalar("SELECT 1 FROM pg_database WHERE datname = $1", {database}))
        throw std::runtime_error("Cơ sở dữ liệu " + database + " đã có, không phục hồi đè lên được");
    // template0 allows an encoding other than the cluster's default and holds no local additions
    // that could clash with the dump.
    admin.exec("CREATE DATABASE " + admin.quoteIdentifier(database) +
               " WITH TEMPLATE = template0 ENCODING = 'UTF8'" + " OWNER " + DatabaseMigrator::kOwnerRole);
}

// FORCE ends sessions still connected. A PgError is logged instead of thrown, so that cleaning up
// does not hide the failure that led to it.
void DatabaseRestore::dropDatabase(const std::string& database) const {
    try {
        PgConnection admin(options_.account.conninfo("postgres"));
        admin.exec("DROP DATABASE IF EXISTS " + admin.quoteIdentifier(database) + " WITH (FORCE)");
    } catch (const PgError& e) {
        WriteServerLog("Không xóa được cơ sở dữ liệu " + database + ": " + e.what());
    }
}
