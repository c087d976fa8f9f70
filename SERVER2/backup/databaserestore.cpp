/*
 * Unpacks a backup archive into a file of checked statements, loads them into a new database in
 * one transaction and can put that database in place of the live one. check() comes first and
 * touches no database; the CheckedBackup it returns feeds load() through restoreInto() or
 * replace(). A replacement runs in a fixed order: clean up, lend the live database to the
 * superuser, load, migrate, settle, rename both databases, drop the old one. The superuser
 * connections opened here all go to "postgres", while loading and migrating use the owner role.
 * Database names carry a time and a process id, by which removeLeftovers() finds what dead
 * processes left.
 */
#include "databaserestore.h"

#include "databasebackup.h"
#include "databasemigrator.h"
#include "databasesetup.h"
#include "dumploader.h"
#include "dumpscriptcheck.h"
#include "ownerlogin.h"
#include "pgconnection.h"
#include "programroles.h"
#include "serverlog.h"
#include "ziparchive.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The folder of one check's script: the owner's process id tells a leftover from a restore running now.
constexpr const char* kWorkPrefix = "zared4-restore-";
// What a bulk load wants, pinned at connection start so that nothing in the database or the role changes it;
// the script still cannot switch how its own strings are read, as each statement travels alone.
constexpr const char* kLoadSettings = "-c standard_conforming_strings=on -c synchronous_commit=off "
                                      "-c client_min_messages=warning -c maintenance_work_mem=128MB";

RestoreResult failure(const std::string& message) {
    WriteServerLog("Phục hồi dữ liệu lỗi: " + message.substr(0, message.find('\n')));
    return {message};
}

// The log gets message and detail on one line, the caller gets them on two. The flag lets the
// caller tell a password that did not open the archive from a file that is no backup.
RestoreResult notOurs(const std::string& detail, bool wrongPassword = false) {
    WriteServerLog("Phục hồi dữ liệu lỗi: " + std::string(DatabaseRestore::kNotOurArchive) + " " + detail);
    return {std::string(DatabaseRestore::kNotOurArchive) + "\n" + detail, wrongPassword};
}

// The result has the form eight digits, six digits, process id, joined by "_". The pattern in
// removeLeftovers() relies on exactly this form to recognise the databases of replace().
std::string nowStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DatabaseRestore::stamp(local) + "_" + std::to_string(::getpid());
}

// A type of its own lets check() tell a refused script from a broken archive or a failed write,
// although all of them come out of the same extraction call.
class ScriptRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The check between the archive and the file: only judged statements reach the file, each closed by NUL
// (which no accepted script holds).
class CheckingFilter : public ZipEntryFilter {
public:
    // The callback writes through out_, which is null until take() or finish() sets it, so both
    // set it before calling into check_. It also captures this, so the filter has to stay where it
    // was constructed.
    CheckingFilter()
        : check_([this](std::string&& statement) {
              out_->append(statement);
              out_->push_back('\0');
          }) {}

    void take(std::string_view bytes, std::string& out) override {
        out_ = &out;
        // A false from feed() means the script is refused, and finish() then supplies the reason.
        // The exception leaves through extractEntry(), so nothing after the refused part is
        // unpacked.
        if (!check_.feed(bytes))
            throw ScriptRefused(check_.finish());
    }
    void finish(std::string& out) override {
        out_ = &out;
        // The end of the input is judged too, as a script can be acceptable piece by piece and
        // still stop too early. An empty reason means accepted.
        if (std::string why = check_.finish(); !why.empty())
            throw ScriptRefused(why);
    }

private:
    std::string* out_ = nullptr;
    DumpScriptCheck check_;
};

// The statements of a checked backup, one at a time.
class StatementFile {
public:
    explicit StatementFile(const std::string& path) : in_(path, std::ios::binary) {
        if (!in_)
            throw std::runtime_error("Không đọc được " + path);
    }
    // Gives the bytes up to the next NUL, without it, and leaves at_ just behind it. A statement
    // longer than the buffer is gathered in pieces: one of 1.5 MiB at the start of the file takes
    // the whole first 1 MiB buffer, then the rest from the second. The caller's string is cleared
    // on each call, so its memory can be used again.
    bool next(std::string& statement) {
        statement.clear();
        for (;;) {
            const auto end = buffer_.find('\0', at_);
            if (end != std::string::npos) {
                statement.append(buffer_, at_, end - at_);
                at_ = end + 1;
                return true;
            }
            statement.append(buffer_, at_, std::string::npos);
            // The buffer is grown to full size for the read and then cut to what really arrived,
            // so that old bytes behind a short last read are not searched.
            buffer_.resize(1 << 20);
            in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
            buffer_.resize(static_cast<std::size_t>(in_.gcount()));
            at_ = 0;
            // After the short last read the stream has failed, so the next read yields 0 bytes and
            // ends the loop. Bytes without a closing NUL are not reported as a statement.
            if (buffer_.empty())
                return false;
        }
    }

private:
    std::ifstream in_;
    std::string buffer_;
    std::size_t at_ = 0;
};

// While the backup loads, the live database belongs to the superuser, so that nothing the script does as
// the owner role can drop or alter it. Given back on every path; after a kill, by removeLeftovers().
class LiveDatabaseGuard {
public:
    LiveDatabaseGuard(const PgServerAccount& superuser, const std::string& database) : superuser_(superuser) {
        PgConnection admin(superuser_.conninfo("postgres"));
        // The oid is kept instead of the name because replace() renames the database while the
        // guard is alive. With no such database oid_ stays empty, and the guard has nothing to
        // give back.
        auto oid = admin.scalar("SELECT oid::text FROM pg_database WHERE datname = $1", {database});
        if (!oid)
            return;
        oid_ = *oid;
        admin.exec("ALTER DATABASE " + admin.quoteIdentifier(database) + " OWNER TO " +
                   admin.quoteIdentifier(superuser_.user));
    }
    ~LiveDatabaseGuard() {
        if (oid_.empty())
            return;
        // An exception leaving a destructor would end the program, so a failure here is only
        // logged.
        try {
            PgConnection admin(superuser_.conninfo("postgres"));
            // Looking up by oid finds the database under whatever name it has now. After a
            // successful swap the old database has normally been dropped, so no row comes back and
            // nothing is altered; after an earlier failure the live database returns to the owner
            // role.
            if (auto name = admin.scalar("SELECT datname::text FROM pg_database WHERE oid = $1::oid", {oid_}))
                admin.exec("ALTER DATABASE " + admin.quoteIdentifier(*name) + " OWNER TO " +
                           DatabaseMigrator::kOwnerRole);
        } catch (const std::exception& e) {
            WriteServerLog(std::string("Không trả lại chủ sở hữu cơ sở dữ liệu: ") + e.what());
        }
    }
    LiveDatabaseGuard(const LiveDatabaseGuard&) = delete;
    LiveDatabaseGuard& operator=(const LiveDatabaseGuard&) = delete;
    // Answers for the moment of construction: it stays true after the database has been renamed or
    // dropped, and replace() relies on that.
    bool exists() const { return !oid_.empty(); }

private:
    PgServerAccount superuser_;
    std::string oid_;
};

} // namespace

// Members are initialised in the order of their declaration, so folder_ exists before file_ asks
// it for a path. The file itself is written only when check() extracts into it.
CheckedBackup::CheckedBackup(const std::string& workFolder, std::string archive)
    : folder_(workFolder, PrivateTempFolder::forThisProcess(kWorkPrefix)), archive_(std::move(archive)),
      file_(folder_.file("statements")) {}

DatabaseRestore::DatabaseRestore(Options options) : options_(std::move(options)) {}

// tm_year counts from 1900 and tm_mon from 0. Zero padding keeps the parts at eight and six digits
// for short values too.
std::string DatabaseRestore::stamp(const std::tm& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

BackupCheck DatabaseRestore::check(const std::string& archive) const {
    std::error_code ec;
    // With the error code given, a path that cannot be examined counts as missing instead of
    // throwing.
    if (!fs::is_regular_file(archive, ec))
        return {failure("File: " + archive + " không có!"), {}};
    try {
        // The private folder is made before extraction starts, so when anything below throws or
        // returns early, the last reference goes and a partly written statement file goes with it.
        auto backup = std::make_shared<CheckedBackup>(options_.workFolder, archive);
        auto zip = ZipArchive::openForReading(archive, options_.archivePassword);
        if (!zip.contains(DatabaseBackup::kEntryName))
            return {notOurs("Không có " + std::string(DatabaseBackup::kEntryName) + " trong " + archive), {}};
        // An unencrypted entry is refused before its contents are looked at, even if the script
        // would pass the check.
        if (zip.encryptionOf(DatabaseBackup::kEntryName) == ZipEncryption::None)
            return {notOurs("Dữ liệu trong " + archive + " không được mã hóa"), {}};
        CheckingFilter filter;
        // Checking happens during the extraction: the filter's output, not the raw script, is what
        // lands in the file.
        zip.extractEntry(DatabaseBackup::kEntryName, backup->file(), &filter);
        return {{}, backup};
    } catch (const ScriptRefused& e) {
        // ScriptRefused derives from std::runtime_error, so its handler has to stand before the
        // one for std::exception.
        return {notOurs(std::string("Nội dung không phải bản sao lưu của ZARED4: ") + e.what()), {}};
    } catch (const ZipError& e) {
        // A full disk or a read error says nothing about the archive, so these keep their own
        // message. The default case blames the archive, and only WrongPassword sets the flag.
        switch (e.failure()) {
        case ZipFailure::DiskFull:
        case ZipFailure::InputOutput:
            return {failure(e.what()), {}};
        case ZipFailure::Unsupported:
            return {failure(std::string(kNotOurArchive) + "\n" + e.what()), {}};
        default:
            return {notOurs(e.what(), e.failure() == ZipFailure::WrongPassword), {}};
        }
    } catch (const std::exception& e) {
        return {failure(e.what()), {}};
    }
}

RestoreResult DatabaseRestore::load(const CheckedBackup& backup, const std::string& database) const {
    WriteServerLog("Bắt đầu phục hồi dữ liệu vào " + database);
    // Set only after createDatabase() has returned. If the name was already taken,
    // createDatabase() throws with the flag still false, and the handlers leave that existing
    // database alone.
    bool created = false;
    long statements = 0;
    try {
        createDatabase(database);
        created = true;
        {
            // This inner scope closes the owner connection and then the login before
            // settleDatabase() runs, so the loading session can no longer change what is settled.
            OwnerLogin login(options_.account);
            PgConnection owner(login.owner().conninfo(database), kLoadSettings);
            // One transaction covers the whole script: an error at any statement commits nothing,
            // and the handlers below drop the database.
            owner.execOne("BEGIN", {});
            DumpLoader loader(owner);
            StatementFile file(backup.file());
            for (std::string statement; file.next(statement);)
                loader.statement(statement);
            // finish() must come before COMMIT so that whatever the loader does at the end belongs
            // to the same transaction. The count is copied out because the loader ends with this
            // scope.
            loader.finish();
            owner.execOne("COMMIT", {});
            statements = loader.statements();
        }
        settleDatabase(database);
    } catch (const PgError& e) {
        if (created)
            dropDatabase(database);
        return failure("Lỗi cơ sở dữ liệu khi phục hồi " + database + ": " + e.what());
    } catch (const std::exception& e) {
        if (created)
            dropDatabase(database);
        return failure(e.what());
    }
    WriteServerLog("Đã nạp dữ liệu phục hồi vào " + database + ": " + std::to_string(statements) +
                   " câu lệnh");
    return {};
}

// load() answers errors inside its own try; this catches what is thrown outside it or from within
// its handlers.
RestoreResult DatabaseRestore::restoreInto(const CheckedBackup& backup, const std::string& database) const {
    try {
        return load(backup, database);
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

RestoreResult DatabaseRestore::restoreInto(const std::string& archive, const std::string& database) const {
    auto checked = check(archive);
    // The backup pointer is dereferenced only after a good result, since the failing returns of
    // check() leave it empty. The local variable keeps the private file alive until the load is
    // over.
    return checked.result.ok() ? restoreInto(*checked.backup, database) : checked.result;
}

RestoreResult DatabaseRestore::replace(const std::string& archive, const std::string& liveDatabase) const {
    auto checked = check(archive);
    return checked.result.ok() ? replace(*checked.backup, liveDatabase) : checked.result;
}

RestoreResult DatabaseRestore::migrate(const std::string& database) const {
    try {
        OwnerLogin login(options_.account);
        PgConnection conn(login.owner().conninfo(database));
        DatabaseMigrator migrator(options_.dbDir.empty() ? DatabaseMigrator::defaultDbDir() : options_.dbDir);
        // This must precede migrate(): a backup that records a script unknown here is refused
        // before anything in it is changed.
        if (auto unknown = migrator.unknownScripts(conn); !unknown.empty()) {
            WriteServerLog("Phục hồi dữ liệu lỗi: bản sao lưu có " + unknown.front() +
                           " mà chương trình không có");
            return {kNewerProgram};
        }
        for (const auto& applied : migrator.migrate(conn))
            WriteServerLog("Phục hồi dữ liệu: đã áp dụng " + applied);
    } catch (const MigrationError& e) {
        // A MigrationError is reported as a fault of the archive; other errors are reported as a
        // failed upgrade.
        return notOurs(e.what());
    } catch (const std::exception& e) {
        return failure(std::string("Không nâng cấp được dữ liệu phục hồi: ") + e.what());
    }
    return {};
}

// Both new names are made from one stamp, so the fresh and the old database of a run belong
// visibly together.
RestoreResult DatabaseRestore::replace(const CheckedBackup& backup, const std::string& liveDatabase) const {
    const std::string stamped = nowStamp();
    const std::string fresh = "zared4_restore_" + stamped;
    const std::string old = "zared4_old_" + stamped;
    try {
        // Must run before the guard is made: it gives a lent live database back to the owner role
        // and would undo the guard's work if it came later.
        removeLeftovers(liveDatabase);
        LiveDatabaseGuard guard(options_.account, liveDatabase);
        // load() drops its own database when it fails, so nothing is left to remove here. A failed
        // migration leaves a loaded database, which is dropped explicitly.
        if (auto loaded = load(backup, fresh); !loaded.ok())
            return loaded;
        if (auto migrated = migrate(fresh); !migrated.ok()) {
            dropDatabase(fresh);
            return migrated;
        }
        // The migration may have run the archive's code (a trigger on what it records): what that set on
        // the database goes now, when nothing of the archive runs any more.
        settleDatabase(fresh);
        PgConnection admin(options_.account.conninfo("postgres"));
        auto quote = [&](const std::string& name) { return admin.quoteIdentifier(name); };
        // PostgreSQL refuses to rename a database that has sessions. This connection is to
        // "postgres", so it does not end itself.
        if (guard.exists())
            admin.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1",
                       {liveDatabase});
        // Both names change together: a kill between them cannot leave the program without its database.
        try {
            admin.exec("BEGIN");
            if (guard.exists())
                admin.exec("ALTER DATABASE " + quote(liveDatabase) + " RENAME TO " + quote(old));
            admin.exec("ALTER DATABASE " + quote(fresh) + " RENAME TO " + quote(liveDatabase));
            admin.exec("COMMIT");
        } catch (const PgError&) {
            // The rollback restores both names and releases the locks first; dropDatabase() works
            // over another connection and would otherwise wait for them.
            admin.exec("ROLLBACK");
            dropDatabase(fresh);
            throw;
        }
        // The swap is already committed here. If PostgreSQL refuses the drop, dropDatabase() logs
        // it and the restore still succeeds; a later cleanup can find the database by its name.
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

void DatabaseRestore::removeLeftovers(const std::string& liveDatabase) const {
    PgConnection admin(options_.account.conninfo("postgres"));
    // Group 2 is the process id: a name ending in "_4321" gives "4321". A database is dropped only
    // when the whole name matches and that process is gone.
    static const std::regex kLeftover("zared4_(restore|old)_[0-9]{8}_[0-9]{6}_([0-9]+)");
    // The backslash makes the underscore literal, as LIKE otherwise takes it for any character.
    // This only narrows the list; the regular expression decides.
    auto databases = admin.exec("SELECT datname::text FROM pg_database WHERE datname LIKE 'zared4\\_%'");
    for (int i = 0; i < databases.rows(); ++i) {
        const std::string name = databases.value(i, 0);
        std::smatch match;
        if (std::regex_match(name, match, kLeftover) && PrivateTempFolder::processGone(match[2])) {
            dropDatabase(name);
            WriteServerLog("Xóa cơ sở dữ liệu phục hồi còn sót: " + name);
        }
    }
    // A live database that does not exist yields no value, and value_or() then supplies the owner
    // role itself, so the comparison is equal and no ALTER is sent for a missing name.
    if (admin
            .scalar("SELECT pg_get_userbyid(datdba)::text FROM pg_database WHERE datname = $1",
                    {liveDatabase})
            .value_or(DatabaseMigrator::kOwnerRole) != DatabaseMigrator::kOwnerRole) {
        admin.exec("ALTER DATABASE " + admin.quoteIdentifier(liveDatabase) + " OWNER TO " +
                   DatabaseMigrator::kOwnerRole);
        WriteServerLog("Trả lại chủ sở hữu cho cơ sở dữ liệu " + liveDatabase);
    }
    OwnerLogin::lockIfUnused(options_.account);

    for (const auto& folder : PrivateTempFolder::removeLeftovers(options_.workFolder, kWorkPrefix))
        WriteServerLog("Xóa thư mục phục hồi còn sót: " + folder);
}

void DatabaseRestore::createDatabase(const std::string& database) const {
    PgConnection admin(options_.account.conninfo("postgres"));
    // The roles must exist before CREATE DATABASE names one of them as owner.
    ProgramRoles::ensure(admin);
    if (admin.scalar("SELECT 1 FROM pg_database WHERE datname = $1", {database}))
        throw std::runtime_error("Cơ sở dữ liệu " + database + " đã có, không phục hồi đè lên được");
    // template0 allows an encoding other than the template's own, and it has no local additions
    // that could clash with objects the script creates.
    admin.exec("CREATE DATABASE " + admin.quoteIdentifier(database) +
               " WITH TEMPLATE = template0 ENCODING = 'UTF8'" + " OWNER " + DatabaseMigrator::kOwnerRole);
}

// What the archive's code may have set on its database as its owner goes: settings of any role there,
// connection limit and permission, template flag, owner, rights; the program's own settings come back.
void DatabaseRestore::settleDatabase(const std::string& database) const {
    PgConnection admin(options_.account.conninfo("postgres"));
    const std::string name = admin.quoteIdentifier(database);
    admin.exec("ALTER DATABASE " + name + " OWNER TO " + DatabaseMigrator::kOwnerRole);
    admin.exec("ALTER DATABASE " + name + " ALLOW_CONNECTIONS true CONNECTION LIMIT -1 IS_TEMPLATE false");
    // A setting for all roles has role 0, which regrole prints as "-"; that row needs ALTER
    // DATABASE, the others ALTER ROLE in this database. regrole already quotes names that need it,
    // so they go into the SQL as they are.
    auto settings = admin.exec("SELECT s.setrole::regrole::text FROM pg_db_role_setting s "
                               "JOIN pg_database d ON d.oid = s.setdatabase WHERE d.datname = $1",
                               {database});
    for (int i = 0; i < settings.rows(); ++i)
        admin.exec(settings.value(i, 0) == "-"
                       ? "ALTER DATABASE " + name + " RESET ALL"
                       : "ALTER ROLE " + settings.value(i, 0) + " IN DATABASE " + name + " RESET ALL");
    // Grantee "-" stands for PUBLIC here. When rights were never changed, datacl is null and there
    // are no rows. CASCADE also takes back what a grantee passed on to others.
    auto grantees = admin.exec("SELECT DISTINCT a.grantee::regrole::text FROM pg_database d, "
                               "aclexplode(d.datacl) a WHERE d.datname = $1",
                               {database});
    for (int i = 0; i < grantees.rows(); ++i)
        admin.exec("REVOKE ALL ON DATABASE " + name + " FROM " +
                   (grantees.value(i, 0) == "-" ? std::string("PUBLIC") : grantees.value(i, 0)) + " CASCADE");
    // The loop may have revoked the owner role's own rights too, so they are granted again.
    admin.exec("GRANT ALL ON DATABASE " + name + " TO " + DatabaseMigrator::kOwnerRole);
    // Has to come last: the RESET ALL above would wipe the program's settings again.
    DatabaseSetup::configureDatabase(admin, database);
}

// A PostgreSQL error is logged and not thrown, because this often runs while another failure is
// being handled and that one should reach the caller. FORCE ends sessions still connected, and IF
// EXISTS makes a missing database no error.
void DatabaseRestore::dropDatabase(const std::string& database) const {
    try {
        PgConnection admin(options_.account.conninfo("postgres"));
        admin.exec("DROP DATABASE IF EXISTS " + admin.quoteIdentifier(database) + " WITH (FORCE)");
    } catch (const PgError& e) {
        WriteServerLog("Không xóa được cơ sở dữ liệu " + database + ": " + e.what());
    }
}
