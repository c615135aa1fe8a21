/*
 * Checks the monotonic and wall-clock readings, and a WallClock in its two modes. One made by
 * following() turns the time of a manual run loop into dates counted from a given epoch, so the
 * test moves it by moving the loop. A default one reads the system clock.
 */
#include "platform/foundation/clock.h"

#include "platform/runloop/run_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

TEST(Clock, MonotonicAdvances) {
    auto a = platform::monotonicMicros();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // sleep_for waits at least 2 ms, which is 2000 microseconds, but may wait longer, so only the
    // lower bound is checked.
    EXPECT_GE(platform::monotonicMicros() - a, 2000);
    EXPECT_GT(platform::wallClockMillis(), 1'600'000'000'000);
}

TEST(WallClock, FollowsAManualLoopFromItsEpoch) {
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    ASSERT_TRUE(loop.advance(7));  // the wall clock starts from the loop's time when it is made
    const platform::WallClock clock = platform::WallClock::following(loop, 1'600'000'000.000);
    EXPECT_FALSE(clock.isReal());
    EXPECT_EQ(clock.nowMillis(), 1'600'000'000'000);
    EXPECT_EQ(clock.nowSeconds(), 1'600'000'000.0);
    ASSERT_TRUE(loop.advance(0.6));
    EXPECT_EQ(clock.nowMillis(), 1'600'000'000'600);
    EXPECT_DOUBLE_EQ(clock.nowSeconds(), 1'600'000'000.6);
    ASSERT_TRUE(loop.blockFor(2));
    EXPECT_EQ(clock.nowMillis(), 1'600'000'002'600);

    // Not a number, too large for int64_t milliseconds, and negative: each such epoch reads as 0.
    for (const double unusable : {std::nan(""), 1e300, -5e9})
        EXPECT_EQ(platform::WallClock::following(loop, unusable).nowMillis(), 0) << unusable;
}

TEST(WallClock, RealReadsTheSystemClock) {
    const platform::WallClock clock;
    EXPECT_TRUE(clock.isReal());
    const int64_t before = platform::wallClockMillis();
    const int64_t now = clock.nowMillis();
    EXPECT_GE(now, before);
    EXPECT_LE(now, platform::wallClockMillis());
    EXPECT_GT(clock.nowSeconds(), 1'600'000'000.0);
}
