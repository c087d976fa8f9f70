// Peers that never finish a handshake or a frame hold no worker: a fresh client is served at once.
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

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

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

TEST(WireStarvation, SilentSocketsAndHalfFramesLeaveTheServerToAFreshClient) {
    TestDatabase db;
    StatementCatalogue catalogue({kStatements});
    PgConnection admin(db.superuserConninfo());
    admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'Sở Tài chính')");
    admin.exec("INSERT INTO kveth.users(ma_dv2, username, pwhash) VALUES ('DV1', 'KT', $1)",
               {PasswordHasher::hash("đúng")});
    TestAppServer app(db, &catalogue);
    const std::uint16_t port = app.endpoint().port;
    auto logOnAndRead = [&] {
        const auto start = std::chrono::steady_clock::now();
        auto fresh = app.logOn("DV1", "KT", "đúng");
        TWzKbmMemTable t;
        t.SetStatement("unitName", catalogue.text("unitName"));
        fresh->open(t);
        EXPECT_EQ(t.FieldByName("ten_cq2").asText(), "Sở Tài chính");
        return std::chrono::steady_clock::now() - start;
    };
    // What a log-on and a read take on this machine now (the password check is deliberately slow).
    const auto unhindered = logOnAndRead();

    std::vector<int> silent;
    for (int i = 0; i < 200; ++i)
        silent.push_back(silentSocket("127.0.0." + std::to_string(2 + i / 16), port));

    // Key holders that send half a frame and stop.
    TlsContext client(TlsContext::Role::Client, WireKey::fromPassPhrase(TestAppServer::kPassPhrase));
    FrameCodec codec;
    const std::string frame = codec.encode(Frame{WireOp::Ping, 0, 1, std::string(4000, 'x')});
    std::vector<std::unique_ptr<TlsChannel>> halves;
    for (int i = 0; i < 16; ++i) {
        halves.push_back(TlsChannel::connect("127.0.0.1", port, client,
                                             std::chrono::steady_clock::now() + std::chrono::seconds(5)));
        halves.back()->sendEncoded(frame.substr(0, frame.size() / 2),
                                   std::chrono::steady_clock::now() + std::chrono::seconds(5));
    }

    // Held up by the others it would wait for handshake time-outs (seconds), not run as fast as before.
    EXPECT_LT(logOnAndRead(), unhindered + std::chrono::seconds(1));

    for (int fd : silent)
        ::close(fd);
}

TEST(WireStarvation, AStartedFrameThatStopsIsClosedInTime) {
    TestDatabase db;
    TestAppServer app(db);
    TlsContext client(TlsContext::Role::Client, WireKey::fromPassPhrase(TestAppServer::kPassPhrase));
    auto channel = TlsChannel::connect("127.0.0.1", app.endpoint().port, client,
                                       std::chrono::steady_clock::now() + std::chrono::seconds(5));
    FrameCodec codec;
    const std::string frame = codec.encode(Frame{WireOp::Ping, 0, 1, std::string(4000, 'x')});
    channel->sendEncoded(frame.substr(0, 10), std::chrono::steady_clock::now() + std::chrono::seconds(5));
    // The server gives the rest of the frame its time, then closes: the read sees the end, not a reply.
    const auto start = std::chrono::steady_clock::now();
    bool closed = false;
    try {
        closed = !channel->receiveFrame(codec, start + std::chrono::seconds(20)).has_value();
    } catch (const WireError& error) {
        closed = error.kind() == WireError::Kind::Disconnected;
    }
    EXPECT_TRUE(closed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

} // namespace
