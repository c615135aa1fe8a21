// The system's memory readings and the warning raised when pressure begins.
#include "platform/foundation/memory_pressure.h"

#include "platform/foundation/app_notifications.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Checks the reading of system memory and the watcher that turns low readings into warnings. For
// the reading, each case writes a small proc and cgroup tree and passes both roots to
// readSystemMemory. For the watcher, ScriptedMemory supplies the readings while the test drives
// the loop on which the notification center delivers warnings. Its count of readings tells the
// test when the watcher has seen enough.
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

TEST(MemoryPressure, ReadingsFollowMeminfoNarrowedByTheCgroupLimit) {
    using platform::MemoryReading;
    using Files = std::vector<std::pair<const char*, const char*>>;  // below the cgroup root
    struct Case {
        const char* name;
        const char* meminfo;
        const char* cgroup;  // /proc/self/cgroup
        Files files;
        std::optional<MemoryReading> expected;
    };
    // The figures are in units of 1024 bytes: 4194304 kB are 4096 MiB in all and 1048576 kB are
    // 1024 MiB available. MemFree is there to be passed over.
    const char* kMeminfo = "MemTotal:        4194304 kB\nMemFree:  100 kB\nMemAvailable:    1048576 kB\n";
    const MemoryReading kMachine{1024 * kMiB, 4096 * kMiB};
    // The first line is version 1 with its memory controller, the one starting with "0::" is
    // version 2. Their paths differ, so a case shows which of the two was read.
    const char* kBoth = "4:memory:/v1/game\n0::/game\n";
    // The result is the level with the least headroom, with that level's own limit. In the
    // tightest headroom case the parent has 600 MiB with 560 used, leaving 40, and the child 500
    // with 10 used, leaving 490; the answer is 40 of 600, although 500 is the smaller limit.
    // Inactive file cache is taken off the use: 512 - (448 - 128) = 192 MiB. Use above the limit
    // gives 0 and does not wrap below it.
    const Case cases[] = {
        {"machine only", kMeminfo, "", {}, kMachine},
        {"no limit", kMeminfo, kBoth, {{"game/memory.max", "max\n"}, {"game/memory.current", "1000\n"}}, kMachine},
        {"version 2 limit narrows both",
         kMeminfo,
         kBoth,
         {{"game/memory.max", "536870912\n"}, {"game/memory.current", "469762048\n"}},
         MemoryReading{64 * kMiB, 512 * kMiB}},
        {"dropping page cache is not use",
         kMeminfo,
         kBoth,
         {{"game/memory.max", "536870912\n"},
          {"game/memory.current", "469762048\n"},
          {"game/memory.stat", "anon 1\nfile 9\ninactive_file 134217728\nactive_file 5\n"}},
         MemoryReading{192 * kMiB, 512 * kMiB}},
        {"over the limit",
         kMeminfo,
         kBoth,
         {{"game/memory.max", "536870912\n"}, {"game/memory.current", "600000000\n"}},
         MemoryReading{0, 512 * kMiB}},
        {"version 1 when version 2 tells nothing",
         kMeminfo,
         kBoth,
         {{"memory/v1/game/memory.limit_in_bytes", "1073741824\n"},
          {"memory/v1/game/memory.usage_in_bytes", "1006632960\n"},
          {"memory/v1/game/memory.stat", "cache 5\ntotal_inactive_file 33554432\n"}},
         MemoryReading{96 * kMiB, 1024 * kMiB}},
        {"version 1 without a limit",
         kMeminfo,
         kBoth,
         {{"memory/v1/game/memory.limit_in_bytes", "9223372036854771712\n"},
          {"memory/v1/game/memory.usage_in_bytes", "1\n"}},
         kMachine},
        {"a parent's limit binds its children",
         kMeminfo,
         "0::/game/kid\n",
         {{"game/memory.max", "536870912\n"}, {"game/memory.current", "469762048\n"}, {"game/kid/memory.max", "max\n"}},
         MemoryReading{64 * kMiB, 512 * kMiB}},
        {"the tightest headroom on the way down",
         kMeminfo,
         "0::/game/kid\n",
         {{"game/memory.max", "629145600\n"},
          {"game/memory.current", "587202560\n"},
          {"game/kid/memory.max", "524288000\n"},
          {"game/kid/memory.current", "10485760\n"}},
         MemoryReading{40 * kMiB, 600 * kMiB}},
        {"a child's tighter limit under a loose parent",
         kMeminfo,
         "0::/game/kid\n",
         {{"game/memory.max", "1073741824\n"},
          {"game/memory.current", "104857600\n"},
          {"game/kid/memory.max", "268435456\n"},
          {"game/kid/memory.current", "209715200\n"}},
         MemoryReading{56 * kMiB, 256 * kMiB}},
        {"version 1 parent",
         kMeminfo,
         "4:memory:/P/kid\n",
         {{"memory/P/memory.limit_in_bytes", "629145600\n"},
          {"memory/P/memory.usage_in_bytes", "566231040\n"},
          {"memory/P/kid/memory.limit_in_bytes", "9223372036854771712\n"},
          {"memory/P/kid/memory.usage_in_bytes", "566231040\n"}},
         MemoryReading{60 * kMiB, 600 * kMiB}},
        {"a path leaving the tree",
         kMeminfo,
         "0::/../etc\n",
         {{"../etc/memory.max", "536870912\n"}, {"../etc/memory.current", "1\n"}},
         kMachine},
        {"no available line", "MemTotal: 4194304 kB\n", "", {}, std::nullopt},
        {"garbage", "MemTotal: lots\nMemAvailable: 5 kB\n", "", {}, std::nullopt},
        {"an overflowing count", "MemTotal: 99999999999999999999 kB\nMemAvailable: 5 kB\n", "", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        larch::testing::TempFolder temp("meminfo");
        const auto proc = temp.path() / "proc";
        const auto cgroups = temp.path() / "cgroup";
        std::filesystem::create_directories(proc / "self");
        ASSERT_TRUE(larch::testing::writeFileBytes(proc / "meminfo", c.meminfo));
        ASSERT_TRUE(larch::testing::writeFileBytes(proc / "self/cgroup", c.cgroup));
        for (const auto& [path, text] : c.files) {
            // Cases without files run with no cgroup root at all. In the case of a path leaving
            // the tree the files do exist beside the root, so following ".." would give a limit of
            // 512 MiB and fail the case.
            std::filesystem::create_directories((cgroups / path).parent_path());
            ASSERT_TRUE(larch::testing::writeFileBytes(cgroups / path, text));
        }
        const auto reading = platform::readSystemMemory(proc, cgroups);
        ASSERT_EQ(reading.has_value(), c.expected.has_value());
        if (!reading) continue;
        EXPECT_EQ(reading->available, c.expected->available);
        EXPECT_EQ(reading->limit, c.expected->limit);
    }
}

TEST(MemoryPressure, ThisMachineIsRead) {
    // Without arguments the running system is read. Its figures are not known beforehand, so only
    // their relation is checked.
    const auto reading = platform::readSystemMemory();
    ASSERT_TRUE(reading.has_value());
    EXPECT_GT(reading->limit, 0u);
    EXPECT_LE(reading->available, reading->limit);
}

// Readings in percent of a 1000-byte limit, one per tick; the last repeats.
class ScriptedMemory {
public:
    explicit ScriptedMemory(std::vector<std::uint64_t> percents) : percents_(std::move(percents)) {}
    std::optional<platform::MemoryReading> next() {
        std::lock_guard lock(mutex_);
        // Once the script is used up the index stays on the last entry: with eight percents, the
        // tenth reading is still number 7. The list must not be empty, as size() - 1 would then
        // wrap around.
        const std::uint64_t percent = percents_[std::min(reads_, percents_.size() - 1)];
        ++reads_;
        return platform::MemoryReading{percent * 10, 1000};
    }
    std::size_t reads() {
        std::lock_guard lock(mutex_);
        return reads_;
    }

private:
    // Guards the count, which the test polls while the watcher may be taking a reading.
    std::mutex mutex_;
    std::vector<std::uint64_t> percents_;
    std::size_t reads_ = 0;
};

TEST(MemoryPressure, EachBeginningOfPressureRaisesOneWarning) {
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    platform::NotificationCenter center(loop);
    int warnings = 0;
    center.addObserver(platform::kDidReceiveMemoryWarningNotification,
                       [&](const platform::Notification&) { ++warnings; });
    // Short of memory at 9 %, again after 15 % (still pressed) and 30 % (released), then it lasts.
    const std::vector<std::uint64_t> percents = {50, 9, 5, 15, 9, 30, 8, 8};
    ScriptedMemory memory(percents);
    {
        // The inner block ends the watcher before the last run of the loop. The memory script,
        // center and loop are declared outside it, so they outlive the watcher that uses them.
        platform::MemoryPressureWatcher watcher(center, 0.001, [&] { return memory.next(); });
        // Keeps the loop running until the second warning has arrived.
        loop.runWhile([&] { return warnings < 2; });
        // A lasting shortage: many more readings, no more warnings.
        while (memory.reads() < percents.size() + 20) {
            // The wait ends after 28 readings, of which those from the seventh on are 8 percent.
            // The loop is run in between so that a surplus warning would be counted, and the short
            // sleep gives the watcher time to read.
            loop.runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Delivers what may still be queued now that the watcher is gone, so that a late third warning
    // would show in the count.
    loop.runUntilIdle();
    EXPECT_EQ(warnings, 2);
}

}  // namespace
