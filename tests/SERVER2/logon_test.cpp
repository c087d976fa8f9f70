// Log-ons of a whole office at once: they wait their turn at the password hash without holding a database
// connection, they all get in, and one office's typing does not lock the office out.
#include "applicationserver.h"
#include "appserverconnection.h"
#include "logonservice.h"
#include "passwordhasher.h"
#include "quickpasswordhash.h"
#include "remoteerror.h"
#include "testcluster.h"
#include "wireclient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr const char* kPassPhrase = "đăng-nhập";
constexpr const char* kPassword = "Đúng-1";

const char* kStatements = R"(
-- @name unitName: the unit's name
SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = :pma_dv2
)";

// Unit DV1 with the users `names`, every one with the password kPassword stored as `hash`.
class LogonFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { catalogue_ = new StatementCatalogue({kStatements}); }
    static void TearDownTestSuite() { delete catalogue_; }

    void addUsers(const std::vector<std::string>& names, const std::string& hash) {
        PgConnection admin(db_.superuserConninfo());
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'SỞ B') ON CONFLICT DO NOTHING");
        for (const auto& name : names)
            admin.exec("INSERT INTO kveth.users(ma_dv2, username, ho_ten, pwhash, ngay_doimk) "
                       "VALUES ('DV1', $1, $1, $2, now())",
                       {name, hash});
    }

    void start(const std::function<void(ApplicationServerOptions&)>& adjust = {}) {
        ApplicationServerOptions o;
        o.port = 0;
        o.passPhrase = kPassPhrase;
        o.databaseConninfo = db_.appConninfo();
        o.catalogue = catalogue_;
        if (adjust)
            adjust(o);
        server_ = std::make_unique<ApplicationServer>(o);
        server_->start();
    }

    ServerEndpoint endpoint() const { return {"127.0.0.1", server_->port(), kPassPhrase}; }

    // What a log-on on a new connection gets: "" when it gets in.
    std::string logOn(const std::string& user, const std::string& password = kPassword,
                      const std::string& unit = "DV1") {
        AppServerConnection c;
        c.connect(endpoint());
        try {
            c.logon(unit, user, password);
            return "";
        } catch (const RemoteError& e) {
            return e.what();
        }
    }

    static inline StatementCatalogue* catalogue_ = nullptr;
    TestDatabase db_;
    std::unique_ptr<ApplicationServer> server_;
};

std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

class LogonTest : public LogonFixture {};
class LogonBurst : public LogonFixture {};

} // namespace

TEST_F(LogonTest, ALogOnWaitingForItsHashHoldsNoDatabaseConnection) {
    addUsers({"KT", "NV"}, quickPasswordHash(kPassword));
    start([](ApplicationServerOptions& o) { o.poolSize = 2; });
    AppServerConnection working;
    working.connect(endpoint());
    working.logon("DV1", "KT", kPassword);

    // Every hash slot is taken while four log-ons arrive.
    auto& queue = PasswordHasher::gate();
    std::vector<decltype(queue.enter(30s))> slots;
    for (std::size_t i = 0; i < queue.limit(); ++i)
        slots.push_back(queue.enter(30s));
    std::vector<std::string> outcomes(4, "(none)");
    std::vector<std::thread> arriving;
    for (std::size_t i = 0; i < outcomes.size(); ++i)
        arriving.emplace_back([&, i] { outcomes[i] = logOn("NV"); });
    for (int i = 0; i < 2400 && queue.waiting() < outcomes.size(); ++i)
        std::this_thread::sleep_for(25ms);
    EXPECT_EQ(queue.waiting(), outcomes.size());

    TWzKbmMemTable unit;
    unit.SetStatement("unitName", catalogue_->text("unitName"));
    EXPECT_NO_THROW(working.open(unit)) << "the database connections are free for those who work";
    EXPECT_EQ(unit.FieldByName("ten_cq2").asText(), "SỞ B");
    slots.clear();
    for (auto& t : arriving)
        t.join();
    for (const auto& outcome : outcomes)
        EXPECT_EQ(outcome, "");
}

TEST_F(LogonTest, AnOfficeOfTypistsDoesNotLockItselfOut) {
    const auto typists = numbered("NV", 20);
    addUsers(typists, quickPasswordHash(kPassword));
    addUsers({"KT"}, quickPasswordHash(kPassword));
    start();
    // Twenty users of one address each mistype their password once; the office goes on.
    for (const auto& name : typists)
        EXPECT_EQ(logOn(name, "gõ-nhầm"), "Mật khẩu không đúng");
    EXPECT_EQ(logOn("KT"), "");
    for (const auto& name : typists)
        EXPECT_EQ(logOn(name), "") << name;
}

TEST_F(LogonTest, WrongPasswordsCountPerAddressAndUser) {
    addUsers({"KT", "NV"}, quickPasswordHash(kPassword));
    start([](ApplicationServerOptions& o) { o.logonUserFailures = 3; });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(logOn("KT", "đoán-" + std::to_string(i)), "Mật khẩu không đúng");
    EXPECT_EQ(logOn("KT"), LogonService::kThrottledMessage);
    EXPECT_EQ(logOn("NV"), "") << "another user of the same address";
}

TEST_F(LogonTest, UnknownNamesCountPerAddressAndASuccessRelaxesIt) {
    addUsers({"KT"}, quickPasswordHash(kPassword));
    start([](ApplicationServerOptions& o) { o.logonAddressFailures = 6; });
    const auto tries = [&](const std::string& prefix, int count) {
        for (int i = 0; i < count; ++i)
            EXPECT_NE(logOn(prefix + std::to_string(i), kPassword, i % 2 ? "XX" : "DV1"), "");
    };
    // Below the limit, a right log-on from the address takes the count down.
    tries("AI", 5);
    EXPECT_EQ(logOn("KT"), "");
    tries("AI", 3);
    EXPECT_EQ(logOn("KT"), "");
    // At the limit the address waits, whoever asks.
    tries("KHAC", 6);
    EXPECT_EQ(logOn("KT"), LogonService::kThrottledMessage);
}

TEST_F(LogonBurst, AHundredLogOnsAtOnceWithTheRealHashAllSucceed) {
    using namespace ServerMessages;
    const auto users = numbered("NV", 100);
    addUsers(users, PasswordHasher::hash(kPassword));
    // The deadline is generous for a machine that runs the rest of the suite beside this case.
    start([](ApplicationServerOptions& o) { o.logonQueueWait = 480s; });
    std::vector<std::string> outcomes(users.size(), "(none)");
    std::atomic<std::size_t> ready{0};
    std::atomic<bool> go{false};
    // The connections stay open until the sessions are counted: a closed one's session ends after its grace.
    std::vector<WireClient> connections(users.size());
    std::vector<std::thread> clients;
    for (std::size_t i = 0; i < users.size(); ++i)
        clients.emplace_back([&, i] {
            WireClient& c = connections[i];
            try {
                // Connected first, the handshake done at both ends, so that the log-ons themselves arrive
                // together, each on its connection.
                c.connect("127.0.0.1", server_->port(), kPassPhrase, 60s);
                c.call(WireOp::Ping, {}, 60s);
            } catch (const std::exception& e) {
                outcomes[i] = std::string("connect: ") + e.what();
            }
            ++ready;
            while (!go)
                std::this_thread::sleep_for(1ms);
            if (!c.isConnected())
                return;
            try {
                const auto info = decodeSessionInfo(
                    c.call(WireOp::Logon, toString(encode(LogonRequest{"DV1", users[i], kPassword})), 480s));
                outcomes[i] = info.userName == users[i] ? "" : "another user: " + info.userName;
            } catch (const std::exception& e) {
                outcomes[i] = e.what();
            }
        });
    while (ready < users.size())
        std::this_thread::sleep_for(10ms);
    go = true;
    for (auto& t : clients)
        t.join();
    for (std::size_t i = 0; i < users.size(); ++i)
        EXPECT_EQ(outcomes[i], "") << users[i];
    EXPECT_EQ(server_->sessions().size(), users.size());
}
