// Peers that never finish a handshake or a frame hold no worker: a fresh client is served while they last.
#include "appserverconnection.h"
#include "framecodec.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "testappserver.h"
#include "tlschannel.h"
#include "tlscontext.h"
#include "twzkbmmemtable.h"
#include "wireerror.h"
#include "wirekey.h"
#include "wireserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

const char* kStatements = R"(
-- @name unitName: the unit's name
SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = :pma_dv2
)";

// A TCP connection from `source` (a loopback address) that sends nothing.
int silentSocket(const std::string& source, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    return fd;
}

// True once the server has closed the socket (or said anything on it: these peers get nothing else).
bool closedByServer(int fd) {
    pollfd entry{fd, POLLIN | POLLRDHUP, 0};
    return ::poll(&entry, 1, 0) > 0;
}

// 200 silent sockets from 13 addresses and 16 key holders that send half a frame and stop, kept at full
// strength until stop(): whatever the server closes (its time-outs) is opened again at once, so that on
// however slow a machine a client served meanwhile was served while all of it lasted.
class Attack {
public:
    static constexpr int kSilent = 200;
    static constexpr int kHalfFrames = 16;

    explicit Attack(std::uint16_t port)
        : port_(port), client_(TlsContext::Role::Client, WireKey::fromPassPhrase(TestAppServer::kPassPhrase)),
          frame_(FrameCodec().encode(Frame{WireOp::Ping, 0, 1, std::string(4000, 'x')})) {
        for (int i = 0; i < kSilent; ++i)
            silent_.push_back(silentSocket(source(i), port_));
        for (int i = 0; i < kHalfFrames; ++i)
            halves_.push_back(halfFrame());
        keeper_ = std::thread([this] {
            while (!stopping_) {
                try {
                    renew();
                } catch (const WireError&) {
                    // a peer that could not be opened again is tried on the next round
                }
                std::this_thread::sleep_for(50ms);
            }
        });
    }
    ~Attack() {
        stop();
        for (int fd : silent_)
            ::close(fd);
    }

    // Ends the renewing; how many peers were renewed.
    int stop() {
        stopping_ = true;
        if (keeper_.joinable())
            keeper_.join();
        return renewed_;
    }

private:
    static std::string source(int i) { return "127.0.0." + std::to_string(2 + i / 16); }

    std::unique_ptr<TlsChannel> halfFrame() {
        auto channel =
            TlsChannel::connect("127.0.0.1", port_, client_, std::chrono::steady_clock::now() + 60s);
        channel->sendEncoded(frame_.substr(0, frame_.size() / 2), std::chrono::steady_clock::now() + 60s);
        return channel;
    }

    void renew() {
        for (int i = 0; i < kSilent; ++i)
            if (closedByServer(silent_[static_cast<std::size_t>(i)])) {
                ::close(silent_[static_cast<std::size_t>(i)]);
                silent_[static_cast<std::size_t>(i)] = silentSocket(source(i), port_);
                ++renewed_;
            }
        for (auto& half : halves_)
            if (closedByServer(half->socket())) {
                half = halfFrame();
                ++renewed_;
            }
    }

    std::uint16_t port_;
    TlsContext client_;
    std::string frame_;
    std::vector<int> silent_;
    std::vector<std::unique_ptr<TlsChannel>> halves_;
    std::atomic<bool> stopping_{false};
    int renewed_ = 0;
    std::thread keeper_;
};

TEST(WireStarvation, SilentSocketsAndHalfFramesLeaveTheServerToAFreshClient) {
    TestDatabase db;
    StatementCatalogue catalogue({kStatements});
    PgConnection admin(db.superuserConninfo());
    admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'Sở Tài chính')");
    admin.exec("INSERT INTO kveth.users(ma_dv2, username, pwhash) VALUES ('DV1', 'KT', $1)",
               {PasswordHasher::hash("đúng")});
    TestAppServer app(db, &catalogue);

    Attack attack(app.endpoint().port);
    // Held up by the peers it would be served only as the server's time-outs dropped them, and the attack
    // renews them: a deadline far above any machine's log-on tells the two apart.
    auto served = std::async(std::launch::async, [&] {
        auto fresh = app.logOn("DV1", "KT", "đúng");
        TWzKbmMemTable t;
        t.SetStatement("unitName", catalogue.text("unitName"));
        fresh->open(t);
        return t.FieldByName("ten_cq2").asText();
    });
    const bool inTime = served.wait_for(90s) == std::future_status::ready;
    const int renewed = attack.stop();
    ASSERT_TRUE(inTime) << "the fresh client was not served while the attack lasted";
    EXPECT_EQ(served.get(), "Sở Tài chính") << renewed << " attacking peers renewed meanwhile";
}

TEST(WireStarvation, AStartedFrameThatStopsIsGivenItsTimeThenClosed) {
    TestDatabase db;
    TestAppServer app(db);
    TlsContext client(TlsContext::Role::Client, WireKey::fromPassPhrase(TestAppServer::kPassPhrase));
    auto channel =
        TlsChannel::connect("127.0.0.1", app.endpoint().port, client, std::chrono::steady_clock::now() + 60s);
    FrameCodec codec;
    const std::string frame = codec.encode(Frame{WireOp::Ping, 0, 1, std::string(4000, 'x')});
    // The server's clock for the frame starts when its first bytes arrive, after this.
    const auto start = std::chrono::steady_clock::now();
    channel->sendEncoded(frame.substr(0, 10), start + 60s);
    // The server gives the rest of the frame its time, then closes: the read sees the end, not a reply.
    bool closed = false;
    try {
        closed = !channel->receiveFrame(codec, start + 120s).has_value();
    } catch (const WireError& error) {
        closed = error.kind() == WireError::Kind::Disconnected;
    }
    EXPECT_TRUE(closed);
    EXPECT_GE(std::chrono::steady_clock::now() - start, WireServerOptions().requestReadTimeout);
}

} // namespace
