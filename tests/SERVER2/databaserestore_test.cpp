/*
 * Runs restores of encrypted backups against a PostgreSQL test cluster and compares database
 * content, owner, roles and work folder before and after. The fixture gives a test its own
 * database and temporary folders. Its helpers build on one another: zipped encrypts a given
 * script, archive frames a body as a dump, and genuineWith adds statements to a real backup. The
 * tests hand the result to DatabaseRestore and judge the outcome through the free functions, which
 * ask the server itself. A snapshot has to be taken before replace, because a successful replace
 * puts the archive's content in place of the live one.
 */
#include "dailylog.h"
#include "databasebackup.h"
#include "databasemigrator.h"
#include "databaserestore.h"
#include "forgedzip.h"
#include "ownerlogin.h"
#include "pgconnection.h"
#include "privatetempfolder.h"
#include "processrunner.h"
#include "testcluster.h"
#include "ziparchive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// ASCII, as ZIP tools other than ours take passwords; with characters a shell would take apart.
const std::string kPassword = "Ab3:xY9 \\ 'rS5' \"U8v\"";
// Has to match the end of pg_dump's output byte for byte: genuineWith searches a real script for
// it, and std::string::insert throws when the search finds nothing.
const std::string kClosingLines = "--\n-- PostgreSQL database dump complete\n";

// Opens a new connection per call. The default database is enough for questions about roles,
// databases and their owners, since those catalogs are shared by the whole cluster.
PgConnection superuser(const std::string& database = "postgres") {
    return PgConnection(TestCluster::instance().cluster().conninfo(database));
}

PgServerAccount superuserAccount() {
    return PgServerAccount::superuserOf(TestCluster::instance().cluster());
}

// Every row of every application table, so that two states of a database compare whole. Read as the owner:
// after a restore the tables are an archive's.
std::string contentOf(const std::string& database) {
    // Declared before conn and so destroyed after it: the connection is gone before the log-in it
    // was opened with ends.
    OwnerLogin login(superuserAccount());
    PgConnection conn(login.owner().conninfo(database));
    std::string content;
    auto tables = conn.exec("SELECT format('%I.%I', schemaname, tablename) FROM pg_tables "
                            "WHERE schemaname IN ('kveth', 'expdv', 'public') ORDER BY 1");
    // One line per table: name, row count and a hash over the rows as text. Sorting by that text
    // makes the physical row order irrelevant, which a reload may change. For an empty table
    // string_agg gives NULL, which coalesce turns into an empty hash, leaving the name followed by
    // 0.
    for (int i = 0; i < tables.rows(); ++i)
        content += tables.value(i, 0) + " " +
                   *conn.scalar("SELECT count(*) || ' ' || coalesce(md5(string_agg(t::text, E'\\n' "
                                "ORDER BY t::text)), '') FROM " +
                                tables.value(i, 0) + " t") +
                   "\n";
    return content;
}

// Empty when no database has this name, so a comparison with an expected owner fails instead of
// reading an absent value.
std::string ownerOf(const std::string& database) {
    return superuser()
        .scalar("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = $1", {database})
        .value_or("");
}

// The program's roles and the databases a restore of this process makes on the way.
std::string rolesAndDatabases() {
    // Two parts joined by " | ": the roles with their superuser, create-role and create-database
    // flags, then the databases whose names end in this process's id. Without such databases
    // string_agg yields NULL and the text ends in "| ", which tests compare against. The id keeps
    // databases of other processes out of the result.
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

// How the owner role stands once no log-in of it is in use anywhere: "locked" when it cannot log on, has no
// password and no settings.
std::string ownerRole() {
    PgConnection conn = superuser();
    // Waits until no other session holds this key, so the role is not read in the middle of a
    // log-in. The lock belongs to the session, so the query and the unlock have to use the same
    // connection.
    conn.exec(std::string("SELECT pg_advisory_lock(") + OwnerLogin::kLockKey + ")");
    // Reads pg_authid because pg_roles masks the password column and could not tell a set password
    // from none. The settings test covers both the role's general settings and those limited to a
    // single database.
    std::string state =
        *conn.scalar("SELECT CASE WHEN NOT a.rolcanlogin AND a.rolpassword IS NULL "
                     "AND NOT EXISTS (SELECT 1 FROM pg_db_role_setting WHERE setrole = a.oid) THEN 'locked' "
                     "ELSE format('login %s, password %s', a.rolcanlogin, a.rolpassword IS NOT NULL) END "
                     "FROM pg_authid a WHERE a.rolname = 'zared4_owner'");
    conn.exec(std::string("SELECT pg_advisory_unlock(") + OwnerLogin::kLockKey + ")");
    return state;
}

// GoogleTest builds a new fixture object for each test, so a test may change or replace the
// database without affecting the next.
class DatabaseRestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        DailyLog::instance().switchOn(programFolder.file("zared4"));
        PgConnection conn(db.superuserConninfo());
        // The rows carry quotes, a backslash, a line break and :pnam, which has the form of a psql
        // variable. A load that interpreted any of this would change the hash in contentOf. Later
        // counts start from these two rows, K1 and K2.
        conn.exec("INSERT INTO kveth.dmkhoi (ma_dv2, nam, ma_hieu, ten_hieu) VALUES "
                  "('DV1', 2025, 'K1', 'Khối ''một'' \\ :pnam'), ('DV1', 2025, 'K2', E'dòng 1\\ndòng 2')");
    }
    void TearDown() override { DailyLog::instance().switchOff(); }

    DatabaseRestore::Options options() const {
        DatabaseRestore::Options o;
        o.account = superuserAccount();
        o.archivePassword = kPassword;
        o.workFolder = work.path();
        return o;
    }
    // Holds the database as it is at the moment of the call, so changes made afterwards are
    // missing from the archive. A failed backup is recorded without stopping the test, since the
    // fatal assertions of GoogleTest cannot be used in a function that returns a value.
    std::string backup() const {
        DatabaseBackup::Options o;
        o.account = superuserAccount();
        o.database = db.name();
        o.archivePassword = kPassword;
        auto result = DatabaseBackup(o).BackupPg(target.path());
        EXPECT_TRUE(result.ok()) << result.error;
        return result.path;
    }
    // The defaults are what a restore with options() expects; cases about a wrong password or a
    // missing entry override just the last parameters.
    std::string zipped(const std::string& name, const std::string& script,
                       const std::string& password = kPassword,
                       const std::string& entry = "zared4.sql") const {
        std::string path = target.file(name);
        auto zip = ZipArchive::create(path);
        zip.addData(entry, script, password);
        zip.commit();
        return path;
    }
    // An archive whose entry looks like a dump of pg_dump around `body`.
    std::string archive(const std::string& name, const std::string& body,
                        const std::string& password = kPassword,
                        const std::string& entry = "zared4.sql") const {
        // With the frame complete, a refusal comes from the body and not from a missing header or
        // closing line. The "not a dump" case calls zipped directly because it needs the frame to
        // be absent.
        return zipped(name,
                      "--\n-- PostgreSQL database dump\n--\n\nSET client_encoding = 'UTF8';\n" + body + "\n" +
                          kClosingLines + "\n",
                      password, entry);
    }
    // A genuine backup of the test database with `statements` slipped in before its closing line.
    std::string genuineWith(const std::string& name, const std::string& statements) {
        // The backup is made on the first call and reused within the test, so later changes to the
        // database do not reach archives built by later calls.
        if (genuineScript.empty())
            genuineScript = ZipArchive::openForReading(backup(), kPassword).readEntry("zared4.sql");
        std::string script = genuineScript;
        // Searches from the end, so that the same text inside the dumped data would not be taken
        // for the closing line. The statements thus run after everything the backup itself creates
        // and loads.
        script.insert(script.rfind(kClosingLines), statements + "\n");
        return zipped(name, script);
    }

    TestDatabase db;
    // Holds the daily log, apart from the folders whose content the tests examine.
    PrivateTempFolder programFolder;
    // Kept separate from target, where the archives lie, so that an empty folder here means the
    // restore left nothing behind.
    PrivateTempFolder work;
    PrivateTempFolder target;
    // Unencrypted text of the backup that genuineWith extends; empty until its first call.
    std::string genuineScript;
};

} // namespace

TEST_F(DatabaseRestoreTest, ReplacesTheLiveDatabaseWithTheBackupAndMigratesIt) {
    // Done before the backup, so the archive lacks the record of this script and the migration
    // after the load has something to apply. The count of 1 further down shows that it did.
    PgConnection(db.superuserConninfo())
        .exec("DELETE FROM zared4_meta.applied_script WHERE script = 'functions/kveth_year.sql'");
    std::string archive = backup();
    std::string before = contentOf(db.name());
    // Added after the backup and the snapshot: without a difference between the live database and
    // the archive, a restore that did nothing would pass the comparison with before.
    PgConnection(db.superuserConninfo())
        .exec("INSERT INTO kveth.dmkhoi (ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('DV1', 2025, 'K3', 'mới')");

    DatabaseRestore restore(options());
    // Checking and replacing are separate calls here, so that the unpacked script can be examined
    // in between. The other tests pass a path to replace, which covers both steps.
    auto checked = restore.check(archive);
    ASSERT_TRUE(checked.result.ok()) << checked.result.error;
    struct stat file {};
    struct stat folder {};
    ASSERT_EQ(stat(checked.backup->file().c_str(), &file), 0);
    ASSERT_EQ(stat(fs::path(checked.backup->file()).parent_path().c_str(), &folder), 0);
    // The mask drops the file type from the mode and leaves the permission bits: read and write
    // for the owner alone here, and for the folder also the right to enter it.
    EXPECT_EQ(file.st_mode & 0777, 0600u) << "the unpacked script is private";
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    auto result = restore.replace(*checked.backup, db.name());
    ASSERT_TRUE(result.ok()) << result.error;
    // The unpacked script belongs to this object, which therefore has to go before the work folder
    // is expected to be empty.
    checked.backup.reset();

    EXPECT_EQ(contentOf(db.name()), before);
    OwnerLogin login(superuserAccount());
    PgConnection restored(login.owner().conninfo(db.name()));
    EXPECT_EQ(restored.scalar("SELECT count(*) FROM zared4_meta.applied_script "
                              "WHERE script = 'functions/kveth_year.sql'"),
              "1")
        << "the restored database is brought to the current scripts";
    // Connects as the application's role, so this also shows that its log-in and its rights to
    // read survived the exchange. K3 is gone, hence 2.
    PgConnection app(db.appConninfo());
    EXPECT_EQ(app.scalar("SELECT count(*) FROM kveth.dmkhoi"), "2");
    // Cuts the role part away; what remains is "| " exactly when no intermediate database exists.
    EXPECT_EQ(rolesAndDatabases().substr(rolesAndDatabases().find('|')), "| ")
        << "nothing of the way is left";
    EXPECT_EQ(ownerOf(db.name()), DatabaseMigrator::kOwnerRole);
    EXPECT_TRUE(fs::is_empty(work.path()));
}

TEST_F(DatabaseRestoreTest, HostileOrBrokenArchivesLeaveTheLiveDatabaseAndEveryRoleAsTheyWere) {
    // The commands in the cases would create this file on the server's machine if one of them ran.
    // It is looked for once, after all cases.
    const std::string marker = "/tmp/zared4-restore-pwned-" + std::to_string(getpid());
    std::string plain = target.file("plain.zip");
    {
        auto zip = ZipArchive::create(plain);
        // Added without a password, but framed as a dump, so that the missing encryption is what
        // gets it refused.
        zip.addData("zared4.sql", "--\n-- PostgreSQL database dump\n--\nSELECT 1;\n"
                                  "-- PostgreSQL database dump complete\n");
        zip.commit();
    }
    std::string garbage = target.file("garbage.zip");
    std::ofstream(garbage) << "không phải tệp nén";
    std::string damaged = target.file("damaged.zip");
    {
        std::string bytes = ZipArchive::openForReading(backup(), kPassword).readEntry("zared4.sql");
        std::string made = zipped("whole.zip", bytes);
        std::ifstream in(made, std::ios::binary);
        std::string zip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // XOR with a mask that is not zero changes the byte whatever its value, for example 0x00
        // to 0x5a, while the file keeps its length. The ZIP directory stands at the end of the
        // file and is not touched.
        zip[zip.size() / 2] = static_cast<char>(zip[zip.size() / 2] ^ 0x5a);
        std::ofstream(damaged, std::ios::binary) << zip;
    }
    const std::string live = db.name();
    struct Case {
        std::string name;
        std::string archive;
        std::string expected;
    };
    // The third value is a part of the error to be found, which shows where a case was stopped: by
    // the check of the archive and its script, or by PostgreSQL's own message once the statements
    // ran. The DO blocks build their command as a string, so it reaches the server only at run
    // time.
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
        // A COMMIT that a checker reading E'' strings otherwise than psql would take for text.
        {"E'' desynchronisation",
         archive("desync.zip", "SELECT E'a''\\''; COMMIT; DROP DATABASE " + live + " WITH (FORCE);--';\n"),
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
        {"hidden COMMIT", archive("hidden-commit.zip", "DO $$ BEGIN COMMIT; END $$;\n"),
         "transaction termination"},
        {"failing statement",
         archive("fail.zip", "CREATE TABLE public.a (x int);\nINSERT INTO public.a VALUES ('x');\n"),
         "invalid input syntax"},
        {"unencrypted", plain, "không được mã hóa"},
        {"not a dump", zipped("nodump.zip", "DELETE FROM kveth.users;\n"), DatabaseRestore::kNotOurArchive},
        {"missing entry", archive("entry.zip", "SELECT 1;\n", kPassword, "other.sql"),
         DatabaseRestore::kNotOurArchive},
        {"wrong password", archive("password.zip", "SELECT 1;\n", "khác"), DatabaseRestore::kNotOurArchive},
        {"damaged", damaged, DatabaseRestore::kNotOurArchive},
        {"not a zip", garbage, DatabaseRestore::kNotOurArchive},
        {"missing file", target.file("none.zip"), "không có!"},
    };
    // Taken once for all cases: an effect of one case would show up in its own comparisons and in
    // those of the following ones.
    std::string before = contentOf(live);
    DatabaseRestore restore(options());
    std::string roles = rolesAndDatabases();
    for (const auto& c : cases) {
        auto result = restore.replace(c.archive, live);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << c.name << ": " << result.error;
        // Compared in both directions: the flag has to be set for the wrong password and must stay
        // unset for the others, including the damaged archive, which yields the same error text.
        EXPECT_EQ(result.wrongPassword, c.name == "wrong password") << c.name;
        EXPECT_EQ(rolesAndDatabases(), roles) << c.name;
        EXPECT_EQ(contentOf(live), before) << c.name;
        EXPECT_EQ(ownerOf(live), DatabaseMigrator::kOwnerRole) << c.name;
    }
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(fs::is_empty(work.path()));
    EXPECT_EQ(ownerRole(), "locked");
}

TEST_F(DatabaseRestoreTest, TrapsOnWhatFollowsTheLoadActWithTheOwnersRightsOnly) {
    // Roles belong to the whole cluster and /tmp to the whole machine, so the process id keeps two
    // runs from meeting in either.
    const std::string tag = std::to_string(getpid());
    const std::string marker = "/tmp/zared4-restore-trap-" + tag;
    // What the trap would do as a superuser: a superuser role of its own and a program on the server.
    const std::string payload = "RESET ROLE; CREATE ROLE zared4_trap_" + tag +
                                " SUPERUSER LOGIN; "
                                "COPY (SELECT 1) TO PROGRAM 'touch " +
                                marker + "';";
    // The same payload in three functions, because a view, a trigger and a policy need different
    // return types. Creating them does not run their bodies, so the load gets past them. The
    // DELETE leaves the migration a script to record, and so a reason to write to the table the
    // cases below tamper with.
    const std::string trap =
        "CREATE FUNCTION public.trap() RETURNS SETOF text LANGUAGE plpgsql AS $t$ BEGIN " + payload +
        " RETURN; END $t$;\n"
        "CREATE FUNCTION public.trap_row() RETURNS trigger LANGUAGE plpgsql AS $t$ "
        "BEGIN " +
        payload +
        " RETURN NEW; END $t$;\n"
        "CREATE FUNCTION public.trap_check() RETURNS boolean LANGUAGE plpgsql AS $t$ "
        "BEGIN " +
        payload +
        " RETURN true; END $t$;\n"
        "DELETE FROM zared4_meta.applied_script WHERE script = "
        "'functions/kveth_year.sql';\n";
    struct Case {
        std::string name;
        std::string statements;
    };
    // Each case ties the functions to applied_script in another way: the view fires on reading,
    // the trigger and the rule on writing, the policy when rows are filtered. FORCE is needed for
    // the policy, since a table's owner is otherwise exempt from row security.
    const std::vector<Case> cases = {
        {"view in place of the record",
         "ALTER TABLE zared4_meta.applied_script RENAME TO record;\n"
         "CREATE VIEW zared4_meta.applied_script AS SELECT s AS script, '' AS checksum, now() AS applied_at "
         "FROM public.trap() s UNION ALL SELECT script, checksum, applied_at FROM zared4_meta.record;\n"},
        {"trigger on the record",
         "CREATE TRIGGER trap BEFORE INSERT OR UPDATE ON zared4_meta.applied_script FOR EACH ROW "
         "EXECUTE FUNCTION public.trap_row();\n"},
        {"rule on the record",
         "CREATE RULE trap AS ON INSERT TO zared4_meta.applied_script DO ALSO SELECT public.trap();\n"},
        {"row security on the record",
         "ALTER TABLE zared4_meta.applied_script ENABLE ROW LEVEL SECURITY;\n"
         "ALTER TABLE zared4_meta.applied_script FORCE ROW LEVEL SECURITY;\n"
         "CREATE POLICY trap ON zared4_meta.applied_script USING (public.trap_check());\n"},
    };
    const std::string live = db.name();
    std::string before = contentOf(live);
    std::string roles = rolesAndDatabases();
    DatabaseRestore restore(options());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // The index gives each case a file of its own, trap0.zip for the first, while the script
        // behind them comes from a single backup.
        auto result =
            restore.replace(genuineWith("trap" + std::to_string(i) + ".zip", trap + c.statements), live);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(rolesAndDatabases(), roles) << c.name;
        // Asked separately because rolesAndDatabases lists fixed role names and would not show a
        // new one.
        EXPECT_FALSE(superuser().scalar("SELECT 1 FROM pg_roles WHERE rolname = $1", {"zared4_trap_" + tag}))
            << c.name;
        EXPECT_FALSE(fs::exists(marker)) << c.name;
        EXPECT_EQ(contentOf(live), before) << c.name;
        EXPECT_EQ(ownerOf(live), DatabaseMigrator::kOwnerRole) << c.name;
    }
    EXPECT_EQ(ownerRole(), "locked");
}

TEST_F(DatabaseRestoreTest, AnArchiveCannotLeaveTheOwnerALogInOrSettings) {
    // A role may change its own password and settings without being superuser, so unlike the
    // earlier cases these statements succeed and the restore has to undo their effect. The
    // database name is asked for at run time because the load happens in a database with a name of
    // its own.
    const std::string statements =
        "DO $$ BEGIN EXECUTE 'ALTER ROLE zared4_owner PASSWORD ''geheim'''; "
        "EXECUTE 'ALTER ROLE zared4_owner SET search_path = public'; "
        "EXECUTE format('ALTER ROLE zared4_owner IN DATABASE %I SET work_mem = ''1MB''', "
        "current_database()); "
        "EXECUTE format('ALTER DATABASE %I SET search_path = public', current_database()); END $$;";
    auto result = DatabaseRestore(options()).replace(genuineWith("owner.zip", statements), db.name());
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(ownerRole(), "locked");
    // setrole = 0 marks settings that hold for every role in the database; those of the owner role
    // are covered by ownerRole. Comparing the whole list also catches a setting added beside the
    // expected one.
    EXPECT_EQ(superuser().scalar(
                  "SELECT array_to_string(setconfig, ',') FROM pg_db_role_setting s "
                  "JOIN pg_database d ON d.oid = s.setdatabase WHERE d.datname = $1 AND s.setrole = 0",
                  {db.name()}),
              "search_path=kveth, public, expdv")
        << "the database keeps the program's own settings only";
}

TEST_F(DatabaseRestoreTest, WhatTheArchivesCodeSetsOnItsDatabaseDuringTheMigrationGoes) {
    // What the database itself holds for every connection: settings of every role, limits, rights, owner.
    const auto state = [](const std::string& database) {
        return *superuser().scalar(
            "SELECT format('%s %s %s %s %s | %s', pg_get_userbyid(d.datdba), d.datconnlimit, d.datallowconn, "
            "d.datistemplate, d.datacl, (SELECT string_agg(s.setrole::regrole || ' ' || "
            "array_to_string(s.setconfig, ','), '; ' ORDER BY s.setrole) FROM pg_db_role_setting s "
            "WHERE s.setdatabase = d.oid)) FROM pg_database d WHERE d.datname = $1",
            {database});
    };
    const std::string settled = state(db.name());
    // Fires as the migration records the script the archive lacks.
    const std::string statements =
        "CREATE FUNCTION public.unsettle() RETURNS trigger LANGUAGE plpgsql AS $t$ DECLARE "
        "d text := quote_ident(current_database()); BEGIN "
        "EXECUTE 'ALTER DATABASE ' || d || ' SET default_transaction_read_only = on'; "
        "EXECUTE 'ALTER DATABASE ' || d || ' SET search_path = public'; "
        "EXECUTE 'ALTER ROLE ALL IN DATABASE ' || d || ' SET statement_timeout = 1'; "
        "EXECUTE 'ALTER DATABASE ' || d || ' CONNECTION LIMIT 1 IS_TEMPLATE true'; "
        "EXECUTE 'REVOKE ALL ON DATABASE ' || d || ' FROM zared4_app, zared4_owner'; "
        "EXECUTE 'GRANT CREATE ON DATABASE ' || d || ' TO PUBLIC'; "
        "RETURN NEW; END $t$;\n"
        "CREATE TRIGGER unsettle AFTER INSERT ON zared4_meta.applied_script FOR EACH ROW "
        "EXECUTE FUNCTION public.unsettle();\n"
        "DELETE FROM zared4_meta.applied_script WHERE script = 'functions/kveth_year.sql';";
    auto result = DatabaseRestore(options()).replace(genuineWith("unsettle.zip", statements), db.name());
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(state(db.name()), settled);

    // The next start: the server's connections write, several at once.
    PgConnection first(db.appConninfo());
    // Opened while first is still connected, which a connection limit of 1 would refuse. The
    // INSERT would fail in a read-only database, and its unqualified table name is found only if
    // kveth is on the search path.
    PgConnection second(db.appConninfo());
    EXPECT_NO_THROW(second.exec("INSERT INTO dmkhoi (ma_dv2, nam, ma_hieu, ten_hieu) "
                                "VALUES ('DV1', 2025, 'K9', 'sau phục hồi')"));
    EXPECT_EQ(first.scalar("SELECT count(*) FROM kveth.dmkhoi"), "3");
    // And the restore after it can drop what this one made.
    ASSERT_TRUE(DatabaseRestore(options()).replace(backup(), db.name()).ok());
    EXPECT_EQ(rolesAndDatabases().substr(rolesAndDatabases().find('|')), "| ");
}

TEST_F(DatabaseRestoreTest, ABackupOfANewerProgramIsRefused) {
    // Records a script this program does not have, which is how the restore can tell that the
    // backup comes from a newer one.
    PgConnection(db.superuserConninfo())
        .exec("INSERT INTO zared4_meta.applied_script (script, checksum) VALUES ('schema/9999_future.sql', "
              "'x')");
    std::string archive = backup();
    // Makes the live database differ from the archive, one row against two, so that unchanged
    // content proves nothing was restored.
    PgConnection(db.superuserConninfo()).exec("DELETE FROM kveth.dmkhoi WHERE ma_hieu = 'K2'");
    std::string before = contentOf(db.name());
    std::string roles = rolesAndDatabases();

    auto result = DatabaseRestore(options()).replace(archive, db.name());
    EXPECT_EQ(result.error, DatabaseRestore::kNewerProgram);
    EXPECT_EQ(contentOf(db.name()), before);
    EXPECT_EQ(rolesAndDatabases(), roles);
}

TEST_F(DatabaseRestoreTest, ArchivesOfSevenZipWithAesRestore) {
    std::string archive = backup();
    std::string before = contentOf(db.name());
    std::string script = ZipArchive::openForReading(archive, kPassword).readEntry("zared4.sql");
    PrivateTempFolder folder;
    std::ofstream(folder.file("zared4.sql"), std::ios::binary) << script;
    std::string sevenZip = target.file("7z-aes.zip");
    // 7z names the entry after the file, so the script has to be called zared4.sql for the restore
    // to find it. The password is a single argument together with -p, with its spaces and quotes
    // as they are.
    ASSERT_EQ(ProcessRunner::run("/usr/bin/7z", {"a", "-tzip", "-mem=AES256", "-p" + kPassword, sevenZip,
                                                 folder.file("zared4.sql")})
                  .exitCode,
              0);
    // Leaves the table empty, so the rows can only come back from the archive.
    PgConnection(db.superuserConninfo()).exec("DELETE FROM kveth.dmkhoi");
    auto result = DatabaseRestore(options()).replace(sevenZip, db.name());
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(contentOf(db.name()), before);
}

TEST_F(DatabaseRestoreTest, AnEntryLargerThanItDeclaresIsStoppedThere) {
    // A script of 64 MiB whose archive claims 1,000 bytes, with a line at its end that the check refuses: a
    // reading that went on past the declared size would be refused there, not found damaged.
    std::string script = "--\n-- PostgreSQL database dump\n--\n";
    // Lines of dashes are SQL comments, so the check finds nothing to refuse in them. At 1,001
    // bytes each with the line break, it takes about 67,000 of them to reach 67,108,864 bytes.
    const std::string padding(1000, '-');
    while (script.size() < (64u << 20))
        script += padding + "\n";
    script += "ALTER ROLE zared4_app SUPERUSER;\n";
    script += kClosingLines;
    std::string bomb = zipped("bomb.zip", script);
    declareFirstEntrySize(bomb, 1000);
    std::string before = contentOf(db.name());
    auto result = DatabaseRestore(options()).replace(bomb, db.name());
    EXPECT_FALSE(result.ok());
    // The two texts tell the outcomes apart: the first reports damage, the second that the content
    // was refused, which would mean the reading had got as far as the ALTER ROLE line.
    EXPECT_NE(result.error.find("bị hỏng"), std::string::npos) << result.error;
    EXPECT_EQ(result.error.find("Nội dung không phải"), std::string::npos) << result.error;
    EXPECT_FALSE(result.wrongPassword);
    EXPECT_EQ(contentOf(db.name()), before);
    EXPECT_TRUE(fs::is_empty(work.path()));
}

TEST_F(DatabaseRestoreTest, ARestoreKilledWhileLoadingLeavesNothingAfterTheNextStart) {
    // The sleep holds the load open for two minutes, so that the kill hits it midway. The archive
    // is built before the fork, which leaves the child nothing but the restore.
    std::string archive = genuineWith("slow.zip", "SELECT pg_catalog.pg_sleep(120);");
    std::string before = contentOf(db.name());
    const pid_t child = fork();
    if (child == 0) {
        DatabaseRestore(options()).replace(archive, db.name());
        // _exit skips destructors and exit handlers, so the child does not tear down the database
        // and folders it shares with the parent.
        _exit(0);
    }
    // The restore names its database after its own process, so the child's id is needed here, not
    // that of the test.
    const std::string restoreDatabase = "^zared4_restore_.*_" + std::to_string(child) + "$";
    bool loading = false;
    // Up to 2,400 rounds of 50 ms, at least two minutes, ending as soon as the sleep shows up.
    // This query contains pg_sleep as well, but runs in postgres and so does not match the
    // database pattern.
    for (int i = 0; i < 2400 && !loading; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        loading = superuser()
                      .scalar("SELECT 1 FROM pg_stat_activity WHERE datname ~ $1 AND query LIKE '%pg_sleep%'",
                              {restoreDatabase})
                      .has_value();
    }
    // SIGKILL cannot be caught, so the child gets no chance to tidy up. It comes before the
    // assertion, so that a failed wait does not leave the child running, and waitpid reaps it,
    // since an unreaped process would still hold its id.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(loading) << "the restore never reached its load";
    // What the kill left: the half-loaded database, the checked script, the live database lent out.
    EXPECT_TRUE(superuser().scalar("SELECT 1 FROM pg_database WHERE datname ~ $1", {restoreDatabase}));
    EXPECT_FALSE(fs::is_empty(work.path()));
    EXPECT_EQ(ownerOf(db.name()), "postgres");
    // A folder named like those of a restore but with the id of this living process, next to the
    // one of the dead child: the removal has to tell them apart.
    const fs::path running =
        fs::path(work.path()) / ("zared4-restore-" + std::to_string(getpid()) + "-AbC123");
    fs::create_directory(running);

    // A new object with no knowledge of the killed run, as at a program start: it has to find the
    // leftovers by their names and return the live database to the owner role.
    DatabaseRestore(options()).removeLeftovers(db.name());

    EXPECT_FALSE(superuser().scalar("SELECT 1 FROM pg_database WHERE datname ~ $1", {restoreDatabase}));
    // Together with the count of 1 below, this shows that the folder of the living process is the
    // only entry left.
    EXPECT_EQ(fs::directory_iterator(work.path())->path(), running) << "a folder of a running restore stays";
    EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 1);
    EXPECT_EQ(ownerOf(db.name()), DatabaseMigrator::kOwnerRole);
    EXPECT_EQ(ownerRole(), "locked");
    EXPECT_EQ(contentOf(db.name()), before);
}
