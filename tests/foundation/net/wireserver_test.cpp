/*
 * Exercises the server from outside, through WireClient, through a bare TlsChannel and through
 * plain TCP sockets, to see that trouble on one connection stays there. What the server did is
 * read from the replies, from its log lines and from the counters of WireTestServer. The later
 * tests stop it while a request is running: they wait until the handler has started, call stop
 * from the test thread and join the caller before looking at its result. Counters that change
 * after the client's own call has returned are polled with eventually.
 */
#include "remoteerror.h"
#include "tlschannel.h"
#include "tlscontext.h"
#include "wireclient.h"
#include "wireerror.h"
#include "wirekey.h"
#include "wiretestserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr auto kTimeout = 60000ms;

void connect(WireClient& client, const WireTestServer& server) {
    client.connect("127.0.0.1", server.port(), WireTestServer::kPassPhrase, 30000ms);
}

// A plain TCP socket to the server, outside TLS.
int rawSocket(std::uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return socket;
}

// True when the server closes the socket within a minute (reads and drops whatever comes before).
bool closedByServer(int socket) {
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Polling in steps of 100 ms lets the deadline be checked even if nothing arrives. A recv
    // result of 0 is an orderly close and a negative one an error such as a reset; both count as
    // closed.
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{socket, POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0)
            continue;
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            return true;
    }
    return false;
}

// The close may show as an empty result or as a Disconnected error. A frame that arrives, or an
// error of another kind, counts as not closed.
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
    // Each slow request holds its thread until as many are in progress at once as the server has workers (or
    // a deadline far off passes): a server that took them one after the other would never get there.
    constexpr int kWorkers = 4;
    // The handler captures these locals by reference, so they are declared before the server and
    // outlive it; the mutex guards both counts while handlers run.
    std::mutex mutex;
    std::condition_variable changed;
    int inProgress = 0;
    int mostAtOnce = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    WireServerOptions options;
    options.workerCount = kWorkers;
    options.passPhrase = WireTestServer::kPassPhrase;
    WireServer server(options, [&](ConnectionContext&, const Frame& request) {
        if (request.op != WireOp::Query)
            return Frame::reply(request, request.payload);
        std::unique_lock lock(mutex);
        mostAtOnce = std::max(mostAtOnce, ++inProgress);
        changed.notify_all();
        // Waits on the highest count, which never falls, and not on inProgress: with 4 workers the
        // fourth request raises it to 4, and the others still pass even if one has already left
        // and lowered inProgress. Requests that come later find the condition met and do not wait.
        changed.wait_until(lock, deadline, [&] { return mostAtOnce >= kWorkers; });
        --inProgress;
        return Frame::reply(request, "xong");
    });
    server.start();

    // Slow requests on as many connections as workers still leave the server answering others in turn.
    constexpr int kClients = 16;
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    // Each thread writes its own element, so no lock is needed.
    std::vector<std::string> failures(kClients);
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back([&, c] {
            try {
                WireClient client;
                client.connect("127.0.0.1", server.port(), WireTestServer::kPassPhrase, kTimeout);
                // Twice 60 s, longer than the handler's deadline, so a server that fails to run
                // requests side by side shows up in mostAtOnce and not as a client time-out.
                if (client.call(WireOp::Query, "", 2 * kTimeout) == "xong")
                    ++good;
                for (int i = 0; i < 20; ++i) {
                    const std::string payload = "khách " + std::to_string(c) + " lần " + std::to_string(i);
                    if (client.call(WireOp::Ping, payload, kTimeout) == payload)
                        ++good;
                }
            } catch (const WireError& error) {
                failures[static_cast<std::size_t>(c)] = error.what();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Each client scores one slow call and 20 pings: 16 * 21 = 336.
    EXPECT_EQ(good, kClients * 21);
    for (const std::string& failure : failures)
        EXPECT_EQ(failure, "");
    EXPECT_GE(mostAtOnce, kWorkers) << "the slow requests were served one after the other";
}

TEST(WireServerTest, SessionSlotLivesWithTheConnectionAndItsEndIsReported) {
    WireTestServer server;
    {
        // Both clients live in this block, so leaving it ends their connections while the server
        // is still running.
        WireClient first;
        WireClient second;
        connect(first, server);
        connect(second, server);
        first.call(WireOp::Logon, "ma_dv2=1001", kTimeout);
        EXPECT_EQ(first.call(WireOp::Hello, "", kTimeout), "ma_dv2=1001");
        EXPECT_EQ(second.call(WireOp::Hello, "", kTimeout), "");
    }
    EXPECT_TRUE(WireTestServer::eventually([&] { return server.closed == 2; }));
    // Two connections closed, but only the first had logged on, so one session end is reported.
    EXPECT_EQ(server.closedSessions, 1);
}

TEST(WireServerTest, GarbageAndOversizedFramesCloseOnlyTheirConnection) {
    WireServerOptions options;
    options.maxFrameSize = 64 * 1024;
    // Short for the silent peer below, long enough that a busy machine's handshakes are not cut.
    options.handshakeTimeout = 10s;
    WireTestServer server(options);
    // Connected before the trouble starts and used again at the very end, to show that its
    // connection survived all of it.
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
    // The handshake limit of 10 s lies well inside the minute that closedByServer waits.
    EXPECT_TRUE(closedByServer(silent));
    ::close(silent);

    // A peer with the key that sends a frame header claiming 3 bytes.
    TlsContext context(TlsContext::Role::Client, WireKey::fromPassPhrase(WireTestServer::kPassPhrase));
    // A bare channel is used because the frame has to be spoiled after encoding; the handshake
    // itself is a proper one with the right key.
    auto channel =
        TlsChannel::connect("127.0.0.1", server.port(), context, std::chrono::steady_clock::now() + kTimeout);
    std::string badHeader = FrameCodec().encode(Frame{WireOp::Ping, 0, 1, ""});
    badHeader[0] = 3;
    channel->sendEncoded(badHeader, std::chrono::steady_clock::now() + kTimeout);
    EXPECT_TRUE(closedByServer(*channel));

    // A frame over the server's cap.
    WireClient large;
    connect(large, server);
    try {
        // 102401 bytes against the server's cap of 65536. The client has its default cap and sends
        // the frame, so it learns of the refusal only by losing the connection.
        large.call(WireOp::Ping, std::string(100 * 1024, '\0') + "x", kTimeout);
        FAIL() << "accepted";
    } catch (const WireError& error) {
        EXPECT_EQ(error.kind(), WireError::Kind::Disconnected);
    }

    // The client can see its connection close before the server's thread has written the log line,
    // hence the polling.
    EXPECT_TRUE(WireTestServer::eventually([&] { return logMentions(server, "quá lớn"); }));
    EXPECT_TRUE(logMentions(server, "không hợp lệ"));
    EXPECT_TRUE(logMentions(server, "Bắt tay TLS"));
    EXPECT_EQ(bystander.call(WireOp::Ping, "vẫn phục vụ", kTimeout), "vẫn phục vụ");
}

TEST(WireServerTest, HandlerFailureIsLoggedAndAnsweredAsError) {
    WireTestServer server;
    WireClient client;
    connect(client, server);
    EXPECT_THROW(client.call(WireOp::Call, "Sai mã đơn vị", kTimeout), RemoteError);
    EXPECT_TRUE(logMentions(server, "Sai mã đơn vị"));
    // The log names the operation as well as the error text.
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
    // Stopping before the handler has begun would test something else, so the start is awaited
    // first.
    ASSERT_TRUE(WireTestServer::eventually([&] { return server.slowStarted == 1; }));
    server.server().stop();
    caller.join();

    EXPECT_EQ(reply, "xong");
    EXPECT_FALSE(server.server().isRunning());
    // Read without polling: both connections must already be reported closed when stop returns.
    EXPECT_EQ(server.closed, 2);
    EXPECT_THROW(idle.call(WireOp::Ping, "", kTimeout), WireError);
    WireClient late;
    EXPECT_THROW(connect(late, server), WireError);
}

TEST(WireServerTest, StopCutsARequestThatOutlastsTheDrain) {
    WireServerOptions options;
    // Far shorter than the request below, so stop runs out of patience while the handler is still
    // busy.
    options.drainTimeout = 100ms;
    WireTestServer server(options);
    WireClient slow;
    connect(slow, server);
    std::string lost;
    std::thread caller([&] {
        // The error is caught inside the thread, since an exception leaving a thread function ends
        // the whole process.
        try {
            slow.call(WireOp::Query, "3000", kTimeout);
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
    // The port is asked for again after the restart, so the test does not depend on its staying
    // the same.
    connect(client, server);
    EXPECT_EQ(client.call(WireOp::Ping, "lại", kTimeout), "lại");

    WireServerOptions taken;
    taken.port = server.port();
    taken.passPhrase = "x";
    // Building a server on a taken port must not throw; this line stands outside the try block,
    // and the ListenFailed error is expected from start.
    WireServer second(taken, [](ConnectionContext&, const Frame& request) { return request; });
    try {
        second.start();
        FAIL() << "bound twice";
    } catch (const WireError& error) {
        EXPECT_EQ(error.kind(), WireError::Kind::ListenFailed);
    }
}
