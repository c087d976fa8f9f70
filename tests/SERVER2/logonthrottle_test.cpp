/*
 * Drives the log-on throttle with made-up times and the password hash queue with real threads. The
 * throttle takes the current time as an argument, so pauses and forgetting are tested without
 * waiting. The queue hands out a limited number of slots, each held for as long as its turn object
 * lives.
 */
#include "logonthrottle.h"
#include "passwordhasher.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(LogonThrottle, RefusesAnAddressAfterFailuresInARowUntilThePauseEnds) {
    LogonThrottle throttle(3, 30s);
    auto t0 = LogonThrottle::Clock::now();
    throttle.recordFailure("10.0.0.1", t0);
    throttle.recordFailure("10.0.0.1", t0);
    EXPECT_FALSE(throttle.isRefused("10.0.0.1", t0));
    throttle.recordFailure("10.0.0.1", t0);
    EXPECT_TRUE(throttle.isRefused("10.0.0.1", t0 + 29s));
    EXPECT_FALSE(throttle.isRefused("10.0.0.2", t0));
    EXPECT_FALSE(throttle.isRefused("10.0.0.1", t0 + 31s));
    // Success clears the count, so the failure at 40 s is the first of a new row and not a fourth.
    throttle.recordSuccess("10.0.0.1");
    throttle.recordFailure("10.0.0.1", t0 + 40s);
    EXPECT_FALSE(throttle.isRefused("10.0.0.1", t0 + 40s));
}

// Three failures halve to 1, rounded down. Two more make 3, still under the limit of 4, and the
// next one reaches it.
TEST(LogonThrottle, ASuccessHalvesTheFailuresOfAnAddress) {
    LogonThrottle throttle(4, 30s);
    auto t0 = LogonThrottle::Clock::now();
    for (int i = 0; i < 3; ++i)
        throttle.recordFailure("10.0.0.1", t0);
    throttle.relax("10.0.0.1");
    throttle.recordFailure("10.0.0.1", t0);
    throttle.recordFailure("10.0.0.1", t0);
    EXPECT_FALSE(throttle.isRefused("10.0.0.1", t0));
    throttle.recordFailure("10.0.0.1", t0);
    EXPECT_TRUE(throttle.isRefused("10.0.0.1", t0));
}

TEST(LogonThrottle, ForgetsKeysThatStoppedFailingAndKnowsAnAddressWithoutItsPort) {
    LogonThrottle throttle(3, 30s, 600s);
    auto t = LogonThrottle::Clock::now();
    throttle.recordFailure("10.0.0.1", t);
    throttle.recordFailure("10.0.0.1", t);
    throttle.recordFailure("10.0.0.1", t + 601s); // the first two are forgotten
    EXPECT_FALSE(throttle.isRefused("10.0.0.1", t + 601s));
    for (int i = 0; i < 5000; ++i)
        throttle.recordFailure("10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256), t + 700s);
    EXPECT_EQ(throttle.size(t + 1400s), 0u);

    // The port changes with each connection, so it must not be part of the key. An IPv6 address
    // keeps its brackets, and only what follows them is cut.
    const std::pair<std::string, std::string> cases[] = {
        {"10.0.0.1:52344", "10.0.0.1"}, {"[2001:db8::1]:6262", "[2001:db8::1]"}, {"", ""}};
    for (const auto& [peer, host] : cases)
        EXPECT_EQ(LogonThrottle::hostOf(peer), host);
}

// Password checks leave cores for everything else.
TEST(PasswordHasherQueue, HashesAtMostItsLimitAtOnce) {
    // With a single core, or a count reported as 0 because it is unknown, no limit of at least one
    // could be below it.
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_LT(PasswordHasher::gate().limit(), std::thread::hardware_concurrency());
    }
    const std::string stored = PasswordHasher::hash("đúng");
    std::vector<std::thread> guesses;
    for (unsigned i = 0; i < 2 * PasswordHasher::gate().limit() + 2; ++i)
        guesses.emplace_back([&] { EXPECT_FALSE(PasswordHasher::verify(stored, "sai")); });
    for (auto& t : guesses)
        t.join();
    EXPECT_LE(PasswordHasher::gate().peak(), PasswordHasher::gate().limit());
}

TEST(PasswordHasherQueue, HashSlotsGoInTheOrderTheyWereAskedFor) {
    PasswordHasher::Queue queue(1);
    // The optional lets the test give the slot back at a chosen moment, with reset().
    std::optional<PasswordHasher::Queue::Turn> held(queue.enter(1s));
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&, i] {
            auto turn = queue.enter(60s);
            // Four waiters at 20 ms each keep the slot busy for about 80 ms, so the latecomer's 10
            // ms run out first. The turn outlives the lock, so each number is recorded before the
            // next waiter gets in.
            std::this_thread::sleep_for(20ms);
            std::lock_guard lock(mutex);
            order.push_back(i);
        });
        // The next thread starts only when this one is in line; otherwise the scheduler would
        // decide the order of arrival.
        while (queue.waiting() < static_cast<std::size_t>(i + 1))
            std::this_thread::sleep_for(1ms);
    }
    held.reset();
    // One who asks as the slot comes free waits behind those who asked before him.
    EXPECT_THROW(queue.enter(10ms), std::runtime_error);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(queue.peak(), 1u);
    // The latecomer who gave up has left the line too.
    EXPECT_EQ(queue.waiting(), 0u);
}
