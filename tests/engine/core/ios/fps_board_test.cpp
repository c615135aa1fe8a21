// The FPS board: its geometry from the view's height, the rate text and colour, the version line,
// the log's clock, expiry and waiting lines, a second enable, and the one game-started call.
#include "engine/core/ios/fps_board.h"

#include "engine/core/external_interface.h"
#include "engine/core/native_context.h"
#include "engine/core/options.h"
#include "tests/engine/core/ios/view_model_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

// Checks the board through its label models: the text, colour and frame they hold after the board
// is enabled, fed rates or sent log lines. enable() goes through the static FPSBoardIos, whose
// current board is also the one that fpsBoardSendLog() and notifyNativeRenderInitialized() reach.
// Two tests build an FPSLog directly, to choose its room and expiry time themselves. The board,
// the options and the external interface are static state, so TearDown() resets them after each
// test.
class FpsBoardTest : public ::testing::Test {
protected:
    void SetUp() override { Options::clear(); }
    void TearDown() override {
        FPSBoardIos::destroy();
        Options::clear();
        ExternalInterface::reset();
        ExternalInterface::setMainQueue(nullptr);
    }

    std::shared_ptr<ContainerView> container(float height) {
        auto view = std::make_shared<ContainerView>();
        view->frame = {0, 0, 480, height};
        return view;
    }

    // Returns whatever current() holds after the call, so a test that enables again has to take
    // the new reference.
    FPSBoardIos& enable(const std::shared_ptr<ContainerView>& view) {
        FPSBoardIos::initWithEnabled(true, view, measurer, 480);
        return *FPSBoardIos::current();
    }

    // Gives each character half the text size and the newline nothing, which makes widths exact:
    // "dd\n" at size 10 is 10 wide.
    std::shared_ptr<const ViewTextMeasurer> measurer = std::make_shared<FakeMeasurer>();
};

TEST_F(FpsBoardTest, GeometryFollowsTheViewHeight) {
    struct Case {
        float height;
        float unit;
        float textSize;
        float panelWidth;
    };
    // 449 and 450 sit on either side of a step: the unit goes from 14 to 15 and the text size from
    // 10.5 to 12. At 812 nothing grows further.
    const Case cases[] = {{320, 10, 7.5f, 100}, {449, 14, 10.5f, 140}, {450, 15, 12, 150}, {812, 15, 12, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        auto view = container(c.height);
        FPSBoardIos& board = enable(view);
        EXPECT_EQ(board.textSize(), c.textSize);
        EXPECT_EQ(board.fpsLabel().frame, (ui::Rect{0, 0, c.panelWidth, 2 * c.unit}));
        EXPECT_EQ(board.fpsLabel().text, "FPS: 0\nDraw: 0");
        EXPECT_EQ(board.fpsLabel().numberOfLines, 2);
        EXPECT_EQ(board.fpsLabel().backgroundColor, (ui::Color{1, 0, 0, 0.25f}));
        // The labels stack in units. At height 320 the rate takes 0 to 20, the version 20 to 30,
        // and the log starts at 30 with 290 left to it.
        EXPECT_EQ(board.versionLabel().frame, (ui::Rect{0, 2 * c.unit, c.panelWidth, c.unit}));
        EXPECT_EQ(board.log().label().frame, (ui::Rect{0, 3 * c.unit, 0, 0}));
        EXPECT_EQ(board.log().maxHeight(), c.height - 3 * c.unit);
        EXPECT_EQ(board.log().label().backgroundColor, (ui::Color{0, 0, 0, 0.5f}));
        EXPECT_EQ(view->labels().size(), 3u);
        FPSBoardIos::destroy();
        EXPECT_TRUE(view->labels().empty());
    }
}

TEST_F(FpsBoardTest, RateTextAndColour) {
    struct Case {
        int nativeFps;
        int jsFps;
        int draws;
        const char* text;
        ui::Color color;
    };
    // A native rate of -1 leaves a single number in the text. The script rate alone does not
    // decide the colour: 30 is yellow beside a native 40 but orange without one.
    const Case cases[] = {
        {-1, 30, 5, "FPS: 30\nDraw: 5", kOrangeColor},   // outside debug mode
        {60, 60, 3, "FPS: 60 / 60\nDraw: 3", kWhiteColor},
        {58, 20, 0, "FPS: 58 / 20\nDraw: 0", kWhiteColor},
        {40, 30, 1, "FPS: 40 / 30\nDraw: 1", kYellowColor},
        {40, 40, 1, "FPS: 40 / 40\nDraw: 1", kOrangeColor},
        {0, 0, 7, "FPS: 0 / 0\nDraw: 7", kOrangeColor},
    };
    FPSBoardIos& board = enable(container(320));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        board.updateFPS(c.nativeFps, c.jsFps, c.draws);
        EXPECT_EQ(board.fpsLabel().text, c.text);
        EXPECT_EQ(board.fpsLabel().textColor, c.color);
    }
}

TEST_F(FpsBoardTest, UnchangedValuesLeaveTheLabelAlone) {
    FPSBoardIos& board = enable(container(320));
    // A new board already counts as showing zeros, so this call writes nothing. Otherwise the text
    // would become "FPS: 0 / 0" and the colour orange, as in the 0 / 0 row of the test above.
    board.updateFPS(0, 0, 0);
    EXPECT_EQ(board.fpsLabel().text, "FPS: 0\nDraw: 0");
    EXPECT_EQ(board.fpsLabel().textColor, kWhiteColor);
}

TEST_F(FpsBoardTest, VersionLineWithAndWithoutTheFrameworkVersion) {
    EXPECT_EQ(enable(container(320)).versionLabel().text, "[1.1.1.108e5cfb]");
    // With the option set, the last part of the engine's own version gives way to the framework's.
    // The board is enabled again afterwards so that its label is built with the option in place.
    Options::set("larch.frameworkVersion", "2.0.4");
    EXPECT_EQ(enable(container(320)).versionLabel().text, "[1.1.1][2.0.4]");
}

TEST_F(FpsBoardTest, EnablingAgainReplacesTheLabelsOnScreen) {
    auto view = container(320);
    enable(view);
    FPSBoardIos& second = enable(view);
    // Three labels and not six: the first board's labels have left the view.
    ASSERT_EQ(view->labels().size(), 3u);
    EXPECT_EQ(view->labels()[0].get(), &second.fpsLabel());
    EXPECT_EQ(view->labels()[1].get(), &second.versionLabel());
    EXPECT_EQ(view->labels()[2].get(), &second.log().label());
    // Passing false creates nothing, and it does not take down the board that is already there.
    FPSBoardIos::initWithEnabled(false, view, measurer, 480);
    EXPECT_EQ(FPSBoardIos::current(), &second);
}

TEST_F(FpsBoardTest, NativeRenderTurnsTheRateLabelsGreen) {
    FPSBoardIos& board = enable(container(320));
    notifyNativeRenderInitialized();
    EXPECT_EQ(board.fpsLabel().backgroundColor, (ui::Color{0, 1, 0, 0.25f}));
    EXPECT_EQ(board.versionLabel().backgroundColor, (ui::Color{0, 1, 0, 0.25f}));
}

TEST_F(FpsBoardTest, LinesAreColouredByTypeAndDroppedWithoutABoard) {
    fpsBoardSendLog("dropped", 2);  // no board yet
    FPSBoardIos& board = enable(container(320));
    // The early line was not kept for a later board.
    EXPECT_EQ(board.log().count(), 0u);
    fpsBoardSendLog("warn", 1);
    fpsBoardSendLog("error", 2);
    fpsBoardSendLog("info", 0);
    const LabelModel& label = board.log().label();
    // fpsBoardSendLog() adds the newline itself, while FPSLog::sendLog() below is given text that
    // already ends in one.
    EXPECT_EQ(label.runs, (std::vector<ColoredTextRun>{{"warn\n", kYellowColor}, {"error\n", kRedColor}, {"info\n", kWhiteColor}}));
    EXPECT_EQ(label.text, "warn\nerror\ninfo\n");
    // Text size 7.5: "error\n" is 5 × 3.75 wide; three lines of 7.5.
    EXPECT_EQ(label.frame, (ui::Rect{0, 30, 18.75f, 22.5f}));
}

TEST_F(FpsBoardTest, LogTimeTenExpiresALineAfterTenTicks) {
    // Set before the board is enabled, so that its log starts with this time.
    Options::set("fps.logTime", "10");
    FPSBoardIos& board = enable(container(320));
    fpsBoardSendLog("hello", 2);
    FPSLog& log = board.log();
    for (int tick = 1; tick <= 9; ++tick) log.update(1.0);
    EXPECT_EQ(log.timeStamp(), 9);
    EXPECT_EQ(log.label().text, "hello\n");
    log.update(1.0);
    EXPECT_EQ(log.timeStamp(), 10);
    EXPECT_EQ(log.count(), 0u);
    EXPECT_EQ(log.label().text, "");
    // An empty log shrinks to no size but keeps its place under the version line.
    EXPECT_EQ(log.label().frame, (ui::Rect{0, 30, 0, 0}));
}

TEST_F(FpsBoardTest, TheLogClockCountsAtMostOneTickPerFrame) {
    FPSBoardIos& board = enable(container(320));
    FPSLog& log = board.log();
    log.update(2.0);  // a long frame is one tick
    EXPECT_EQ(log.timeStamp(), 1);
    // The second left over from the long frame is not carried on; if it were, this half second
    // would already bring the clock to 2.
    log.update(0.5);
    EXPECT_EQ(log.timeStamp(), 1);
    log.update(0.5);
    EXPECT_EQ(log.timeStamp(), 2);
    log.update(0.25);
    EXPECT_EQ(log.timeStamp(), 2);
}

TEST_F(FpsBoardTest, AWaitingLineIsShownWhenOlderOnesExpire) {
    // Room for three lines of 10 under the offset.
    auto view = std::make_shared<ContainerView>();
    view->frame = {0, 0, 200, 40};
    // The view's 40 less the offset of 10 leaves 30, and lines live for two ticks.
    FPSLog log(view, 10, 10, 2, measurer, 200);
    log.sendLog("a\n", 0);
    log.update(1.0);
    log.sendLog("b\n", 0);
    log.sendLog("c\n", 0);
    log.sendLog("dd\n", 1);
    // "dd" waits for room: count() includes it, displayCount() does not.
    EXPECT_EQ(log.displayCount(), 3);
    EXPECT_EQ(log.count(), 4u);
    EXPECT_EQ(log.label().text, "a\nb\nc\n");

    log.update(1.0);  // "a" has stayed two ticks
    EXPECT_EQ(log.displayCount(), 3);
    EXPECT_EQ(log.label().text, "b\nc\ndd\n");
    EXPECT_EQ(log.label().frame, (ui::Rect{0, 10, 10, 30}));

    // A line that comes while another waits does not overtake it.
    log.sendLog("e\n", 0);
    // Age runs from sending, not from showing: "dd" was sent at tick 1, appeared at tick 2 and is
    // gone at tick 3.
    log.update(1.0);  // b, c and dd expire; e is shown
    EXPECT_EQ(log.label().text, "e\n");
    EXPECT_EQ(log.label().frame, (ui::Rect{0, 10, 5, 10}));
}

TEST_F(FpsBoardTest, WaitingLinesAreCapped) {
    auto view = std::make_shared<ContainerView>();
    view->frame = {0, 0, 200, 20};
    FPSLog log(view, 10, 10, 30, measurer, 200);
    for (size_t i = 0; i < FPSLog::kMaxItems + 5; ++i) log.sendLog("x\n", 0);
    // The cap covers the one line on show as well as those waiting. No update() runs here, so
    // nothing leaves by expiring.
    EXPECT_EQ(log.count(), FPSLog::kMaxItems);
    EXPECT_EQ(log.displayCount(), 1);
}

TEST_F(FpsBoardTest, GameStartedIsSentOnceWithTheNativeRate) {
    // Runs each task at once, so the callback has been called by the time update() returns.
    ExternalInterface::setMainQueue([](std::function<void()> task) { task(); });
    std::vector<std::string> calls;
    ExternalInterface::registerCallback("@larchGameStarted", [&calls](const std::string& value) { calls.push_back(value); });

    int64_t micros = 0;
    NativeContext context;
    context.drawnFrames = FpsCounter([&micros] { return micros; });
    bool gameStartedSent = false;
    FPSBoardIos::update(context, 0, 1.0 / 60, gameStartedSent);  // no board, no drawn frame counted yet
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(gameStartedSent);

    // Thirty drawn frames over one second.
    for (int frame = 0; frame <= 30; ++frame) {
        context.drawnFrames.tick();
        // The extra microsecond makes up for the division: thirty steps of 33334 reach 1000020,
        // while thirty of 33333 would stop at 999990, short of a second.
        micros += 1000000 / 30 + 1;
    }
    ASSERT_GE(context.drawnFrames.roundedFps(), 1);
    FPSBoardIos::update(context, 0, 1.0 / 60, gameStartedSent);
    // The flag belongs to the caller and was set by the update before, so neither this call nor
    // the one with a board sends again.
    FPSBoardIos::update(context, 0, 1.0 / 60, gameStartedSent);
    auto view = container(320);
    enable(view);
    FPSBoardIos::update(context, 4, 1.0 / 60, gameStartedSent);
    EXPECT_EQ(calls, (std::vector<std::string>{"-1"}));
    EXPECT_TRUE(gameStartedSent);
    EXPECT_EQ(FPSBoardIos::current()->fpsLabel().text,
              "FPS: " + std::to_string(context.drawnFrames.roundedFps()) + "\nDraw: 4");
}

}  // namespace
}  // namespace larch::playertest
