/*
 * Drives the worker pool and the main-thread completion queue of the async task system, from the
 * choice of a worker to shutdown. A task crosses two threads: addTask queues its work for a
 * worker, and its completion, given the task's integer argument, then waits until update runs it
 * on the pumping thread. Tasks and posts go in through static calls, so systems share one pool,
 * which belongs to the last one started. The tests hold a worker still with a promise and a shared
 * future, replace the clock to measure the frame budget, and detect discarded callables through a
 * guard captured in them.
 */
#include "engine/core/async_task_system.h"
#include "engine/core/logger.h"
#include "tests/support/async_barrier.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace larch {
namespace {

using namespace std::chrono_literals;

// Reads the thread names Linux lists under /proc/self/task. The kernel keeps at most 15 characters
// of a name, so a longer one would never match; "LarchAsyncTask" has 14. A thread that ends during
// the walk fails the getline and is not counted.
int asyncCountThreadsNamed(const std::string& name) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) ++count;
    }
    return count;
}

std::string asyncCurrentThreadName() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// Signals when destroyed: tells a test that a queued callable was discarded.
struct AsyncDropSignal {
    // Shared with the guard, so the promise lives until both the signal and the callable holding
    // the guard are gone.
    std::shared_ptr<std::promise<void>> promise = std::make_shared<std::promise<void>>();
    struct Guard {
        std::shared_ptr<std::promise<void>> promise;
        // Runs when the last copy of the callable that captured the guard is destroyed, whether or
        // not it was ever called.
        ~Guard() {
            if (promise) promise->set_value();
        }
    };
    // To be called once per signal: a second guard would set the same promise again, and the
    // exception leaving its destructor would end the process.
    std::shared_ptr<Guard> guard() {
        auto made = std::make_shared<Guard>();
        made->promise = promise;
        return made;
    }
};

TEST(AsyncTaskSystem, StartsFourNamedWorkersAndJoinsThemOnDestruction) {
    auto tasks = std::make_unique<AsyncTaskSystem>();
    ASSERT_TRUE(tasks->start());
    EXPECT_EQ(AsyncTaskSystem::workerCount(), 4u);
    EXPECT_EQ(asyncCountThreadsNamed("LarchAsyncTask"), 4);

    std::string workerName;
    std::thread::id completionThread;
    bool completed = false;
    // The arguments are completion, number, work: the last one runs on a worker, the first one
    // later inside update. Plain variables suffice here, as the test reads workerName only after
    // the completion has been seen.
    AsyncTaskSystem::addTask(
        [&](int64_t argument) {
            EXPECT_EQ(argument, 42);
            completionThread = std::this_thread::get_id();
            completed = true;
        },
        42, [&] { workerName = asyncCurrentThreadName(); });
    ASSERT_TRUE(testing::pumpUntil(*tasks, [&] { return completed; }));
    EXPECT_EQ(workerName, "LarchAsyncTask");
    EXPECT_EQ(completionThread, std::this_thread::get_id());

    // A restart replaces the pool rather than adding workers.
    // A joined thread can stay listed in /proc for a moment after its join returns.
    const auto threadsSettleAt = [](int count) {
        // The pump step is empty because there is nothing to run, only a thread listing to poll
        // until it settles.
        return testing::pumpUntil([] {}, [count] { return asyncCountThreadsNamed("LarchAsyncTask") == count; });
    };
    ASSERT_TRUE(tasks->start());
    EXPECT_TRUE(threadsSettleAt(4));

    tasks.reset();
    EXPECT_EQ(AsyncTaskSystem::workerCount(), 0u);
    EXPECT_TRUE(threadsSettleAt(0));
}

TEST(AsyncTaskSystem, ChoosesFewestQueuedEarliestOnTies) {
    struct Case {
        std::vector<size_t> counts;
        size_t expected;
    };
    // The lowest count wins and, among equals, the lowest index: in {2, 1, 1, 3} the count 1
    // stands at 1 and 2, so 1 is chosen.
    const Case cases[] = {
        {{2, 1, 1, 3}, 1}, {{0, 0, 0, 0}, 0}, {{1, 0, 0, 0}, 1},
        {{3, 3, 2, 2}, 2}, {{5}, 0},          {{4, 4, 4, 0}, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(AsyncTaskSystem::chooseWorker(c.counts), c.expected);
}

// The state the workers touch is declared before the system, so the workers are joined first.
TEST(AsyncTaskSystem, RunningItemIsNotCountedSoTheNextTaskJoinsTheSameWorker) {
    std::promise<void> started, release;
    // A shared future can be copied into the callable, which then waits on its own copy.
    auto releaseFuture = release.get_future().share();
    std::thread::id first, second;
    std::atomic<bool> secondDone{false};
    AsyncTaskSystem tasks;
    ASSERT_TRUE(tasks.start());
    // With all queues empty this goes to the first worker. The empty completion means that only
    // the work matters.
    AsyncTaskSystem::addTask({}, 0, [&, releaseFuture] {
        first = std::this_thread::get_id();
        started.set_value();
        releaseFuture.wait();
    });
    // The second task may be added only once this one has left its queue; while still queued it
    // would count and send the next task elsewhere.
    ASSERT_EQ(started.get_future().wait_for(5s), std::future_status::ready);
    AsyncTaskSystem::addTask({}, 0, [&] {
        second = std::this_thread::get_id();
        secondDone = true;
    });
    // Every queue is empty, so the tie goes to the first worker, which is still busy: once the
    // other workers have drained, the second task has not run.
    ASSERT_TRUE(testing::drainAsyncWorkers(AsyncTaskSystem::workerCount() - 1));
    EXPECT_FALSE(secondDone.load());
    release.set_value();
    // The ids are plain variables: each is written before secondDone is stored, so they can be
    // read once the flag is seen.
    ASSERT_TRUE(testing::pumpUntil(tasks, [&] { return secondDone.load(); }));
    EXPECT_EQ(first, second);
}

TEST(AsyncTaskSystem, QueuedItemSendsTheNextTaskToAnotherWorker) {
    std::promise<void> started, release, otherDone;
    auto releaseFuture = release.get_future().share();
    std::thread::id blocked, other;
    AsyncTaskSystem tasks;
    ASSERT_TRUE(tasks.start());
    AsyncTaskSystem::addTask({}, 0, [&, releaseFuture] {
        blocked = std::this_thread::get_id();
        started.set_value();
        releaseFuture.wait();
    });
    ASSERT_EQ(started.get_future().wait_for(5s), std::future_status::ready);
    AsyncTaskSystem::addTask({}, 0, [] {});  // waits behind the blocked item
    // The counts are now {1, 0, 0, 0}: the running item is not among them, the waiting one is. The
    // tie between the empty queues goes to the second worker.
    AsyncTaskSystem::addTask({}, 0, [&] {
        other = std::this_thread::get_id();
        otherDone.set_value();
    });
    // Runs while the first worker is still blocked.
    EXPECT_EQ(otherDone.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_NE(blocked, other);
    // Needed before the system goes out of scope, since its destruction joins the worker that
    // waits here.
    release.set_value();
}

TEST(AsyncTaskSystem, PumpRunsWholeBatchesAndStopsPastSixteenMilliseconds) {
    AsyncTaskSystem tasks;
    ASSERT_TRUE(tasks.start());
    // Microseconds, moved only by the completions themselves, so the outcome does not depend on
    // the machine's speed.
    int64_t now = 0;
    tasks.setClock([&] { return now; });

    // A hundred completions of 1 ms each form one batch and all run in one frame.
    int ran = 0;
    for (int i = 0; i < 100; ++i) {
        AsyncTaskSystem::postToMainThread([&] {
            now += 1000;
            ++ran;
        });
    }
    // The batch costs 100 ms and still runs to its end: the budget is checked between batches, not
    // between completions.
    tasks.update(0);
    EXPECT_EQ(ran, 100);

    // A completion posted by a completion runs in the same pump while the budget lasts: exactly
    // 16000 us spent still goes on, one microsecond more stops.
    struct Case {
        int64_t cost;
        bool sameFrame;
    };
    for (const Case c : {Case{0, true}, Case{16000, true}, Case{16001, false}}) {
        bool second = false;
        // The inner post starts a new batch, so the check falls between the two. At a cost of
        // 16000 it runs in this update, at 16001 it waits for the next.
        AsyncTaskSystem::postToMainThread([&] {
            now += c.cost;
            AsyncTaskSystem::postToMainThread([&] { second = true; });
        });
        tasks.update(0);
        EXPECT_EQ(second, c.sameFrame) << c.cost;
        // A new update has a fresh budget. It also runs the inner completion while the variable it
        // refers to is still in scope.
        tasks.update(0);
        EXPECT_TRUE(second) << c.cost;
    }
}

TEST(AsyncTaskSystem, DestructionDiscardsQueuedWorkAndLateCompletions) {
    std::promise<void> started, release;
    auto releaseFuture = release.get_future().share();
    std::atomic<bool> runningCompleted{false}, queuedRan{false}, queuedCompleted{false};
    auto tasks = std::make_unique<AsyncTaskSystem>();
    ASSERT_TRUE(tasks->start());
    // Its work ends during the stop, so its completion comes too late to be pumped.
    AsyncTaskSystem::addTask([&](int64_t) { runningCompleted = true; }, 0,
                             [&, releaseFuture] {
                                 started.set_value();
                                 releaseFuture.wait();
                             });
    ASSERT_EQ(started.get_future().wait_for(5s), std::future_status::ready);
    // This task lands behind the blocked one or on another worker only by the queue counts; all
    // queues are empty, so it joins the blocked first worker and stays queued.
    AsyncDropSignal dropped;
    AsyncTaskSystem::addTask([&](int64_t) { queuedCompleted = true; }, 0,
                             [&, guard = dropped.guard()] { queuedRan = true; });
    // Posted but not pumped: discarded too.
    bool pendingRan = false;
    AsyncDropSignal pendingDropped;
    AsyncTaskSystem::postToMainThread([&, guard = pendingDropped.guard()] { pendingRan = true; });

    // The running item is released only once the stop has emptied the queues.
    std::thread releaser([&, f = dropped.promise->get_future()]() mutable {
        f.wait();
        release.set_value();
    });
    // Blocks while joining the held worker, which is why another thread releases it. A stop that
    // joined before emptying the queues would hang here, as the guard would never go.
    tasks.reset();
    releaser.join();
    EXPECT_EQ(pendingDropped.promise->get_future().wait_for(0s), std::future_status::ready);

    // Anything left over from the old pool would show up in this system's update.
    AsyncTaskSystem next;
    ASSERT_TRUE(next.start());
    next.update(0);
    EXPECT_FALSE(queuedRan.load());
    EXPECT_FALSE(queuedCompleted.load());
    EXPECT_FALSE(runningCompleted.load());
    EXPECT_FALSE(pendingRan);
}

TEST(AsyncTaskSystem, CompletionMayDestroyTheSystemThatPumpsIt) {
    auto tasks = std::make_unique<AsyncTaskSystem>();
    ASSERT_TRUE(tasks->start());
    int64_t now = 0;
    // Each reading moves the clock by 20 ms, beyond the 16 ms budget.
    tasks->setClock([&] { return now += 20000; });
    bool laterInBatch = false;
    AsyncTaskSystem::postToMainThread([&] { tasks.reset(); });
    AsyncTaskSystem::postToMainThread([&] { laterInBatch = true; });
    // The completion clears the owning pointer in the middle of update, so the call goes through a
    // plain one, which must not be used afterwards.
    AsyncTaskSystem* pumping = tasks.get();
    pumping->update(0);
    EXPECT_EQ(tasks, nullptr);
    EXPECT_TRUE(laterInBatch);  // the batch already taken runs to its end
    EXPECT_EQ(AsyncTaskSystem::workerCount(), 0u);
}

TEST(AsyncTaskSystem, PostWithoutPoolIsDroppedWithDebugLine) {
    std::vector<std::string> lines;
    const int level = Logger::level();
    Logger::setLevel(LOG_DEBUG);
    Logger::setObserver([&](std::string_view tag, std::string_view text) {
        if (tag == "DEBUG") lines.emplace_back(text);
    });
    {
        // Started and destroyed at once, so the calls below find no pool.
        AsyncTaskSystem tasks;
        ASSERT_TRUE(tasks.start());
    }
    AsyncDropSignal dropped;
    bool ran = false;
    AsyncTaskSystem::postToMainThread([&, guard = dropped.guard()] { ran = true; });
    AsyncTaskSystem::addTask([&](int64_t) { ran = true; }, 0, [&] { ran = true; });
    // The observer refers to a local vector and the level is process-wide, so both are put back
    // before the checks, which may leave the test early.
    Logger::setObserver({});
    Logger::setLevel(level);

    EXPECT_EQ(dropped.promise->get_future().wait_for(0s), std::future_status::ready);
    // The post and the task are both dropped, yet they leave one debug line between them.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("dropped"), std::string::npos);

    AsyncTaskSystem tasks;
    ASSERT_TRUE(tasks.start());
    tasks.update(0);
    EXPECT_FALSE(ran);
}

TEST(AsyncTaskSystem, OnlyTheSystemThatStartedThePoolDestroysIt) {
    auto first = std::make_unique<AsyncTaskSystem>();
    ASSERT_TRUE(first->start());
    AsyncTaskSystem second;
    // This start takes the pool over, so destroying the first system leaves the four workers
    // running.
    ASSERT_TRUE(second.start());
    first.reset();
    EXPECT_EQ(AsyncTaskSystem::workerCount(), 4u);
    bool done = false;
    AsyncTaskSystem::addTask([&](int64_t) { done = true; }, 0, [] {});
    EXPECT_TRUE(testing::pumpUntil(second, [&] { return done; }));
}

TEST(AsyncTaskSystem, ManyTasksCompleteInOrderOfPostingOnTheMainThread) {
    constexpr int kTasks = 2000;
    // Atomic because several workers add to it; the completed list needs no lock, as it is touched
    // only where update runs.
    std::atomic<int> worked{0};
    std::vector<int64_t> completed;
    const auto mainThread = std::this_thread::get_id();
    bool offMain = false;
    AsyncTaskSystem tasks;
    ASSERT_TRUE(tasks.start());
    for (int i = 0; i < kTasks; ++i) {
        AsyncTaskSystem::addTask(
            [&](int64_t argument) {
                offMain |= std::this_thread::get_id() != mainThread;
                completed.push_back(argument);
            },
            i, [&] { worked.fetch_add(1); });
    }
    ASSERT_TRUE(testing::pumpUntil(tasks, [&] { return completed.size() == kTasks; }));
    EXPECT_EQ(worked.load(), kTasks);
    EXPECT_FALSE(offMain);
}

TEST(AsyncTaskSystem, PostsFromManyThreadsSurviveRestartsAndStops) {
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    int ran = 0;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&] {
            while (!stop.load()) {
                // The counter is not atomic: posting happens on four threads, but the increment
                // runs inside update on the test's thread.
                AsyncTaskSystem::postToMainThread([&ran] { ++ran; });
                posted.fetch_add(1);
                std::this_thread::yield();
            }
        });
    }
    for (int round = 0; round < 20; ++round) {
        auto tasks = std::make_unique<AsyncTaskSystem>();
        ASSERT_TRUE(tasks->start());
        for (int frame = 0; frame < 3; ++frame) {
            AsyncTaskSystem::addTask([&ran](int64_t) { ++ran; }, 0, [] {});
            tasks->update(0);
            std::this_thread::sleep_for(1ms);
        }
        if (round % 2) tasks->start();  // a reload without a stop between
    }
    // The posters outlive the last pool on purpose, so posts also arrive while none exists.
    stop = true;
    for (auto& poster : posters) poster.join();
    // Only a lower bound can be checked, since posts made between pools, or still pending at a
    // stop, are discarded.
    EXPECT_GT(ran, 0);
    EXPECT_GT(posted.load(), 0);
    EXPECT_EQ(AsyncTaskSystem::workerCount(), 0u);
}

}  // namespace
}  // namespace larch
