// DisplayLink: manual stepping, running for a number of frames, stopping, and the real clock.
#include "platform/runloop/display_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using platform::DisplayLink;
using platform::RunLoop;

// Drives a DisplayLink on a loop in two ways: step delivers one frame at a given time, and
// runFrames runs the loop until a number of frames has come. A link delivers nothing until it is
// started. Callbacks record into captured variables, and since frames, timers and posted tasks
// share the loop, the recorded order shows how they interleave. The manual clock makes times
// predictable, while the real-clock test checks only their order.
TEST(DisplayLinkManual, SteppingDeliversExactlyTheGivenFrames) {
    RunLoop loop(RunLoop::Clock::Manual);
    std::vector<std::string> events;
    DisplayLink link(loop, [&](double t) { events.push_back("frame " + std::to_string(t)); });

    EXPECT_FALSE(link.step(0.1)) << "not started";
    link.start();
    // Due at 0.55 s, between the steps to 0.52 and 0.6, so the last step must fire it before
    // delivering its own frame.
    loop.addTimer(550ms, [&] { events.push_back("timer"); });
    EXPECT_TRUE(link.step(0.5));
    EXPECT_TRUE(link.step(0.52));
    EXPECT_TRUE(link.step(0.6));
    EXPECT_EQ(events, (std::vector<std::string>{"frame " + std::to_string(0.5), "frame " + std::to_string(0.52),
                                                "timer", "frame " + std::to_string(0.6)}));
    EXPECT_EQ(link.framesDelivered(), 3u);
    EXPECT_DOUBLE_EQ(loop.nowSeconds(), 0.6);

    link.stop();
    EXPECT_FALSE(link.step(0.7));
    EXPECT_EQ(link.framesDelivered(), 3u);
}

TEST(DisplayLinkManual, RunFramesStopsAfterCountWithFramesOnePeriodApart) {
    RunLoop loop(RunLoop::Clock::Manual);
    std::vector<double> stamps;
    DisplayLink link(loop, [&](double t) { stamps.push_back(t); });
    EXPECT_EQ(link.runFrames(5), 0) << "not started";

    link.start();
    EXPECT_EQ(link.runFrames(5), 5);
    ASSERT_EQ(stamps.size(), 5u);
    // The first frame comes one period after the start, not at it: the stamps run from 1/60 s to
    // 5/60 s.
    for (size_t i = 0; i < stamps.size(); ++i) EXPECT_NEAR(stamps[i], (i + 1) / 60.0, 1e-6);

    // A stepped frame resets the phase: the next timed frame is one period after it.
    link.step(1.0);
    // Every second period from now on. The stepped frame is stamps[5], so the two timed ones are
    // stamps[6] and stamps[7], at 2/60 s and 4/60 s after 1.0.
    link.setFrameInterval(2);
    EXPECT_EQ(link.runFrames(2), 2);
    ASSERT_EQ(stamps.size(), 8u);
    EXPECT_NEAR(stamps[6], 1.0 + 2 / 60.0, 1e-6);
    EXPECT_NEAR(stamps[7], 1.0 + 4 / 60.0, 1e-6);
    EXPECT_EQ(link.framesDelivered(), 8u);

    // An interval below one period is raised to 1.
    link.setFrameInterval(0);
    EXPECT_EQ(link.frameInterval(), 1);
}

TEST(DisplayLinkManual, RunFramesEndsEarlyWhenTheLinkOrTheLoopStops) {
    RunLoop loop(RunLoop::Clock::Manual);
    int frames = 0;
    // The callback stops the link that calls it, so it goes through this pointer, which is set
    // before the link starts and any frame can arrive.
    DisplayLink* self = nullptr;
    DisplayLink link(loop, [&](double) {
        ++frames;
        if (frames == 3) self->stop();
        if (frames == 6) loop.stop();
    });
    self = &link;
    link.start();
    EXPECT_EQ(link.runFrames(10), 3);
    EXPECT_FALSE(link.isRunning());
    link.start();
    // Covers frames 4 to 6. Frame 6 stops the loop and not the link, so the link is still running
    // and the last run needs no new start.
    EXPECT_EQ(link.runFrames(10), 3);
    EXPECT_TRUE(link.isRunning());
    EXPECT_EQ(link.runFrames(2), 2);
}

TEST(DisplayLinkManual, TimersAndTasksInterleaveWithFramesByTime) {
    RunLoop loop(RunLoop::Clock::Manual);
    std::vector<std::string> events;
    DisplayLink link(loop, [&](double) {
        events.push_back("frame");
        loop.post([&] { events.push_back("posted"); });
    });
    // Falls between the first frame at about 16.7 ms and the second at about 33.3 ms. The task
    // posted by the first frame is already waiting by then and goes before the timer.
    loop.addTimer(20ms, [&] { events.push_back("timer"); });
    link.start();
    link.runFrames(2);
    // The second frame's task is still queued: runFrames ends as soon as the count is reached.
    loop.runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"frame", "posted", "timer", "frame", "posted"}));
}

TEST(DisplayLinkRealTime, RunFramesDeliversFramesFromTheSteadyClock) {
    RunLoop loop;
    std::vector<double> stamps;
    DisplayLink link(loop, [&](double t) { stamps.push_back(t); });
    EXPECT_FALSE(link.step(1.0)) << "stepping needs the manual clock";
    link.start();
    double before = loop.nowSeconds();
    EXPECT_EQ(link.runFrames(3), 3);
    ASSERT_EQ(stamps.size(), 3u);
    EXPECT_GT(stamps[0], before);
    EXPECT_LT(stamps[0], stamps[1]);
    EXPECT_LT(stamps[1], stamps[2]);
    link.stop();
    // A stopped link may leave no timer behind on the loop.
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
}
