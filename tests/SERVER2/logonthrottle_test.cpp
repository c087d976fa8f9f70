#include "logonthrottle.h"

#include <gtest/gtest.h>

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
    throttle.recordSuccess("10.0.0.1");
    throttle.recordFailure("10.0.0.1", t0 + 40s);
    EXPECT_FALSE(throttle.isRefused("10.0.0.1", t0 + 40s));
}
