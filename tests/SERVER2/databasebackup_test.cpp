/*
 * Checks the whole way of a backup: pg_dump writes a plain script into the work folder, the script
 * is packed into an encrypted zip in the target folder, and DatabaseRestore loads it into a new
 * database. DatabaseBackupTest supplies a database with awkward rows, a log and separate folders
 * for work and result, so a test can see what each step leaves behind. Other tests break one step
 * at a time, by a wrong option, a full disk, a lock or a killed process, and then look at the
 * message, the folders and the log. The last test covers ProcessRunner alone.
 */
#include "dailylog.h"
#include "databasebackup.h"
#include "databasemigrator.h"
#include "databaserestore.h"
#include "pgconnection.h"
#include "privatetempfolder.h"
#include "processrunner.h"
#include "testcluster.h"
#include "ziparchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <regex>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Characters a shell would take apart: the password must reach libzip and 7z whole.
const std::string kArchivePassword = "Ab3:xY9\\mN2!pQ7 rS5'U8v\"";

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as empty text.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists hidden names as well, which the half-written archives have, but does not go into
// subfolders. The order is unspecified and a missing folder throws.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// 7z judges the archive independently of the program's own zip code; 0 means that it opened and
// tested well with this password.
int sevenZipTest(const std::string& archive, const std::string& password) {
    return ProcessRunner::run("/usr/bin/7z", {"t", "-p" + password, archive}).exitCode;
}

// Every row of every table and the position of every sequence, so that two databases compare whole.
std::map<std::string, std::string> contentOf(const std::string& conninfo) {
    PgConnection conn(conninfo);
    std::map<std::string, std::string> content;
    auto tables = conn.exec("SELECT format('%I.%I', schemaname, tablename) FROM pg_tables "
                            "WHERE schemaname NOT IN ('pg_catalog', 'information_schema')");
    for (int i = 0; i < tables.rows(); ++i) {
        std::string table = tables.value(i, 0);
        // The rows are sorted as text before hashing, so their physical order, which a restore may
        // change, does not count. string_agg gives NULL for an empty table, and without coalesce
        // the whole value would be NULL; with it an empty table reads "0 ".
        content[table] = *conn.scalar("SELECT count(*) || ' ' || coalesce(md5(string_agg(t::text, E'\\n' "
                                      "ORDER BY t::text)), '') FROM " +
                                      table + " t");
    }
    // last_value is NULL until a sequence is first used, hence the 0.
    auto sequences = conn.exec("SELECT format('%I.%I', schemaname, sequencename), coalesce(last_value, 0) "
                               "FROM pg_sequences");
    // Tables and sequences can share the map, since PostgreSQL does not allow both under one name
    // in a schema.
    for (int i = 0; i < sequences.rows(); ++i)
        content[sequences.value(i, 0)] = sequences.value(i, 1);
    return content;
}

bool databaseExists(const std::string& name) {
    PgConnection admin(TestCluster::instance().cluster().conninfo("postgres"));
    return admin.scalar("SELECT 1 FROM pg_database WHERE datname = $1", {name}).has_value();
}

// A database name for a restore to create; dropped at the end whatever the restore left.
class RestoredDatabase {
public:
    // Only reserves a name: creating the database is left to the restore under test.
    RestoredDatabase() : name_("restored_" + std::to_string(getpid()) + "_" + std::to_string(counter_++)) {}
    ~RestoredDatabase() {
        // IF EXISTS covers the restores that fail and leave nothing, and FORCE ends sessions that
        // are still open.
        PgConnection admin(TestCluster::instance().cluster().conninfo("postgres"));
        admin.exec("DROP DATABASE IF EXISTS " + admin.quoteIdentifier(name_) + " WITH (FORCE)");
    }
    const std::string& name() const { return name_; }

private:
    static inline int counter_ = 0;
    std::string name_;
};

// Gives each test its own database, log and folders. The option builders return fresh copies that
// work as they stand, so a test changes just the setting it is about.
class DatabaseBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        DailyLog::instance().switchOn(programFolder.file("zared4"));
        PgConnection conn(db.superuserConninfo());
        // Owned by the owner role, as every object of the program is: a restore loads as that role.
        conn.exec("SET ROLE zared4_owner");
        conn.exec(
            "CREATE TABLE public.backup_probe (id serial PRIMARY KEY, ten text, so_tien numeric(20, 2), "
            "ngay date)");
        // Each row holds something a dump could damage: accented letters, a number of 20 digits
        // that a double cannot hold, quotes, a backslash, a colon word, a line break and NULLs.
        // The serial key adds a sequence whose position must survive too.
        conn.exec("INSERT INTO public.backup_probe (ten, so_tien, ngay) VALUES "
                  "('Đơn vị dự toán cấp I', 123456789012345678.99, '2025-03-05'), "
                  "('it''s \"quoted\" :pnam; \\ back', -0.01, NULL), "
                  "(E'dòng 1\\ndòng 2', NULL, '1999-12-31')");
    }
    // Runs before the members are destroyed, so the log is switched off while its folder still
    // exists.
    void TearDown() override { DailyLog::instance().switchOff(); }

    DatabaseBackup::Options backupOptions() const {
        DatabaseBackup::Options o;
        o.account = PgServerAccount::superuserOf(TestCluster::instance().cluster());
        o.database = db.name();
        o.archivePassword = kArchivePassword;
        o.workFolder = workFolder.path();
        return o;
    }
    // Uses the same password and work folder as the backup, so one look at that folder shows what
    // either of them left.
    DatabaseRestore::Options restoreOptions() const {
        DatabaseRestore::Options o;
        o.account = PgServerAccount::superuserOf(TestCluster::instance().cluster());
        o.archivePassword = kArchivePassword;
        o.workFolder = workFolder.path();
        return o;
    }
    // An account that must log on with a password: over TCP, where the cluster asks for one.
    PgServerAccount passwordAccount(const std::string& role, const std::string& password) const {
        PgServerAccount account;
        account.host = "127.0.0.1";
        account.port = TestCluster::instance().cluster().options().port;
        account.user = role;
        account.password = password;
        return account;
    }
    std::string log() const { return readFile(DailyLog::instance().currentFile()); }

    TestDatabase db;
    PrivateTempFolder programFolder;
    PrivateTempFolder workFolder;
    PrivateTempFolder target;
};

} // namespace

TEST(BackupArchiveName, IsTheDateAndTimePaddedToTwoDigits) {
    struct Case {
        int year, month, day, hour, minute, second;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {2025, 3, 5, 14, 7, 9, "DULIEU_ZARED4_2025_03_05_14_07_09.zip"},
        {2024, 12, 31, 0, 0, 0, "DULIEU_ZARED4_2024_12_31_00_00_00.zip"},
        {2030, 1, 1, 23, 59, 59, "DULIEU_ZARED4_2030_01_01_23_59_59.zip"},
    };
    for (const auto& c : cases) {
        std::tm t{};
        // tm_year counts from 1900 and tm_mon from 0: March 2025 goes in as 125 and 2 and must
        // come out as 2025_03.
        t.tm_year = c.year - 1900;
        t.tm_mon = c.month - 1;
        t.tm_mday = c.day;
        t.tm_hour = c.hour;
        t.tm_min = c.minute;
        t.tm_sec = c.second;
        EXPECT_EQ(DatabaseBackup::archiveName(t), c.expected);
    }
}

TEST_F(DatabaseBackupTest, ArchiveOpensOnlyWithItsPasswordAndRestoresTheSameRows) {
    // The database password travels to pg_dump outside its command line.
    std::string role = "backup_reader_" + std::to_string(getpid());
    // Accents, a colon, a blank and quotes: the password must reach the server unchanged.
    std::string dbPassword = "mật khẩu:CSDL 'x'";
    PgConnection admin(TestCluster::instance().cluster().conninfo("postgres"));
    // CREATE ROLE takes no query parameters, so the password is quoted into the statement.
    admin.exec("CREATE ROLE " + role + " LOGIN SUPERUSER PASSWORD " + admin.quoteLiteral(dbPassword));
    auto options = backupOptions();
    options.account = passwordAccount(role, dbPassword);
    // Neither of the two folder levels exists yet; the backup has to create both.
    std::string folder = target.path() + "/sao lưu/2025";

    auto result = DatabaseBackup(options).BackupPg(folder);
    // Dropped before the first ASSERT, which would leave the test early and the role behind.
    admin.exec("DROP ROLE " + role);

    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(fs::path(result.path).parent_path(), fs::path(folder));
    EXPECT_TRUE(std::regex_match(fs::path(result.path).filename().string(),
                                 std::regex(R"(DULIEU_ZARED4_\d{4}(_\d{2}){5}\.zip)")));
    // The archive must be alone in the folder, with no temporary file beside it.
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{fs::path(result.path).filename().string()});
    EXPECT_TRUE(filesIn(workFolder.path()).empty()) << "the plain script stayed on disk";

    EXPECT_EQ(sevenZipTest(result.path, kArchivePassword), 0);
    // Differs in one letter just before the closing quote, v against w, so the end of the password
    // has to count too.
    EXPECT_NE(sevenZipTest(result.path, "Ab3:xY9\\mN2!pQ7 rS5'U8w\""), 0);
    auto archive = ZipArchive::openForReading(result.path, kArchivePassword);
    EXPECT_EQ(archive.entryNames(), std::vector<std::string>{"zared4.sql"});
    EXPECT_EQ(archive.encryptionOf("zared4.sql"), ZipEncryption::Aes256);
    std::string script = archive.readEntry("zared4.sql");
    EXPECT_NE(script.find("SET client_encoding = 'UTF8';"), std::string::npos);
    // pg_dump puts a line break and a tab after VALUES when it groups rows; with one row to a
    // statement the row would follow on the same line.
    EXPECT_NE(script.find("INSERT INTO public.backup_probe VALUES\n\t(1, 'Đơn vị dự toán cấp I'"),
              std::string::npos)
        << "many rows to a statement";

    RestoredDatabase restored;
    auto restore = DatabaseRestore(restoreOptions()).restoreInto(result.path, restored.name());
    ASSERT_TRUE(restore.ok()) << restore.error;
    auto& cluster = TestCluster::instance().cluster();
    // Both sides are read as superuser, so no table is left out for want of rights.
    EXPECT_EQ(contentOf(cluster.conninfo(restored.name())), contentOf(db.superuserConninfo()));
    // Connecting as the application role also proves that it may enter the restored database,
    // while the owner role owns it.
    PgConnection app(cluster.conninfo(restored.name(), DatabaseMigrator::kAppRole));
    EXPECT_EQ(
        app.scalar("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database()"),
        DatabaseMigrator::kOwnerRole);

    std::string text = log();
    for (const char* line : {"Bắt đầu sao lưu: ", "Nén file sao lưu... ", "Sao lưu xong: "})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // Neither the archive's password nor the database's may appear in the log.
    EXPECT_EQ(text.find(kArchivePassword), std::string::npos);
    EXPECT_EQ(text.find(dbPassword), std::string::npos);

    // Archives of the old program carry the same script under the traditional PKWARE cipher.
    PrivateTempFolder old;
    // The temporary stream closes at the end of the statement, so 7z finds the complete script.
    std::ofstream(old.file("zared4.sql"), std::ios::binary) << script;
    std::string oldArchive = old.file("DULIEU_ZARED4_2020_01_02_03_04_05.zip");
    ASSERT_EQ(ProcessRunner::run("/usr/bin/7z", {"a", "-tzip", "-mem=ZipCrypto", "-p" + kArchivePassword,
                                                 oldArchive, old.file("zared4.sql")})
                  .exitCode,
              0);
    RestoredDatabase fromOld;
    auto restoreOld = DatabaseRestore(restoreOptions()).restoreInto(oldArchive, fromOld.name());
    ASSERT_TRUE(restoreOld.ok()) << restoreOld.error;
    EXPECT_EQ(contentOf(cluster.conninfo(fromOld.name())), contentOf(db.superuserConninfo()));
}

TEST_F(DatabaseBackupTest, AFailedDumpIsReportedAndLeavesNoArchive) {
    // Stands in for a pg_dump that stops half-way yet claims success.
    std::string halfDump = workFolder.file("half_pg_dump");
    std::ofstream(halfDump)
        << "#!/bin/sh\n"
           "while [ $# -gt 0 ]; do [ \"$1\" = -f ] && printf 'SET x = 1;\\n' > \"$2\"; shift; "
           "done\nexit 0\n";
    fs::permissions(halfDump, fs::perms::owner_all);
    std::string aFile = target.file("a file");
    // An ordinary file, so no folder can be created beneath it.
    std::ofstream(aFile) << "x";
    std::string role = "backup_wrong_" + std::to_string(getpid());
    PgConnection admin(TestCluster::instance().cluster().conninfo("postgres"));
    // The role exists with another password, so the case fails on the password and not on an
    // unknown role.
    admin.exec("CREATE ROLE " + role + " LOGIN SUPERUSER PASSWORD 'right one'");

    // change spoils one thing in options that otherwise work, and expected is a part of the
    // message that must come back.
    struct Case {
        std::string name;
        std::function<void(DatabaseBackup::Options&)> change;
        std::string folder;
        std::string expected;
    };
    // Most cases share the folder "out", so anything one of them left would also show up in the
    // next.
    const std::vector<Case> cases = {
        {"no tool", [](auto& o) { o.pgDumpPath = "/nonexistent/pg_dump"; }, target.file("out"),
         "Không có file/nonexistent/pg_dump"},
        {"no database", [](auto& o) { o.database = "khong_co_csdl"; }, target.file("out"),
         "pg_dump kết thúc với mã lỗi 1"},
        {"wrong password", [&](auto& o) { o.account = passwordAccount(role, "wrong one"); },
         target.file("out"), "pg_dump kết thúc với mã lỗi 1"},
        {"cut short", [&](auto& o) { o.pgDumpPath = halfDump; }, target.file("out"), "không đầy đủ"},
        {"no archive password", [](auto& o) { o.archivePassword.clear(); }, target.file("out"),
         "Chưa có mật khẩu"},
        {"folder under a file", [](auto&) {}, aFile + "/sub", "Không tạo được thư mục sao lưu"},
    };
    for (const auto& c : cases) {
        auto options = backupOptions();
        c.change(options);
        auto result = DatabaseBackup(options).BackupPg(c.folder);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_TRUE(result.path.empty()) << c.name;
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << c.name << ": " << result.error;
        // The folder under a file never comes into being, and listing a missing folder would
        // throw.
        if (fs::exists(c.folder)) {
            EXPECT_TRUE(filesIn(c.folder).empty()) << c.name;
        }
    }
    admin.exec("DROP ROLE " + role);
    EXPECT_TRUE(filesIn(workFolder.path()) == std::vector<std::string>{"half_pg_dump"});
    std::string text = log();
    EXPECT_NE(text.find("Sao lưu lỗi: "), std::string::npos);
    EXPECT_NE(text.find("Chi tiết lỗi: Không tạo được thư mục sao lưu"), std::string::npos);
    EXPECT_NE(text.find("does not exist"), std::string::npos) << "pg_dump's own error reaches the log";
}

TEST_F(DatabaseBackupTest, AFullDiskLeavesNoHalfWrittenArchive) {
    PgConnection conn(db.superuserConninfo());
    // 4000 rows of 64 random hex digits make 256,000 characters. Hex digits carry four bits each,
    // so packing gets them down to about 128,000 bytes, still twice the 64 KB disk.
    conn.exec("INSERT INTO public.backup_probe (ten) SELECT md5(random()::text) || md5(random()::text) "
              "FROM generate_series(1, 4000)");
    std::string small = target.file("small disk");
    fs::create_directories(small);
    // Mounting needs rights that the test run may not have; then the test is skipped.
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small disk here";

    // The work folder is not on the small disk, so the dump itself succeeds and it is the packing
    // that runs out of room.
    auto result = DatabaseBackup(backupOptions()).BackupPg(small);
    // Listed before umount, which takes the disk's files out of sight. No ASSERT stands between
    // mount and umount, because leaving early would keep the disk mounted.
    std::vector<std::string> left = filesIn(small);
    umount(small.c_str());

    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("Ổ đĩa đã đầy"), std::string::npos) << result.error;
    EXPECT_TRUE(left.empty());
    EXPECT_NE(log().find("Nén file sao lưu lỗi: "), std::string::npos);
}

TEST_F(DatabaseBackupTest, ABadArchiveIsRefusedAndLeavesNoDatabase) {
    // Packs one text under a chosen entry name and password, so a case can get either of them
    // wrong.
    auto makeArchive = [&](const std::string& name, const std::string& entry, const std::string& text,
                           const std::string& password) {
        std::string path = target.file(name);
        auto archive = ZipArchive::create(path);
        archive.addData(entry, text, password);
        archive.commit();
        return path;
    };
    std::string garbage = target.file("garbage.zip");
    std::ofstream(garbage) << "không phải tệp nén";
    // Has the heading and closing line of a full dump, so it does not look cut short. The table
    // and its first row load before the third statement fails, so a database left behind would
    // show.
    const std::string halfScript = "--\n-- PostgreSQL database dump\n--\n"
                                   "CREATE TABLE public.a (x integer);\nINSERT INTO public.a VALUES (1);\n"
                                   "INSERT INTO public.a VALUES ('không phải số');\n"
                                   "-- PostgreSQL database dump complete\n";

    struct Case {
        std::string name;
        std::string archive;
        std::string expected;
    };
    // The archives of the last three cases are sound zip files: one has another password, one
    // another entry name, and one a script that fails while loading.
    const std::vector<Case> cases = {
        {"missing", target.file("none.zip"), "không có!"},
        {"garbage", garbage, "bị hỏng"},
        {"other password", makeArchive("other.zip", "zared4.sql", "SELECT 1;", "khác"), "Mật khẩu"},
        {"other program", makeArchive("other-program.zip", "data.sql", "SELECT 1;", kArchivePassword),
         "File sao lưu không đúng của ZARED4."},
        {"failing script", makeArchive("half.zip", "zared4.sql", halfScript, kArchivePassword),
         "invalid input syntax"},
    };
    // One object serves all cases, so a refusal must not affect the next call; the good archive
    // below goes through it as well.
    DatabaseRestore restore(restoreOptions());
    for (const auto& c : cases) {
        RestoredDatabase restored;
        auto result = restore.restoreInto(c.archive, restored.name());
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << c.name << ": " << result.error;
        // Asked while restored is alive, because its destructor would drop a leftover database and
        // hide it.
        EXPECT_FALSE(databaseExists(restored.name())) << c.name;
        // check does not reveal the failing script in advance; that error appears when the
        // statements run, so the case is left out here.
        if (c.name != "failing script") {
            EXPECT_FALSE(restore.check(c.archive).result.ok()) << c.name;
        }
    }
    EXPECT_TRUE(filesIn(workFolder.path()).empty());
    EXPECT_NE(log().find("Phục hồi dữ liệu lỗi: "), std::string::npos);

    // A database that exists is never loaded over.
    auto backup = DatabaseBackup(backupOptions()).BackupPg(target.file("out"));
    ASSERT_TRUE(backup.ok()) << backup.error;
    EXPECT_TRUE(restore.check(backup.path).result.ok());
    // Aims at the fixture's own database, whose three rows must still be there afterwards.
    auto over = restore.restoreInto(backup.path, db.name());
    EXPECT_FALSE(over.ok());
    EXPECT_NE(over.error.find("đã có"), std::string::npos) << over.error;
    PgConnection conn(db.superuserConninfo());
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM public.backup_probe"), "3");
}

TEST_F(DatabaseBackupTest, ALockedTableEndsTheBackupWithAClearMessageInsteadOfWaitingForever) {
    // ACCESS EXCLUSIVE conflicts even with the ACCESS SHARE lock that pg_dump takes on each table,
    // so the dump has to wait.
    PgConnection locker(db.superuserConninfo());
    locker.exec("BEGIN");
    locker.exec("LOCK TABLE public.backup_probe IN ACCESS EXCLUSIVE MODE");
    auto options = backupOptions();
    // The limit appears in the message: one second gives "quá 1 giây".
    options.lockWaitTimeout = std::chrono::seconds(1);
    // The backup runs in a thread of its own, so the test can stop waiting after 30 seconds and
    // release the lock itself.
    auto running = std::async(std::launch::async, [&] { return DatabaseBackup(options).BackupPg(target.path()); });
    const bool finished = running.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Must come before the ASSERT: the destructor of a future from std::async waits for its task,
    // and with the lock still held a stuck backup would hang the test there.
    locker.exec("ROLLBACK");
    ASSERT_TRUE(finished) << "pg_dump still waits for the lock";
    auto result = running.get();
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("Có bảng dữ liệu đang bị khóa quá 1 giây"), std::string::npos) << result.error;
    EXPECT_TRUE(filesIn(target.path()).empty());
}

TEST_F(DatabaseBackupTest, WhatABackupOfAVanishedProcessLeftIsRemovedAtTheNextOne) {
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    // Collects the ended child. Until then it is a zombie and its process id still counts as
    // existing.
    waitpid(gone, nullptr, 0);
    const fs::path leftover = fs::path(workFolder.path()) / ("zared4-backup-" + std::to_string(gone) + "-AbC123");
    // Carries this test's own process id, which is alive, so the next backup must take the folder
    // for one in use.
    const fs::path running = fs::path(workFolder.path()) / ("zared4-backup-" + std::to_string(getpid()) + "-XyZ789");
    fs::create_directory(leftover);
    std::ofstream(leftover / "zared4.sql") << "-- PostgreSQL database dump complete\n";
    fs::create_directory(running);
    EXPECT_TRUE(DatabaseBackup(backupOptions()).BackupPg(target.path()).ok());
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(running));
}

TEST_F(DatabaseBackupTest, ABackupWhoseTextsHoldEveryWordTheCheckRefusesRestores) {
    PgConnection conn(db.superuserConninfo());
    // The texts go in as parameters and reach the table unaltered. The first holds statements, the
    // second the closing line of a dump, psql commands and dollar quotes, the third comment signs
    // and bare carriage returns. In the script they are data inside quotes, and the check must not
    // take them for commands.
    conn.exec("INSERT INTO public.backup_probe (ten) VALUES ($1), ($2), ($3)",
              {"SET client_encoding = 'SJIS'; SET standard_conforming_strings = off; COMMIT; BEGIN; END; "
               "ROLLBACK; COPY x TO PROGRAM 'id'; CREATE ROLE r SUPERUSER; ALTER DATABASE d OWNER TO r; "
               "DROP DATABASE d; CREATE EXTENSION e; LOAD 'x'; GRANT zared4_owner TO zared4_app; SET ROLE "
               "postgres; SET SESSION AUTHORIZATION postgres; SELECT set_config('role', 'postgres', false);",
               "dòng 1\n-- PostgreSQL database dump complete\n\\restrict k\n\\unrestrict k\n\\! id\n"
               "\\connect x\n$$; COMMIT; $$ E'\\'; COMMIT; --'",
               "ổ D:\\\r\n/* ; */ -- ;\r'; COMMIT;"});
    auto backup = DatabaseBackup(backupOptions()).BackupPg(target.path());
    ASSERT_TRUE(backup.ok()) << backup.error;
    RestoredDatabase restored;
    auto result = DatabaseRestore(restoreOptions()).restoreInto(backup.path, restored.name());
    ASSERT_TRUE(result.ok()) << result.error;
    // Beyond being accepted, the texts must come back character for character.
    EXPECT_EQ(contentOf(TestCluster::instance().cluster().conninfo(restored.name())),
              contentOf(db.superuserConninfo()));
}

// The added rows hold 30,000 x 16 x 32 = 15,360,000 random hex digits, which keeps the packing
// busy long enough for the kill to land in the middle.
TEST_F(DatabaseBackupTest, WhatABackupKilledWhilePackingLeftIsRemovedByTheNextBackup) {
    // Enough data that the packing lasts well beyond the moment the half-written archive appears.
    PgConnection(db.superuserConninfo())
        .exec("INSERT INTO public.backup_probe (ten) SELECT string_agg(md5(random()::text || i || j), '') "
              "FROM generate_series(1, 30000) i, generate_series(1, 16) j GROUP BY i");
    // The watch is in place before the fork, so the creation of the archive cannot be missed.
    int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, target.path().c_str(), IN_CREATE), 0);
    const pid_t child = fork();
    // The child leaves through _exit, which skips the destructors; otherwise it would clean up the
    // database and folders that the parent still uses.
    if (child == 0) {
        DatabaseBackup(backupOptions()).BackupPg(target.path());
        _exit(0);
    }
    bool killed = false;
    char events[4096];
    while (!killed) {
        // Blocks until something is created in the folder. One read may deliver several events.
        ssize_t n = read(watch, events, sizeof events);
        ASSERT_GT(n, 0);
        for (char* at = events; at < events + n;) {
            auto* event = reinterpret_cast<inotify_event*>(at);
            // The archive bears a hidden name while it is being written, and its finished name has
            // no leading dot. len is 0 for an event without a name.
            if (event->len > 0 && std::string(event->name).starts_with(".DULIEU_ZARED4_")) {
                // The child is not collected until waitpid below, so its process id cannot pass to
                // another process even if a later event sends the signal again.
                kill(child, SIGKILL);
                killed = true;
            }
            // Events vary in length: the name follows the fixed part, and len includes its
            // padding.
            at += sizeof(inotify_event) + event->len;
        }
    }
    // After this the process id is free, and the next backup can see that the file's writer is
    // gone.
    waitpid(child, nullptr, 0);
    close(watch);
    std::vector<std::string> left = filesIn(target.path());
    // Without a leftover the rest of the test would prove nothing, and a finished archive among
    // the names would mean that the kill came too late.
    ASSERT_FALSE(left.empty());
    for (const auto& name : left)
        EXPECT_TRUE(name.starts_with(".DULIEU_ZARED4_")) << name;

    // A half-written archive of a backup running now stays.
    const std::string running =
        ".DULIEU_ZARED4_2025_01_01_00_00_00.zip." + std::to_string(getpid()) + ".AbC123";
    std::ofstream(target.file(running)) << "đang ghi";
    auto next = DatabaseBackup(backupOptions()).BackupPg(target.path());
    ASSERT_TRUE(next.ok()) << next.error;
    // Two files remain, the new archive and the one marked with a living process id; what the
    // killed backup left is gone.
    EXPECT_EQ(filesIn(target.path()).size(), 2u);
    EXPECT_TRUE(fs::exists(next.path));
    EXPECT_TRUE(fs::exists(target.file(running)));
}

TEST(ProcessRunnerTest, AToolDiesWithTheProcessThatStartedIt) {
    PrivateTempFolder folder;
    const std::string pidFile = folder.file("pid");
    const pid_t owner = fork();
    if (owner == 0) {
        // The shell writes its process id under another name and renames the file, so the reader
        // never sees half a number. exec turns the shell into sleep under the same id, so the
        // number stays that of the running tool.
        ProcessRunner::run("/bin/sh", {"-c", "echo $$ > " + pidFile + ".tmp && mv " + pidFile + ".tmp " + pidFile +
                                                  " && exec sleep 60"});
        _exit(0);
    }
    pid_t tool = 0;
    // Waits up to 100 x 50 ms = 5 seconds; tool stays 0 as long as the file is not there.
    for (int i = 0; i < 100 && tool == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(pidFile);
        in >> tool;
    }
    ASSERT_GT(tool, 0);
    // SIGKILL cannot be caught, so the owner gets no chance to stop its tool; the tool must end
    // without its help.
    kill(owner, SIGKILL);
    waitpid(owner, nullptr, 0);
    // Gone, or a zombie waiting for whoever adopted it.
    auto alive = [&] {
        // The first three fields are the id, the name in brackets and the state. Neither name here
        // contains a blank, so reading word by word works. If the process is gone the file does
        // not open, and the result is false.
        std::ifstream stat("/proc/" + std::to_string(tool) + "/stat");
        std::string pid, name, state;
        return stat >> pid >> name >> state && state != "Z";
    };
    for (int i = 0; i < 100 && alive(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(alive());
    // A failed run must not leave the sleeping tool behind for the rest of its minute.
    if (alive())
        kill(tool, SIGKILL);
}
