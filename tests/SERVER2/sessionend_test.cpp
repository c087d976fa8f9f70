// An ended session never comes back: not after a log-out or a time-out on a busy server, not after the
// user's password changed, not once the user was deleted, locked, renamed or his password expired, and not on
// another server of the same database.
#include "applicationserver.h"
#include "appserverconnection.h"
#include "logonservice.h"
#include "quickpasswordhash.h"
#include "remoteerror.h"
#include "sessionstore.h"
#include "testcluster.h"
#include "useradminclient.h"
#include "wireclient.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace std::chrono_literals;
using namespace ServerMessages;

namespace {

// The server's options and each client connection take this same phrase, so the two ends always
// agree on it.
constexpr const char* kPassPhrase = "phiên-kết-thúc";
constexpr const char* kPassword = "Đúng-1";
// What a request gets on a connection that is still open after its session ended. ATTACH with the
// dead token gets a different text, which the tests spell out, so the two refusals cannot be
// confused.
constexpr const char* kEnded = "Phiên làm việc đã kết thúc, hãy đăng nhập lại";

// The whole catalogue of these servers. write() opens unitSysvars and inserts into the table
// declared here; it sets pnam but never the unit, neither as parameter nor as field.
const char* kStatements = R"(
-- @name unitSysvars: system variables of the unit
SELECT * FROM kveth.sysvar WHERE ma_dv2 = :pma_dv2 AND nam = :pnam ORDER BY varname
-- @table kveth.sysvar
)";

// Unit DV1: administrators ADMIN and QT, ordinary users KT (group KETOAN) and NV; every password kPassword.
class SessionEndTest : public ::testing::Test {
protected:
    // The catalogue and the hash are the same for every test, so they are made once. The database
    // and the server are members of the fixture and therefore new for each test.
    static void SetUpTestSuite() {
        catalogue_ = new StatementCatalogue({kStatements});
        hash_ = quickPasswordHash(kPassword);
    }
    static void TearDownTestSuite() { delete catalogue_; }

    // Only fills the database. Each test starts its own server afterwards, because the pool size
    // and the grace differ between them.
    void SetUp() override {
        sql("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'SỞ B')");
        sql("INSERT INTO kveth.usergroups(ma_dv2, ma_hieu, ten_hieu, isadmin, ug_sys) VALUES "
            "('DV1', 'KETOAN', 'Kế toán', 0, 0)");
        sql("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, pwhash, usergroup, ngay_doimk) "
            "VALUES "
            "('DV1', 'ADMIN', 'Quản trị', 1, $1, NULL, now()), ('DV1', 'QT', 'Quản trị hai', 1, $1, NULL, "
            "now()),"
            "('DV1', 'KT', 'Kế toán', 0, $1, 'KETOAN', now()), ('DV1', 'NV', 'Nhân viên', 0, $1, NULL, "
            "now())",
            {hash_});
    }

    // Port 0 takes whatever port is free, so two servers can run at once; clients ask
    // server.port() for the real one.
    static std::unique_ptr<ApplicationServer> startServer(const TestDatabase& db, int poolSize = 20,
                                                          std::chrono::seconds grace = 60s) {
        ApplicationServerOptions o;
        o.port = 0;
        o.passPhrase = kPassPhrase;
        o.databaseConninfo = db.appConninfo();
        // The server gets a bare pointer. It stays valid because every server dies with its test,
        // before TearDownTestSuite deletes the catalogue.
        o.catalogue = catalogue_;
        o.poolSize = poolSize;
        o.sessionGrace = grace;
        auto server = std::make_unique<ApplicationServer>(o);
        server->start();
        return server;
    }
    // Assigning to server_ destroys the previous server only after the new one has started. A test
    // that wants them one after the other must reset server_ first.
    void start(int poolSize = 20, std::chrono::seconds grace = 60s) {
        server_ = startServer(db_, poolSize, grace);
    }

    void sql(const std::string& text, const std::vector<std::optional<std::string>>& params = {}) {
        superuser_.exec(text, params);
    }
    // A missing value reads as "(null)", so a comparison with an expected count fails with a
    // readable text.
    std::string scalar(const std::string& text, const std::vector<std::optional<std::string>>& params = {}) {
        return superuser_.scalar(text, params).value_or("(null)");
    }

    // The token is kept beside the connection so that a test can still try ATTACH with it once the
    // connection or the session is gone.
    struct Client {
        std::unique_ptr<AppServerConnection> connection;
        std::string token;
    };
    static Client logOn(const ApplicationServer& server, const std::string& user,
                        const std::string& password = kPassword) {
        Client c{std::make_unique<AppServerConnection>(), {}};
        c.connection->connect({"127.0.0.1", server.port(), kPassPhrase});
        c.token = c.connection->logon("DV1", user, password).token;
        return c;
    }
    Client logOn(const std::string& user, const std::string& password = kPassword) {
        return logOn(*server_, user, password);
    }

    // Only a RemoteError counts as an answer of the server. Any other exception passes through and
    // fails the test instead of being taken for a refusal.
    static std::string remoteError(const std::function<void()>& f) {
        try {
            f();
        } catch (const RemoteError& e) {
            return e.what();
        }
        return "";
    }
    // What a request of the session gets: "" when it runs.
    static std::string work(Client& c) {
        // Reading the policy is open to ordinary users too, so the same probe serves for KT, NV
        // and ADMIN.
        return remoteError([&] { UserAdminClient(*c.connection).policy(); });
    }
    // What a RESOLVE of the session that inserts a row gets.
    static std::string write(Client& c) {
        // The whole round trip lies inside the lambda, so the text returned may come from the open
        // as well as from the resolve. A session that has already ended can be refused at the
        // open.
        return remoteError([&] {
            TWzKbmMemTable vars;
            vars.SetStatement("unitSysvars", catalogue_->text("unitSysvars"));
            vars.SetTableName("kveth.sysvar");
            vars.SetKeyFields("ma_dv2;nam;varname");
            vars.ParamByName("pnam").setValue(2025);
            c.connection->open(vars);
            vars.Append();
            vars.FieldByName("nam").setValue(2025);
            // The name is part of the key, so the record count in it keeps a further row of the
            // same year from clashing with an earlier one.
            vars.FieldByName("varname").setValue("GHI_" + std::to_string(vars.RecordCount()));
            vars.Post();
            c.connection->resolve(vars);
        });
    }
    // The first refusal of the session's requests within a minute: a change made in the database by hand
    // or on another server reaches this one as fast as the database can tell it.
    static std::string refusal(Client& c) {
        std::string error;
        // The first request goes out at once, then up to 1200 tries 50 ms apart, about 60 s of
        // waiting. If the session is still served after that, the result is "", and the caller's
        // comparison fails instead of hanging.
        for (int i = 0; i < 1200 && (error = work(c)).empty(); ++i)
            std::this_thread::sleep_for(50ms);
        return error;
    }
    // What ATTACH with `token` on a new connection gets: "" when it takes the session.
    static std::string attach(const ApplicationServer& server, const std::string& token) {
        // No log-on takes place here: the token alone has to bring the session back. The connect
        // stays outside the try, so a failure there is not returned as the answer to ATTACH.
        WireClient c;
        c.connect("127.0.0.1", server.port(), kPassPhrase, 30s);
        try {
            c.call(WireOp::Attach, token, 60s);
            return "";
        } catch (const RemoteError& e) {
            return e.what();
        }
    }
    std::string attach(const std::string& token) { return attach(*server_, token); }

    // Counts come back as text, hence the comparisons with "0" and "1". The name is enough without
    // the unit, as the fixture creates one unit.
    std::string storedFor(const std::string& user) {
        return scalar("SELECT count(*) FROM kveth.phienlv WHERE username = $1", {user});
    }
    // The table holds a hash of the token rather than the token, so the lookup has to hash it the
    // way the server does.
    bool isStored(const std::string& token) {
        return scalar("SELECT count(*) FROM kveth.phienlv WHERE token_hash = $1",
                      {ServerSession::hashOf(token)}) == "1";
    }

    static inline StatementCatalogue* catalogue_ = nullptr;
    static inline std::string hash_;
    // The order of these members matters. superuser_ is built from db_, and server_ comes last so
    // that it is destroyed first, while its database still exists.
    TestDatabase db_;
    PgConnection superuser_{db_.superuserConninfo()};
    std::unique_ptr<ApplicationServer> server_;
};

} // namespace

// Each way of ending runs on a server of its own with one pooled connection. The test holds that
// connection during the end, then checks memory, the stored row and ATTACH in turn.
TEST_F(SessionEndTest, ASessionEndedOnABusyServerNeverComesBack) {
    struct Case {
        const char* how;
        std::function<void(Client&, ApplicationServer&)> end;
    };
    const Case cases[] = {
        {"log-out", [](Client& c, ApplicationServer&) { c.connection->logout(); }},
        {"last connection gone",
         [](Client& c, ApplicationServer& server) {
             // Closes the connection without a log-out, so only the expiry of the grace can end
             // this session.
             c.connection->disconnect();
             // The server notices the closed connection, and the grace of none is over at the next look.
             for (int i = 0; i < 1200 && server.sessions().size() > 0; ++i)
                 std::this_thread::sleep_for(50ms);
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.how);
        // With a pool of one, a single acquire() makes the whole pool busy. With a grace of 0 s, a
        // session without a connection is due to end at the server's next look.
        start(1, 0s);
        auto c = logOn("KT");
        // Without this the later check that the row is gone would prove nothing.
        ASSERT_TRUE(isStored(c.token));
        {
            // Every pooled connection is busy while the session ends.
            auto busy = server_->pool().acquire();
            // The end has to come about while the pool has nothing to give. The held connection
            // goes back at the closing brace, so the ATTACH below does not meet an exhausted pool.
            k.end(c, *server_);
        }
        EXPECT_EQ(server_->sessions().size(), 0u);
        EXPECT_FALSE(isStored(c.token)) << "the end is recorded before the reply";
        EXPECT_EQ(attach(c.token), "Phiên làm việc đã hết, hãy đăng nhập lại");

        // Even should its row be written back, the server that ended the session does not take it back.
        sql("INSERT INTO kveth.phienlv(token_hash, ma_dv2, username) VALUES ($1, 'DV1', 'KT')",
            {ServerSession::hashOf(c.token)});
        EXPECT_EQ(attach(c.token), "Phiên làm việc đã hết, hãy đăng nhập lại");
        // Removes the row written by hand, so the next case starts with an empty table.
        sql("DELETE FROM kveth.phienlv");
        // Stops this server before the next round; otherwise start() would run the new one beside
        // it for a moment.
        server_.reset();
    }
}

TEST_F(SessionEndTest, ChangingOrSettingAPasswordEndsEveryOtherSessionOfTheUser) {
    start();
    // His own change: the session that changed it goes on, his other one ends.
    auto own = logOn("KT"), other = logOn("KT");
    UserAdminClient(*own.connection).changeOwnPassword("Mới-2");
    EXPECT_EQ(work(own), "");
    // Asked once, without refusal()'s waiting: on the server that made the change, the other
    // session must have ended by the time the reply to the change arrives.
    EXPECT_EQ(work(other), kEnded);
    EXPECT_EQ(attach(other.token), "Phiên làm việc đã hết, hãy đăng nhập lại");
    // The one row left belongs to the session that changed the password.
    EXPECT_EQ(storedFor("KT"), "1");

    // An administrator's new password for him, by PASSWORD_SET or with the user's other details: all of his
    // end.
    auto admin = logOn("ADMIN");
    UserAdminClient manage(*admin.connection);
    struct Case {
        const char* how;
        const char* password;
        std::function<void(const char* password)> set;
    };
    const Case cases[] = {
        {"PASSWORD_SET", "Mới-3", [&](const char* password) { manage.setPassword("KT", password); }},
        {"USER_SAVE", "Mới-4",
         [&](const char* password) {
             // The same name twice means no rename, in contrast to KT and KT2 in the next test, so
             // it is the new password that has to end the sessions.
             manage.saveUser({"KT", "KT", "Kế toán", false, password});
         }},
    };
    // Follows KT's current password through the loop: the first case logs on with Mới-2 and sets
    // Mới-3, the second logs on with Mới-3 and sets Mới-4.
    std::string password = "Mới-2";
    for (const auto& k : cases) {
        SCOPED_TRACE(k.how);
        auto first = logOn("KT", password), second = logOn("KT", password);
        k.set(k.password);
        password = k.password;
        EXPECT_EQ(work(first), kEnded);
        EXPECT_EQ(work(second), kEnded);
        EXPECT_EQ(attach(first.token), "Phiên làm việc đã hết, hãy đăng nhập lại");
        // In the first case this covers three sessions: first, second and the one that survived
        // KT's own change above.
        EXPECT_EQ(storedFor("KT"), "0");
        EXPECT_EQ(work(admin), "");
    }

    // An administrator setting his own password is changing it: his other session ends, this one stays.
    auto adminElsewhere = logOn("ADMIN");
    // manage works over admin's connection, so admin is the session that makes the change and the
    // one row that remains.
    manage.setPassword("ADMIN", "Quản-trị-2");
    EXPECT_EQ(work(admin), "");
    EXPECT_EQ(work(adminElsewhere), kEnded);
    EXPECT_EQ(storedFor("ADMIN"), "1");
}

// Every case runs the same course: KT writes a row, something is done to his account, and then his
// requests, his writes and his token must all fail while the administrator works on.
TEST_F(SessionEndTest, ADeletedLockedRenamedOrExpiredUserHasNoSessionLeft) {
    start();
    // Cases that change the database directly ignore the client they are given; the server then
    // has to learn of the change from the database.
    struct Case {
        const char* how;
        std::function<void(Client& admin)> act;
    };
    const Case cases[] = {
        {"USER_DELETE", [](Client& admin) { UserAdminClient(*admin.connection).deleteUser("KT"); }},
        {"GROUP_DELETE", [](Client& admin) { UserAdminClient(*admin.connection).deleteGroup("KETOAN"); }},
        {"renamed",
         [](Client& admin) {
             UserAdminClient(*admin.connection).saveUser({"KT", "KT2", "Kế toán", false, ""});
         }},
        {"three wrong passwords",
         [this](Client&) {
             // Sets the limit to three wrong passwords. After the three guesses even the right
             // password gets the lock message, which proves that the account is locked before KT's
             // open session is looked at.
             sql("INSERT INTO kveth.usercfg(ma_dv2, so_lanmk) VALUES ('DV1', 3)");
             AppServerConnection guesser;
             guesser.connect({"127.0.0.1", server_->port(), kPassPhrase});
             for (const char* guess : {"sai-1", "sai-2", "sai-3"})
                 EXPECT_NE(remoteError([&] { guesser.logon("DV1", "KT", guess); }), "");
             EXPECT_EQ(remoteError([&] { guesser.logon("DV1", "KT", kPassword); }),
                       LogonService::kLockedMessage);
         }},
        {"locked by hand",
         [this](Client&) { sql("UPDATE kveth.users SET khoa = true WHERE username = 'KT'"); }},
        {"password expired under a new policy",
         [this](Client& admin) {
             // SetUp dates the password today, so it is first aged to 40 days. The limit of 30
             // days saved next then makes it expired at once.
             sql("UPDATE kveth.users SET ngay_doimk = now() - interval '40 days' WHERE username = 'KT'");
             PasswordPolicy policy;
             policy.maxPasswordAgeDays = 30;
             UserAdminClient(*admin.connection).savePolicy(policy);
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.how);
        auto admin = logOn("ADMIN");
        auto user = logOn("KT");
        // Shows that KT could write until now, so a later refusal is due to the end of his
        // session. It also leaves the one row that is counted below.
        ASSERT_EQ(write(user), "");
        k.act(admin);
        // Polls, because a change made by hand in the database takes a moment to reach the server.
        EXPECT_EQ(refusal(user), kEnded);
        EXPECT_NE(write(user), "");
        EXPECT_EQ(attach(user.token), "Phiên làm việc đã hết, hãy đăng nhập lại");
        // The pattern also catches KT2, the name KT bears after the rename case.
        EXPECT_EQ(scalar("SELECT count(*) FROM kveth.phienlv WHERE username LIKE 'KT%'"), "0");
        EXPECT_EQ(scalar("SELECT count(*) FROM kveth.sysvar"), "1") << "only the row written before";
        EXPECT_EQ(work(admin), "");

        // Back as he was for the next case.
        sql("DELETE FROM kveth.usercfg; DELETE FROM kveth.sysvar; DELETE FROM kveth.users WHERE username "
            "LIKE 'KT%'");
        // Only the GROUP_DELETE case removes the group; in the others it is still there and the
        // insert does nothing.
        sql("INSERT INTO kveth.usergroups(ma_dv2, ma_hieu, ten_hieu) VALUES ('DV1', 'KETOAN', 'Kế toán') "
            "ON CONFLICT DO NOTHING");
        sql("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, pwhash, usergroup, ngay_doimk) "
            "VALUES "
            "('DV1', 'KT', 'Kế toán', 0, $1, 'KETOAN', now())",
            {hash_});
    }
}

TEST_F(SessionEndTest, AnotherServerOfTheSameDatabaseEndsItsSessionsToo) {
    start();
    // Both servers work on db_. The users log on at this one and the administrator at server_, so
    // the end can reach them only through the shared database.
    auto other = startServer(db_);
    auto user = logOn(*other, "KT"), bystander = logOn(*other, "NV");
    auto admin = logOn("ADMIN");
    UserAdminClient(*admin.connection).setPassword("KT", "Mới-5");
    // Unlike on the server that made the change, the end may arrive late here, hence the polling.
    EXPECT_EQ(refusal(user), kEnded);
    EXPECT_EQ(attach(*other, user.token), "Phiên làm việc đã hết, hãy đăng nhập lại");
    // NV shares the server with KT, but another user's new password must not touch his session.
    // His own deletion below does end it.
    EXPECT_EQ(work(bystander), "");

    UserAdminClient(*admin.connection).deleteUser("NV");
    EXPECT_EQ(refusal(bystander), kEnded);
}
