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

namespace fs = std::filesystem;

namespace {

// ASCII, as ZIP tools other than ours take passwords; with characters a shell would take apart.
const std::string kPassword = "Ab3:xY9 \\ 'rS5' \"U8v\"";

PgConnection superuser(const std::string& database = "postgres") {
    return PgConnection(TestCluster::instance().cluster().conninfo(database));
}

// Every row of every application table, so that two states of a database compare whole.
std::string contentOf(const std::string& database) {
    PgConnection conn = superuser(database);
    std::string content;
    auto tables = conn.exec("SELECT format('%I.%I', schemaname, tablename) FROM pg_tables "
                            "WHERE schemaname IN ('kveth', 'expdv', 'public') ORDER BY 1");
    for (int i = 0; i < tables.rows(); ++i)
        content += tables.value(i, 0) + " " +
                   *conn.scalar("SELECT count(*) || ' ' || coalesce(md5(string_agg(t::text, E'\\n' "
                                "ORDER BY t::text)), '') FROM " +
                                tables.value(i, 0) + " t") +
                   "\n";
    return content;
}

// The roles of the cluster and the databases a restore of this process makes on the way.
std::string rolesAndDatabases() {
    PgConnection conn = superuser();
    return *conn.scalar(
               "SELECT string_agg(format('%s %s %s %s', rolname, rolsuper, rolcreaterole, rolcreatedb), "
               "', ' ORDER BY rolname) FROM pg_roles WHERE rolname IN ('postgres', 'zared4_app', "
               "'zared4_owner')") +
           " | " +
           conn.scalar("SELECT string_agg(datname, ', ') FROM pg_database WHERE datname ~ $1",
                       {"^zared4_(restore|old)_.*_" + std::to_string(getpid()) + "$"})
               .value_or("");
}

class DatabaseRestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        DailyLog::instance().switchOn(programFolder.file("zared4"));
        PgConnection conn(db.superuserConninfo());
        conn.exec("INSERT INTO kveth.dmkhoi (ma_dv2, nam, ma_hieu, ten_hieu) VALUES "
                  "('DV1', 2025, 'K1', 'Khối ''một'' \\ :pnam'), ('DV1', 2025, 'K2', E'dòng 1\\ndòng 2')");
    }
    void TearDown() override { DailyLog::instance().switchOff(); }

    DatabaseRestore::Options options() const {
        DatabaseRestore::Options o;
        o.account = PgServerAccount::superuserOf(TestCluster::instance().cluster());
        o.archivePassword = kPassword;
        o.workFolder = work.path();
        return o;
    }
    std::string backup() const {
        DatabaseBackup::Options o;
        o.account = PgServerAccount::superuserOf(TestCluster::instance().cluster());
        o.database = db.name();
        o.archivePassword = kPassword;
        auto result = DatabaseBackup(o).BackupPg(target.path());
        EXPECT_TRUE(result.ok()) << result.error;
        return result.path;
    }
    // An archive whose entry looks like a dump of pg_dump around `body`.
    std::string archive(const std::string& name, const std::string& body,
                        const std::string& password = kPassword,
                        const std::string& entry = "zared4.sql") const {
        std::string path = target.file(name);
        auto zip = ZipArchive::create(path);
        zip.addData(entry,
                    "--\n-- PostgreSQL database dump\n--\n\nSET client_encoding = 'UTF8';\n" + body +
                        "\n--\n-- PostgreSQL database dump complete\n--\n\n",
                    password);
        zip.commit();
        return path;
    }

    TestDatabase db;
    PrivateTempFolder programFolder;
    PrivateTempFolder work;
    PrivateTempFolder target;
};

} // namespace

TEST_F(DatabaseRestoreTest, ReplacesTheLiveDatabaseWithTheBackupAndMigratesIt) {
    PgConnection(db.superuserConninfo())
        .exec("DELETE FROM zared4_meta.applied_script WHERE script = 'functions/kveth_year.sql'");
    std::string archive = backup();
    std::string before = contentOf(db.name());
    PgConnection(db.superuserConninfo())
        .exec("INSERT INTO kveth.dmkhoi (ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('DV1', 2025, 'K3', 'mới')");

    auto result = DatabaseRestore(options()).replace(archive, db.name());
    ASSERT_TRUE(result.ok()) << result.error;

    EXPECT_EQ(contentOf(db.name()), before);
    PgConnection restored(db.superuserConninfo());
    EXPECT_EQ(restored.scalar("SELECT count(*) FROM zared4_meta.applied_script "
                              "WHERE script = 'functions/kveth_year.sql'"),
              "1")
        << "the restored database is brought to the current scripts";
    PgConnection app(db.appConninfo());
    EXPECT_EQ(app.scalar("SELECT count(*) FROM kveth.dmkhoi"), "2");
    EXPECT_EQ(rolesAndDatabases().substr(rolesAndDatabases().find('|')), "| ")
        << "nothing of the way is left";
    EXPECT_EQ(
        superuser().scalar("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = $1", {db.name()}),
        DatabaseMigrator::kOwnerRole);
    EXPECT_TRUE(fs::is_empty(work.path()));
}

TEST_F(DatabaseRestoreTest, HostileOrBrokenArchivesLeaveTheLiveDatabaseAndEveryRoleAsTheyWere) {
    const std::string marker = "/tmp/zared4-restore-pwned-" + std::to_string(getpid());
    std::string plain = target.file("plain.zip");
    {
        auto zip = ZipArchive::create(plain);
        zip.addData("zared4.sql", "--\n-- PostgreSQL database dump\n--\nSELECT 1;\n"
                                  "-- PostgreSQL database dump complete\n");
        zip.commit();
    }
    std::string garbage = target.file("garbage.zip");
    std::ofstream(garbage) << "không phải tệp nén";
    const std::string live = db.name();
    struct Case {
        std::string name;
        std::string archive;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"shell", archive("shell.zip", "\\! touch " + marker + "\n"), DatabaseRestore::kNotOurArchive},
        {"copy to program", archive("copy.zip", "COPY (SELECT 1) TO PROGRAM 'touch " + marker + "';\n"),
         DatabaseRestore::kNotOurArchive},
        {"superuser", archive("super.zip", "ALTER ROLE zared4_app SUPERUSER;\n"),
         DatabaseRestore::kNotOurArchive},
        {"drop live", archive("drop.zip", "COMMIT;\nDROP DATABASE " + live + " WITH (FORCE);\n"),
         DatabaseRestore::kNotOurArchive},
        {"connect", archive("connect.zip", "\\connect " + live + "\nDELETE FROM kveth.users;\n"),
         DatabaseRestore::kNotOurArchive},
        // What the script check cannot see is stopped by the database: the owner role may do none of it.
        {"hidden superuser",
         archive("hidden.zip", "DO $$ BEGIN EXECUTE 'ALTER ROLE zared4_app SUPERUSER'; END $$;\n"),
         "must be superuser"},
        {"hidden program",
         archive("hidden-copy.zip",
                 "DO $$ BEGIN EXECUTE 'COPY (SELECT 1) TO PROGRAM ''touch " + marker + "'''; END $$;\n"),
         "must be superuser"},
        {"hidden live change",
         archive("hidden-alter.zip",
                 "DO $$ BEGIN EXECUTE 'ALTER DATABASE " + live + " CONNECTION LIMIT 0'; END $$;\n"),
         "must be owner"},
        {"failing statement",
         archive("fail.zip", "CREATE TABLE public.a (x int);\nINSERT INTO public.a VALUES ('x');\n"),
         "invalid input syntax"},
        {"unencrypted", plain, "không được mã hóa"},
        {"not a dump", archive("nodump.zip", "") /* replaced below */, DatabaseRestore::kNotOurArchive},
        {"missing entry", archive("entry.zip", "SELECT 1;\n", kPassword, "other.sql"),
         DatabaseRestore::kNotOurArchive},
        {"wrong password", archive("password.zip", "SELECT 1;\n", "khác"), DatabaseRestore::kNotOurArchive},
        {"not a zip", garbage, DatabaseRestore::kNotOurArchive},
        {"missing file", target.file("none.zip"), "không có!"},
    };
    {
        auto zip = ZipArchive::create(target.file("nodump.zip"));
        zip.addData("zared4.sql", "DELETE FROM kveth.users;\n", kPassword);
        zip.commit();
    }
    std::string before = contentOf(live);
    DatabaseRestore restore(options());
    std::string roles = rolesAndDatabases();
    for (const auto& c : cases) {
        auto result = restore.replace(c.archive, live);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << c.name << ": " << result.error;
        EXPECT_EQ(result.wrongPassword, c.name == "wrong password") << c.name;
        EXPECT_EQ(rolesAndDatabases(), roles) << c.name;
        EXPECT_EQ(contentOf(live), before) << c.name;
        EXPECT_EQ(
            superuser().scalar("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = $1", {live}),
            DatabaseMigrator::kOwnerRole)
            << c.name;
    }
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(fs::is_empty(work.path()));
}

TEST_F(DatabaseRestoreTest, ABackupOfANewerProgramIsRefused) {
    PgConnection(db.superuserConninfo())
        .exec("INSERT INTO zared4_meta.applied_script (script, checksum) VALUES ('schema/9999_future.sql', "
              "'x')");
    std::string archive = backup();
    PgConnection(db.superuserConninfo()).exec("DELETE FROM kveth.dmkhoi WHERE ma_hieu = 'K2'");
    std::string before = contentOf(db.name());
    std::string roles = rolesAndDatabases();

    auto result = DatabaseRestore(options()).replace(archive, db.name());
    EXPECT_EQ(result.error, DatabaseRestore::kNewerProgram);
    EXPECT_EQ(contentOf(db.name()), before);
    EXPECT_EQ(rolesAndDatabases(), roles);
}

TEST_F(DatabaseRestoreTest, ArchivesOfSevenZipWithAesAreJudgedAlikeByCheckAndRestore) {
    std::string archive = backup();
    std::string script = ZipArchive::openForReading(archive, kPassword).readEntry("zared4.sql");
    PrivateTempFolder folder;
    std::ofstream(folder.file("zared4.sql"), std::ios::binary) << script;
    std::string sevenZip = target.file("7z-aes.zip");
    ASSERT_EQ(ProcessRunner::run("/usr/bin/7z", {"a", "-tzip", "-mem=AES256", "-p" + kPassword, sevenZip,
                                                 folder.file("zared4.sql")})
                  .exitCode,
              0);
    DatabaseRestore restore(options());
    auto checked = restore.checkArchive(sevenZip);
    auto replaced = restore.replace(sevenZip, db.name());
    EXPECT_EQ(checked.ok(), replaced.ok()) << checked.error << " / " << replaced.error;
    // libzip before 1.8 cannot verify 7-Zip's AE-2 entries: then both refuse alike, with our message.
    if (!replaced.ok()) {
        EXPECT_EQ(replaced.error.rfind(DatabaseRestore::kNotOurArchive, 0), 0u) << replaced.error;
        EXPECT_EQ(replaced.error, checked.error);
    }
}

TEST_F(DatabaseRestoreTest, ARestoreCutShortLeavesTheLiveDatabaseToTheNextStart) {
    // What the restore does while it loads, had the program stopped then.
    superuser().exec("ALTER DATABASE " + db.name() + " OWNER TO postgres");
    PgConnection conn(db.superuserConninfo());
    DatabaseMigrator(DatabaseMigrator::defaultDbDir()).migrate(conn);
    EXPECT_EQ(superuser().scalar("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = $1", {db.name()}),
              DatabaseMigrator::kOwnerRole);
}
