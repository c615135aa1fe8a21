// Delayed calls and timers under the virtual clock (order, cancel, pause and resume), and a
// background timer whose ticks post to the main loop.
#include "platform/runloop/timer.h"

#include "platform/runloop/display_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using platform::BackgroundTimer;
using platform::DelayedCall;
using platform::DisplayLink;
using platform::RunLoop;
using platform::Timer;

namespace {

// Checks delayed calls and timers by putting them on a manually clocked loop, advancing its time
// and comparing the recorded names or times with a table or list. Each Scheduled row of the first
// table becomes one DelayedCall. The handles own their work: a DelayedCall that is destroyed or
// replaced never runs, so tests keep handles alive while time moves. The background timer tests
// use a real thread instead, and its ticks reach the main thread by posting to the loop.
struct Scheduled {
    std::string name;
    double delay;
};

}  // namespace

TEST(VirtualClock, AdvanceRunsDueWorkInTimeOrderWithTheClockAtEachDueTime) {
    struct Case {
        const char* label;
        std::vector<Scheduled> calls;
        // Spans passed to advance one after another, not points in time. In "small steps", 0.2 +
        // 0.05 reaches 0.25, where "early" runs, and the next two steps bring the clock to 2.0 for
        // "late".
        std::vector<double> steps;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"one step past all", {{"c", 0.3}, {"a", 0.1}, {"b", 0.2}}, {1.0}, {"a@0.1", "b@0.2", "c@0.3"}},
        {"same time keeps the order added", {{"x", 0.5}, {"y", 0.5}, {"z", 0.5}}, {0.5}, {"x@0.5", "y@0.5", "z@0.5"}},
        {"small steps", {{"late", 2.0}, {"early", 0.25}}, {0.2, 0.05, 1.0, 0.75}, {"early@0.25", "late@2"}},
        {"not yet due", {{"later", 5.0}}, {4.9}, {}},
        {"zero and negative run at the next step", {{"neg", -1.0}, {"zero", 0.0}}, {0.0}, {"neg@0", "zero@0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RunLoop loop(RunLoop::Clock::Manual);
        std::vector<std::string> ran;
        // Holds the handles until the steps are done, as a destroyed handle cancels its call.
        // Growing the vector moves them, which must keep them pending.
        std::vector<DelayedCall> calls;
        for (const Scheduled& s : c.calls) {
            calls.emplace_back(loop, s.delay, [&ran, &loop, name = s.name] {
                char when[32];
                // %g prints 2.0 as "2" and rounds to six significant digits, so the expected
                // strings stay short and tiny rounding errors do not show.
                std::snprintf(when, sizeof when, "%g", loop.nowSeconds());
                ran.push_back(name + "@" + when);
            });
        }
        for (double step : c.steps) EXPECT_TRUE(loop.advance(step));
        EXPECT_EQ(ran, c.expected);
    }
}

TEST(VirtualClock, AdvanceRefusesBadSpansAndTheRealClock) {
    RunLoop manual(RunLoop::Clock::Manual);
    EXPECT_FALSE(manual.advance(-1.0));
    EXPECT_FALSE(manual.advance(std::nan("")));
    // Finite and positive, but far too large to advance by.
    EXPECT_FALSE(manual.advance(1e300));
    EXPECT_EQ(manual.nowSeconds(), 0.0);
    RunLoop real;
    EXPECT_FALSE(real.advance(1.0));
}

TEST(VirtualClock, TheDisplayLinkAndTimersShareTheClock) {
    RunLoop loop(RunLoop::Clock::Manual);
    std::vector<std::string> events;
    DisplayLink link(loop, [&](double) { events.push_back("frame"); });
    link.setFrameInterval(6);  // 10 Hz
    link.start();
    Timer timer(loop, 0.25, true, [&](Timer&) { events.push_back("tick"); });
    loop.advance(0.5);
    // Frames fall every 6/60 = 0.1 s and ticks every 0.25 s, so two frames come before the first
    // tick. Around 0.5 s the fifth frame and the second tick meet, and the frame is expected
    // first.
    EXPECT_EQ(events, (std::vector<std::string>{"frame", "frame", "tick", "frame", "frame", "frame", "tick"}));
}

TEST(DelayedCalls, CancelAndHandleLifetime) {
    struct Case {
        const char* label;
        // A plain function pointer is enough because the lambdas in the table capture nothing and
        // get the call and the loop as arguments.
        void (*act)(DelayedCall& call, RunLoop& loop);
        bool ran;
    };
    const std::vector<Case> cases = {
        {"untouched", [](DelayedCall&, RunLoop&) {}, true},
        {"cancelled", [](DelayedCall& call, RunLoop&) { EXPECT_TRUE(call.cancel()); }, false},
        {"reassigned", [](DelayedCall& call, RunLoop&) { call = DelayedCall(); }, false},
        {"moved keeps it", [](DelayedCall& call, RunLoop&) {
             // The pending call moves to a local and back before that local ends, so it still has
             // an owner. In the "destroyed" case it stays in the local and is cancelled with it.
             DelayedCall moved(std::move(call));
             call = std::move(moved);
         }, true},
        {"destroyed", [](DelayedCall& call, RunLoop&) { DelayedCall gone(std::move(call)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RunLoop loop(RunLoop::Clock::Manual);
        bool ran = false;
        DelayedCall call(loop, 1.0, [&] { ran = true; });
        c.act(call, loop);
        loop.advance(2.0);
        EXPECT_EQ(ran, c.ran);
        // Holds for each case, since a call that has run is no more pending than a cancelled one.
        EXPECT_FALSE(call.isPending());
        EXPECT_FALSE(call.cancel()) << "nothing left to cancel";
    }
}

TEST(Timers, OneShotRepeatingAndSelfInvalidation) {
    RunLoop loop(RunLoop::Clock::Manual);
    std::vector<double> once;
    std::vector<double> repeating;
    Timer single(loop, 0.5, false, [&](Timer&) { once.push_back(loop.nowSeconds()); });
    Timer counter(loop, 1.0, true, [&](Timer& self) {
        repeating.push_back(loop.nowSeconds());
        // Invalidated from inside its own third tick, so the remaining 7 s of the advance must add
        // no more entries.
        if (repeating.size() == 3) self.invalidate();
    });
    loop.advance(10.0);
    EXPECT_EQ(once, std::vector<double>{0.5});
    EXPECT_FALSE(single.isValid());
    EXPECT_EQ(repeating, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_FALSE(counter.isValid());
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

TEST(Timers, FireTicksNowAndKeepsARepeatingSchedule) {
    // The countdown form: a tick at 0 s, then every second.
    RunLoop loop(RunLoop::Clock::Manual);
    std::vector<double> ticks;
    Timer countdown(loop, 1.0, true, [&](Timer&) { ticks.push_back(loop.nowSeconds()); });
    // Ticks at once, at 0.0, without moving the schedule: the next ticks still come at 1.0 and
    // 2.0.
    countdown.fire();
    loop.advance(2.0);
    EXPECT_EQ(ticks, (std::vector<double>{0.0, 1.0, 2.0}));

    int onceTicks = 0;
    Timer single(loop, 5.0, false, [&](Timer&) { ++onceTicks; });
    // The first fire uses up the one-shot timer. Neither the second fire nor the original due time
    // at 5 s may tick again.
    single.fire();
    single.fire();
    loop.advance(10.0);
    EXPECT_EQ(onceTicks, 1) << "a fired one-shot timer is done";
}

TEST(Timers, PauseHoldsTheTimeLeftAndResumeContinues) {
    struct Case {
        const char* label;
        bool repeats;
        // The three times are absolute, and the loop below turns them into spans. In the first
        // case the timer ticks at 1.0 and is paused at 1.4 with 0.6 s left, so after resuming at
        // 3.0 it ticks at 3.6 and then 4.6.
        double pauseAt;
        double resumeAt;
        double until;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"repeating paused mid-period", true, 1.4, 3.0, 5.0, {1.0, 3.6, 4.6}},
        {"one-shot paused before it fires", false, 0.5, 2.0, 10.0, {3.5}},
        {"paused right at start", true, 0.0, 1.0, 3.0, {2.0, 3.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RunLoop loop(RunLoop::Clock::Manual);
        std::vector<double> ticks;
        // The one-shot case uses 2 s: paused at 0.5 it has 1.5 s left, and resumed at 2.0 it fires
        // at 3.5.
        Timer timer(loop, c.repeats ? 1.0 : 2.0, c.repeats, [&](Timer&) { ticks.push_back(loop.nowSeconds()); });
        loop.advance(c.pauseAt);
        timer.pause();
        timer.pause();  // a second pause changes nothing
        EXPECT_TRUE(timer.isPaused());
        loop.advance(c.resumeAt - c.pauseAt);
        timer.resume();
        loop.advance(c.until - c.resumeAt);
        ASSERT_EQ(ticks.size(), c.expected.size());
        // The spans come from subtracting doubles, so the times are compared with a small
        // tolerance.
        for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.expected[i], 1e-9) << i;
    }
}

TEST(Timers, ATickMayDestroyItsTimerAndAnInvalidTimerIgnoresEverything) {
    RunLoop loop(RunLoop::Clock::Manual);
    int ticks = 0;
    std::unique_ptr<Timer> owned;
    // The callback destroys the Timer that is calling it, so the Timer must cope with being gone
    // when the callback returns. The other 4 s of the advance must bring no second tick.
    owned = std::make_unique<Timer>(loop, 1.0, true, [&](Timer&) {
        ++ticks;
        owned.reset();
    });
    loop.advance(5.0);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(owned, nullptr);

    Timer stopped(loop, 1.0, true, [&](Timer&) { ++ticks; });
    // Invalidating is final: resume may not revive the timer, fire may not tick, and pause may not
    // mark it as paused.
    stopped.invalidate();
    stopped.resume();
    stopped.pause();
    stopped.fire();
    loop.advance(5.0);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(stopped.isPaused());
}

TEST(BackgroundTimers, TicksRunOnTheirThreadAndPostToMainInOrder) {
    RunLoop loop;
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> received;  // main thread only
    bool allOnMain = true;
    std::atomic<int> sent{0};
    std::atomic<bool> tickOffMain{true};
    {
        BackgroundTimer timer(0.001, [&] {
            // The flag starts true and is only ever cleared, so one tick on the wrong thread is
            // enough to fail. It is atomic because the timer's thread may write it while the main
            // thread owns the test.
            if (std::this_thread::get_id() == mainThread) tickOffMain = false;
            // fetch_add returns the old value, so ticks are numbered from 0. The posted task
            // copies its number, which makes received[i] equal i when order is kept.
            const int n = sent.fetch_add(1);
            loop.post([&, n] {
                allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                received.push_back(n);
                // Five arrivals end the run, but the timer can go on ticking until its scope
                // closes, so sent may end up above 5.
                if (received.size() == 5) loop.stop();
            });
        });
        EXPECT_NE(timer.threadId(), mainThread);
        loop.run();
    }
    // The timer is joined: every tick it made was posted; run them all, then compare.
    loop.runUntilIdle();
    EXPECT_TRUE(tickOffMain);
    EXPECT_TRUE(allOnMain);
    ASSERT_EQ(received.size(), static_cast<size_t>(sent.load()));
    for (size_t i = 0; i < received.size(); ++i) EXPECT_EQ(received[i], static_cast<int>(i));
}

TEST(BackgroundTimers, StopBeforeTheFirstTickEndsCleanly) {
    std::atomic<int> ticks{0};
    // The first tick is an hour away, so the test ends promptly only if stop cuts that wait short.
    // The second stop must do no harm.
    BackgroundTimer timer(3600.0, [&] { ++ticks; });
    timer.stop();
    timer.stop();
    EXPECT_EQ(ticks.load(), 0);
}
