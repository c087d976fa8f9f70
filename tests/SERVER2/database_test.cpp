/*
 * Checks that the scripts of a db folder build and update a database, and that the application's
 * role gets no more than data rights. The runner tests write a small folder with its LOADORDER,
 * connect to a TestDatabase through OwnerLogin and call migrate, which returns the names of the
 * scripts it applied. The applied scripts are recorded in zared4_meta.applied_script, and that
 * record decides what a later run still has to do. The fixture at the end connects as the
 * application role and tells a refusal by its SQLSTATE.
 */
#include "databasemigrator.h"
#include "databasesetup.h"
#include "ownerlogin.h"
#include "pgconnection.h"
#include "testcluster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A db/ folder of our own for runner tests, written file by file.
class ScriptFolder {
public:
    // The process id keeps test runs side by side apart, and the counter keeps folders within one
    // run apart.
    ScriptFolder() : path_(fs::temp_directory_path() / ("zared4-db-" + std::to_string(getpid()) + "-" +
                                                         std::to_string(counter_++))) {
        // Both subfolders must exist beforehand, because opening a file for writing does not
        // create its folder.
        fs::create_directories(path_ / "schema");
        fs::create_directories(path_ / "functions");
    }
    ~ScriptFolder() { fs::remove_all(path_); }
    // Writing a name again replaces the text, which is how the tests edit a script between two
    // runs.
    void write(const std::string& name, const std::string& text) { std::ofstream(path_ / name) << text; }
    std::string path() const { return path_.string(); }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

int countApplied(PgConnection& conn) {
    return std::stoi(*conn.scalar("SELECT count(*) FROM zared4_meta.applied_script"));
}

// to_regclass gives NULL for an unknown name instead of raising an error, so a missing table comes
// out as false. PostgreSQL sends true as "t".
bool tableExists(PgConnection& conn, const std::string& name) {
    return conn.scalar("SELECT to_regclass($1) IS NOT NULL", {name}) == "t";
}

PgServerAccount superuserAccount() {
    return PgServerAccount::superuserOf(TestCluster::instance().cluster());
}

} // namespace

TEST(DatabaseScripts, BuildAnEmptyDatabaseOnceAndApplyNothingTheSecondTime) {
    auto& cluster = TestCluster::instance().cluster();
    std::string name = "fresh_" + std::to_string(getpid());
    // ensureDatabase returns how many scripts it applied: the whole load order on a new database,
    // then 0.
    int first = DatabaseSetup::ensureDatabase(cluster, name, DatabaseMigrator::defaultDbDir());
    EXPECT_EQ(first, static_cast<int>(DatabaseMigrator(DatabaseMigrator::defaultDbDir()).loadOrder().size()));
    EXPECT_EQ(DatabaseSetup::ensureDatabase(cluster, name, DatabaseMigrator::defaultDbDir()), 0);
    {
        PgConnection conn(cluster.conninfo(name));
        EXPECT_TRUE(tableExists(conn, "kveth.g_id"));
        EXPECT_EQ(conn.scalar("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = $1", {name}),
                  DatabaseMigrator::kOwnerRole);
    }
    // PostgreSQL cannot drop the database a session is connected to, so the drop goes through
    // "postgres".
    PgConnection admin(cluster.conninfo("postgres"));
    admin.exec("DROP DATABASE " + admin.quoteIdentifier(name) + " WITH (FORCE)");
}

TEST(DatabaseScripts, AFailingScriptLeavesNothingHalfApplied) {
    TestDatabase db;
    ScriptFolder scripts;
    scripts.write("LOADORDER", "schema/a.sql\nschema/b.sql\n");
    scripts.write("schema/a.sql", "CREATE TABLE kveth.t_a(x int);");
    // The division by zero comes after the CREATE TABLE on purpose: t_b may only be missing
    // afterwards if the whole script was rolled back.
    scripts.write("schema/b.sql", "CREATE TABLE kveth.t_b(x int); INSERT INTO kveth.t_b VALUES (1/0);");
    // Declared before conn, so the connection closes before the login is destroyed.
    OwnerLogin login(superuserAccount());
    PgConnection conn(login.owner().conninfo(db.name()));
    int before = countApplied(conn);
    EXPECT_THROW(DatabaseMigrator(scripts.path()).migrate(conn), MigrationError);
    EXPECT_TRUE(tableExists(conn, "kveth.t_a"));
    EXPECT_FALSE(tableExists(conn, "kveth.t_b"));
    // One more record, for a.sql. The difference is compared because the database may already hold
    // records of its own.
    EXPECT_EQ(countApplied(conn), before + 1);

    // Mended script: the runner goes on where it stopped.
    scripts.write("schema/b.sql", "CREATE TABLE kveth.t_b(x int);");
    EXPECT_EQ(DatabaseMigrator(scripts.path()).migrate(conn), std::vector<std::string>{"schema/b.sql"});
}

TEST(DatabaseScripts, ReleasedSchemaScriptsMustNotChangeButFunctionScriptsAreReapplied) {
    TestDatabase db;
    ScriptFolder scripts;
    scripts.write("LOADORDER", "schema/a.sql\nfunctions/f.sql\n");
    scripts.write("schema/a.sql", "CREATE TABLE kveth.t_c(x int);");
    scripts.write("functions/f.sql", "CREATE OR REPLACE FUNCTION kveth.f_c() RETURNS int LANGUAGE sql AS 'SELECT 1';");
    OwnerLogin login(superuserAccount());
    PgConnection conn(login.owner().conninfo(db.name()));
    DatabaseMigrator(scripts.path()).migrate(conn);

    scripts.write("functions/f.sql", "CREATE OR REPLACE FUNCTION kveth.f_c() RETURNS int LANGUAGE sql AS 'SELECT 2';");
    // The unchanged a.sql is not in the list, and the changed function is. CREATE OR REPLACE is
    // what lets its script run a second time.
    EXPECT_EQ(DatabaseMigrator(scripts.path()).migrate(conn), std::vector<std::string>{"functions/f.sql"});
    EXPECT_EQ(conn.scalar("SELECT kveth.f_c()"), "2");

    scripts.write("schema/a.sql", "CREATE TABLE kveth.t_c(x int, y int);");
    // Running the changed script again could not add column y to a table that exists, so the
    // change is refused rather than passed over.
    EXPECT_THROW(DatabaseMigrator(scripts.path()).migrate(conn), MigrationError);
}

TEST(DatabaseScripts, RunOnlyAsTheOwnerAndReadOnlyTheOwnersOwnRecord) {
    TestDatabase db;
    ScriptFolder scripts;
    scripts.write("LOADORDER", "schema/a.sql\n");
    scripts.write("schema/a.sql", "CREATE TABLE kveth.t_d(x int);");
    PgConnection superuser(db.superuserConninfo());
    // The superuser has every right needed, yet is refused. The last check of this test shows that
    // a.sql was still unapplied.
    EXPECT_THROW(DatabaseMigrator(scripts.path()).migrate(superuser), MigrationError);

    OwnerLogin login(superuserAccount());
    PgConnection conn(login.owner().conninfo(db.name()));
    // The first puts a view with the same name and rows in the record's place. The second would
    // hold even the table's owner to row policies once row security is on.
    const std::vector<std::string> impostors = {
        "ALTER TABLE zared4_meta.applied_script RENAME TO real_record; CREATE VIEW "
        "zared4_meta.applied_script "
        "AS SELECT * FROM zared4_meta.real_record",
        "ALTER TABLE zared4_meta.applied_script FORCE ROW LEVEL SECURITY",
    };
    for (const auto& impostor : impostors) {
        // Schema changes are transactional in PostgreSQL, so ROLLBACK brings the real record back
        // for the next case and for the final run.
        conn.exec("BEGIN");
        conn.exec(impostor);
        EXPECT_THROW(DatabaseMigrator(scripts.path()).unknownScripts(conn), MigrationError) << impostor;
        EXPECT_THROW(DatabaseMigrator(scripts.path()).migrate(conn), MigrationError) << impostor;
        conn.exec("ROLLBACK");
    }
    EXPECT_EQ(DatabaseMigrator(scripts.path()).migrate(conn), std::vector<std::string>{"schema/a.sql"});
}

TEST(DatabaseScripts, LoadOrderRefusesPathsOutsideTheFolder) {
    ScriptFolder scripts;
    // The path starts with the permitted schema/ and climbs out afterwards, so looking at its
    // beginning is not enough.
    scripts.write("LOADORDER", "schema/../../etc/passwd\n");
    EXPECT_THROW(DatabaseMigrator(scripts.path()).loadOrder(), MigrationError);
}

class ApplicationRole : public ::testing::Test {
protected:
    // Members are built in this order, and app needs the connection string of db.
    TestDatabase db;
    PgConnection app{db.appConninfo()};

    // 42501 is PostgreSQL's code for insufficient privilege. A statement failing for another
    // reason, such as a misspelt table, fails the test instead of passing as a refusal.
    void expectRefused(const std::string& sql) {
        try {
            app.exec(sql);
            ADD_FAILURE() << "allowed: " << sql;
        } catch (const PgError& e) {
            EXPECT_EQ(e.sqlState(), "42501") << sql << ": " << e.what();
        }
    }
};

TEST_F(ApplicationRole, HasDataRightsOnly) {
    for (const char* sql : {"CREATE TABLE kveth.x(a int)", "CREATE TABLE public.x(a int)",
                            "CREATE TABLE expdv.x(a int)", "CREATE SCHEMA y", "SELECT * FROM pg_authid",
                            "COPY (SELECT 1) TO PROGRAM 'true'", "SELECT * FROM zared4_meta.applied_script",
                            "DROP SEQUENCE kveth.g_id"})
        expectRefused(sql);
    EXPECT_NO_THROW(app.exec("CREATE TEMP TABLE scratch(a int) ON COMMIT DROP"));
    EXPECT_NO_THROW(app.exec("SELECT nextval('g_id')"));
    // The cast to text spells the value out as "false"; a plain boolean would arrive as "f".
    EXPECT_EQ(app.scalar("SELECT rolsuper::text FROM pg_roles WHERE rolname = current_user"), "false");
}
