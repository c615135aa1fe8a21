// Memory usage: the low-memory state after a warning, the application's warning, this machine's sizes.
#include "engine/core/memory_usage.h"

#include "platform/foundation/app_notifications.h"
#include "platform/foundation/memory_info.h"
#include "platform/foundation/notification_center.h"
#include "platform/runloop/run_loop.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larch {
namespace {

TEST(MemoryUsageInfo, WarningMakesTheNextFrameLowUntilResidentSizeFalls) {
    double used = 900;
    MemoryUsageInfo memory([] { return 1000.0; }, [&] { return used; });
    memory.init();
    EXPECT_DOUBLE_EQ(memory.totalMemory(), 1000.0);
    EXPECT_FALSE(memory.lowMemory());

    memory.handleMemoryWarning();
    EXPECT_TRUE(memory.lowMemory());
    EXPECT_TRUE(memory.lowMemory());  // still above 40 %
    used = 399;
    EXPECT_FALSE(memory.lowMemory());
    EXPECT_FALSE(memory.lowMemory());  // the warning was consumed on entering low
}

// Each change of the state is one line of the engine's log, where the engine's other lines go.
TEST(MemoryUsageInfo, StateChangesAreLogged) {
    // At the level the player runs with, both changes reach the console.
    testing::LogCapture log(LOG_WARNING);
    double used = 900;
    MemoryUsageInfo memory([] { return 1000.0; }, [&] { return used; });
    memory.init();
    memory.handleMemoryWarning();
    EXPECT_TRUE(memory.lowMemory());
    EXPECT_TRUE(memory.lowMemory());
    used = 100;
    EXPECT_FALSE(memory.lowMemory());
    EXPECT_EQ(log.lines("WARNING"), (std::vector<std::string>{"_lowMemory = true;", "_lowMemory = false;"}));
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
    EXPECT_LT(used, MemoryUsageInfo::getTotalMemorySize());
}

}  // namespace
}  // namespace larch
