// Memory facts and the raised memory warning.
#include "platform/foundation/memory_info.h"

#include "platform/foundation/app_notifications.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// Checks the figures for physical and resident memory, and the way a raised memory warning takes
// to its observers. The resident size is read before and after a large block is written.
TEST(MemoryInfo, ResidentSizeIsReadAndFollowsTouchedMemory) {
    const std::uint64_t physical = platform::physicalMemoryBytes();
    const std::uint64_t before = platform::residentMemoryBytes();
    EXPECT_GT(before, 0u);
    EXPECT_LT(before, physical);

    constexpr size_t kSize = 64u << 20;
    auto block = std::make_unique<char[]>(kSize);
    std::memset(block.get(), 1, kSize);
    // An optimising compiler would otherwise drop the block that nothing reads.
    asm volatile("" : : "r"(block.get()) : "memory");
    // Asks for only half of the 64 MiB, which leaves room for pages that the process gives back
    // meanwhile.
    EXPECT_GE(platform::residentMemoryBytes(), before + kSize / 2);
}

TEST(MemoryInfo, RaisedWarningReachesObserversOnTheLoop) {
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    platform::NotificationCenter center(loop);
    int warnings = 0;
    center.addObserver(platform::kDidReceiveMemoryWarningNotification,
                       [&](const platform::Notification&) { ++warnings; });
    EXPECT_TRUE(platform::raiseMemoryWarning(center));
    // Raising only queues the notification; the observer runs once the loop does.
    EXPECT_EQ(warnings, 0);
    loop.runUntilIdle();
    EXPECT_EQ(warnings, 1);
}
