// Timers, touches and sensors as a game sees them through larch_native: timers set from script fire
// on the 60 Hz frames of the virtual-clock ticker, touches handed to the GL view reach "onTouch" as
// typed batches in stage units, and readings pushed into the sensor feeds arrive as "RTGlobalEvent".
#include "tests/engine/core/ios/larch_native_test_support.h"

#include "engine/core/timers.h"
#include "platform/foundation/app_notifications.h"
#include "platform/sensors/sensors.h"

#include <utility>

namespace larch::playertest {
namespace {

using Lines = std::vector<std::string>;
using FrameRecords = std::vector<std::pair<int, std::string>>;

class LarchNativeInputTest : public LarchNativeFixture {
protected:
    // Runs frames one by one and notes each record with the frame it came in (1 = the next frame).
    FrameRecords recordsOverFrames(int count) {
        FrameRecords seen;
        for (int frame = 1; frame <= count; ++frame) {
            EXPECT_EQ(runFrames(1), 1);
            for (std::string& line : records()) seen.emplace_back(frame, std::move(line));
        }
        return seen;
    }

    // Stage units are a quarter of the view's pixels: 64 x 48 backing pixels over a 16 x 12 canvas
    // shown at the window's size. Touches are logged as "type:ids:xs:ys".
    void stageAndTouchLogger() {
        js("larch_native.setCanvasWidth(16); larch_native.setCanvasHeight(12);"
           "larch_native.setCanvasStyleWidth(32); larch_native.setCanvasStyleHeight(24);"
           "var slowMoves = false;"
           "larch_native.onTouch = function(type, ids, xs, ys) {"
           "  record(type + ':' + ids.join() + ':' + xs.join() + ':' + ys.join());"
           "  if (type === 2 && slowMoves) { var t = Date.now(); while (Date.now() - t < 15) {} }"
           "};");
    }

    EditingTextInput& textInput() { return static_cast<EditingTextInput&>(*context().textInputSystem); }
};

TEST_F(LarchNativeInputTest, OneSecondTimerFiresOnTheSixtyThirdFrame) {
    startGame(1);
    ASSERT_EQ(runFrames(2), 2);  // the frame clock has ticked: every frame now counts 16 ms
    EXPECT_EQ(js("larch_native.addTimer(function() { record('second'); }, 1000, false)"), "1");
    EXPECT_EQ(recordsOverFrames(70), (FrameRecords{{63, "second"}}));
    EXPECT_EQ(context().timers->size(), 0u);
}

TEST_F(LarchNativeInputTest, IntervalsAndTimersClearedFromACallback) {
    startGame(1);
    ASSERT_EQ(runFrames(2), 2);
    js("var n = 0;"
       "var a = larch_native.addTimer(function() { record('a'); larch_native.removeTimer(b); }, 16, false);"
       "var b = larch_native.addTimer(function() { record('b'); }, 16, false);"
       "var c = larch_native.addTimer(function() {"
       "  n++; record('c' + n); if (n === 3) larch_native.removeTimer(c);"
       "}, 100, true);"
       "var d = larch_native.addTimer(function() { record('d'); larch_native.removeTimer(d); }, 0, true);");
    // 100 ms takes 7 frames of 16 ms; the interval restarts in full after each firing. Timers out in
    // one frame fire in the order they fell due: d (0 ms) before a (16 ms).
    EXPECT_EQ(recordsOverFrames(40), (FrameRecords{{1, "d"}, {1, "a"}, {7, "c1"}, {14, "c2"}, {21, "c3"}}));
}

TEST_F(LarchNativeInputTest, TimerIdsBelongToOneContextAndStopWithIt) {
    startGame(1);
    EXPECT_EQ(js("[larch_native.addTimer(42, 10, false), larch_native.addTimer(null, 10, false),"
                 " larch_native.addTimer(function() { record('old'); }, 10, true),"
                 " larch_native.addTimer(function() {}, 10, false)].join()"),
              "0,0,1,2");
    // Paused, no frame work runs, so no timer advances.
    facade->pause();
    EXPECT_EQ(records(), (Lines{"onPause"}));
    EXPECT_TRUE(recordsOverFrames(3).empty());
    facade->resume();
    js("larch_native.reload('')");
    ASSERT_EQ(runFrames(1), 1);
    take();
    EXPECT_EQ(js("larch_native.addTimer(function() { record('new'); }, 10, false)"), "1");
    EXPECT_EQ(recordsOverFrames(3), (FrameRecords{{2, "new"}}));
}

TEST_F(LarchNativeInputTest, TouchesThroughTheViewBecomeTypedBatchesInStageUnits) {
    startGame(1);
    stageAndTouchLogger();
    const std::vector<TouchPoint> began = {{101, 2, 4, 0.0}, {102, 6, 8, 0.0}};
    view->touchesBegan(began);
    EXPECT_EQ(records(), (Lines{"0:0:1:2", "0:1:3:4"}));
    const std::vector<TouchPoint> moved = {{101, 4, 4, 0.05}, {102, 6, 10, 0.05}};
    view->touchesMoved(moved);
    EXPECT_EQ(records(), (Lines{"2:0,1:2,3:2,5"}));
    const std::vector<TouchPoint> ended = {{101, 4, 4, 0.1}};
    view->touchesEnded(ended);
    EXPECT_EQ(records(), (Lines{"1:0:2:2"}));  // two fingers were down: no tap
    const std::vector<TouchPoint> cancelled = {{102, 6, 10, 0.1}};
    view->touchesCancelled(cancelled);
    EXPECT_EQ(records(), (Lines{"3:1:3:5"}));

    // One short touch that stays put is a tap as well.
    const std::vector<TouchPoint> down = {{103, 8, 8, 1.0}};
    const std::vector<TouchPoint> up = {{103, 8, 8, 1.2}};
    view->touchesBegan(down);
    view->touchesEnded(up);
    EXPECT_EQ(records(), (Lines{"0:0:4:4", "1:0:4:4", "4:0:4:4"}));
}

TEST_F(LarchNativeInputTest, BeforeTheCanvasHasAStyleSizeTouchesFollowItsOwnSize) {
    startGame(1);
    js("larch_native.onTouch = function(type, ids, xs, ys) { record(type + ':' + xs.join() + ':' + ys.join()); }");
    // No style size yet: the canvas shows at its own size, so the scale is never 0 (a division
    // would give infinities).
    ASSERT_GT(StageMetrics::getScaleX(), 0.0f);
    const std::vector<TouchPoint> began = {{401, 2, 4, 0.0}};
    view->touchesBegan(began);
    EXPECT_EQ(records(), (Lines{"0:2:4"}));
}

TEST_F(LarchNativeInputTest, MovesBeyondTheFrameBudgetArriveMergedAtTheNextFrame) {
    startGame(1);
    stageAndTouchLogger();
    js("slowMoves = true");
    const std::vector<TouchPoint> began = {{201, 2, 2, 0.0}, {202, 10, 10, 0.0}};
    view->touchesBegan(began);
    const std::vector<TouchPoint> first = {{201, 4, 2, 0.01}};
    view->touchesMoved(first);  // sent at once, and it spends the frame's budget
    const std::vector<TouchPoint> second = {{201, 6, 2, 0.02}, {202, 12, 10, 0.02}};
    const std::vector<TouchPoint> third = {{201, 8, 2, 0.03}};
    view->touchesMoved(second);
    view->touchesMoved(third);
    EXPECT_EQ(records(), (Lines{"0:0:1:1", "0:1:5:5", "2:0:2:1"}));
    ASSERT_EQ(runFrames(1), 1);
    EXPECT_EQ(records(), (Lines{"2:0,1:4,6:1,5"}));

    // Going to the background cancels every touch still down.
    notifications.post(platform::kDidEnterBackgroundNotification);
    loop.runUntilIdle();
    EXPECT_EQ(records(), (Lines{"3:0:4:1", "3:1:6:5"}));
}

TEST_F(LarchNativeInputTest, ABeginningTouchEndsEditingExceptOnTheKeyboardBar) {
    startGame(1);
    stageAndTouchLogger();
    const std::vector<TouchPoint> first = {{301, 2, 2, 0.0}};
    const std::vector<TouchPoint> second = {{302, 4, 4, 0.0}};
    textInput().setMode(TextInput::kSingleLine);
    view->touchesBegan(first);
    EXPECT_EQ(take(), (Lines{"textInput.hide:1", "js:0:0:1:1"}));
    textInput().setMode(TextInput::kKeyboardBar);
    view->touchesBegan(second);
    EXPECT_EQ(take(), (Lines{"js:0:1:2:2"}));
    view->touchesEnded(second);
    EXPECT_EQ(take(), (Lines{"js:1:1:2:2"}));  // only beginnings end editing
}

TEST_F(LarchNativeInputTest, SensorReadingsArriveAsRuntimeEvents) {
    auto accelerometer = std::make_shared<platform::AccelerometerFeed>();
    auto gyroscope = std::make_shared<platform::GyroscopeFeed>();
    environment.sensorFeeds.accelerometer = accelerometer;
    environment.sensorFeeds.gyroscope = gyroscope;
    startGame(1);
    js("larch_native.invokeCallback = function(message) {"
       "  var m = JSON.parse(message); record(m.functionName + ' ' + m.value); };"
       "larch_native.startSensor(1, 1); larch_native.startSensor(4, 2); larch_native.startSensor(2, 1);");
    ASSERT_TRUE(accelerometer->isActive());
    EXPECT_DOUBLE_EQ(accelerometer->updateInterval(), 0.02);
    EXPECT_DOUBLE_EQ(gyroscope->updateInterval(), 0.06);

    accelerometer->push({0.5, -1, 0.25});
    gyroscope->push({0.125, 0, -2});
    EXPECT_EQ(records(), (Lines{"RTGlobalEvent {\"cmd\": \"AccelerometerChange\",\"data\":{\"x\":0.5,\"y\":-1.0,\"z\":0.25}}",
                                "RTGlobalEvent {\"cmd\": \"GyroscopeChange\",\"data\":{\"x\":0.125,\"y\":0.0,\"z\":-2.0}}"}));

    // Paused with the application, then started again; stopped by the script for good.
    facade->pause();
    EXPECT_FALSE(accelerometer->isActive());
    accelerometer->push({1, 1, 1});
    facade->resume();
    EXPECT_EQ(records(), (Lines{"onPause", "onResume"}));
    EXPECT_TRUE(accelerometer->isActive());
    js("larch_native.stopSensor(1)");
    EXPECT_FALSE(accelerometer->isActive());
    accelerometer->push({2, 2, 2});
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(gyroscope->isActive());
}

}  // namespace
}  // namespace larch::playertest
