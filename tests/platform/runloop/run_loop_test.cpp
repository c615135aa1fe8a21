// RunLoop: cross-thread posts, stops and re-runs, shutdown, and timers on both clocks.
#include "platform/runloop/run_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using platform::RunLoop;

namespace {

// Checks that every poster's tasks arrived, each exactly once and in the order it posted them.
void expectInOrderPerPoster(const std::vector<std::pair<int, int>>& arrived, int posters, int perPoster) {
    // ASSERT macros need a function returning void, and a failure here leaves only this helper,
    // not the calling test.
    ASSERT_EQ(arrived.size(), static_cast<size_t>(posters * perPoster));
    // next[p] is the sequence number due from poster p. Arrivals (0,0), (1,0), (0,1) take it from
    // {0,0} to {1,0}, {1,1} and {2,1}. A gap, a repeat or a swap within one poster fails the
    // comparison, while posters may interleave freely.
    std::vector<int> next(posters, 0);
    for (const auto& [poster, sequence] : arrived) {
        ASSERT_EQ(sequence, next[poster]) << "poster " << poster;
        ++next[poster];
    }
}

}  // namespace

TEST(RunLoopPost, PostsFromSeveralThreadsArriveInOrderPerThreadOnTheRunningThread) {
    constexpr int kPosters = 4;
    constexpr int kPerPoster = 3000;
    RunLoop loop;
    std::vector<std::pair<int, int>> arrived;  // touched by the loop's thread only
    bool allOnMainThread = true;
    const auto mainThread = std::this_thread::get_id();
    // Set by a task on the loop, so the posters hold back until the loop is really running and
    // their posts compete with it.
    std::atomic<bool> started{false};

    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            while (!started.load()) std::this_thread::yield();
            for (int i = 0; i < kPerPoster; ++i) {
                ASSERT_TRUE(loop.post([&, p, i] {
                    // No lock is needed for this flag or for arrived: tasks change them on the
                    // thread inside run, and the test reads them after run has returned.
                    allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
                    arrived.emplace_back(p, i);
                    // The last of the 4 * 3000 = 12000 tasks ends the run. If one were lost, the
                    // count would never be reached and run would not return.
                    if (arrived.size() == size_t{kPosters * kPerPoster}) loop.stop();
                }));
            }
        });
    }
    loop.post([&] { started.store(true); });
    loop.run();
    // The loop can stop while the last poster is still returning from its post, so the threads are
    // joined before the locals they refer to go away.
    for (auto& t : posters) t.join();

    EXPECT_TRUE(allOnMainThread);
    expectInOrderPerPoster(arrived, kPosters, kPerPoster);
}

TEST(RunLoopPost, NothingIsLostWhileRunsAreStoppedAndStartedAgain) {
    constexpr int kPosters = 3;
    constexpr int kPerPoster = 4000;
    RunLoop loop;
    std::vector<std::pair<int, int>> arrived;
    std::atomic<bool> finished{false};
    int runs = 0;

    std::vector<std::thread> threads;
    for (int p = 0; p < kPosters; ++p) {
        threads.emplace_back([&, p] {
            // Unlike the test above, posting starts at once, so tasks can be queued before the
            // first run, during a run or between two runs.
            for (int i = 0; i < kPerPoster; ++i) loop.post([&, p, i] { arrived.emplace_back(p, i); });
        });
    }
    // Stops land at any point: inside tasks, between runs, while the next run is being set up.
    threads.emplace_back([&] {
        while (!finished.load()) {
            loop.stop();
            std::this_thread::sleep_for(50us);
        }
    });
    // A stop can end a run early, so runs are repeated until all 3 * 4000 = 12000 tasks have
    // arrived. Reading arrived here needs no lock, since the tasks run on this same thread.
    while (arrived.size() < size_t{kPosters * kPerPoster}) {
        loop.runWhile([&] { return arrived.size() < size_t{kPosters * kPerPoster}; });
        ++runs;
    }
    // Must come before the joins: the stopping thread loops until it sees this flag, and joining
    // it earlier would hang.
    finished.store(true);
    for (auto& t : threads) t.join();

    EXPECT_GE(runs, 1);
    expectInOrderPerPoster(arrived, kPosters, kPerPoster);
}

TEST(RunLoopPost, TasksPostedBetweenRunsWaitForTheNextRun) {
    RunLoop loop(RunLoop::Clock::Manual);
    std::vector<int> order;
    // The inner post goes behind task 2, which is already queued, yet the same drain still picks
    // it up. Hence the count of 3 and the order 1, 2, 3.
    EXPECT_TRUE(loop.post([&] {
        order.push_back(1);
        loop.post([&] { order.push_back(3); });
    }));
    loop.post([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(loop.runUntilIdle(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(loop.runUntilIdle(), 0u);
}

TEST(RunLoopPost, AStopBeforeARunDoesNotEndIt) {
    RunLoop loop(RunLoop::Clock::Manual);
    int ran = 0;
    // No run is going, so this stop must leave no trace. A remembered one would cut the next run
    // short and make it return 0 instead of 1.
    loop.stop();
    loop.post([&] { ++ran; });
    EXPECT_EQ(loop.runUntilIdle(), 1u);
    EXPECT_EQ(ran, 1);

    // A stop from inside a run ends that run; what is left runs in the next one.
    loop.post([&] {
        ++ran;
        loop.stop();
    });
    // Queued behind the stopping task: ran is 2 when the first run ends, and this task makes it 3
    // in the next.
    loop.post([&] { ++ran; });
    loop.runUntilIdle();
    EXPECT_EQ(ran, 2);
    loop.runUntilIdle();
    EXPECT_EQ(ran, 3);
}

TEST(RunLoopPost, PostAfterShutdownIsDroppedAndReported) {
    // The loop's log callback may be called from the second thread below, so the lines are
    // guarded.
    std::mutex linesLock;
    std::vector<std::string> lines;
    RunLoop loop(RunLoop::Clock::RealTime, [&](std::string_view line) {
        std::lock_guard<std::mutex> guard(linesLock);
        lines.emplace_back(line);
    });
    int ran = 0;
    loop.post([&] { ++ran; });  // queued but never run: shutdown drops it
    loop.shutdown();
    EXPECT_TRUE(loop.isShutDown());

    EXPECT_FALSE(loop.post([&] { ++ran; }));
    std::thread other([&] { EXPECT_FALSE(loop.post([&] { ++ran; })); });
    other.join();
    EXPECT_EQ(loop.addTimer(0ms, [&] { ++ran; }), 0u);
    EXPECT_EQ(loop.runUntilIdle(), 0u);
    loop.run();  // returns at once
    EXPECT_EQ(ran, 0);

    std::lock_guard<std::mutex> guard(linesLock);
    // Four pieces of work came to nothing here, namely the queued task, two posts and a timer, but
    // only two lines are expected in the log.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("dropped"), std::string::npos);
}

TEST(RunLoopPost, EmptyTaskIsRefused) {
    RunLoop loop(RunLoop::Clock::Manual);
    // An empty function is turned away when it is handed over, before it could be called. addTimer
    // says so with the id 0, as it does after a shutdown.
    EXPECT_FALSE(loop.post({}));
    EXPECT_EQ(loop.addTimer(1ms, {}), 0u);
}

TEST(RunLoopTimers, ManualClockFiresTimersInDueOrderWithTheirDueTime) {
    RunLoop loop(RunLoop::Clock::Manual);
    std::vector<std::pair<std::string, RunLoop::Duration>> fired;
    // Builds a callback that notes its name and the loop's time. The name is captured by value
    // because the parameter is gone once record returns.
    auto record = [&](std::string name) {
        return [&, name] { fired.emplace_back(name, loop.now()); };
    };
    loop.addTimer(30ms, record("c"));
    loop.addTimer(10ms, record("a1"));
    loop.addTimer(20ms, record("b"));
    loop.addTimer(10ms, record("a2"));  // same due time: fires after a1
    auto cancelled = loop.addTimer(15ms, record("never"));
    int repeats = 0;
    // Declared ahead of the call so that the callback can capture it by reference. The id is
    // filled in when addTimer returns, well before the clock moves and the timer first fires.
    RunLoop::TimerId repeating = 0;
    repeating = loop.addTimer(
        12ms,
        [&] {
            fired.emplace_back("r", loop.now());
            // The third firing cancels the timer from inside its own callback, so it fires at 12,
            // 24 and 36 ms and not at 48.
            if (++repeats == 3) {
                EXPECT_TRUE(loop.cancelTimer(repeating));
            }
        },
        12ms);
    EXPECT_TRUE(loop.cancelTimer(cancelled));
    EXPECT_FALSE(loop.cancelTimer(cancelled));
    // Six timers were added and one cancelled. The repeating timer counts once, however often it
    // will fire.
    EXPECT_EQ(loop.pendingTimerCount(), 5u);

    EXPECT_TRUE(loop.advanceTo(100ms));
    const std::vector<std::pair<std::string, RunLoop::Duration>> expected = {
        {"a1", 10ms}, {"a2", 10ms}, {"r", 12ms}, {"b", 20ms}, {"r", 24ms}, {"c", 30ms}, {"r", 36ms}};
    EXPECT_EQ(fired, expected);
    // The clock ends at the time asked for, not at the last firing at 36 ms.
    EXPECT_EQ(loop.now(), 100ms);
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

TEST(RunLoopTimers, ManualClockStandsStillUntilAdvanced) {
    RunLoop loop(RunLoop::Clock::Manual);
    std::vector<std::string> fired;
    loop.addTimer(0ms, [&] { fired.push_back("now"); });
    loop.addTimer(1s, [&] { fired.push_back("later"); });
    loop.post([&] { fired.push_back("task"); });
    // Counts the task and the zero-delay timer. The task goes first although the timer was added
    // before it, and the 1 s timer stays pending because draining does not move the clock.
    EXPECT_EQ(loop.runUntilIdle(), 2u);
    EXPECT_EQ(fired, (std::vector<std::string>{"task", "now"}));
    EXPECT_EQ(loop.now(), 0ms);

    // Tasks that a timer posts run before the next timer fires.
    loop.addTimer(500ms, [&] {
        fired.push_back("half");
        loop.post([&] { fired.push_back("posted by half"); });
    });
    EXPECT_TRUE(loop.advanceBy(2s));
    EXPECT_EQ(fired, (std::vector<std::string>{"task", "now", "half", "posted by half", "later"}));
    EXPECT_FALSE(loop.advanceTo(1s)) << "time never moves back";
    EXPECT_EQ(loop.now(), 2s);
}

TEST(RunLoopTimers, ManualRunJumpsToTheNextTimerWhenIdle) {
    RunLoop loop(RunLoop::Clock::Manual);
    std::vector<RunLoop::Duration> times;
    loop.addTimer(1s, [&] { times.push_back(loop.now()); }, 1s);
    loop.addTimer(3500ms, [&] { loop.stop(); });
    // Nothing here advances the clock by hand: run itself moves it to each due time. The repeating
    // timer fires at 1, 2 and 3 s, and the stop at 3.5 s comes before its next turn at 4 s.
    loop.run();
    EXPECT_EQ(times, (std::vector<RunLoop::Duration>{1s, 2s, 3s}));
    EXPECT_EQ(loop.now(), 3500ms);
}

TEST(RunLoopTimers, RealClockFiresByDueTimeAndCancelStopsRepeats) {
    RunLoop loop;
    std::vector<std::string> fired;
    const RunLoop::TimerId slow = loop.addTimer(30ms, [&] { fired.push_back("slow"); });
    const RunLoop::TimerId fast = loop.addTimer(5ms, [&] { fired.push_back("fast"); });
    // The delays count from each call: a busy machine may pause this thread between the two.
    const bool fastDueFirst = *loop.timerDueTime(fast) < *loop.timerDueTime(slow);
    int ticks = 0;
    RunLoop::TimerId ticker = 0;
    ticker = loop.addTimer(
        1ms,
        [&] {
            // The run usually goes on for the slow timer after this cancel, so a ticker that kept
            // repeating would push ticks past 4.
            if (++ticks == 4) loop.cancelTimer(ticker);
        },
        2ms);
    loop.runWhile([&] { return fired.size() < 2 || ticks < 4; });
    EXPECT_EQ(fired, fastDueFirst ? (std::vector<std::string>{"fast", "slow"}) : (std::vector<std::string>{"slow", "fast"}));
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
    EXPECT_FALSE(loop.advanceBy(1s)) << "only the manual clock is advanced by hand";
}

TEST(RunLoopTimers, RunUntilIdleDoesNotWaitForFutureTimers) {
    RunLoop loop;
    bool fired = false;
    loop.addTimer(1h, [&] { fired = true; });
    EXPECT_EQ(loop.runUntilIdle(), 0u);
    EXPECT_FALSE(fired);
    EXPECT_EQ(loop.pendingTimerCount(), 1u);
}

TEST(RunLoopTimers, AZeroDelayTimerAddedInsideRunUntilIdleReturnsAndFiresOnALaterRun) {
    platform::RunLoop loop;
    int fired = 0;
    loop.post([&] { loop.addTimer(std::chrono::milliseconds(0), [&] { ++fired; }); });
    // The timer falls due after the run's limit: the run ends (with or without it), not spin on it.
    loop.runUntilIdle();
    // Works whichever run fires the timer: if the drain above already did, the condition is false
    // from the start.
    loop.runWhile([&] { return fired == 0; });
    EXPECT_EQ(fired, 1);
    loop.shutdown();
}

TEST(RunLoopBlockFor, ManualClockMovesTimeAndRunsNothingUntilTheNextTurn) {
    RunLoop loop(RunLoop::Clock::Manual);
    std::vector<std::string> ran;
    std::vector<RunLoop::Duration> timerSaw;
    loop.post([&] { ran.push_back("task"); });
    loop.addTimer(1s, [&] {
        ran.push_back("timer");
        timerSaw.push_back(loop.now());
    });
    // Moves the clock to 2500 ms, past the timer's due time of 1 s, and leaves both the task and
    // the timer waiting.
    ASSERT_TRUE(loop.blockFor(2.5));
    EXPECT_TRUE(ran.empty()) << "a blocked main thread runs nothing";
    EXPECT_EQ(loop.now(), 2500ms);
    EXPECT_EQ(loop.runUntilIdle(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"task", "timer"}));
    EXPECT_EQ(timerSaw, (std::vector<RunLoop::Duration>{2500ms})) << "an overdue timer fires late, at the time it is seen";

    // A negative span, one that is not a number and one that is too long. None of them may move
    // the clock from 2500 ms.
    const double refused[] = {-1.0, std::nan(""), 2e9};
    for (const double seconds : refused) EXPECT_FALSE(loop.blockFor(seconds)) << seconds;
    EXPECT_EQ(loop.now(), 2500ms);
    loop.shutdown();
    EXPECT_FALSE(loop.blockFor(1));
}

TEST(RunLoopBlockFor, RealClockSleepsWithoutRunningWhatIsReady) {
    RunLoop loop;
    bool ran = false;
    loop.post([&] { ran = true; });
    loop.addTimer(0ms, [&] { ran = true; });
    const RunLoop::Duration before = loop.now();
    ASSERT_TRUE(loop.blockFor(0.02));
    // Only a lower bound is checked, since a sleep may last longer than asked on a busy machine.
    EXPECT_GE(loop.now() - before, 20ms);
    EXPECT_FALSE(ran);
    EXPECT_EQ(loop.runUntilIdle(), 2u);
    EXPECT_TRUE(ran);
}
