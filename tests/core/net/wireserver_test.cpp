/*
 * Runs a real server on the loopback address and talks to it through WireClient, a bare TCP socket
 * or a TlsChannel. The tests cover the sharing of few workers among many connections, session
 * data, broken peers, failing handlers, and stopping. Stopping gives a running request until
 * drainTimeout to finish and then cuts it. The server's counters and log change on its own
 * threads, so a test waits with eventually where it cannot know that the server has got that far.
 */
#include "remoteerror.h"
#include "tlschannel.h"
#include "tlscontext.h"
#include "wireclient.h"
#include "wireerror.h"
#include "wirekey.h"
#include "wiretestserver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Only guards against hanging; tests about speed measure the time themselves.
constexpr auto kTimeout = 10000ms;

void connect(WireClient& client, const WireTestServer& server) {
    client.connect("127.0.0.1", server.port(), WireTestServer::kPassPhrase, 3000ms);
}

// A plain TCP socket to the server, outside TLS.
int rawSocket(std::uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // EXPECT rather than ASSERT, because ASSERT can return only from a void function.
    EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return socket;
}

// True when the server closes the socket within a few seconds (reads and drops whatever comes before).
bool closedByServer(int socket) {
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{socket, POLLIN, 0};
        // Waking every 100 ms lets the loop notice its deadline even when the server sends
        // nothing.
        if (::poll(&entry, 1, 100) <= 0)
            continue;
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        // 0 is an orderly close and a negative result an error such as a reset; either way the
        // connection is over.
        if (got <= 0)
            return true;
    }
    return false;
}

// A close shows up either as a missing frame or as a Disconnected error. An error of another kind
// gives false.
bool closedByServer(TlsChannel& channel) {
    try {
        return !channel.receiveFrame(FrameCodec(), std::chrono::steady_clock::now() + kTimeout).has_value();
    } catch (const WireError& error) {
        return error.kind() == WireError::Kind::Disconnected;
    }
}

bool logMentions(WireTestServer& server, const std::string& text) {
    for (const std::string& line : server.logs())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(WireServerTest, ServesManyClientsAtOnce) {
    WireServerOptions options;
    options.workerCount = 4;
    WireTestServer server(options);

    // Slow requests on as many connections as workers still leave the server answering others in turn.
    constexpr int kClients = 16;
    std::vector<std::thread> threads;
    // Atomic because the client threads count into it at the same time.
    std::atomic<int> good{0};
    const auto started = std::chrono::steady_clock::now();
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back([&, c] {
            WireClient client;
            connect(client, server);
            if (client.call(WireOp::Query, "200", kTimeout) == "xong")
                ++good;
            for (int i = 0; i < 20; ++i) {
                const std::string payload = "khách " + std::to_string(c) + " lần " + std::to_string(i);
                if (client.call(WireOp::Ping, payload, kTimeout) == payload)
                    ++good;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Each client scores one slow reply and 20 pings, 16 * 21 = 336 in all.
    EXPECT_EQ(good, kClients * 21);
    // Four workers serve the 16 sleeps of 200 ms in about four rounds, not sixteen.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);
}

TEST(WireServerTest, SessionSlotLivesWithTheConnectionAndItsEndIsReported) {
    WireTestServer server;
    {
        WireClient first;
        WireClient second;
        connect(first, server);
        connect(second, server);
        first.call(WireOp::Logon, "ma_dv2=1001", kTimeout);
        // Hello returns what Logon stored for the same connection, so the second client gets an
        // empty answer.
        EXPECT_EQ(first.call(WireOp::Hello, "", kTimeout), "ma_dv2=1001");
        EXPECT_EQ(second.call(WireOp::Hello, "", kTimeout), "");
    }
    // The clients disconnect at the end of the block above, but the server notices on its own
    // threads a little later.
    EXPECT_TRUE(WireTestServer::eventually([&] { return server.closed == 2; }));
    // Both connections ended, but only the first had logged on and held a session.
    EXPECT_EQ(server.closedSessions, 1);
}

TEST(WireServerTest, GarbageAndOversizedFramesCloseOnlyTheirConnection) {
    WireServerOptions options;
    options.maxFrameSize = 64 * 1024;
    // Well below the 5 seconds that closedByServer waits, so the silent socket is dropped in time.
    options.handshakeTimeout = 300ms;
    WireTestServer server(options);
    WireClient bystander;
    connect(bystander, server);

    // Bytes that are not TLS at all.
    const int garbage = rawSocket(server.port());
    const std::string junk = "GET / HTTP/1.0\r\n\r\n\x16\x03\x01\xff\xff";
    ::send(garbage, junk.data(), junk.size(), MSG_NOSIGNAL);
    EXPECT_TRUE(closedByServer(garbage));
    ::close(garbage);

    // Silence after connecting: the handshake times out.
    const int silent = rawSocket(server.port());
    EXPECT_TRUE(closedByServer(silent));
    ::close(silent);

    // A peer with the key that sends a frame header claiming 3 bytes.
    TlsContext context(TlsContext::Role::Client, WireKey::fromPassPhrase(WireTestServer::kPassPhrase));
    auto channel =
        TlsChannel::connect("127.0.0.1", server.port(), context, std::chrono::steady_clock::now() + kTimeout);
    // Starts from a properly encoded frame and spoils only its first byte, so the connection gets
    // past TLS and fails on the frame itself.
    std::string badHeader = FrameCodec().encode(Frame{WireOp::Ping, 0, 1, ""});
    badHeader[0] = 3;
    channel->sendEncoded(badHeader, std::chrono::steady_clock::now() + kTimeout);
    EXPECT_TRUE(closedByServer(*channel));

    // A frame over the server's cap.
    WireClient large;
    connect(large, server);
    try {
        // Slightly over 100 KB against a cap of 64 KB. The client learns only that the connection
        // is gone; the reason is in the server's log.
        large.call(WireOp::Ping, std::string(100 * 1024, '\0') + "x", kTimeout);
        FAIL() << "accepted";
    } catch (const WireError& error) {
        EXPECT_EQ(error.kind(), WireError::Kind::Disconnected);
    }

    // The oversized frame came last, so its message is waited for before the earlier ones are
    // looked up.
    EXPECT_TRUE(WireTestServer::eventually([&] { return logMentions(server, "quá lớn"); }));
    EXPECT_TRUE(logMentions(server, "không hợp lệ"));
    EXPECT_TRUE(logMentions(server, "Bắt tay TLS"));
    // This client connected before the bad peers and must still be served on the same connection.
    EXPECT_EQ(bystander.call(WireOp::Ping, "vẫn phục vụ", kTimeout), "vẫn phục vụ");
}

TEST(WireServerTest, HandlerFailureIsLoggedAndAnsweredAsError) {
    WireTestServer server;
    WireClient client;
    connect(client, server);
    // RemoteError is the server's answer that the request failed, as opposed to a WireError from
    // the connection.
    EXPECT_THROW(client.call(WireOp::Call, "Sai mã đơn vị", kTimeout), RemoteError);
    EXPECT_TRUE(logMentions(server, "Sai mã đơn vị"));
    EXPECT_TRUE(logMentions(server, "CALL"));
}

TEST(WireServerTest, StopLetsARequestInProgressFinish) {
    WireTestServer server;
    WireClient slow;
    WireClient idle;
    connect(slow, server);
    connect(idle, server);

    std::string reply;
    std::thread caller([&] { reply = slow.call(WireOp::Query, "500", kTimeout); });
    // The request must already be running when stop() is called; otherwise the test would not show
    // that it may finish.
    ASSERT_TRUE(WireTestServer::eventually([&] { return server.slowStarted == 1; }));
    server.server().stop();
    // The caller's thread writes reply, so it may be read only after the join.
    caller.join();

    EXPECT_EQ(reply, "xong");
    EXPECT_FALSE(server.server().isRunning());
    // Checked without waiting: once stop() has returned, both connections have to be over.
    EXPECT_EQ(server.closed, 2);
    EXPECT_THROW(idle.call(WireOp::Ping, "", kTimeout), WireError);
    WireClient late;
    EXPECT_THROW(connect(late, server), WireError);
}

TEST(WireServerTest, StopCutsARequestThatOutlastsTheDrain) {
    WireServerOptions options;
    // The request below takes 600 ms, so it is still running when these 100 ms are up.
    options.drainTimeout = 100ms;
    WireTestServer server(options);
    WireClient slow;
    connect(slow, server);
    std::string lost;
    std::thread caller([&] {
        // Caught inside the thread, because an exception leaving a thread's function ends the
        // whole program.
        try {
            slow.call(WireOp::Query, "600", kTimeout);
        } catch (const WireError& error) {
            lost = error.what();
        }
    });
    ASSERT_TRUE(WireTestServer::eventually([&] { return server.slowStarted == 1; }));
    server.server().stop();
    caller.join();
    // Whether the server did it is unknown: the caller hears it as not done.
    EXPECT_NE(lost.find("coi như chưa thực hiện, số liệu chưa được ghi"), std::string::npos) << lost;
    EXPECT_TRUE(logMentions(server, "hết thời gian chờ"));
}

TEST(WireServerTest, RestartsAfterStopAndReportsABusyPort) {
    WireTestServer server;
    server.server().stop();
    server.server().start();
    WireClient client;
    // The port is asked for again here, after the restart.
    connect(client, server);
    EXPECT_EQ(client.call(WireOp::Ping, "lại", kTimeout), "lại");

    WireServerOptions taken;
    taken.port = server.port();
    taken.passPhrase = "x";
    WireServer second(taken, [](ConnectionContext&, const Frame& request) { return request; });
    try {
        // The error is expected from start(), not from the constructor, because the first server
        // still holds the port.
        second.start();
        FAIL() << "bound twice";
    } catch (const WireError& error) {
        EXPECT_EQ(error.kind(), WireError::Kind::ListenFailed);
    }
}
