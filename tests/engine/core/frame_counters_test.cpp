/*
 * Drives the frame-rate counter, the millisecond clock and the memory state with times and sizes
 * the tests choose. Most inputs come from lambdas that capture a local by reference, so changing
 * the local moves time or memory without waiting. lowMemory() moves the state on as well as
 * reporting it, so the number and order of its calls matter. Only the last test reads the real
 * machine.
 */
#include "engine/core/fps_counter.h"
#include "engine/core/memory_usage.h"
#include "engine/core/performance.h"

#include "platform/foundation/app_notifications.h"
#include "platform/foundation/memory_info.h"
#include "platform/foundation/notification_center.h"
#include "platform/runloop/run_loop.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace larch {
namespace {

TEST(FpsCounter, FirstTickOnlyRecordsTheTime) {
    int64_t now = 5000000;
    FpsCounter counter([&] { return now; });
    EXPECT_FALSE(counter.tick());
    EXPECT_EQ(counter.deltaSeconds(), 0.0);
    now += 16667;
    EXPECT_FALSE(counter.tick());
    EXPECT_DOUBLE_EQ(counter.deltaSeconds(), 0.016667);
    EXPECT_EQ(counter.roundedFps(), 0);
}

TEST(FpsCounter, ThirtyTicksOverOneSecondGiveThirtyAndReportTheChange) {
    FpsCounter counter;
    counter.tick(0);
    int64_t now = 0;
    for (int i = 1; i <= 29; ++i) {
        // Multiplying before dividing keeps the integer steps close to 1/30 s: i = 1 gives 33333
        // and i = 29 gives 966666, still short of the full second that triggers a new rate.
        now = i * 1000000LL / 30;
        EXPECT_FALSE(counter.tick(now)) << i;
    }
    EXPECT_TRUE(counter.tick(1000000));
    EXPECT_EQ(counter.roundedFps(), 30);
    EXPECT_FLOAT_EQ(counter.fps(), 30.0f);

    // The same rate again: recomputed but unchanged.
    for (int i = 1; i <= 30; ++i) EXPECT_FALSE(counter.tick(1000000 + i * 1000000LL / 30)) << i;
    EXPECT_EQ(counter.roundedFps(), 30);

    // Twenty ticks over the next second: the shown number changes.
    for (int i = 1; i <= 20; ++i) {
        // Steps of 50000 µs put i = 20 at 3000000, one second after the last recomputation at
        // 2000000, so only that tick can report a change.
        const bool changed = counter.tick(2000000 + i * 50000LL);
        EXPECT_EQ(changed, i == 20) << i;
    }
    EXPECT_EQ(counter.roundedFps(), 20);
}

TEST(FpsCounter, ResetStartsOverWithoutSpanningTheGap) {
    FpsCounter counter;
    counter.tick(0);
    counter.tick(500000);
    // Without the reset, the tick at 10000000 would close a window begun at 0 and produce a rate
    // from the idle gap.
    counter.reset();
    EXPECT_FALSE(counter.tick(10000000));  // records only
    EXPECT_FALSE(counter.tick(10100000));
    EXPECT_DOUBLE_EQ(counter.deltaSeconds(), 0.1);
    EXPECT_EQ(counter.roundedFps(), 0);
}

TEST(Performance, MillisecondsSinceBeginAndZeroBefore) {
    int64_t nanos = 123456789;
    // This clock counts nanoseconds, unlike the microseconds of FpsCounter: 16500000 becomes 16.5
    // ms.
    Performance performance([&] { return nanos; });
    EXPECT_EQ(performance.now(), 0.0);
    performance.begin();
    EXPECT_EQ(performance.now(), 0.0);
    nanos += 16500000;
    EXPECT_DOUBLE_EQ(performance.now(), 16.5);
    performance.clear();
    EXPECT_EQ(performance.now(), 0.0);
    performance.begin();  // a reload starts again at 0
    nanos += 1000000;
    EXPECT_DOUBLE_EQ(performance.now(), 1.0);
}

TEST(MemoryUsageInfo, WarningMakesTheNextFrameLowUntilResidentSizeFalls) {
    double used = 900;
    MemoryUsageInfo memory([] { return 1000.0; }, [&] { return used; });
    memory.init();
    EXPECT_DOUBLE_EQ(memory.totalMemory(), 1000.0);
    EXPECT_FALSE(memory.lowMemory());

    memory.handleMemoryWarning();
    EXPECT_TRUE(memory.lowMemory());
    EXPECT_TRUE(memory.lowMemory());  // still above 40 %
    // The limit is 40 % of the 1000 total, so 399 is just under 400 and ends the low state.
    used = 399;
    EXPECT_FALSE(memory.lowMemory());
    EXPECT_FALSE(memory.lowMemory());  // the warning was consumed on entering low
}

TEST(MemoryUsageInfo, WarningWhileLowDoesNotKeepTheStateLowForGood) {
    double used = 900;
    MemoryUsageInfo memory([] { return 1000.0; }, [&] { return used; });
    memory.init();
    memory.handleMemoryWarning();
    EXPECT_TRUE(memory.lowMemory());
    memory.handleMemoryWarning();
    used = 100;
    EXPECT_TRUE(memory.lowMemory());   // the new warning confirms low for this frame
    EXPECT_FALSE(memory.lowMemory());  // and then memory is back to normal
}

TEST(MemoryUsageInfo, ObservesTheApplicationMemoryWarning) {
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    platform::NotificationCenter center(loop);
    {
        // Use is fixed at 0, so only the delivered warning can make lowMemory() true.
        MemoryUsageInfo memory([] { return 1000.0; }, [] { return 0.0; });
        memory.init(&center);
        ASSERT_TRUE(platform::raiseMemoryWarning(center));
        loop.runUntilIdle();
        EXPECT_TRUE(memory.lowMemory());
    }
    // The observer went with the object; a later warning reaches nothing.
    ASSERT_TRUE(platform::raiseMemoryWarning(center));
    loop.runUntilIdle();
}

TEST(MemoryUsageInfo, DefaultProbesReadThisMachine) {
    EXPECT_GT(MemoryUsageInfo::getTotalMemorySize(), 64.0);
    const double used = MemoryUsageInfo::usedMemory();
    EXPECT_GT(used, 0.0);
    // Comparing the two probes also requires them to report in the same unit.
    EXPECT_LT(used, MemoryUsageInfo::getTotalMemorySize());
}

}  // namespace
}  // namespace larch
