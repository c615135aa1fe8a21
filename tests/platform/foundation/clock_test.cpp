#include "platform/foundation/clock.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Clock, MonotonicAdvances) {
    auto a = platform::monotonicMicros();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(platform::monotonicMicros() - a, 2000);
    EXPECT_GT(platform::wallClockMillis(), 1'600'000'000'000);
}
