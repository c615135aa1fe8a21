/*
 * Tests countdowns that are identified by a key, on a loop whose clock moves only when told to.
 * start() records progress and finish calls in one list, and seconds() steps the clock and returns
 * what each second brought. The first tick is queued rather than run inside the start, so tests
 * call runUntilIdle() before stepping. Later ticks come once a second until the value is no longer
 * above zero, when the finish takes the place of progress.
 */
#include "sdk/gx/core/countdown.h"

#include "platform/runloop/run_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct CountdownTest : ::testing::Test {
    platform::RunLoop loop{platform::RunLoop::Clock::Manual};
    gx::Countdown countdown{loop};
    // "p<value>" for progress, "f<key>" for finish, in the order they came.
    std::vector<std::string> calls;

    ~CountdownTest() override { loop.shutdown(); }

    // The tag tells apart two countdowns that use the same key, so calls from a replaced one would
    // show up.
    void start(double seconds, const std::string& key, const std::string& tag = "") {
        countdown.time(
            seconds, [this, tag](double value) { calls.push_back(tag + "p" + trimmed(value)); },
            [this, tag](const std::string& finished) { calls.push_back(tag + "f" + finished); }, key);
    }
    static std::string trimmed(double value) {
        std::string text = std::to_string(value);
        // to_string writes six decimals, so 2.5 arrives as "2.500000" and becomes "2.5". For 100
        // the search stops at the point, which protects the zeros before it: "100." and then
        // "100".
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    }
    // Moves the clock one second at a time and answers what each second brought.
    std::vector<std::vector<std::string>> seconds(int count) {
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < count; ++i) {
            // Earlier calls are dropped here, so a test that cares about the first tick must check
            // it before stepping.
            calls.clear();
            loop.advance(1);
            out.push_back(calls);
        }
        calls.clear();
        return out;
    }
};

using Steps = std::vector<std::vector<std::string>>;

TEST_F(CountdownTest, FiveSecondsGiveFiveFourThreeTwoOneThenFinish) {
    start(5, "k");
    EXPECT_TRUE(calls.empty()) << "never inside the start";
    EXPECT_TRUE(countdown.checkExistTimer("k"));
    loop.runUntilIdle();
    EXPECT_EQ(calls, std::vector<std::string>{"p5"});
    // Zero is never reported as progress: the fifth second brings the finish with its key, and the
    // sixth brings nothing.
    EXPECT_EQ(seconds(6), (Steps{{"p4"}, {"p3"}, {"p2"}, {"p1"}, {"fk"}, {}}));
    EXPECT_FALSE(countdown.checkExistTimer("k"));
    EXPECT_EQ(loop.pendingTimerCount(), 0u) << "no timer outlives its countdown";
}

// From 2.5 the ticks are 2.5, 1.5 and 0.5; the next value would be -0.5, so the finish comes after
// three whole seconds, not after two and a half. A start at 0 or -3 finishes without any progress
// call.
TEST_F(CountdownTest, ZeroOrLessFinishesAtTheFirstTickAndFractionsCountWhileAboveZero) {
    struct Case {
        double seconds;
        std::vector<std::string> first;
        Steps later;
    };
    const Case cases[] = {
        {0, {"fk"}, {{}}},
        {-3, {"fk"}, {{}}},
        {2.5, {"p2.5"}, {{"p1.5"}, {"p0.5"}, {"fk"}, {}}},
    };
    for (const Case& c : cases) {
        calls.clear();
        start(c.seconds, "k");
        EXPECT_TRUE(calls.empty());
        loop.runUntilIdle();
        EXPECT_EQ(calls, c.first) << c.seconds;
        EXPECT_EQ(seconds(static_cast<int>(c.later.size())), c.later) << c.seconds;
        EXPECT_FALSE(countdown.checkExistTimer("k"));
    }
}

// Starting a key that is still running replaces its countdown. The old one, which had reached 8,
// reports neither further progress nor a finish.
TEST_F(CountdownTest, ARestartSilencesTheOldCallbacksAndCountsAnew) {
    start(10, "k", "old:");
    loop.runUntilIdle();
    seconds(2);
    start(3, "k", "new:");
    loop.runUntilIdle();
    EXPECT_EQ(calls, std::vector<std::string>{"new:p3"});
    EXPECT_EQ(seconds(4), (Steps{{"new:p2"}, {"new:p1"}, {"new:fk"}, {}}));
}

TEST_F(CountdownTest, ACancelSuppressesBothCallbacksWhereverItComes) {
    // Before the first tick.
    start(3, "a");
    countdown.cancelTimer("a");
    loop.runUntilIdle();
    EXPECT_EQ(seconds(4), (Steps{{}, {}, {}, {}}));

    // From inside its own progress call, on its last second: the finish never comes.
    countdown.time(
        2, [this](double value) {
            calls.push_back("p" + trimmed(value));
            // The countdown cancels itself while its own callback is running, so the tick code
            // must cope with its entry vanishing during the call.
            if (value == 1) countdown.cancelTimer("b");
        },
        [this](const std::string&) { calls.push_back("finish"); }, "b");
    loop.runUntilIdle();
    EXPECT_EQ(seconds(3), (Steps{{"p1"}, {}, {}}));

    countdown.cancelTimer("unknown");
    EXPECT_TRUE(countdown.keys().empty());
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

// The key must be free before the finish callback runs; clearing it afterwards would remove the
// countdown just started. The new first tick lands in the same step as the old finish.
TEST_F(CountdownTest, AFinishMayStartItsKeyAgain) {
    countdown.time(
        1, [this](double value) { calls.push_back("p" + trimmed(value)); },
        [this](const std::string& key) {
            calls.push_back("f" + key);
            start(1, key, "again:");
        },
        "k");
    loop.runUntilIdle();
    EXPECT_EQ(seconds(3), (Steps{{"fk", "again:p1"}, {"again:fk"}, {}}));
}

// The prefix counts only at the start of a key, so "2-" spares "12-timeLimit". An empty prefix
// matches all keys, yet four named ones survive it; "LimitTimePopClose" is not among them.
// cancelAll() removes those four too.
TEST_F(CountdownTest, SweepsByPrefixSpareTheFourBootKeys) {
    const std::vector<std::string> keys = {"2-timeLimit", "2-101礼包", "12-timeLimit", "luck_time", "online_time_report",
                                           "shop_time",   "bug_time",  "LimitTimePopClose"};
    for (const std::string& key : keys) start(100, key);
    // Keys are compared sorted, so the test does not depend on the order in which keys() lists
    // them.
    const auto sorted = [](std::vector<std::string> list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    countdown.cancelWithPrefix("2-");
    EXPECT_EQ(sorted(countdown.keys()), sorted({"12-timeLimit", "luck_time", "online_time_report", "shop_time",
                                                "bug_time", "LimitTimePopClose"}));
    countdown.cancelWithPrefix("");
    EXPECT_EQ(sorted(countdown.keys()), sorted({"luck_time", "online_time_report", "shop_time", "bug_time"}));
    loop.runUntilIdle();
    EXPECT_EQ(calls.size(), 4u) << "the boot keys still tick";
    countdown.cancelAll();
    EXPECT_TRUE(countdown.keys().empty());
    calls.clear();
    EXPECT_EQ(seconds(2), (Steps{{}, {}}));
}

// Hours and minutes grow past two digits instead of wrapping: 3725 seconds are 1 h 2 min 5 s, or
// 62 minutes and 5 seconds. Negative input shows as zero, and 9.9 is cut to 9.
TEST(CountdownTexts, HoursMinutesAndSeconds) {
    struct Case {
        double seconds;
        const char* hms;
        const char* mmss;
    };
    const Case cases[] = {
        {3725, "01:02:05", "62:05"}, {360000, "100:00:00", "6000:00"}, {-1, "00:00:00", "00:00"},
        {65, "00:01:05", "01:05"},   {3600, "01:00:00", "60:00"},      {9.9, "00:00:09", "00:09"},
        {0, "00:00:00", "00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gx::Countdown::createTimeStingWithTime(c.seconds), c.hms) << c.seconds;
        EXPECT_EQ(gx::Countdown::createMMSS(c.seconds), c.mmss) << c.seconds;
    }
}

}  // namespace
