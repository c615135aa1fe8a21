#include "platform/foundation/reachability.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace platform {
namespace {

// Jobs the monitor posts, run when the test drains them (the main loop's place).
class PostedJobs {
public:
    ReachabilityMonitor::Post post() {
        return [this](std::function<void()> job) {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        };
    }
    void drain() {
        std::vector<std::function<void()>> jobs;
        {
            std::lock_guard lock(mutex_);
            jobs.swap(jobs_);
        }
        for (auto& job : jobs) job();
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> jobs_;
};

TEST(Reachability, FirstReadingIsTheInterfaces) {
    PostedJobs jobs;
    ReachabilityMonitor monitor(jobs.post());
    EXPECT_EQ(monitor.current(), readReachability());
}

TEST(Reachability, ForcedReadingsArriveThroughThePostOnlyWhenTheyChange) {
    PostedJobs jobs;
    ReachabilityMonitor monitor(jobs.post());
    std::vector<Reachability> seen;
    monitor.setCallback([&](const Reachability& reading) { seen.push_back(reading); });
    const Reachability interfaces = monitor.current();
    const Reachability cellular{true, true};
    const Reachability none{false, false};
    const Reachability other = interfaces == none ? cellular : none;

    monitor.force(other);
    EXPECT_TRUE(seen.empty());  // only at the main loop's turn
    jobs.drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], other);
    EXPECT_EQ(monitor.current(), other);

    monitor.force(other);
    jobs.drain();
    EXPECT_EQ(seen.size(), 1u);  // same reading: no call

    monitor.force(std::nullopt);
    jobs.drain();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], readReachability());
}

TEST(Reachability, EventsQueuedForAGoneMonitorDoNothing) {
    PostedJobs jobs;
    int calls = 0;
    {
        ReachabilityMonitor monitor(jobs.post());
        monitor.setCallback([&](const Reachability&) { ++calls; });
        monitor.force(Reachability{true, true});
        monitor.force(Reachability{false, false});
    }
    jobs.drain();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace platform
