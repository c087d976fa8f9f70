// Pending handshakes share one budget fairly between addresses, refusals are logged as one line now and then,
// and a client whose handshake is refused tries again.
#include "handshakebudget.h"
#include "handshakelog.h"
#include "retrybackoff.h"
#include "wireclient.h"
#include "wireerror.h"
#include "wiretestserver.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

TEST(HandshakeBudgetTest, AFreshAddressAlwaysGetsInAtTheCostOfTheHeaviest) {
    HandshakeBudget budget(4);
    std::uint64_t id = 1;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(budget.admit(id++, "10.0.0.1").admitted); // ids 1-3
    EXPECT_TRUE(budget.admit(id++, "10.0.0.2").admitted);     // 4: the budget is full
    // The heaviest address may not take more; nor may one that holds as many as any other.
    EXPECT_FALSE(budget.admit(id++, "10.0.0.1").admitted);
    const auto fresh = budget.admit(id++, "10.0.0.3");
    ASSERT_TRUE(fresh.admitted);
    EXPECT_EQ(fresh.evicted, 1u) << "the oldest handshake of the heaviest address gives way";
    const auto second = budget.admit(id++, "10.0.0.2");
    ASSERT_TRUE(second.admitted);
    EXPECT_EQ(second.evicted, 2u);
    EXPECT_FALSE(budget.admit(id++, "10.0.0.2").admitted) << "no address holds more than 10.0.0.2 now";
    EXPECT_EQ(budget.pending(), 4u);
    budget.release(2); // evicted before: nothing happens
    budget.release(3);
    EXPECT_EQ(budget.pending(), 3u);
    EXPECT_TRUE(budget.admit(id++, "10.0.0.1").admitted);
}

TEST(HandshakeLogTest, TheFirstRefusalIsToldAtOnceAndTheRestOnceTheIntervalIsOver) {
    HandshakeLog log(10s);
    const auto start = HandshakeLog::Clock::now();
    const auto first = log.record(HandshakeLog::Event::TimedOut, "10.0.0.9", start);
    ASSERT_TRUE(first);
    EXPECT_NE(first->find("1 kết nối hết thời gian chờ"), std::string::npos) << *first;
    for (int i = 0; i < 500; ++i)
        EXPECT_FALSE(log.record(HandshakeLog::Event::Refused, i % 5 ? "10.0.0.7" : "10.0.0.8", start + 1s));
    EXPECT_FALSE(log.flush(start + 9s));
    const auto summary = log.flush(start + 10s);
    ASSERT_TRUE(summary);
    EXPECT_NE(summary->find("từ chối 500 kết nối"), std::string::npos) << *summary;
    EXPECT_NE(summary->find("nhiều nhất từ 10.0.0.7 (400)"), std::string::npos) << *summary;
    EXPECT_FALSE(log.flush(start + 30s)) << "nothing new, nothing to say";
}

TEST(RetryBackoffTest, PausesGrowWithJitterAndStopAtTheBudget) {
    // The attempts are simulated from a moment before the budget began, so that however long this machine
    // takes between the calls, none of the budget is spent but on the pauses.
    const auto before = RetryBackoff::Clock::now();
    RetryBackoff backoff(1s, 100ms, 400ms);
    const auto after = RetryBackoff::Clock::now();
    auto now = before;
    std::vector<std::chrono::milliseconds> pauses;
    while (auto pause = backoff.next(now)) {
        pauses.push_back(*pause);
        now += std::max(*pause, 1ms); // the last pause may round down to nothing
    }
    ASSERT_GE(pauses.size(), 3u);
    // Each is drawn between half and all of its step, the step doubling up to the longest.
    EXPECT_GE(pauses[0], 50ms);
    EXPECT_LE(pauses[0], 100ms);
    EXPECT_GE(pauses[1], 100ms);
    EXPECT_LE(pauses[1], 200ms);
    EXPECT_GE(pauses[2], 200ms);
    for (auto pause : pauses)
        EXPECT_LE(pause, 400ms);
    // The pauses fill the budget (which began between `before` and `after`) and end with it.
    EXPECT_GE(now, before + 1s);
    EXPECT_LE(now, after + 1s + 1ms);
}

TEST(HandshakeSlotsTest, IdleSocketsFromTwentyAddressesLeaveAFreshClientServed) {
    // The idle sockets' handshakes never time out here: only the budget's fairness can let the fresh client
    // in.
    WireServerOptions options;
    options.handshakeTimeout = 10min;
    options.handshakeLogInterval = 10min;
    WireTestServer server(options);
    std::vector<int> idle;
    for (int address = 2; address <= 21; ++address)
        for (int i = 0; i < 16; ++i)
            idle.push_back(WireTestServer::socketFrom(address, server.port()));
    auto handshakeLines = [&] {
        int lines = 0;
        for (const auto& line : server.logs())
            lines += line.rfind("Bắt tay TLS:", 0) == 0;
        return lines;
    };
    // 320 sockets for 256 slots: once the server has taken them in, it has turned some away.
    ASSERT_TRUE(WireTestServer::eventually([&] { return handshakeLines() > 0; }));

    // A refused handshake is tried again for some seconds, then given up.
    WireClient fresh;
    fresh.connect("127.0.0.1", server.port(), WireTestServer::kPassPhrase, 30s);
    EXPECT_EQ(fresh.call(WireOp::Ping, "vào được", 30s), "vào được");

    EXPECT_EQ(handshakeLines(), 1) << "the refusals are told as one line, not one per connection";
    for (int socket : idle)
        ::close(socket);
}

TEST(HandshakeSlotsTest, AClientRefusedWhileTheServerIsBusyGetsInWhenASlotFrees) {
    WireServerOptions options;
    options.maxPendingHandshakes = 2;
    WireTestServer server(options);
    std::vector<int> idle = {WireTestServer::socketFrom(1, server.port()),
                             WireTestServer::socketFrom(1, server.port())};
    std::this_thread::sleep_for(200ms);
    std::thread freeing([&] {
        std::this_thread::sleep_for(700ms);
        for (int socket : idle)
            ::close(socket);
    });
    // From the same address as the idle sockets: refused until they go, then in.
    WireClient client;
    EXPECT_NO_THROW(client.connect("127.0.0.1", server.port(), WireTestServer::kPassPhrase, 30s));
    freeing.join();
    EXPECT_EQ(client.call(WireOp::Ping, "vào", 30s), "vào");
}
