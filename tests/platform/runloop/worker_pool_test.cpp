// WorkerPool: every queued task runs on a worker before join returns; later posts are refused.
#include "platform/runloop/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(WorkerPool, RunsEveryTaskOnWorkersAndRefusesPostsAfterJoin) {
    std::atomic<int> done{0};
    std::atomic<int> onCaller{0};
    const auto caller = std::this_thread::get_id();
    platform::WorkerPool pool(3);
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(pool.post([&] {
            if (std::this_thread::get_id() == caller) ++onCaller;
            ++done;
        }));
    }
    pool.join();
    EXPECT_EQ(done.load(), 500);
    EXPECT_EQ(onCaller.load(), 0);
    EXPECT_FALSE(pool.post([&] { ++done; }));
    pool.join();
    EXPECT_EQ(done.load(), 500);
}
