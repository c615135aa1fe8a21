// The worker-pool barrier waits for queued work, fails on a blocked worker and needs a pool.
#include "tests/support/async_barrier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace larch::testing {
namespace {

// Busy for a while without sleeping, so the work is still running when the barrier starts.
void supportTestSpin(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

TEST(AsyncBarrier, WorkersDrainedMeansEveryQueuedItemHasRun) {
    AsyncTaskSystem tasks;
    ASSERT_TRUE(tasks.start());
    std::atomic<int> done{0};
    bool completed = false;
    // Each 20 ms spin keeps work queued or running when the barrier starts, so a barrier that
    // returned early would find fewer than 8 items done.
    for (int i = 0; i < 8; ++i)
        AsyncTaskSystem::addTask([&completed](int64_t) { completed = true; }, 0, [&done] {
            supportTestSpin(std::chrono::milliseconds(20));
            ++done;
        });
    ASSERT_TRUE(drainAsyncWorkers());
    EXPECT_EQ(done.load(), 8);
    // The completion writes a plain bool, which is read here without a race because completions
    // wait for drainAsyncTasks to pump them.
    EXPECT_FALSE(completed) << "completions wait for the main thread";
    ASSERT_TRUE(drainAsyncTasks(tasks));
    EXPECT_TRUE(completed);
}

// Needs a pool of at least two workers: with one, the first drain would ask for 0 workers, which
// the barrier refuses.
TEST(AsyncBarrier, ABlockedWorkerFailsTheFullDrainButNotTheOthers) {
    std::promise<void> started, release;
    auto releaseFuture = release.get_future().share();
    AsyncTaskSystem tasks;
    ASSERT_TRUE(tasks.start());
    AsyncTaskSystem::addTask({}, 0, [&started, releaseFuture] {
        started.set_value();
        releaseFuture.wait();
    });
    // Makes sure one worker is really held before the barriers are tried.
    ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(drainAsyncWorkers(AsyncTaskSystem::workerCount() - 1));
    // The short limit matters because this call runs until its deadline.
    EXPECT_FALSE(drainAsyncWorkers(AsyncTaskSystem::workerCount(), std::chrono::milliseconds(200)));
    release.set_value();
    EXPECT_TRUE(drainAsyncTasks(tasks));
}

// Relies on no pool being alive; the default argument is then 0 and no fence is posted.
TEST(AsyncBarrier, NoPoolNoBarrier) {
    ASSERT_EQ(AsyncTaskSystem::workerCount(), 0u);
    EXPECT_FALSE(drainAsyncWorkers());
}

}  // namespace
}  // namespace larch::testing
