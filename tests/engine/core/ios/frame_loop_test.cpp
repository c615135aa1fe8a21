// The frame: the player's GL housekeeping around the context's update, in order, observed through
// recording rows of the system table; presenting, clearing, low memory, the ticker and resizes.
#include "tests/engine/core/ios/player_test_support.h"

#include "engine/core/script/script_object.h"
#include "platform/foundation/app_notifications.h"
#include "platform/foundation/memory_info.h"

#include <algorithm>

namespace larch::playertest {
namespace {

using Entries = std::vector<std::string>;

class FrameLoopTest : public PlayerFixture {};

TEST_F(FrameLoopTest, DrawnFrameRunsEveryStepInOrderAndPresents) {
    startGame(1);
    attachOwner();
    setFrameCallback("function(t) { record('frame:' + (t >= 0)); draw(0, 0, 1, 1); }");
    take();
    const uint32_t sweepsBefore = ScriptObject::frameCounter();

    ASSERT_EQ(runFrames(1), 1);
    EXPECT_EQ(take(), (Entries{"touch.frame", "fpsBoard.frame", "engine.tickPendingReject", "tasks.update",
                               "js:frame:true", "js:draw", "media.update", "timers.frame", "owner.endFrame", "blit",
                               "splash.frame", "splash.gameRunning", "swap", "imageCache.memory:0"}));
    EXPECT_EQ(context().state, NativeContext::kStateRunning);
    EXPECT_EQ(ScriptObject::frameCounter(), sweepsBefore + 1);  // wrappers swept after a drawn frame
    EXPECT_FALSE(context().frameCallback);                      // one-shot
    loop.runUntilIdle();
    EXPECT_EQ(hostCalls, (Entries{"@onState {\"state\":\"starting\"}", "@onState {\"state\":\"running\"}"}));

    // Nothing asked for and nothing drawn: no callback, no blit, no present, no sweep.
    const int presents = view->layer().sink().presentCount();
    ASSERT_EQ(runFrames(1), 1);
    EXPECT_EQ(take(), (Entries{"touch.frame", "fpsBoard.frame", "engine.tickPendingReject", "tasks.update",
                               "media.update", "timers.frame", "owner.endFrame", "splash.frame", "imageCache.memory:0"}));
    EXPECT_EQ(view->layer().sink().presentCount(), presents);
    EXPECT_EQ(ScriptObject::frameCounter(), sweepsBefore + 1);
}

TEST_F(FrameLoopTest, FramesArePresentedUntilARenderContextShowsTheGame) {
    startGame(1);
    ASSERT_TRUE(view->layer().storedWidth() > 0) << "the layout gave the screen its storage";
    EXPECT_EQ(view->layer().storedWidth(), 64);
    EXPECT_EQ(view->layer().storedHeight(), 48);
    ASSERT_EQ(runFrames(3), 3);
    EXPECT_EQ(view->layer().sink().presentCount(), 3);
    EXPECT_EQ(context().state, NativeContext::kStateStarting);  // nothing drew yet
}

TEST_F(FrameLoopTest, ScreenIsClearedAfterADrawnFrameWithoutLosingTheGamesClearColour) {
    startGame(1);
    attachOwner();
    setFrameCallback("function() { draw(1, 0, 0, 1); }");
    view->layer().sink().setKeepFrames(true);
    ASSERT_EQ(runFrames(1), 1);
    ASSERT_FALSE(view->layer().sink().lastFrame().rgba.empty());
    EXPECT_EQ(view->layer().sink().lastFrame().rgba[0], 255);
    EXPECT_TRUE(player().clearScreenBuffer());

    setFrameCallback("function() { probe(); }");
    take();
    ASSERT_EQ(runFrames(1), 1);
    Entries entries = take();
    ASSERT_GE(entries.size(), 5u);
    // The screen was cleared to transparent black before the frame; GL keeps the game's red.
    EXPECT_EQ(entries[4], "probe:0,0,0,0 clear:255,255");
    EXPECT_FALSE(player().clearScreenBuffer());
}

TEST_F(FrameLoopTest, LowMemoryIsHandedToTheTextureRegistryEveryFrame) {
    startGame(1);
    take();
    ASSERT_TRUE(platform::raiseMemoryWarning(notifications));
    ASSERT_EQ(runFrames(1), 1);
    Entries entries = take();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back(), "imageCache.memory:1");
    EXPECT_TRUE(logged("WARNING:getMemoryWarning"));
}

TEST_F(FrameLoopTest, ReloadRequestSkipsTheRestOfTheFrameAndReloadsAtTheNextTick) {
    startGame(1);
    attachOwner();
    setFrameCallback("function() { record('frame'); }");
    context().requestReload("");
    take();
    // The tick sees the request and reloads instead of updating.
    ASSERT_EQ(runFrames(1), 1);
    Entries entries = take();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), "splash.stop");
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "js:frame"), 0);
    EXPECT_FALSE(context().reloadRequested);
    EXPECT_EQ(context().state, NativeContext::kStateStarting);
    EXPECT_EQ(std::string(Options::getString("Entry")), "http://game.test/index.html");  // an empty URL keeps it
    EXPECT_TRUE(player().getDirectorCaller().isRunning());
}

TEST_F(FrameLoopTest, UpdateWithPendingReloadStopsAfterThePromiseTick) {
    startGame(1);
    setFrameCallback("function() { record('frame'); }");
    context().reloadRequested = true;
    take();
    EXPECT_TRUE(context().update(0.016f));
    EXPECT_EQ(take(), (Entries{"touch.frame", "fpsBoard.frame", "engine.tickPendingReject"}));
    EXPECT_TRUE(context().frameCallback);
    context().reloadRequested = false;
}

TEST_F(FrameLoopTest, NothingRunsWhileTheApplicationIsInactive) {
    startGame(1);
    notifications.post(platform::kWillResignActiveNotification);
    loop.runUntilIdle();
    take();
    ASSERT_EQ(runFrames(2), 2);
    EXPECT_TRUE(take().empty());
    notifications.post(platform::kDidBecomeActiveNotification);
    ASSERT_EQ(runFrames(1), 1);
    EXPECT_FALSE(take().empty());
}

TEST_F(FrameLoopTest, AnimationIntervalFollowsTheFrameRate) {
    startGame(1);
    LarchRenderTicker& ticker = player().getDirectorCaller();
    player().setAnimationInterval(1.0 / 30);
    EXPECT_EQ(ticker.interval(), 2);
    EXPECT_TRUE(ticker.isRunning());
    player().setAnimationInterval(1.0 / 120);  // faster than the screen: every refresh
    EXPECT_EQ(ticker.interval(), 1);
}

TEST_F(FrameLoopTest, ResizeReachesTheGameOnlyWithAPendingFrameAndBothSidesChanged) {
    startGame(1);
    take();
    view->setFrame({0, 0, 40, 30});  // no frame callback pending: the metrics change, the game hears nothing
    EXPECT_EQ(StageMetrics::getWindowInnerWidth(), 40);
    EXPECT_EQ(StageMetrics::getBackingWidth(), 80);
    EXPECT_TRUE(take().empty());

    setFrameCallback("function() {}");
    view->setFrame({0, 0, 40, 50});  // width unchanged: not passed on
    EXPECT_EQ(StageMetrics::getWindowInnerHeight(), 30);
    EXPECT_TRUE(take().empty());
    view->setFrame({0, 0, 20, 10});
    EXPECT_EQ(take(), (Entries{"js:resize:20x10"}));
    EXPECT_EQ(StageMetrics::getBackingHeight(), 20);

    // The next layout pass gives the screen the new size.
    loop.runUntilIdle();
    EXPECT_EQ(view->layer().storedWidth(), 40);
    EXPECT_EQ(view->layer().storedHeight(), 20);
}

// A page's quarter turn is drawn turned in place; the view keeps the whole screen, so the
// picture keeps the screen's size.
TEST_F(FrameLoopTest, TurnedCanvasLeavesTheViewItsFrame) {
    startGame(1);
    const float widthBefore = view->frame().size.width;
    const float heightBefore = view->frame().size.height;
    StageMetrics::setCanvasStyleTransform(0, 1, -1, 0, 0, 0);
    ASSERT_EQ(runFrames(1), 1);
    EXPECT_TRUE(StageMetrics::isCanvasTurned());
    EXPECT_FLOAT_EQ(view->frame().size.width, widthBefore);
    EXPECT_FLOAT_EQ(view->frame().size.height, heightBefore);
    EXPECT_FLOAT_EQ(view->frame().origin.x, 0);
    EXPECT_EQ(StageMetrics::getWindowInnerWidth(), 32);
    EXPECT_EQ(StageMetrics::getWindowInnerHeight(), 24);
}

}  // namespace
}  // namespace larch::playertest
