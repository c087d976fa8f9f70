/*
 * Runs a real application server against a test database and checks both what a client receives
 * and what ends up in the tables. SetUp seeds two units with their users and starts a server for
 * the test, while the statement catalogue is made once for the suite. Clients log on over a
 * connection, send tables built on catalogue statements, and have refusals compared by text
 * through remoteError. A superuser connection looks at the database directly, past the server's
 * checks. The test of error texts stands apart and needs no server.
 */
#include "applicationserver.h"
#include "appserverconnection.h"
#include "dailylog.h"
#include "dataerror.h"
#include "passwordhasher.h"
#include "privatetempfolder.h"
#include "remoteerror.h"
#include "testappserver.h"
#include "twzmultiqueryclient.h"
#include "useradminclient.h"
#include "usererrortext.h"
#include "wireerror.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

// The server runs a statement when its text is in this catalogue. An @rid line ties the statement
// above it to reports the user needs a right to, and the @table lines name the tables a client may
// write, "admin" limiting one to administrators. reportFill has the same SQL as fillTemp, so its
// @rid line is what makes the two behave differently.
const char* kStatements = R"(
-- @name fillTemp: fill a temporary table for the request
SELECT kveth.test_fill(:pnam) as sl
-- @name readTemp: read the temporary table
SELECT ma, so_tien FROM tmp_fill ORDER BY ma
-- @name keepTemp: keep a temporary table beyond the request
CREATE TEMP TABLE tmp_kept AS SELECT 1 AS a
-- @name readKept: read the kept temporary table
SELECT a FROM tmp_kept
-- @name writeSysvar: write a system variable
INSERT INTO kveth.sysvar(ma_dv2, nam, varname, varvalue) VALUES (:pma_dv2, :pnam, :pname, :pvalue)
-- @name failOnPurpose: fail on purpose
SELECT 1 / 0
-- @name takeAMoment: take a moment
SELECT pg_sleep(0.5)
-- @name unitSysvars: system variables of the unit
SELECT * FROM kveth.sysvar WHERE ma_dv2 = :pma_dv2 AND nam = :pnam ORDER BY varname
-- @name unitUsers: users of the unit
SELECT * FROM kveth.users WHERE ma_dv2 = :pma_dv2 ORDER BY username
-- @name reportFill: a report function
-- @rid 150060,40060
SELECT kveth.test_fill(:pnam) as sl
-- @table kveth.sysvar
-- @table kveth.users admin
)";

class ApplicationServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { catalogue_ = new StatementCatalogue({kStatements}); }
    static void TearDownTestSuite() { delete catalogue_; }

    void SetUp() override {
        PgConnection admin(db_.superuserConninfo());
        // test_fill leaves three rows, A1 1000.50, A2 2001.00 and A3 3001.50, in a table that is
        // dropped at commit. Reading them therefore proves that the reading statement ran in the
        // same transaction.
        admin.exec(R"(
            INSERT INTO public.dmdv(ma_dv2, ten_cq1, ten_cq2) VALUES ('DV1', 'BỘ A', 'SỞ B'), ('DV2', 'BỘ C', 'SỞ D');
            CREATE FUNCTION kveth.test_fill(pnam integer) RETURNS integer LANGUAGE plpgsql AS $$
            BEGIN
                CREATE TEMP TABLE tmp_fill ON COMMIT DROP AS
                    SELECT 'A' || g AS ma, (g * 1000.5)::numeric(20,2) AS so_tien FROM generate_series(1, 3) g;
                RETURN pnam;
            END $$;)");
        // Both units have a user KT with the same password, so a test can show that rows and
        // rights are kept apart by unit and not by user name.
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, pwhash) VALUES "
                   "('DV1', 'KT', 'Nguyễn Văn Kế', 0, $1), ('DV2', 'KT', 'Trần Thị Toán', 0, $1)",
                   {PasswordHasher::hash("đúng")});
        // CU starts with an MD5 hash alone, which the test of legacy log-ons needs.
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, hmd5) VALUES ('DV1', 'CU', $1)",
                   {PasswordHasher::md5Hex("cũ")});
        app_ = std::make_unique<TestAppServer>(db_, catalogue_);
    }

    ApplicationServer& server() { return app_->server(); }
    ServerEndpoint endpoint() const { return app_->endpoint(); }
    std::unique_ptr<AppServerConnection> logOn(const std::string& unit = "DV1") {
        return app_->logOn(unit, "KT", "đúng");
    }

    // A table on the named statement of the test catalogue; a name it lacks goes out with no text.
    static std::unique_ptr<TWzKbmMemTable> table(const std::string& name, int tag = 0) {
        auto t = std::make_unique<TWzKbmMemTable>();
        const auto* known = catalogue_->find(name);
        t->SetStatement(name, known ? known->text : std::string());
        // In these tests tag 1 goes with statements that are executed and leave the table closed;
        // tag 0 goes with those whose rows are loaded.
        t->SetTag(tag);
        return t;
    }

    // Catches RemoteError alone, so a local or wire error still fails the test. Comparing with
    // "(no error)" by EXPECT_NE asks for a refusal without fixing its words, which suits messages
    // that come from the database.
    std::string remoteError(const std::function<void()>& f) {
        try {
            f();
        } catch (const RemoteError& e) {
            return e.what();
        }
        return "(no error)";
    }

    static inline StatementCatalogue* catalogue_ = nullptr;
    TestDatabase db_;
    std::unique_ptr<TestAppServer> app_;
};

} // namespace

TEST_F(ApplicationServerTest, HelloNeedsNoSessionButEverythingElseDoes) {
    // One connection serves both halves: hello is answered before a log-on, and the open that
    // follows is refused for want of a session.
    AppServerConnection c;
    c.connect(endpoint());
    auto hello = c.hello();
    EXPECT_EQ(hello.service, "KVE_QUERY");
    EXPECT_EQ(hello.version, "kbmMW_1.0");
    auto t = table("unitSysvars");
    EXPECT_EQ(remoteError([&] { c.open(*t); }), "Chưa đăng nhập hệ thống");
}

TEST_F(ApplicationServerTest, LogOnChecksUnitUserAndPasswordOnTheServer) {
    AppServerConnection c;
    c.connect(endpoint());
    // Each call has one thing wrong, so the message tells which check refused it. User names are
    // case-sensitive: "kt" is not found although KT exists. The refused attempts leave the
    // connection usable for the good log-on at the end.
    EXPECT_EQ(remoteError([&] { c.logon("XX", "KT", "đúng"); }), "Đơn vị XX không có");
    EXPECT_EQ(remoteError([&] { c.logon("DV1", "kt", "đúng"); }), "Người sử  dụng kt không có");
    EXPECT_EQ(remoteError([&] { c.logon("DV1", "KT", "sai"); }), "Mật khẩu không đúng");
    auto info = c.logon("DV1", "KT", "đúng");
    EXPECT_EQ(info.fullName, "Nguyễn Văn Kế");
    EXPECT_EQ(info.unitName, "SỞ B");
    EXPECT_FALSE(info.admin);
}

TEST_F(ApplicationServerTest, ALegacyMd5PasswordWorksOnceAndIsReplacedByArgon2id) {
    AppServerConnection c;
    c.connect(endpoint());
    // This log-on is checked against the MD5 hash and replaces it. The later ones run against the
    // Argon2id hash, which must accept the same password and still refuse another.
    c.logon("DV1", "CU", "cũ");
    PgConnection admin(db_.superuserConninfo());
    auto row =
        admin.exec("SELECT hmd5 IS NULL, pwhash LIKE '$argon2id$%' FROM kveth.users WHERE username = 'CU'");
    EXPECT_EQ(row.value(0, 0), "t");
    EXPECT_EQ(row.value(0, 1), "t");
    EXPECT_NO_THROW(c.logon("DV1", "CU", "cũ"));
    EXPECT_EQ(remoteError([&] { c.logon("DV1", "CU", "khác"); }), "Mật khẩu không đúng");
}

TEST_F(ApplicationServerTest, AFillingStatementsTemporaryTableIsReadInTheSameRequest) {
    auto c = logOn();
    auto fill = table("fillTemp", 1);
    fill->ParamByName("pnam").setValue(2025);
    auto read = table("readTemp");
    // Both tables travel in one request, in this order: the fill creates tmp_fill and the read
    // finds it.
    c->runTogether({fill.get(), read.get()});
    // The fill does select a value, yet its table stays closed because of tag 1.
    EXPECT_FALSE(fill->Active());
    ASSERT_EQ(read->RecordCount(), 3);
    read->Last();
    EXPECT_EQ(read->FieldByName("MA").asText(), "A3");
    // 3 times 1000.5 is 3001.5; the column's scale of 2 gives the text "3001.50". The field above
    // is found as "MA" although the column is called ma.
    EXPECT_EQ(read->FieldByName("so_tien").asDecimal().toString(), "3001.50");
    // The table went with the transaction.
    EXPECT_NE(remoteError([&] { c->open(*read); }), "(no error)");
}

TEST_F(ApplicationServerTest, AFailingStatementUndoesTheWholeRequest) {
    auto c = logOn();
    auto write = [](const char* name) {
        auto t = table("writeSysvar", 1);
        t->ParamByName("pnam").setValue(2025);
        t->ParamByName("pname").setValue(name);
        t->ParamByName("pvalue").setValue("x");
        return t;
    };
    auto a = write("A"), b = write("B");
    auto fail = table("failOnPurpose");
    // The two inserts stand before the failing statement, so they have run by the time it fails.
    // The count of 0 below shows that they were rolled back and not merely skipped.
    EXPECT_EQ(remoteError([&] { c->runTogether({a.get(), b.get(), fail.get()}); }), "division by zero");
    PgConnection admin(db_.superuserConninfo());
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM kveth.sysvar"), "0");
}

TEST_F(ApplicationServerTest, TheSessionsUnitIsBoundWhateverTheClientSends) {
    auto c = logOn();
    auto t = table("writeSysvar", 1);
    // The client asks for DV2 while its session belongs to DV1. The row must land in DV1, which
    // shows that the server puts its own value into pma_dv2.
    t->ParamByName("pma_dv2").setValue("DV2");
    t->ParamByName("pnam").setValue(2025);
    t->ParamByName("pname").setValue("TEN_KTT");
    t->ParamByName("pvalue").setValue("Lê Văn C");
    c->execute(*t);
    PgConnection admin(db_.superuserConninfo());
    EXPECT_EQ(admin.scalar("SELECT ma_dv2 FROM kveth.sysvar"), "DV1");
}

TEST_F(ApplicationServerTest, RefusesTextsOutsideTheCatalogueAndUnknownParameters) {
    auto c = logOn();
    auto evil = table("usersOfAllUnits");
    EXPECT_EQ(remoteError([&] { c->open(*evil); }),
              "Máy chủ từ chối câu lệnh không có trong danh mục câu lệnh của chương trình");
    // This statement is in the catalogue, so the refusal is about the added parameter: a name that
    // the statement does not use is an error and is not quietly ignored.
    auto t = table("readKept");
    t->Params().add("pkhac").setValue(1);
    EXPECT_EQ(remoteError([&] { c->open(*t); }), "Câu lệnh không có tham số pkhac");
}

TEST_F(ApplicationServerTest, PasswordColumnsNeverLeaveTheServer) {
    auto c = logOn();
    // The statement selects every column of kveth.users, hash columns included, so it is the
    // server that has to take them out. FindField gives -1 for a field that is not there.
    auto users = table("unitUsers");
    c->open(*users);
    // KT and CU of DV1; the KT of DV2 is not among them.
    EXPECT_EQ(users->RecordCount(), 2);
    EXPECT_EQ(users->FindField("pwhash"), -1);
    EXPECT_EQ(users->FindField("hmd5"), -1);
    EXPECT_GE(users->FindField("ho_ten"), 0);
}

TEST_F(ApplicationServerTest, ConcurrentSessionsNeverSeeEachOthersTemporaryTables) {
    auto a = logOn("DV1");
    auto b = logOn("DV2");
    // keepTemp creates its table without ON COMMIT DROP. The table would last as long as the
    // database connection unless the server clears it when the request is over.
    a->execute(*table("keepTemp", 1));
    std::string seenByB, seenByA;
    // B reads in a second thread while A reads here, so the two requests can overlap. Each thread
    // writes a string of its own, and both are compared after the join.
    std::thread other([&] { seenByB = remoteError([&] { b->open(*table("readKept")); }); });
    seenByA = remoteError([&] { a->open(*table("readKept")); });
    other.join();
    EXPECT_NE(seenByB, "(no error)");
    // Not even the same session: the connection came back to the pool clean.
    EXPECT_NE(seenByA, "(no error)");
}

TEST_F(ApplicationServerTest, AClientWithoutTheKeyCannotConnect) {
    AppServerConnection c;
    // The key is checked while connecting, so the failure is a WireError thrown by connect and not
    // a RemoteError from a request.
    try {
        c.connect({"127.0.0.1", server().port(), "khóa khác"});
        FAIL() << "connected without the key";
    } catch (const WireError& e) {
        EXPECT_EQ(e.kind(), WireError::Kind::WrongKey);
    }
}

TEST_F(ApplicationServerTest, ResolveWritesInsertsUpdatesAndDeletesInOneTransaction) {
    auto c = logOn();
    auto vars = table("unitSysvars");
    // The statement only reads. For writing, resolve also needs the target table and the key
    // fields by which an update or a delete finds its row.
    vars->SetTableName("kveth.sysvar");
    vars->SetKeyFields("ma_dv2;nam;varname");
    vars->ParamByName("pnam").setValue(2025);
    c->open(*vars);
    for (const char* name : {"A", "B"}) {
        vars->Append();
        vars->FieldByName("ma_dv2").setValue("DV1");
        vars->FieldByName("nam").setValue(2025);
        vars->FieldByName("varname").setValue(name);
        vars->FieldByName("varvalue").setValue("1");
        vars->Post();
    }
    c->resolve(*vars);
    // A successful resolve clears the pending changes, so the next one sends just what is changed
    // after it.
    EXPECT_FALSE(vars->UpdatesPending());

    // The statement orders by varname, so the first row is A, which is edited, and the next is B,
    // which is deleted. One resolve carries both, and "A=2" is all that remains.
    vars->First();
    vars->Edit();
    vars->FieldByName("varvalue").setValue("2");
    vars->Post();
    vars->Next();
    vars->Delete();
    c->resolve(*vars);
    PgConnection admin(db_.superuserConninfo());
    EXPECT_EQ(
        admin.scalar("SELECT string_agg(varname || '=' || varvalue, ',' ORDER BY varname) FROM kveth.sysvar"),
        "A=2");

    // Someone else removes A meanwhile: the update finds no row, and the insert beside it is undone too.
    admin.exec("DELETE FROM kveth.sysvar");
    // The client still holds A, though its row is gone from the database. The update of A must
    // fail as changed by someone else, and C, valid in itself, must not remain.
    vars->First();
    vars->Edit();
    vars->FieldByName("varvalue").setValue("3");
    vars->Post();
    vars->Append();
    vars->FieldByName("ma_dv2").setValue("DV1");
    vars->FieldByName("nam").setValue(2025);
    vars->FieldByName("varname").setValue("C");
    vars->Post();
    EXPECT_NE(remoteError([&] { c->resolve(*vars); }).find("đã bị người khác sửa hoặc xóa"),
              std::string::npos);
    // A failed resolve keeps the changes pending, so the client's entries are not lost with the
    // refused save.
    EXPECT_TRUE(vars->UpdatesPending());
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM kveth.sysvar"), "0");
}

TEST_F(ApplicationServerTest, ResolveRefusesOtherUnitsTablesOffTheListAndAdminTablesForUsers) {
    auto c = logOn();
    auto vars = table("unitSysvars");
    vars->SetTableName("kveth.sysvar");
    vars->SetKeyFields("ma_dv2;nam;varname");
    vars->ParamByName("pnam").setValue(2025);
    c->open(*vars);
    vars->Append();
    // Unlike a statement's pma_dv2, which is overwritten with the session's unit, a foreign unit
    // in a written row is refused.
    vars->FieldByName("ma_dv2").setValue("DV2");
    vars->FieldByName("nam").setValue(2025);
    vars->FieldByName("varname").setValue("X");
    vars->Post();
    EXPECT_EQ(remoteError([&] { c->resolve(*vars); }), "Không được ghi dữ liệu của đơn vị khác");

    // The pending row still carries DV2, yet the answer now names the table: the table is checked
    // before its rows. kveth.menud has no @table line in the catalogue.
    vars->SetTableName("kveth.menud");
    EXPECT_EQ(remoteError([&] { c->resolve(*vars); }), "Không được ghi vào bảng kveth.menud");

    // kveth.users is on the list, but marked "admin", and KT has useradmin 0. The refusal
    // therefore depends on the user and not on the table being unknown.
    auto users = table("unitUsers");
    users->SetTableName("kveth.users");
    users->SetKeyFields("ma_dv2;username");
    c->open(*users);
    users->First();
    users->Edit();
    users->FieldByName("useradmin").setValue(1);
    users->Post();
    EXPECT_EQ(remoteError([&] { c->resolve(*users); }),
              "Chỉ người quản trị hệ thống được ghi vào bảng kveth.users");
}

TEST_F(ApplicationServerTest, StopDrainsAndRefusesNewRequests) {
    auto c = logOn();
    // The session was opened before the stop, so this shows that an existing client is cut off
    // too. The kind of exception is left open, since the test asks only that the request fails.
    server().stop();
    EXPECT_FALSE(server().isRunning());
    EXPECT_ANY_THROW(c->open(*table("readKept")));
}

TEST_F(ApplicationServerTest, MultiQueryClientLoadsEachTableOrLeavesExecutedOnesClosed) {
    auto c = logOn();
    TWzMultiQueryClient client;
    auto fill = table("fillTemp", 1);
    fill->ParamByName("pnam").setValue(2025);
    auto read = table("readTemp");
    EXPECT_THROW(client.GetMultiQueryData({fill.get(), read.get()}), DataError); // no client yet
    // The client gets a plain pointer; the connection stays owned by c and must live as long as
    // the client is used.
    client.Client = c.get();
    // The fill has tag 1 and stays closed, while the read is loaded with the three rows made in
    // the same request.
    EXPECT_TRUE(client.GetMultiQueryData({fill.get(), read.get()}));
    EXPECT_FALSE(fill->Active());
    EXPECT_EQ(read->RecordCount(), 3);
    // A failing request touches no table.
    auto fail = table("failOnPurpose");
    // The fill and the read come before the failing statement, but their results are not handed
    // over. The read table keeps the three rows of the call before and is neither closed nor
    // emptied.
    EXPECT_THROW(client.GetMultiQueryData({fill.get(), read.get(), fail.get()}), RemoteError);
    EXPECT_EQ(read->RecordCount(), 3);
}

TEST_F(ApplicationServerTest, AnExpiredPasswordMustBeChangedBeforeAnythingElse) {
    PgConnection admin(db_.superuserConninfo());
    // The unit allows a password 30 days, and KT's was last changed 60 days ago, so it has
    // expired.
    admin.exec("INSERT INTO kveth.usercfg(ma_dv2, thoi_gianmk) VALUES ('DV1', 30)");
    admin.exec("UPDATE kveth.users SET ngay_doimk = now() - interval '60 days' WHERE username = 'KT'");
    AppServerConnection c;
    c.connect(endpoint());
    // An expired password does not stop the log-on itself, since the user needs a session to
    // change it. The flag tells the client, and the server refuses the open that follows.
    EXPECT_TRUE(c.logon("DV1", "KT", "đúng").mustChangePassword);
    auto vars = table("unitSysvars");
    EXPECT_EQ(remoteError([&] { c.open(*vars); }),
              "Mật khẩu đã hết hạn, hãy đổi mật khẩu trước khi làm việc tiếp");
    // The change lifts the block on the running session: the same connection opens the table
    // afterwards without a new log-on.
    UserAdminClient(c).changeOwnPassword("mới hơn");
    EXPECT_NO_THROW(c.open(*vars));
}

TEST_F(ApplicationServerTest, ASessionEndsWhenItOutlivesTheUnitsLimit) {
    PgConnection admin(db_.superuserConninfo());
    // The limit is in minutes: with 60, the session's end must lie more than 59 minutes ahead.
    admin.exec("INSERT INTO kveth.usercfg(ma_dv2, apptimeout) VALUES ('DV1', 60)");
    auto c = logOn();
    auto vars = table("unitSysvars");
    EXPECT_NO_THROW(c->open(*vars));
    ASSERT_EQ(server().sessions().size(), 1u);
    // Sixty minutes later:
    auto session = server().sessions().all().front();
    EXPECT_GT(session->expiresAt, ServerSession::Clock::now() + std::chrono::minutes(59));
    // Moving the end one second into the past takes the place of waiting. The session object is
    // shared with the server, so the change counts at the next request.
    session->expiresAt = ServerSession::Clock::now() - std::chrono::seconds(1);
    EXPECT_EQ(remoteError([&] { c->open(*vars); }),
              "Phiên làm việc đã hết thời gian cho phép, hãy đăng nhập lại");
    // The refused request also removes the session, so nothing of it is left to be used again.
    EXPECT_EQ(server().sessions().size(), 0u);
}

TEST(UserErrorText, PostgresRefusalsReadInVietnameseOnlyAndOurOwnTextsStay) {
    // The second argument is the SQLSTATE, the third the column where one is known. The code alone
    // does not always decide: 57014 covers both a timeout and a cancel, told apart by the message.
    // 23502 names the field when the column is given. 22012 has no text of its own and passes
    // through. The last two cases carry Vietnamese messages under 42501 and 23505, and these stay
    // as they are.
    struct Case {
        PgError error;
        std::string expected;
    } cases[] = {
        {PgError("duplicate key value violates unique constraint \"sysvar_pkey\"", "23505"),
         "Dữ liệu bị trùng: mã đã có"},
        {PgError("update or delete on table \"dmkhoi\" violates foreign key constraint \"x\"", "23503"),
         "Dữ liệu đang được dùng ở nơi khác hoặc tham chiếu tới mã không có"},
        {PgError("new row for relation \"t\" violates check constraint \"c\"", "23514"),
         "Giá trị không hợp lệ"},
        {PgError("null value in column \"ten_hieu\" violates not-null constraint", "23502", "ten_hieu"),
         "Chưa nhập giá trị cho trường ten_hieu"},
        {PgError("null value in column violates not-null constraint", "23502"), "Chưa nhập giá trị"},
        {PgError("value too long for type character varying(30)", "22001"),
         "Giá trị quá dài so với trường dữ liệu"},
        {PgError("value \"99999999999\" is out of range for type integer", "22003"),
         "Số quá lớn so với trường dữ liệu"},
        {PgError("invalid input syntax for type integer: \"x\"", "22P02"), "Giá trị không đúng kiểu dữ liệu"},
        {PgError("invalid input syntax for type numeric: \"một\"", "22P02"),
         "Giá trị không đúng kiểu dữ liệu"},
        {PgError("invalid input syntax for type date: \"x\"", "22007"), "Ngày tháng không hợp lệ"},
        {PgError("date/time field value out of range: \"2025-13-01\"", "22008"), "Ngày tháng không hợp lệ"},
        {PgError("permission denied for table users", "42501"), "Không có quyền thực hiện thao tác này"},
        {PgError("canceling statement due to statement timeout", "57014"),
         "Câu lệnh chạy quá thời gian cho phép, đã dừng"},
        {PgError("canceling statement due to user request", "57014"), "Đã dừng"},
        {PgError("terminating connection due to administrator command", "57P01"),
         "Mất kết nối đến cơ sở dữ liệu, hãy thử lại sau ít phút"},
        {PgError("division by zero", "22012"), "division by zero"},
        {PgError("Không có quyền sử dụng chức năng này", "42501"), "Không có quyền sử dụng chức năng này"},
        {PgError("Người sử dụng \"KT\" đã có", "23505"), "Người sử dụng \"KT\" đã có"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(userErrorText(c.error), c.expected) << c.error.what();
}

TEST_F(ApplicationServerTest, RefusedSavesReachTheUserInVietnameseAndTheLogInPostgresOwnWords) {
    PrivateTempFolder program;
    // The log is one object for the whole process. It is pointed at a temporary folder before the
    // log-on and switched off again further down, so that other tests do not write to it.
    DailyLog::instance().switchOn(program.file("zared4-server"));
    auto c = logOn();
    auto write = table("writeSysvar", 1);
    write->ParamByName("pnam").setValue(2025);
    write->ParamByName("pname").setValue("KTT");
    // The first insert succeeds. The same table sent once more repeats the key of unit, year and
    // name, which gives the duplicate.
    c->execute(*write);
    const std::string duplicate = remoteError([&] { c->execute(*write); });
    // Given as text because the value exceeds the largest 32-bit integer, 2147483647. The database
    // has to be the one that refuses it.
    write->ParamByName("pnam").setValue(std::string("99999999999"));
    const std::string outOfRange = remoteError([&] { c->execute(*write); });
    auto vars = table("unitSysvars");
    vars->SetTableName("kveth.sysvar");
    vars->SetKeyFields("ma_dv2;nam;varname");
    vars->ParamByName("pnam").setValue(2025);
    c->open(*vars);
    vars->Append();
    vars->FieldByName("nam").setValue(2025);
    // 31 characters against a column of 30, one too many. This failure comes by way of resolve,
    // while the two before came from execute, so both ways of writing are covered.
    vars->FieldByName("varname").setValue(std::string(31, 'X'));
    vars->Post();
    const std::string tooLong = remoteError([&] { c->resolve(*vars); });
    // Read after the third refusal, when the log must hold the messages of all three.
    std::ifstream in(DailyLog::instance().currentFile());
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DailyLog::instance().switchOff();

    EXPECT_EQ(duplicate, "Dữ liệu bị trùng: mã đã có");
    EXPECT_EQ(outOfRange, "Số quá lớn so với trường dữ liệu");
    EXPECT_EQ(tooLong, "Giá trị quá dài so với trường dữ liệu");
    // The user's texts leave out constraint names and values, so the log is where the cause can
    // still be found.
    for (const char* english : {"duplicate key value violates unique constraint \"sysvar_pkey\"",
                                "value \"99999999999\" is out of range for type integer",
                                "value too long for type character varying(30)"})
        EXPECT_NE(log.find(english), std::string::npos) << english << " is not in the log:\n" << log;
}

TEST_F(ApplicationServerTest, AConnectionBusyDuringANewLogOnNeverServesTheNewSession) {
    auto c = logOn("DV1");
    // The statement sleeps for half a second and the new log-on comes after about 100
    // milliseconds, so the connection used by this thread is still busy at that moment.
    std::thread busy([&] { c->execute(*table("takeAMoment", 1)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    c->logon("DV2", "KT", "đúng");
    // The slow request ends before the writes begin, so whatever it was using could be taken up
    // again by them.
    busy.join();
    // Several writes give a leftover connection of the DV1 session a chance to be picked. If one
    // were, the units read below would be "DV1,DV2".
    for (const char* name : {"A", "B", "C"}) {
        auto t = table("writeSysvar", 1);
        t->ParamByName("pnam").setValue(2025);
        t->ParamByName("pname").setValue(name);
        c->execute(*t);
    }
    PgConnection admin(db_.superuserConninfo());
    EXPECT_EQ(admin.scalar("SELECT string_agg(DISTINCT ma_dv2, ',') FROM kveth.sysvar"), "DV2");
}

TEST_F(ApplicationServerTest, ANewRowWithoutAUnitBelongsToTheSessionsUnit) {
    auto c = logOn();
    auto vars = table("unitSysvars");
    vars->SetTableName("kveth.sysvar");
    vars->SetKeyFields("ma_dv2;nam;varname");
    vars->ParamByName("pnam").setValue(2025);
    c->open(*vars);
    // ma_dv2 is left unset although it is part of the key. The server fills in the session's unit
    // when it writes the row.
    vars->Append();
    vars->FieldByName("nam").setValue(2025);
    vars->FieldByName("varname").setValue("TEN_KTT");
    vars->Post();
    c->resolve(*vars);
    // The unit also comes back into the client's row, so its key is complete for a later update or
    // delete.
    EXPECT_EQ(vars->FieldByName("ma_dv2").asText(), "DV1");
    PgConnection admin(db_.superuserConninfo());
    EXPECT_EQ(admin.scalar("SELECT ma_dv2 FROM kveth.sysvar"), "DV1");
}

TEST_F(ApplicationServerTest, AReportFunctionRunsOnlyWithTheRightToOneOfItsReports) {
    PgConnection admin(db_.superuserConninfo());
    // QT is an administrator and gets no row in kveth.ubaocao, so the last check shows that the
    // administrator flag alone is enough.
    admin.exec("INSERT INTO kveth.users(ma_dv2, username, useradmin, pwhash) VALUES ('DV1', 'QT', 1, $1)",
               {PasswordHasher::hash("đúng")});
    // Sends the report's fill and the reading of its table in one request. "(no error)" means that
    // the function was allowed and that its table could be read as well.
    auto run = [&](AppServerConnection& c) {
        return remoteError([&] {
            auto fill = table("reportFill", 1);
            fill->ParamByName("pnam").setValue(2025);
            auto read = table("readTemp");
            TWzMultiQueryClient client;
            client.Client = &c;
            client.GetMultiQueryData({fill.get(), read.get()});
        });
    };
    auto user = logOn();
    EXPECT_EQ(run(*user), "Người sử dụng không có quyền xem báo cáo này");
    // A right of the same user name in another unit does not count.
    admin.exec("INSERT INTO kveth.ubaocao(ma_dv2, username, rid) VALUES ('DV2', 'KT', 40060)");
    EXPECT_EQ(run(*user), "Người sử dụng không có quyền xem báo cáo này");
    // The statement lists reports 150060 and 40060, and a right to one of them is enough. The
    // session was opened before this row existed, so the right counts at the next request without
    // a new log-on.
    admin.exec("INSERT INTO kveth.ubaocao(ma_dv2, username, rid) VALUES ('DV1', 'KT', 40060)");
    EXPECT_EQ(run(*user), "(no error)");
    EXPECT_EQ(run(*app_->logOn("DV1", "QT", "đúng")), "(no error)") << "administrators need no row";
}
