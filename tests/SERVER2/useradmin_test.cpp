/*
 * Runs user, group, rights and password administration against an application server and a
 * PostgreSQL database, and checks the outcome on both sides. The fixture seeds two units through a
 * superuser connection, starts the server, and lets tests log on as an administrator, an ordinary
 * user or a developer. Requests go over the wire, mostly through UserAdminClient; the tests then
 * compare the exact error text and read the tables back with superuser SQL, past the server under
 * test. One test needs no database and checks the password rules alone.
 */
#include "applicationserver.h"
#include "appserverconnection.h"
#include "logonservice.h"
#include "passwordhasher.h"
#include "remoteerror.h"
#include "testappserver.h"
#include "useradminclient.h"
#include "useradminpolicy.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ServerMessages;

namespace {

constexpr const char* kAdminPassword = "Quản-trị1";
constexpr const char* kUserPassword = "đúng";
// Refusals are compared as whole strings, so a change of wording, accent or spacing in the server
// or the database functions breaks these tests too.
constexpr const char* kNoRight = "Không có quyền sử dụng chức năng này";
constexpr const char* kCannotEdit = "Không sửa được người sử dụng này";

// The catalogue finds this query by the name unitUsers, which the RESOLVE test uses to load the
// users of the unit into a memory table.
const char* kStatements = R"(
-- @name unitUsers: users of the unit
SELECT * FROM kveth.users WHERE ma_dv2 = :pma_dv2 ORDER BY username
-- @table kveth.users admin
)";

// Unit DV1: administrator ADMIN, ordinary KT, developer DEV, group KETOAN with NV1 and NV2 (and their
// rights), the built-in group QUANTRI, group PHATTRIEN holding the developer DEVG. Unit DV2: ADMIN2.
class UserAdminTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the two passwords are hashed once and the same hash
    // strings are reused for the seeded accounts. Tests can therefore compare pwhash with
    // adminHash_ or userHash_ to prove that a password was left alone.
    static void SetUpTestSuite() {
        catalogue_ = new StatementCatalogue({kStatements});
        adminHash_ = PasswordHasher::hash(kAdminPassword);
        userHash_ = PasswordHasher::hash(kUserPassword);
    }
    static void TearDownTestSuite() { delete catalogue_; }

    void SetUp() override {
        // Later assertions depend on these rows. KT's menu caption 'giữ nguyên' differs from the
        // catalogue's 'Hệ thống', so a rewritten row would show. NV1 holds a menu row, NV2 a
        // report row and KETOAN a group menu row, which gives a group deletion something to remove
        // in each table. There is no usercfg row, so tests start without a stored policy.
        sql(R"(
            INSERT INTO public.dmdv(ma_dv2, ten_cq1, ten_cq2) VALUES ('DV1', 'BỘ A', 'SỞ B'), ('DV2', 'BỘ C', 'SỞ D');
            INSERT INTO kveth.usergroups(ma_dv2, ma_hieu, ten_hieu, isadmin, ug_sys) VALUES
                ('DV1', 'KETOAN', 'Kế toán', 0, 0), ('DV1', 'QUANTRI', 'Quản trị', 1, 1),
                ('DV1', 'PHATTRIEN', 'Phát triển', 0, 0);
            INSERT INTO kveth.menud(id, pid, caption, mnname, mnname0) VALUES
                (900000, NULL, 'Hệ thống', 'mnHeThong', NULL),
                (901000, 900000, 'Người sử dụng', 'mnNSD', 'mnHeThong'),
                (902000, 900000, 'Nhóm người sử dụng', 'mnNhom', 'mnHeThong');
            INSERT INTO kveth.baocao(rid, pid, rname, used, dv) VALUES
                (1, 10, 'Báo cáo tình hình tài chính', 1, 1), (2, 10, 'Báo cáo kết quả hoạt động', 1, 2);
            INSERT INTO kveth.umenu(ma_dv2, username, id, pid, caption, enabled) VALUES
                ('DV1', 'KT', 900000, NULL, 'giữ nguyên', 1), ('DV1', 'NV1', 900000, NULL, 'Hệ thống', 1);
            INSERT INTO kveth.ubaocao(ma_dv2, username, rid, rname, enabled) VALUES ('DV1', 'NV2', 1, 'x', 1);
            INSERT INTO kveth.ugmenu(ma_dv2, usergname, id, caption, enabled) VALUES ('DV1', 'KETOAN', 900000, 'x', 1);
        )");
        // The flag defaults to "1", so this sets useradmin = 1; KT, NV1 and NV2 pass "0" to stay
        // ordinary users.
        addUser("DV1", "ADMIN", "Quản Trị Viên", "useradmin", adminHash_);
        addUser("DV1", "KT", "Nguyễn Văn Kế", "useradmin", userHash_, "0");
        addUser("DV1", "DEV", "Người phát triển", "dev", userHash_);
        addUser("DV1", "NV1", "Nhân viên 1", "useradmin", userHash_, "0", "KETOAN");
        addUser("DV1", "NV2", "Nhân viên 2", "useradmin", userHash_, "0", "KETOAN");
        addUser("DV1", "DEVG", "Phát triển trong nhóm", "dev", userHash_, "1", "PHATTRIEN");
        addUser("DV2", "ADMIN2", "Quản trị đơn vị 2", "useradmin", adminHash_);

        app_ = std::make_unique<TestAppServer>(db_, catalogue_);
    }

    void sql(const std::string& text, const std::vector<std::optional<std::string>>& params = {}) {
        superuser_.exec(text, params);
    }
    // SQL NULL comes back as "(null)", which keeps it apart from an empty string. string_agg over
    // no rows gives NULL, so an empty list also reads "(null)".
    std::string scalar(const std::string& text, const std::vector<std::optional<std::string>>& params = {}) {
        return superuser_.scalar(text, params).value_or("(null)");
    }

    // flagColumn is pasted into the statement because a column name cannot be a bound parameter,
    // so pass only a literal such as useradmin or dev. ngay_doimk is set to now(), so seeded
    // passwords are fresh until a test moves the date back.
    void addUser(const std::string& unit, const std::string& name, const std::string& fullName,
                 const std::string& flagColumn, const std::string& hash, const std::string& flag = "1",
                 const std::optional<std::string>& group = std::nullopt) {
        sql("INSERT INTO kveth.users(ma_dv2, username, ho_ten, " + flagColumn +
                ", pwhash, usergroup, ngay_doimk) VALUES ($1, $2, $3, $4, $5, $6, now())",
            {unit, name, fullName, flag, hash, group});
    }

    // A refused log-on surfaces as an exception, which is why tests can wrap this call in
    // EXPECT_NO_THROW to prove that a new password works.
    std::unique_ptr<AppServerConnection> logOn(const std::string& user, const std::string& password,
                                               const std::string& unit = "DV1") {
        return app_->logOn(unit, user, password);
    }

    // Uses a connection of its own and returns what the server says about the session, such as
    // admin or mustChangePassword. The unit is fixed to DV1.
    SessionInfo logOnInfo(const std::string& user, const std::string& password) {
        AppServerConnection c;
        c.connect(app_->endpoint());
        return c.logon("DV1", user, password);
    }

    // Turns a refusal into its message so that it can be compared with EXPECT_EQ. Only RemoteError
    // is caught: any other exception escapes and fails the test instead of passing for a refusal.
    // "(no error)" means the call went through.
    static std::string remoteError(const std::function<void()>& f) {
        try {
            f();
        } catch (const RemoteError& e) {
            return e.what();
        }
        return "(no error)";
    }

    // The assignments are pasted in as SQL, for example "so_lanmk = 3". The INSERT comes first
    // because the seed has no usercfg row and the UPDATE alone would match nothing. It writes
    // straight to the table, without going through savePolicy.
    void setPolicy(const std::string& assignments) {
        sql("INSERT INTO kveth.usercfg(ma_dv2) VALUES ('DV1'); UPDATE kveth.usercfg SET " + assignments +
            " WHERE ma_dv2 = 'DV1'");
    }

    // Gives the names of unit DV1 as one sorted, comma-separated string, so a single comparison
    // shows both missing and unexpected accounts.
    std::string users() {
        return scalar(
            "SELECT string_agg(username, ',' ORDER BY username) FROM kveth.users WHERE ma_dv2 = 'DV1'");
    }

    // Shared by the whole suite: filled in SetUpTestSuite and only read by the tests.
    static inline StatementCatalogue* catalogue_ = nullptr;
    static inline std::string adminHash_;
    static inline std::string userHash_;
    // Declaration order matters. superuser_ takes its connection string from db_, so db_ must be
    // built first; destruction runs in reverse, so the server goes first, then the connection,
    // then the database. GoogleTest creates a new fixture object for each test, so these members
    // are never shared between tests.
    TestDatabase db_;
    PgConnection superuser_{db_.superuserConninfo()};
    std::unique_ptr<TestAppServer> app_;
};

} // namespace

// Sends encoded payloads straight through call(), bypassing UserAdminClient, so the refusals have
// to come from the server side and not from a check in the client.
TEST_F(UserAdminTest, AnOrdinaryUserIsRefusedEveryChangeEvenByHandMadeRequests) {
    auto c = logOn("KT", kUserPassword);
    // A fingerprint of five tables: each row is cast to text, sorted and hashed together. Sorting
    // makes the result independent of row order, so the same query after the refused requests must
    // give the same md5 unless some row changed.
    auto before = scalar(
        "SELECT md5(string_agg(t::text, '|' ORDER BY t::text)) FROM (SELECT u::text AS t FROM kveth.users u"
        " UNION ALL SELECT g::text FROM kveth.usergroups g UNION ALL SELECT m::text FROM kveth.umenu m"
        " UNION ALL SELECT r::text FROM kveth.ugmenu r UNION ALL SELECT b::text FROM kveth.ubaocao b) x");
    struct Case {
        WireOp op;
        Bytes payload;
        const char* expected;
    };
    // In the save requests the first name is the existing record and an empty one means a new
    // record. The four UserSave cases are creating a user, editing somebody else, making himself
    // administrator and renaming himself. Only editing somebody else gets kCannotEdit; the rest
    // get kNoRight.
    const std::vector<Case> cases = {
        {WireOp::UserSave, encode(UserSaveRequest{"", "MOI", "Người mới", false, "Mới-12345"}), kNoRight},
        {WireOp::UserSave, encode(UserSaveRequest{"NV1", "NV1", "Đổi tên", false, ""}), kCannotEdit},
        {WireOp::UserSave, encode(UserSaveRequest{"KT", "KT", "Nguyễn Văn Kế", true, ""}), kNoRight},
        {WireOp::UserSave, encode(UserSaveRequest{"KT", "KT2", "Nguyễn Văn Kế", false, ""}), kNoRight},
        {WireOp::UserDelete, encode(NameRequest{"NV1"}), kNoRight},
        {WireOp::PasswordSet, encode(PasswordRequest{"ADMIN", "Chiếm-quyền1"}), kNoRight},
        {WireOp::GroupSave, encode(GroupSaveRequest{"", "MOI", "Nhóm mới", true}), kNoRight},
        {WireOp::GroupSave, encode(GroupSaveRequest{"KETOAN", "KETOAN", "Đổi", true}), kNoRight},
        {WireOp::GroupDelete, encode(NameRequest{"KETOAN"}), kNoRight},
        {WireOp::RightsSave, encode(RightsSaveRequest{RightsKind::UserMenu, "KT", {901000}, {}}), kNoRight},
        {WireOp::RightsSave, encode(RightsSaveRequest{RightsKind::GroupReports, "KETOAN", {1}, {}}),
         kNoRight},
        {WireOp::PolicySave, encode(PasswordPolicy{}), kNoRight},
    };
    for (const auto& k : cases)
        EXPECT_EQ(remoteError([&] { c->call(k.op, toString(k.payload), UserAdminClient::kTimeout); }),
                  k.expected)
            << wireOpName(k.op);
    EXPECT_EQ(
        scalar(
            "SELECT md5(string_agg(t::text, '|' ORDER BY t::text)) FROM (SELECT u::text AS t FROM "
            "kveth.users u"
            " UNION ALL SELECT g::text FROM kveth.usergroups g UNION ALL SELECT m::text FROM kveth.umenu m"
            " UNION ALL SELECT r::text FROM kveth.ugmenu r UNION ALL SELECT b::text FROM kveth.ubaocao b) x"),
        before);

    // What is left to him: his own full name and password, and reading the policy.
    UserAdminClient admin(*c);
    // The blanks around the name are there on purpose: the stored value must come back trimmed.
    admin.saveUser({"KT", "KT", "  Nguyễn Văn Kế Toán ", false, ""});
    EXPECT_EQ(scalar("SELECT ho_ten FROM kveth.users WHERE username = 'KT'"), "Nguyễn Văn Kế Toán");
    // Trimmed in the same way, so the log-on below succeeds with the password without its outer
    // blanks.
    admin.changeOwnPassword(" Mật-khẩu-mới ");
    EXPECT_NO_THROW(logOn("KT", "Mật-khẩu-mới"));
    // No policy has been stored for DV1 in this test, so the minimum length of 1 is what applies
    // without one.
    EXPECT_EQ(admin.policy().minLength, 1);
}

// Checks the database's own barrier, below the server: the role the application connects with can
// read the users table but holds no write privilege on any of the seven account tables. Changes
// have to go through database functions, which check the acting user themselves.
TEST_F(UserAdminTest, TheApplicationRoleCannotWriteTheAccountTablesDirectly) {
    PgConnection app(db_.appConninfo());
    for (const char* table : {"users", "usergroups", "umenu", "ugmenu", "ubaocao", "ugbaocao", "usercfg"})
        for (const char* privilege : {"INSERT", "UPDATE", "DELETE", "TRUNCATE"})
            EXPECT_EQ(app.scalar("SELECT has_table_privilege('kveth.' || $1, $2)", {table, privilege}), "f")
                << table << " " << privilege;
    EXPECT_EQ(app.scalar("SELECT has_table_privilege('kveth.users', 'SELECT')"), "t");
    EXPECT_THROW(app.exec("UPDATE kveth.users SET useradmin = 1 WHERE username = 'KT'"), PgError);

    // The functions themselves check the acting user, whoever calls them.
    try {
        // The second argument is the acting user. KT is not an administrator, so the function
        // raises the same text that clients see.
        app.exec("SELECT kveth.puser_delete('DV1', 'KT', 'NV1')");
        ADD_FAILURE() << "an ordinary user deleted another";
    } catch (const PgError& e) {
        EXPECT_STREQ(e.what(), kNoRight);
    }

    // Even an administrator's RESOLVE of the users table stops at the database.
    auto c = logOn("ADMIN", kAdminPassword);
    // Edits a loaded row in memory and sends it back with resolve, the generic way of saving a
    // table. The message is not pinned down, only that there is one, and the flag is then read
    // back to show that nothing was written.
    TWzKbmMemTable t;
    t.SetStatement("unitUsers", catalogue_->text("unitUsers"));
    t.SetTableName("kveth.users");
    t.SetKeyFields("ma_dv2;username");
    c->open(t);
    ASSERT_TRUE(t.Locate("username", {Value("KT")}));
    t.Edit();
    t.FieldByName("useradmin").setValue(1);
    t.Post();
    EXPECT_NE(remoteError([&] { c->resolve(t); }), "(no error)");
    EXPECT_EQ(scalar("SELECT useradmin FROM kveth.users WHERE username = 'KT'"), "0");
}

TEST_F(UserAdminTest, AnAdministratorManagesUsersOfHisOwnUnitOnly) {
    auto c = logOn("ADMIN", kAdminPassword);
    UserAdminClient admin(*c);
    // Each of these four calls breaks one rule and keeps the other fields valid, so the message
    // shows which check answered. A name, full name or password made only of blanks counts as
    // missing.
    EXPECT_EQ(remoteError([&] {
                  admin.saveUser({"", "  ", "Ai đó", false, "Mới-12345"});
              }),
              "Chưa vào tên đăng nhập");
    EXPECT_EQ(remoteError([&] {
                  admin.saveUser({"", "MOI", " ", false, "Mới-12345"});
              }),
              "Chưa nhập họ và tên");
    EXPECT_EQ(remoteError([&] {
                  admin.saveUser({"", "MOI", "Người mới", false, "   "});
              }),
              "Chưa nhập mật khẩu");
    EXPECT_EQ(remoteError([&] {
                  admin.saveUser({"", "KT", "Trùng tên", false, "Mới-12345"});
              }),
              "Người sử dụng KT đã có");

    // Rights left behind under a name must not pass to a new user of that name.
    sql("INSERT INTO kveth.umenu(ma_dv2, username, id, enabled) VALUES ('DV1', 'MOI', 902000, 1)");
    // The name and password carry outer blanks, yet the row is found as 'MOI' and the log-on uses
    // the trimmed password. The returned id must equal the stored userid.
    auto id = admin.saveUser({"", " MOI ", "Người mới", true, " Mới-12345 "});
    // The password may appear only as an argon2id hash in pwhash: userpass stays empty and hmd5
    // stays NULL. The new account is an administrator as requested, is not a developer and is not
    // locked.
    auto row = superuser_.exec(
        "SELECT userid, ho_ten, useradmin, dev, userpass, hmd5 IS NULL, pwhash LIKE '$argon2id$%',"
        " khoa FROM kveth.users WHERE ma_dv2 = 'DV1' AND username = 'MOI'");
    ASSERT_EQ(row.rows(), 1);
    EXPECT_EQ(row.value(0, 0), std::to_string(id));
    EXPECT_EQ(row.value(0, 1), "Người mới");
    EXPECT_EQ(row.value(0, 2), "1");
    EXPECT_EQ(row.value(0, 3), "0");
    EXPECT_EQ(row.value(0, 4), "");
    EXPECT_EQ(row.value(0, 5), "t");
    EXPECT_EQ(row.value(0, 6), "t");
    EXPECT_EQ(row.value(0, 7), "f");
    EXPECT_EQ(scalar("SELECT count(*) FROM kveth.umenu WHERE username = 'MOI'"), "0");
    EXPECT_TRUE(logOnInfo("MOI", "Mới-12345").admin);

    // Without a password the stored one stays; a rename takes the user's rights along.
    auto hash = scalar("SELECT pwhash FROM kveth.users WHERE username = 'NV1'");
    auto renamed = admin.saveUser({"NV1", "NV9", "Nhân viên chín", false, ""});
    EXPECT_EQ(std::to_string(renamed), scalar("SELECT userid FROM kveth.users WHERE username = 'NV9'"));
    EXPECT_EQ(scalar("SELECT pwhash FROM kveth.users WHERE username = 'NV9'"), hash);
    // NV1 was the only NV user seeded with this menu item, so the answer "NV9" proves that the row
    // moved with the rename and that no copy stayed under the old name.
    EXPECT_EQ(
        scalar("SELECT string_agg(username, ',') FROM kveth.umenu WHERE id = 900000 AND username LIKE 'NV%'"),
        "NV9");
    EXPECT_EQ(remoteError([&] {
                  admin.saveUser({"ADMIN", "ADMIN1", "Quản Trị Viên", true, ""});
              }),
              "Không đổi được tên đăng nhập của người đang sử dụng chương trình");

    // Deleting takes the user's rights too; another unit's user is out of reach.
    admin.deleteUser("NV9");
    EXPECT_EQ(scalar("SELECT count(*) FROM kveth.umenu WHERE username = 'NV9'"), "0");
    // The message really holds two blanks between "sử" and "dụng"; the comparison is exact, so
    // keep them. An account of another unit is reported as not existing, not as forbidden.
    EXPECT_EQ(remoteError([&] { admin.deleteUser("ADMIN2"); }), "Người sử  dụng ADMIN2 không có");
    EXPECT_EQ(remoteError([&] { admin.setPassword("ADMIN2", "Chiếm-quyền1"); }),
              "Người sử  dụng ADMIN2 không có");
    EXPECT_EQ(scalar("SELECT pwhash FROM kveth.users WHERE ma_dv2 = 'DV2'"), adminHash_);
    // NV1 became NV9 and was deleted, and MOI was added; the other accounts of the unit are as
    // seeded.
    EXPECT_EQ(users(), "ADMIN,DEV,DEVG,KT,MOI,NV2");
}

// Even an administrator is refused all four kinds of change on an account with the dev flag:
// editing, setting a password, deleting and granting rights.
TEST_F(UserAdminTest, NobodyEditsOrDeletesADevelopersAccount) {
    auto c = logOn("ADMIN", kAdminPassword);
    UserAdminClient admin(*c);
    EXPECT_EQ(remoteError([&] { admin.saveUser({"DEV", "DEV", "Đổi tên", false, ""}); }), kCannotEdit);
    EXPECT_EQ(remoteError([&] { admin.setPassword("DEV", "Mới-12345"); }), kCannotEdit);
    EXPECT_EQ(remoteError([&] { admin.deleteUser("DEV"); }), "Không xóa được người sử dụng này");
    EXPECT_EQ(remoteError([&] { admin.saveRights(RightsKind::UserMenu, "DEV", {}, {901000}); }), kCannotEdit);
    EXPECT_EQ(
        scalar("SELECT pwhash = $1 AND ho_ten = 'Người phát triển' FROM kveth.users WHERE username = 'DEV'",
               {userHash_}),
        "t");
    // The developer himself may still change his own password.
    auto devConnection = logOn("DEV", kUserPassword);
    UserAdminClient(*devConnection).changeOwnPassword("Mới-12345");
    EXPECT_NO_THROW(logOn("DEV", "Mới-12345"));
}

TEST_F(UserAdminTest, DeletingAGroupTakesItsUsersAndRightsInOneTransaction) {
    // The flag chooses the wording that warns about the group's users. The \r is the line break
    // inside the message, and the blank after the question mark belongs to the first text only.
    EXPECT_EQ(UserAdminClient::groupDeleteQuestion("KETOAN", true),
              "Toàn bộ người sử dụng thuộc nhóm KETOAN sẽ bị xóa\rCó chắc chắn xóa không? ");
    EXPECT_EQ(UserAdminClient::groupDeleteQuestion("KETOAN", false), "Có chắc chắn xóa không?");

    auto c = logOn("ADMIN", kAdminPassword);
    UserAdminClient admin(*c);
    // QUANTRI is refused as a built-in group (ug_sys = 1), PHATTRIEN because its member DEVG is a
    // developer. The count of 3 afterwards shows that neither attempt removed a group.
    EXPECT_EQ(remoteError([&] { admin.deleteGroup("QUANTRI"); }), "Không xóa được nhóm NSD này");
    EXPECT_EQ(remoteError([&] { admin.deleteGroup("PHATTRIEN"); }),
              "Không xóa được nhóm NSD này: nhóm có tài khoản của người phát triển");
    EXPECT_EQ(scalar("SELECT count(*) FROM kveth.usergroups"), "3");

    // The result is the number of users deleted with the group, here NV1 and NV2.
    EXPECT_EQ(admin.deleteGroup("KETOAN"), 2u);
    EXPECT_EQ(users(), "ADMIN,DEV,DEVG,KT");
    EXPECT_EQ(scalar("SELECT string_agg(ma_hieu, ',' ORDER BY ma_hieu) FROM kveth.usergroups"),
              "PHATTRIEN,QUANTRI");
    // Counts cannot be negative, so a sum of 0 means that all three are 0. The seed makes it 1 + 1
    // + 1 = 3 before the deletion.
    EXPECT_EQ(scalar("SELECT (SELECT count(*) FROM kveth.umenu WHERE username LIKE 'NV%') +"
                     " (SELECT count(*) FROM kveth.ubaocao) + (SELECT count(*) FROM kveth.ugmenu)"),
              "0");

    // Atomic: a failure half-way leaves the group and all its users.
    admin.saveGroup({"", " KHO ", "Thủ kho", false});
    sql("INSERT INTO kveth.users(ma_dv2, username, usergroup) VALUES ('DV1', 'TK1', 'KHO'), ('DV1', 'TK2', "
        "'KHO')");
    // This trigger makes the deletion of the group row itself fail. If the function has already
    // removed TK1 and TK2 by then, the rollback must bring them back, which the list of users
    // below confirms. The trigger's text also has to reach the client unchanged.
    sql(R"(CREATE FUNCTION kveth.test_refuse() RETURNS trigger LANGUAGE plpgsql AS $$
           BEGIN RAISE EXCEPTION 'không cho xóa'; END $$;
           CREATE TRIGGER test_refuse BEFORE DELETE ON kveth.usergroups FOR EACH ROW EXECUTE FUNCTION kveth.test_refuse();)");
    EXPECT_EQ(remoteError([&] { admin.deleteGroup("KHO"); }), "không cho xóa");
    EXPECT_EQ(users(), "ADMIN,DEV,DEVG,KT,TK1,TK2");
}

TEST_F(UserAdminTest, AGroupRenameCarriesItsUsersAndRights) {
    auto c = logOn("ADMIN", kAdminPassword);
    UserAdminClient admin(*c);
    EXPECT_EQ(remoteError([&] {
                  admin.saveGroup({"", "", "Không mã", false});
              }),
              "Chưa vào nhóm người sử dụng");
    EXPECT_EQ(remoteError([&] { admin.saveGroup({"", "MOI", " ", false}); }), "Chưa nhập diễn giải");
    EXPECT_EQ(remoteError([&] { admin.saveGroup({"", "KETOAN", "Trùng", false}); }), "Nhóm NSD KETOAN đã có");
    admin.saveGroup({"KETOAN", "KT01", "Kế toán tổng hợp", true});
    // The three columns are joined into one string: the description, then isadmin 1, then ug_sys
    // 0, hence the "10" at the end. The rename therefore saves the new flag without making the
    // group a built-in one.
    EXPECT_EQ(scalar("SELECT ten_hieu || isadmin || ug_sys FROM kveth.usergroups WHERE ma_hieu = 'KT01'"),
              "Kế toán tổng hợp10");
    EXPECT_EQ(
        scalar(
            "SELECT string_agg(username, ',' ORDER BY username) FROM kveth.users WHERE usergroup = 'KT01'"),
        "NV1,NV2");
    EXPECT_EQ(scalar("SELECT usergname FROM kveth.ugmenu"), "KT01");
}

TEST(UserAdminPolicyRules, ANewPasswordMustMeetEveryRuleTheUnitSet) {
    // With every rule switched on, each refused password below breaks just the one rule whose
    // message is expected, so the table does not depend on the order of the checks. The empty
    // password is the exception: it also breaks the others, and its own message must win.
    PasswordPolicy all;
    all.minLength = 8;
    all.needsUpperCase = all.needsLowerCase = all.needsDigit = all.needsSpecial = true;
    struct Case {
        const char* password;
        const char* expected;
    };
    // Length counts characters, not bytes: "Đư1!abc" has 7 characters but 9 bytes in UTF-8 and
    // must still fail a minimum of 8. Upper and lower case must be recognised in Vietnamese
    // letters, as in "Đường-sá1", where Đ is the only capital. A blank is not a special character,
    // while "-" is accepted although the message does not list it.
    const std::vector<Case> cases = {
        {"", "Chưa nhập mật khẩu"},
        {"Đư1!abc", "Mật khẩu phải dài ít nhất 8 ký tự"}, // seven letters, more than seven bytes
        {"đường-sá1", "Mật khẩu bắt buộc phải chứa ký tự chữ hoa"},
        {"Đường-sá!", "Mật khẩu bắt buộc phải có chứa chữ số"},
        {"ĐƯỜNG-SÁ1", "Mật khẩu bắt buộc phải chứa ký tự chữ thường"},
        {"Đường sá1", "Mật khẩu bắt buộc phải có ký tự đặc biệt (!,#,%,&,*,@)"},
        {"Đường-sá1", ""},
        {"ĐườngSá#9", ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(UserAdminPolicy::violation(all, k.password), k.expected) << k.password;
    EXPECT_EQ(UserAdminPolicy::violation(PasswordPolicy{}, "a"), "");
    // Tabs, line ends and blanks go from both ends; the blank between the two words stays.
    EXPECT_EQ(UserAdminPolicy::trimmed(" \t mật khẩu \r\n"), "mật khẩu");
}

TEST_F(UserAdminTest, ThePolicyTheAdministratorSavesRefusesWeakPasswords) {
    auto c = logOn("ADMIN", kAdminPassword);
    UserAdminClient admin(*c);
    PasswordPolicy policy;
    policy.minLength = 8;
    policy.needsUpperCase = policy.needsDigit = true;
    policy.sessionMinutes = 240;
    // The limits are checked on a copy, so the valid policy can be saved afterwards. A minimum of
    // 0 lies just below the allowed range of 1 to 100.
    EXPECT_EQ(remoteError([&] {
                  auto wrong = policy;
                  wrong.minLength = 0;
                  admin.savePolicy(wrong);
              }),
              "Độ dài tối thiểu của mật khẩu phải từ 1 đến 100");
    admin.savePolicy(policy);
    // Saved twice on purpose: the first call finds no row for the unit, the second finds one, and
    // both must succeed.
    admin.savePolicy(policy);
    // KT's seeded password has only 4 characters and no capital, yet he can still log on. The
    // rules apply when a password is set, not when it is used.
    auto user = logOn("KT", kUserPassword);
    UserAdminClient own(*user);
    auto stored = own.policy();
    EXPECT_EQ(stored.minLength, 8);
    EXPECT_TRUE(stored.needsUpperCase);
    EXPECT_FALSE(stored.needsLowerCase);
    EXPECT_EQ(stored.sessionMinutes, 240);

    // Every way a password is set goes through the rules; a refusal changes nothing.
    EXPECT_EQ(remoteError([&] {
                  // "ngắn1A" has a capital and a digit but only 6 characters. The next two are
                  // long enough and lack only a digit or only a capital, so the three ways of
                  // setting a password are each stopped by a different rule.
                  admin.saveUser({"", "MOI", "Người mới", false, "ngắn1A"});
              }),
              "Mật khẩu phải dài ít nhất 8 ký tự");
    EXPECT_EQ(remoteError([&] { admin.setPassword("KT", "không-có-số-A"); }),
              "Mật khẩu bắt buộc phải có chứa chữ số");
    EXPECT_EQ(remoteError([&] { own.changeOwnPassword("chữ-thường-1"); }),
              "Mật khẩu bắt buộc phải chứa ký tự chữ hoa");
    EXPECT_EQ(scalar("SELECT pwhash FROM kveth.users WHERE username = 'KT'"), userHash_);
    EXPECT_EQ(users(), "ADMIN,DEV,DEVG,KT,NV1,NV2");
    own.changeOwnPassword("Đủ-mạnh-2025");
    EXPECT_NO_THROW(logOn("KT", "Đủ-mạnh-2025"));
}

TEST_F(UserAdminTest, WrongPasswordsInARowLockTheAccountUntilAnAdministratorSetsANewOne) {
    // Three wrong passwords in a row lock the account. The attempts below go wrong, wrong, right,
    // wrong, wrong, wrong: the right one resets sai_mk to 0, so the lock falls on the last of
    // them. Without the reset, the first wrong one after it would already be the third.
    setPolicy("so_lanmk = 3");
    AppServerConnection c;
    c.connect(app_->endpoint());
    auto attempt = [&](const std::string& password) {
        return remoteError([&] { c.logon("DV1", "KT", password); });
    };
    EXPECT_EQ(attempt("sai"), "Mật khẩu không đúng");
    EXPECT_EQ(attempt("sai"), "Mật khẩu không đúng");
    EXPECT_EQ(attempt(kUserPassword), "(no error)"); // a right one starts the count again
    EXPECT_EQ(scalar("SELECT sai_mk FROM kveth.users WHERE username = 'KT'"), "0");
    EXPECT_EQ(attempt("sai"), "Mật khẩu không đúng");
    EXPECT_EQ(attempt("sai"), "Mật khẩu không đúng");
    EXPECT_EQ(attempt("sai"), LogonService::kLockedMessage);
    // Once the account is locked, even the right password gets the locked message.
    EXPECT_EQ(attempt(kUserPassword), LogonService::kLockedMessage);
    EXPECT_EQ(scalar("SELECT khoa FROM kveth.users WHERE username = 'KT'"), "t");

    auto admin = logOn("ADMIN", kAdminPassword);
    UserAdminClient(*admin).setPassword("KT", "Mở-khóa-1");
    // khoa and sai_mk are joined into one string, so "false0" means unlocked with the count back
    // at 0. Setting a new password has to do both.
    EXPECT_EQ(scalar("SELECT khoa::text || sai_mk FROM kveth.users WHERE username = 'KT'"), "false0");
    EXPECT_EQ(attempt("Mở-khóa-1"), "(no error)");
}

TEST_F(UserAdminTest, AnExpiredPasswordMustBeChangedAtLogOn) {
    // Passwords expire after 30 days, so the dates below put KT one day past the limit and NV1 one
    // day inside it. NV2 has no date at all.
    setPolicy("thoi_gianmk = 30");
    sql("UPDATE kveth.users SET ngay_doimk = now() - interval '31 days' WHERE username = 'KT'");
    sql("UPDATE kveth.users SET ngay_doimk = now() - interval '29 days' WHERE username = 'NV1'");
    sql("UPDATE kveth.users SET ngay_doimk = NULL WHERE username = 'NV2'");
    EXPECT_FALSE(logOnInfo("NV1", kUserPassword).mustChangePassword);
    // A password of unknown age starts counting at its first log-on.
    EXPECT_FALSE(logOnInfo("NV2", kUserPassword).mustChangePassword);
    EXPECT_EQ(
        scalar("SELECT ngay_doimk > now() - interval '1 minute' FROM kveth.users WHERE username = 'NV2'"),
        "t");

    // An expired password still opens a session, with mustChangePassword set, because the user
    // needs a connection in order to change it.
    auto c = logOn("KT", kUserPassword);
    EXPECT_TRUE(logOnInfo("KT", kUserPassword).mustChangePassword);
    UserAdminClient own(*c);
    // Setting the same password again is refused; otherwise the expiry could be met without a real
    // change.
    EXPECT_EQ(remoteError([&] { own.changeOwnPassword(kUserPassword); }),
              "Mật khẩu mới phải khác mật khẩu đang dùng");
    own.changeOwnPassword("Mật khẩu mới");
    EXPECT_FALSE(logOnInfo("KT", "Mật khẩu mới").mustChangePassword);
}

TEST_F(UserAdminTest, TheRightsTreeWritesOnlyWhatChanged) {
    auto c = logOn("ADMIN", kAdminPassword);
    UserAdminClient admin(*c);
    // Prints each right as id:pid:caption:enabled:mnname, with blanks between rows and NULL shown
    // as nothing, so the seeded row of KETOAN reads "900000::x:1:". The owner column is username
    // in umenu and usergname in the group table.
    auto rows = [&](const std::string& table, const std::string& owner) {
        return scalar(
            "SELECT string_agg(id::text || ':' || coalesce(pid::text, '') || ':' || caption || ':' ||"
            " enabled || ':' || coalesce(mnname, ''), ' ' ORDER BY id) FROM kveth." +
                table + " WHERE " + (table == "umenu" ? "username" : "usergname") + " = $1",
            {owner});
    };

    // The change is the difference between the items held and the items wanted: 900000 is in both
    // and drops out, 901000 is new and 902000 is gone. When the two sets are equal there is
    // nothing to send and saveRights returns false.
    auto change =
        UserAdminClient::rightsChange(RightsKind::UserMenu, "KT", {900000, 902000}, {900000, 901000});
    EXPECT_EQ(change.granted, std::vector<std::int64_t>{901000});
    EXPECT_EQ(change.revoked, std::vector<std::int64_t>{902000});
    EXPECT_FALSE(admin.saveRights(RightsKind::UserMenu, "KT", {900000}, {900000}));

    // The held item keeps its row as it was; a ticked child brings only itself, with the catalogue's caption.
    auto xmin = scalar("SELECT xmin::text FROM kveth.umenu WHERE username = 'KT'");
    EXPECT_TRUE(admin.saveRights(RightsKind::UserMenu, "KT", {900000}, {900000, 901000}));
    EXPECT_EQ(rows("umenu", "KT"), "900000::giữ nguyên:1: 901000:900000:Người sử dụng:1:mnNSD");
    EXPECT_EQ(scalar("SELECT xmin::text FROM kveth.umenu WHERE username = 'KT' AND id = 900000"), xmin);
    // Taking away the parent 900000 leaves the child 901000 in place, still with its pid.
    EXPECT_TRUE(admin.saveRights(RightsKind::UserMenu, "KT", {900000, 901000}, {901000}));
    EXPECT_EQ(rows("umenu", "KT"), "901000:900000:Người sử dụng:1:mnNSD");

    // All or nothing: an unknown item refuses the whole change.
    EXPECT_EQ(remoteError([&] {
                  // 902000 exists and could have been granted alone; the unknown 999 must stop it
                  // too, so the group keeps just its seeded row.
                  admin.saveRights(RightsKind::GroupMenu, "KETOAN", {}, {902000, 999});
              }),
              "Mục thực đơn 999 không có");
    EXPECT_EQ(rows("ugmenu", "KETOAN"), "900000::x:1:");
    // Sent as a raw request because saveRights only returns a bool, while the decoded result gives
    // the counts: one row inserted for 902000 and one deleted for 900000.
    auto result = decodeUserAdminResult(
        c->call(WireOp::RightsSave,
                toString(encode(RightsSaveRequest{RightsKind::GroupMenu, "KETOAN", {902000}, {900000}})),
                UserAdminClient::kTimeout));
    EXPECT_EQ(result.inserted, 1u);
    EXPECT_EQ(result.deleted, 1u);
    EXPECT_EQ(rows("ugmenu", "KETOAN"), "902000:900000:Nhóm người sử dụng:1:mnNhom");

    EXPECT_TRUE(admin.saveRights(RightsKind::UserReports, "KT", {}, {1, 2}));
    EXPECT_TRUE(admin.saveRights(RightsKind::GroupReports, "KETOAN", {}, {2}));
    EXPECT_EQ(
        scalar("SELECT string_agg(rid || ':' || pid || ':' || rname || ':' || enabled, ' ' ORDER BY rid)"
               " FROM kveth.ubaocao WHERE username = 'KT'"),
        "1:10:Báo cáo tình hình tài chính:1 2:10:Báo cáo kết quả hoạt động:1");
    EXPECT_EQ(scalar("SELECT string_agg(rid::text, ',') FROM kveth.ugbaocao WHERE usergname = 'KETOAN'"),
              "2");
    // An unknown owner is refused by name even though report 2 exists; the next call is the
    // reverse, a known user with an unknown report.
    EXPECT_EQ(remoteError([&] { admin.saveRights(RightsKind::GroupReports, "KHONGCO", {}, {2}); }),
              "Nhóm NSD KHONGCO không có");
    EXPECT_EQ(remoteError([&] { admin.saveRights(RightsKind::UserReports, "KT", {}, {7}); }),
              "Báo cáo 7 không có");
}
