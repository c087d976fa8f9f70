#include "applicationserver.h"
#include "dailylog.h"
#include "passwordhasher.h"
#include "privatetempfolder.h"
#include "processmemory.h"
#include "remoteerror.h"
#include "serversession.h"
#include "sessionstore.h"
#include "testcluster.h"
#include "wireclient.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using namespace std::chrono_literals;
using ServerMessages::SessionInfo;

namespace {

SessionInfo user(const std::string& name) {
    SessionInfo info;
    info.token = SessionRegistry::newToken();
    info.unit = "DV1";
    info.userName = name;
    return info;
}

} // namespace

TEST(SessionRegistryTest, ASessionLivesWhileItsConnectionsDoAndNotLonger) {
    SessionRegistry registry({60s, 8h});
    const auto t0 = SessionRegistry::Clock::now();

    // The last connection gone: a reconnect within the grace finds the session, one after it does not.
    auto a = registry.create(user("A"), t0);
    registry.detach(a, t0 + 1s);
    auto again = registry.attach(a->info.token, t0 + 30s);
    ASSERT_EQ(again, a);
    registry.detach(again, t0 + 40s);
    EXPECT_EQ(registry.attach(a->info.token, t0 + 101s), nullptr);
    EXPECT_TRUE(a->ended);

    // Log-out ends the session for every attached connection at once.
    auto b = registry.create(user("B"), t0);
    ASSERT_EQ(registry.attach(b->info.token, t0), b);
    registry.end(*b);
    EXPECT_FALSE(registry.touch(*b, t0 + 1s));
    EXPECT_EQ(registry.attach(b->info.token, t0 + 1s), nullptr);

    // Requests keep a session alive; none for the idle time-out ends it, connected or not.
    auto c = registry.create(user("C"), t0);
    EXPECT_TRUE(registry.touch(*c, t0 + 7h));
    EXPECT_TRUE(registry.touch(*c, t0 + 14h));
    EXPECT_FALSE(registry.touch(*c, t0 + 22h + 1s));

    EXPECT_EQ(registry.attach("", t0), nullptr);
    EXPECT_EQ(registry.size(t0 + 23h), 0u);
}

TEST(SessionRegistryTest, EndedSessionsDoNotPileUp) {
    SessionRegistry registry({1s, 8h});
    auto t = SessionRegistry::Clock::now();
    for (int i = 0; i < 2000; ++i) {
        auto s = registry.create(user("U" + std::to_string(i)), t);
        registry.detach(s, t);
        t += 2s;
    }
    EXPECT_LE(registry.size(t), 1u);
}

TEST(SessionRegistryTest, ASessionOfAnEarlierRunComesBackOnceAndEveryEndIsReported) {
    SessionRegistry registry({60s, 8h});
    std::vector<std::string> ended;
    registry.setEndedCallback([&](const std::string& token) {
        ended.push_back(token);
        return true;
    });
    const auto t0 = SessionRegistry::Clock::now();
    SessionInfo info = user("A");
    info.token = "mã-cũ";
    auto first = registry.adopt(info, t0 + 1h, t0 - 2h, true, t0);
    auto second = registry.adopt(info, {}, t0, false, t0);
    EXPECT_EQ(first, second) << "two connections taking it back at once share one session";
    EXPECT_TRUE(first->passwordChangeDue);
    EXPECT_TRUE(first->hasExpired(t0 + 1h));
    // Its last request counts from before the restart: six idle hours later it is over.
    EXPECT_FALSE(registry.touch(*first, t0 + 6h));
    auto other = registry.create(user("B"), t0);
    registry.end(*other);
    EXPECT_EQ(ended, (std::vector<std::string>{"mã-cũ", other->info.token}));
}

TEST(SessionRegistryTest, ATokenThatEndedIsNeverTakenBackWhereverItEnded) {
    SessionRegistry registry({60s, 8h});
    int told = 0;
    registry.setEndedCallback([&](const std::string&) {
        ++told;
        return true;
    });
    const auto t0 = SessionRegistry::Clock::now();
    const auto adoptAgain = [&](const SessionInfo& info) { return registry.adopt(info, {}, t0, false, t0); };

    // Ended here: its stored row may outlive the end, the token still stays dead.
    auto a = registry.create(user("A"), t0);
    EXPECT_TRUE(registry.end(*a));
    EXPECT_EQ(adoptAgain(a->info), nullptr);
    EXPECT_EQ(told, 1);

    // Its stored row went (another server, the database): the session ends here without a word to the store,
    // and so does a session taken back a moment after its row went.
    auto b = registry.create(user("B"), t0);
    SessionInfo late = user("C");
    registry.forget({ServerSession::hashOf(b->info.token), ServerSession::hashOf(late.token)}, t0);
    EXPECT_FALSE(registry.touch(*b, t0));
    EXPECT_EQ(registry.attach(b->info.token, t0), nullptr);
    EXPECT_EQ(adoptAgain(late), nullptr);
    EXPECT_EQ(told, 1);

    // Only the sessions of a unit are asked about after a change in that unit.
    auto d = registry.create(user("D"), t0);
    SessionInfo elsewhere = user("E");
    elsewhere.unit = "DV2";
    auto e = registry.create(elsewhere, t0);
    EXPECT_EQ(registry.hashes("DV1"), std::vector<std::string>{d->tokenHash});
    EXPECT_EQ(registry.hashes("").size(), 2u);
}

namespace {

class ServerOverWireTest : public ::testing::Test {
protected:
    static constexpr const char* kPassPhrase = "phiên";

    void SetUp() override {
        PgConnection admin(db_.superuserConninfo());
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq1, ten_cq2) VALUES ('DV1', 'BỘ A', 'SỞ B')");
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, useradmin, pwhash) VALUES ('DV1', 'KT', 0, $1)",
                   {PasswordHasher::hash("đúng")});
        ApplicationServerOptions o;
        o.port = 0;
        o.passPhrase = kPassPhrase;
        o.databaseConninfo = db_.appConninfo();
        o.sessionGrace = 0s;
        server_ = std::make_unique<ApplicationServer>(o);
        server_->start();
    }

    std::unique_ptr<WireClient> connect() {
        auto c = std::make_unique<WireClient>();
        c->connect("127.0.0.1", server_->port(), kPassPhrase, 30s);
        return c;
    }

    static std::string logOn(WireClient& c) {
        using namespace ServerMessages;
        return decodeSessionInfo(
                   c.call(WireOp::Logon, toString(encode(LogonRequest{"DV1", "KT", "đúng"})), 60s))
            .token;
    }

    // What a request that needs a session gets: "" when it runs.
    static std::string work(WireClient& c) {
        try {
            c.call(WireOp::PolicyGet, {}, 60s);
            return {};
        } catch (const RemoteError& e) {
            return e.what();
        }
    }

    // The server goes and another takes its place on the same port and database, as after a restart.
    void restart() {
        ApplicationServerOptions o;
        o.port = server_->port();
        o.passPhrase = kPassPhrase;
        o.databaseConninfo = db_.appConninfo();
        server_.reset();
        server_ = std::make_unique<ApplicationServer>(o);
        server_->start();
    }

    std::string stored(const std::string& what) {
        PgConnection admin(db_.superuserConninfo());
        return admin.scalar("SELECT " + what + " FROM kveth.phienlv").value_or("");
    }

    TestDatabase db_;
    std::unique_ptr<ApplicationServer> server_;
};

} // namespace

TEST_F(ServerOverWireTest, ARestartedServerTakesItsLiveSessionsBackAndLogOutRemovesThem) {
    const std::string token = logOn(*connect());
    EXPECT_EQ(stored("count(*)"), "1");
    EXPECT_EQ(stored("token_hash"), ServerSession::hashOf(token));
    EXPECT_EQ(stored("count(*) FILTER (WHERE token_hash = '" + token + "')"), "0")
        << "the token itself is kept nowhere";

    restart();
    auto c = connect();
    c->call(WireOp::Attach, token, 60s);
    EXPECT_EQ(work(*c), "");
    c->call(WireOp::Logout, {}, 60s);
    EXPECT_EQ(stored("count(*)"), "0");
    restart();
    EXPECT_THROW(connect()->call(WireOp::Attach, token, 60s), RemoteError);

    // A session past the unit's limit, of a user locked since, or of one whose password expired since, is not
    // taken back, and its row goes.
    PgConnection admin(db_.superuserConninfo());
    for (const char* spoil : {"UPDATE kveth.phienlv SET het_han = now() - interval '1 minute'",
                              "UPDATE kveth.users SET khoa = true",
                              "INSERT INTO kveth.usercfg(ma_dv2, thoi_gianmk) VALUES ('DV1', 30); "
                              "UPDATE kveth.users SET ngay_doimk = now() - interval '40 days'"}) {
        SCOPED_TRACE(spoil);
        admin.exec("DELETE FROM kveth.usercfg; UPDATE kveth.users SET khoa = false, ngay_doimk = now()");
        const std::string again = logOn(*connect());
        admin.exec(spoil);
        restart();
        EXPECT_THROW(connect()->call(WireOp::Attach, again, 60s), RemoteError);
        EXPECT_EQ(stored("count(*)"), "0");
    }
}

TEST_F(ServerOverWireTest, LogOutEndsTheSessionOnEveryConnectionAndAClosedOnesTokenIsWorthNothing) {
    auto first = connect(), second = connect();
    const std::string token = logOn(*first);
    second->call(WireOp::Attach, token, 60s);
    EXPECT_EQ(work(*second), "");
    first->call(WireOp::Logout, {}, 60s);
    EXPECT_EQ(work(*second), "Phiên làm việc đã kết thúc, hãy đăng nhập lại");
    EXPECT_EQ(work(*second), "Chưa đăng nhập hệ thống");
    EXPECT_THROW(connect()->call(WireOp::Attach, token, 60s), RemoteError);

    // A second log-on on a connection ends the session it had.
    const std::string before = logOn(*first);
    const std::string after = logOn(*first);
    EXPECT_NE(before, after);
    EXPECT_THROW(second->call(WireOp::Attach, before, 60s), RemoteError);
    EXPECT_EQ(server_->sessions().size(), 1u);

    // The client goes away: its token no longer attaches.
    first->disconnect();
    bool refused = false;
    for (int i = 0; i < 600 && !refused; ++i) {
        try {
            connect()->call(WireOp::Attach, after, 60s);
            std::this_thread::sleep_for(100ms);
        } catch (const RemoteError&) {
            refused = true;
        }
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(server_->sessions().size(), 0u);
}

TEST_F(ServerOverWireTest, CountsThatThePayloadCannotHoldAllocateNothing) {
    auto c = connect();
    logOn(*c);
    // Statement counts as large as the payload, within what a MULTI_QUERY may send.
    for (std::uint32_t size : {256u << 10, 1000u << 10}) {
        std::string payload(size, '\0');
        const std::uint32_t count = size - 4;
        for (int i = 0; i < 4; ++i)
            payload[static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
        EXPECT_THROW(c->call(WireOp::MultiQuery, payload, 60s), RemoteError);
    }
    EXPECT_LT(peakMemoryMiB(), 100);
    EXPECT_EQ(work(*c), "");
}

TEST_F(ServerOverWireTest, GuessingIsSlowedAcrossConnections) {
    using namespace ServerMessages;
    auto attempt = [&](const std::string& password) {
        try {
            connect()->call(WireOp::Logon, toString(encode(LogonRequest{"DV1", "KT", password})), 60s);
            return std::string();
        } catch (const RemoteError& e) {
            return std::string(e.what());
        }
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(attempt("đoán " + std::to_string(i)), "Mật khẩu không đúng");
    EXPECT_EQ(attempt("đúng"), "Đăng nhập sai quá nhiều lần, hãy thử lại sau ít phút");
}

TEST_F(ServerOverWireTest, AUserNameWithALineBreakCannotForgeALogLine) {
    using namespace ServerMessages;
    PrivateTempFolder program;
    DailyLog::instance().switchOn(program.file("zared4-server"));
    EXPECT_THROW(connect()->call(WireOp::Logon,
                                 toString(encode(LogonRequest{"DV1", "KT\r\nGIẢ MẠO; đăng nhập", "x"})), 60s),
                 RemoteError);
    std::ifstream in(DailyLog::instance().currentFile());
    DailyLog::instance().switchOff();
    int failures = 0;
    for (std::string line; std::getline(in, line);) {
        EXPECT_FALSE(line.starts_with("GIẢ MẠO")) << line;
        failures += line.find("Đăng nhập không thành công: DV1/KT\\r\\nGIẢ MẠO") != std::string::npos;
    }
    EXPECT_EQ(failures, 1);
}
