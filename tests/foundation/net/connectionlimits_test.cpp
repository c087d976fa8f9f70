// Connections without a session close after a short time, connections from one address are capped, and the
// limits' work is logged as one line, not one per connection.
#include "wireclient.h"
#include "wireerror.h"
#include "wiretestserver.h"

#include <gtest/gtest.h>

#include <poll.h>

using namespace std::chrono_literals;

namespace {

constexpr auto kLong = 60s;

// True when the server closes the socket within a minute (reads and drops whatever comes before).
bool closedByServer(int socket) {
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + kLong;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{socket, POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0)
            continue;
        if (::recv(socket, buffer, sizeof buffer, 0) <= 0)
            return true;
    }
    return false;
}

std::string ping(TlsChannel& channel, const std::string& text) {
    channel.sendEncoded(FrameCodec().encode(Frame{WireOp::Ping, 0, 1, text}),
                        std::chrono::steady_clock::now() + kLong);
    const auto reply = channel.receiveFrame(FrameCodec(), std::chrono::steady_clock::now() + kLong);
    return reply ? reply->payload : "(closed)";
}

std::vector<std::string> limitLines(WireTestServer& server) {
    std::vector<std::string> lines;
    for (const std::string& line : server.logs())
        if (line.rfind("Giới hạn kết nối:", 0) == 0)
            lines.push_back(line);
    return lines;
}

} // namespace

TEST(ConnectionLimitsTest, AConnectionWithoutASessionClosesAfterItsTimeEvenIfItKeepsAsking) {
    WireServerOptions options;
    options.sessionlessTimeout = 2s;
    WireTestServer server(options);
    // Tried again should a loaded machine let the connection's time run out before the log-on.
    WireClient member;
    ASSERT_TRUE(WireTestServer::eventually([&] {
        try {
            member.connect("127.0.0.1", server.port(), WireTestServer::kPassPhrase, kLong);
            member.call(WireOp::Logon, "ma_dv2=1001", kLong);
            return true;
        } catch (const WireError&) {
            return false;
        }
    }));

    // Requests that need no session do not keep a connection without one.
    WireClient asking;
    asking.connect("127.0.0.1", server.port(), WireTestServer::kPassPhrase, kLong);
    const auto start = std::chrono::steady_clock::now();
    std::string lost;
    while (lost.empty() && std::chrono::steady_clock::now() - start < kLong) {
        try {
            asking.call(WireOp::Hello, "", kLong);
            std::this_thread::sleep_for(100ms);
        } catch (const WireError& error) {
            lost = error.what();
        }
    }
    EXPECT_FALSE(lost.empty()) << "never closed";
    EXPECT_GE(std::chrono::steady_clock::now() - start, options.sessionlessTimeout);

    EXPECT_EQ(member.call(WireOp::Hello, "", kLong), "ma_dv2=1001") << "a connection with a session stays";
    ASSERT_TRUE(WireTestServer::eventually([&] { return !limitLines(server).empty(); }));
    EXPECT_NE(limitLines(server).front().find("không đăng nhập"), std::string::npos)
        << limitLines(server).front();
}

TEST(ConnectionLimitsTest, AnAddressHoldsItsCapOthersStillGetInAndRefusalsAreLoggedOnce) {
    WireServerOptions options;
    options.maxConnectionsPerAddress = 3;
    options.sessionlessTimeout = 10min; // the held connections never time out here
    WireTestServer server(options);

    // Their handshakes done, the server has taken them in (it accepts on several threads at once).
    std::vector<std::unique_ptr<TlsChannel>> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(WireTestServer::channelFrom(7, server.port()));
    // Each further one from that address is closed as it comes.
    for (int i = 0; i < 20; ++i) {
        const int refused = WireTestServer::socketFrom(7, server.port());
        EXPECT_TRUE(closedByServer(refused)) << "connection " << i << " over the cap";
        ::close(refused);
    }
    auto other = WireTestServer::channelFrom(8, server.port());
    EXPECT_EQ(ping(*other, "địa chỉ khác"), "địa chỉ khác");

    // A place freed is a place to take.
    held.pop_back();
    std::unique_ptr<TlsChannel> again;
    EXPECT_TRUE(WireTestServer::eventually([&] {
        try {
            again = WireTestServer::channelFrom(7, server.port());
            return true;
        } catch (const WireError&) {
            return false;
        }
    }));
    ASSERT_TRUE(again);
    EXPECT_EQ(ping(*again, "vào lại"), "vào lại");

    const auto lines = limitLines(server);
    ASSERT_EQ(lines.size(), 1u) << "the refusals are told as one line, not one per connection";
    EXPECT_NE(lines.front().find("127.0.0.7"), std::string::npos) << lines.front();
}
