// Touches injected as the GL view does, delivered through a real script engine's onTouch.
#include "engine/core/touch_system.h"

#include "tests/support/script_fixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace larch::testing {
namespace {

class TouchSystemTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        start();
        // Each call as "type:ids|xs|ys"; a slow handler takes longer than a frame's move budget.
        eval("globalThis.calls = []; globalThis.slow = false;"
             "larch_native.onTouch = function(type, ids, xs, ys) {"
             "  calls.push(type + ':' + ids.join(',') + '|' + xs.join(',') + '|' + ys.join(','));"
             "  if (slow) { var t = Date.now(); while (Date.now() - t < 12) {} }"
             "};");
        touches = std::make_unique<TouchSystem>(
            [this](int type, std::span<const int64_t> ids, std::span<const float> xs, std::span<const float> ys) {
                context->scriptEngine->onTouch(type, ids, xs, ys);
            },
            [this] { return stageScale; });
        touches->init();
    }

    void TearDown() override {
        touches.reset();
        ScriptFixture::TearDown();
    }

    // Touches in view points, at a content scale of 1.
    static TouchBatch batch(std::initializer_list<TouchPoint> points) { return TouchBatch::fromTouches(points, 1.0f); }

    // The calls recorded since the last look.
    std::vector<std::string> takeCalls() {
        std::vector<std::string> result;
        const int count = static_cast<int>(evalNumber("calls.length"));
        for (int i = 0; i < count; ++i) result.push_back(evalString("calls[" + std::to_string(i) + "]"));
        eval("calls = [];");
        return result;
    }

    using Calls = std::vector<std::string>;
    TouchStageScale stageScale;
    std::unique_ptr<TouchSystem> touches;
};

TEST_F(TouchSystemTest, OneFingerBeginsMovesEndsAndTaps) {
    touches->touchesBegan(batch({{7, 10, 20, 1.0}}));
    touches->touchesMoved(batch({{7, 12, 21, 1.1}}));
    touches->touchesEnded(batch({{7, 12.5f, 21, 1.2}}));
    EXPECT_EQ(takeCalls(), (Calls{"0:0|10|20", "2:0|12|21", "1:0|12.5|21", "4:0|12.5|21"}));
    EXPECT_EQ(touches->activeCount(), 0);
}

TEST_F(TouchSystemTest, PositionsArePixelsDividedByTheStageScale) {
    // Points times the content scale give pixels; the stage scale divides each axis.
    stageScale = {2.0f, 4.0f};
    touches->touchesBegan(TouchBatch::fromTouches(std::initializer_list<TouchPoint>{{1, 10, 10, 0}}, 2.0f));
    EXPECT_EQ(takeCalls(), (Calls{"0:0|10|5"}));
}

TEST_F(TouchSystemTest, AStageScaleOfZeroOrNotFinitePassesCoordinatesUnscaled) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        TouchStageScale scale;
        const char* expected;
    } cases[] = {
        {{0.0f, 0.0f}, "0:0|30|40"},
        {{0.0f, 2.0f}, "0:0|30|20"},
        {{nan, inf}, "0:0|30|40"},
        {{1e-40f, 1.0f}, "0:0|30|40"},  // the quotient itself would overflow
    };
    for (const auto& c : cases) {
        stageScale = c.scale;
        touches->touchesBegan(batch({{1, 30, 40, 0}}));
        touches->touchesCancelled(batch({{1, 30, 40, 0}}));
        EXPECT_EQ(takeCalls(), (Calls{c.expected, std::string("3") + (c.expected + 1)}));
    }
}

TEST_F(TouchSystemTest, TwoFingersInOneEventBeginSeparatelyAndNeverTap) {
    touches->touchesBegan(batch({{100, 1, 1, 0}, {200, 50, 50, 0}}));
    touches->touchesEnded(batch({{200, 50, 50, 0.1}}));
    touches->touchesEnded(batch({{100, 1, 1, 0.1}}));
    EXPECT_EQ(takeCalls(), (Calls{"0:0|1|1", "0:1|50|50", "1:1|50|50", "1:0|1|1"}));
}

TEST_F(TouchSystemTest, TapsNeedAShortPressThatStaysWithinTenUnits) {
    const struct {
        double heldSeconds;
        float travel;
        bool tap;
    } cases[] = {{0.4, 9.9f, true}, {0.4, 10.0f, false}, {0.5, 0.0f, false}, {0.0, 0.0f, true}};
    for (const auto& c : cases) {
        touches->touchesBegan(batch({{1, 100, 100, 5.0}}));
        touches->touchesMoved(batch({{1, 100 + c.travel, 100 - c.travel, 5.0 + c.heldSeconds / 2}}));
        touches->touchesEnded(batch({{1, 100, 100, 5.0 + c.heldSeconds}}));
        const Calls calls = takeCalls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls.back().substr(0, 2), c.tap ? "4:" : "1:") << c.heldSeconds << " s, " << c.travel;
    }
}

TEST_F(TouchSystemTest, MovesBeyondTheFrameBudgetAreMergedIntoOneBatchNextFrame) {
    touches->touchesBegan(batch({{1, 0, 0, 0}}));
    touches->touchesBegan(batch({{2, 0, 0, 0}}));
    touches->flushMoves();
    takeCalls();

    eval("slow = true;");
    touches->touchesMoved(batch({{1, 1, 1, 0}}));  // sent at once, and uses up the budget
    eval("slow = false;");
    touches->touchesMoved(batch({{1, 2, 2, 0}}));
    touches->touchesMoved(batch({{2, 3, 3, 0}}));
    touches->touchesMoved(batch({{1, 4, 4, 0}}));
    EXPECT_TRUE(touches->movesPending());
    EXPECT_EQ(takeCalls(), (Calls{"2:0|1|1"}));

    touches->flushMoves();
    EXPECT_EQ(takeCalls(), (Calls{"2:0,1|4,3|4,3"})) << "latest positions, one call";
    touches->touchesMoved(batch({{2, 5, 5, 0}}));
    EXPECT_EQ(takeCalls(), (Calls{"2:1|5|5"})) << "a new frame sends at once again";
    touches->flushMoves();
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(TouchSystemTest, TinyMovesAreDroppedUntilTheyAddUp) {
    touches->touchesBegan(batch({{1, 10, 10, 0}}));
    touches->touchesMoved(batch({{1, 10.005f, 10.005f, 0}}));
    EXPECT_EQ(takeCalls(), (Calls{"0:0|10|10"}));
    // Measured against the last position sent, so the drift reaches the threshold.
    touches->touchesMoved(batch({{1, 10.015625f, 10, 0}}));
    EXPECT_EQ(takeCalls(), (Calls{"2:0|10.015625|10"}));
}

TEST_F(TouchSystemTest, IdsOfLiftedFingersAreReusedFromTheLowest) {
    touches->touchesBegan(batch({{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}}));
    touches->touchesEnded(batch({{1, 0, 0, 0}}));
    touches->touchesCancelled(batch({{2, 0, 0, 0}}));
    takeCalls();
    touches->touchesBegan(batch({{4, 0, 0, 0}}));
    touches->touchesBegan(batch({{5, 0, 0, 0}}));
    EXPECT_EQ(takeCalls(), (Calls{"0:0|0|0", "0:1|0|0"}));
    EXPECT_EQ(touches->activeCount(), 3);
}

TEST_F(TouchSystemTest, UnknownTouchesBeginOnTheirFirstMoveAndAreOtherwiseIgnored) {
    touches->touchesEnded(batch({{9, 1, 1, 0}}));
    touches->touchesCancelled(batch({{9, 1, 1, 0}}));
    EXPECT_TRUE(takeCalls().empty());
    touches->touchesMoved(batch({{9, 6, 7, 0}}));
    EXPECT_EQ(takeCalls(), (Calls{"0:0|6|7"}));
    EXPECT_EQ(touches->activeCount(), 1);
}

TEST_F(TouchSystemTest, CancelAllSendsACancelPerActiveFinger) {
    touches->touchesBegan(batch({{1, 1, 2, 0}}));
    touches->touchesBegan(batch({{2, 3, 4, 0}}));
    eval("slow = true;");
    touches->touchesMoved(batch({{1, 5, 5, 0}}));
    eval("slow = false;");
    touches->touchesMoved(batch({{2, 8, 8, 0}}));  // merged, waiting for the next frame
    takeCalls();
    touches->cancelAll();
    EXPECT_EQ(takeCalls(), (Calls{"3:0|5|5", "3:1|8|8"}));
    EXPECT_FALSE(touches->movesPending());
    EXPECT_EQ(touches->activeCount(), 0);
    touches->flushMoves();
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(TouchSystemTest, BatchesOfMoreThanTenTouches) {
    std::vector<TouchPoint> fingers;
    for (uint64_t i = 0; i < 12; ++i) fingers.push_back({i + 1, static_cast<float>(i), 0, 0});
    touches->touchesBegan(TouchBatch::fromTouches(fingers, 1.0f));
    EXPECT_EQ(takeCalls().size(), 12u);
    for (TouchPoint& finger : fingers) finger.y = 1;
    const TouchBatch moved = TouchBatch::fromTouches(fingers, 1.0f);
    EXPECT_EQ(moved.size(), 12u);
    touches->touchesMoved(moved);
    EXPECT_EQ(takeCalls(), (Calls{"2:0,1,2,3,4,5,6,7,8,9,10,11|0,1,2,3,4,5,6,7,8,9,10,11|1,1,1,1,1,1,1,1,1,1,1,1"}));
}

TEST_F(TouchSystemTest, InputIsIgnoredUntilInitAndInitForgetsEveryTouch) {
    TouchSystem idle([this](int type, std::span<const int64_t> ids, std::span<const float> xs,
                            std::span<const float> ys) { context->scriptEngine->onTouch(type, ids, xs, ys); },
                     [] { return TouchStageScale{}; });
    EXPECT_FALSE(idle.enabled());
    idle.touchesBegan(batch({{1, 0, 0, 0}}));
    idle.touchesMoved(batch({{1, 5, 5, 0}}));
    EXPECT_TRUE(takeCalls().empty());

    touches->touchesBegan(batch({{1, 0, 0, 0}}));
    touches->init();
    EXPECT_EQ(touches->activeCount(), 0);
    touches->touchesBegan(batch({{2, 0, 0, 0}}));
    EXPECT_EQ(takeCalls(), (Calls{"0:0|0|0", "0:0|0|0"}));
}

}  // namespace
}  // namespace larch::testing
