// Timers driven frame by frame, with script callbacks registered the way larch_native does it.
#include "engine/core/timers.h"

#include "tests/support/script_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace larch::testing {
namespace {

constexpr float kTimersFrame60Hz = 1.0f / 60.0f;

Timers* gTimersUnderTest = nullptr;

// addTimer(fn, interval, repeat) and removeTimer(id) on the global object, over the native side.
JSValueRef timersTestAdd(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*) {
    NativeRef<CoreFunction> callback = jsc::toNativeFunction(ctx, jsc::argAt(ctx, argc, argv, 0));
    const uint32_t id = gTimersUnderTest->addTimer(callback.get(), jsc::toInt(ctx, jsc::argAt(ctx, argc, argv, 1)),
                                                   jsc::toBoolean(ctx, jsc::argAt(ctx, argc, argv, 2)));
    return jsc::makeNumber(ctx, id);
}

JSValueRef timersTestRemove(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*) {
    gTimersUnderTest->removeTimer(jsc::toInt(ctx, jsc::argAt(ctx, argc, argv, 0)));
    return JSValueMakeUndefined(ctx);
}

class TimersTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        start();
        timers = std::make_unique<Timers>();
        ASSERT_TRUE(timers->init());
        gTimersUnderTest = timers.get();
        defineGlobalFunction("addTimer", timersTestAdd);
        defineGlobalFunction("removeTimer", timersTestRemove);
        eval("globalThis.fired = [];");
    }

    void TearDown() override {
        timers.reset();
        gTimersUnderTest = nullptr;
        ScriptFixture::TearDown();
    }

    std::string fired() { return evalString("fired.join()"); }

    // Runs frames until `fired` grows; the number of frames, or -1 after `limit`.
    int framesUntilFired(float delta, int limit) {
        const double before = evalNumber("fired.length");
        for (int frame = 1; frame <= limit; ++frame) {
            timers->update(delta);
            if (evalNumber("fired.length") > before) return frame;
        }
        return -1;
    }

    std::unique_ptr<Timers> timers;
};

TEST_F(TimersTest, OneSecondTimerFiresAfter63FramesOf60Hz) {
    EXPECT_EQ(evalNumber("addTimer(function() { fired.push('t'); }, 1000, false)"), 1);
    // Each 16.67 ms frame counts as 16 whole milliseconds: 63 frames reach 1008 ms.
    EXPECT_EQ(framesUntilFired(kTimersFrame60Hz, 100), 63);
    EXPECT_EQ(framesUntilFired(kTimersFrame60Hz, 100), -1) << "a one-shot timer fires once";
    EXPECT_EQ(timers->size(), 0u);
}

TEST_F(TimersTest, IntervalsRestartTheirFullIntervalAndNeverFireTwicePerUpdate) {
    eval("globalThis.id = addTimer(function() { fired.push('i'); }, 100, true);");
    timers->update(0.25f);  // one firing, whatever the overshoot
    EXPECT_EQ(fired(), "i");
    timers->update(0.0625f);  // 62 ms
    timers->update(0.03125f);  // 31 ms
    EXPECT_EQ(fired(), "i") << "the overshoot is not carried over";
    timers->update(0.0078125f);  // 7 ms: 100 in all
    EXPECT_EQ(fired(), "i,i");
    // At 60 Hz a 100 ms interval needs 7 frames (7 x 16 = 112 ms) each time.
    EXPECT_EQ(framesUntilFired(kTimersFrame60Hz, 20), 7);
    EXPECT_EQ(framesUntilFired(kTimersFrame60Hz, 20), 7);
    eval("removeTimer(id);");
    EXPECT_EQ(framesUntilFired(kTimersFrame60Hz, 20), -1);
}

TEST_F(TimersTest, ZeroAndNegativeIntervalsFireInEveryUpdate) {
    eval("addTimer(function() { fired.push('z'); }, 0, true);"
         "addTimer(function() { fired.push('n'); }, -5, false);");
    timers->update(0.0f);
    timers->update(0.0f);
    EXPECT_EQ(fired(), "z,n,z");
}

TEST_F(TimersTest, ClearTimeoutInsideACallback) {
    // The first callback clears a later timer due in the same update, and a repeating timer
    // clears itself during its own callback.
    eval("globalThis.late = 0;"
         "addTimer(function() { fired.push('a'); removeTimer(late); }, 10, false);"
         "late = addTimer(function() { fired.push('late'); }, 10, false);"
         "globalThis.self = addTimer(function() { fired.push('self'); removeTimer(self); }, 10, true);");
    timers->update(0.02f);
    EXPECT_EQ(fired(), "a,self");
    JSSynchronousGarbageCollectForDebugging(ctx());
    timers->update(0.02f);
    timers->update(0.02f);
    EXPECT_EQ(fired(), "a,self");
    EXPECT_EQ(timers->size(), 0u);
}

TEST_F(TimersTest, ClearTimeoutBeforeTheFirstUpdateKeepsTheTimerFromFiring) {
    // The timer is still pending and no timer is active yet.
    eval("removeTimer(addTimer(function() { fired.push('cleared'); }, 0, false));"
         "addTimer(function() { fired.push('kept'); }, 0, false);");
    timers->update(kTimersFrame60Hz);
    EXPECT_EQ(fired(), "kept");
}

TEST_F(TimersTest, TimersAddedInACallbackJoinAtTheNextUpdate) {
    eval("addTimer(function() {"
         "  fired.push('outer');"
         "  addTimer(function() { fired.push('inner'); }, 16, false);"
         "}, 0, false);");
    timers->update(kTimersFrame60Hz);
    EXPECT_EQ(fired(), "outer");
    // The next update's 16 ms already count against the new timer.
    timers->update(kTimersFrame60Hz);
    EXPECT_EQ(fired(), "outer,inner");
}

TEST_F(TimersTest, SameIntervalFiresInIdOrderAndIdsCount) {
    EXPECT_EQ(evalString("[addTimer(function() { fired.push(1); }, 50, false),"
                         " addTimer(function() { fired.push(2); }, 50, false),"
                         " addTimer(function() { fired.push(3); }, 50, false)].join()"),
              "1,2,3");
    timers->update(0.05f);
    EXPECT_EQ(fired(), "1,2,3");
    EXPECT_EQ(evalNumber("addTimer(function() {}, 1, false)"), 4);
}

// As a browser's: the timers that run out in one update fire in the order they fell due, those due
// at once in the order they were made, however long ago each was made.
TEST_F(TimersTest, TimersDueInOneUpdateFireInTheOrderTheyFellDue) {
    struct Case {
        const char* first;  // added, then one update of firstDelta
        float firstDelta;
        const char* then;  // added, then one update of thenDelta; `fired` is checked after it
        float thenDelta;
        const char* fired;
    };
    const Case cases[] = {
        {"", 0.0f, "add('a', 50); add('b', 10);", 0.0625f, "b,a"},
        {"", 0.0f, "add('a', 10); add('b', 0); add('c', 5); add('d', 1);", 0.0625f, "b,d,c,a"},
        {"", 0.0f, "add('z', 0); add('n', -5); add('t', 3); add('u', 3);", 0.0625f, "z,n,t,u"},
        // Made an update apart: a has 35 ms left when b is made with 10.
        {"add('a', 50);", 0.015625f, "add('b', 10);", 0.0625f, "b,a"},
        {"add('i', 30, true);", 0.0f, "add('o', 20); add('p', 40);", 0.0625f, "o,i,p"},
    };
    for (const Case& c : cases) {
        timers->clear();
        eval("fired = [];"
             "globalThis.add = function (name, delay, repeat) {"
             "  return addTimer(function () { fired.push(name); }, delay, !!repeat); };");
        eval(c.first);
        timers->update(c.firstDelta);
        eval(c.then);
        timers->update(c.thenDelta);
        EXPECT_EQ(fired(), c.fired) << c.then;
    }
}

TEST_F(TimersTest, RemovalReportsWhetherATimerWasFound) {
    NativeRef<CoreFunction> callback = jsc::toNativeFunction(ctx(), eval("(function() { fired.push('f'); })"));
    const int unheld = callback->protectCount();
    EXPECT_EQ(timers->addTimer(nullptr, 10, false), 0u) << "no function, no timer";
    const uint32_t id = timers->addTimer(callback.get(), 10, false);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(callback->protectCount(), unheld + 1) << "the timer holds its callback";
    EXPECT_FALSE(timers->removeTimer(99));
    timers->update(0.01f);
    EXPECT_EQ(fired(), "f");
    EXPECT_FALSE(timers->removeTimer(static_cast<int32_t>(id))) << "a fired one-shot is gone";
    EXPECT_EQ(callback->protectCount(), unheld);

    const uint32_t repeating = timers->addTimer(callback.get(), 10, true);
    EXPECT_TRUE(timers->removeTimer(static_cast<int32_t>(repeating)));
    EXPECT_TRUE(timers->removeTimer(static_cast<int32_t>(repeating))) << "found again until deleted";
    EXPECT_EQ(callback->protectCount(), unheld);
}

TEST_F(TimersTest, AThrowingCallbackDoesNotStopTheOthers) {
    eval("addTimer(function() { fired.push('x'); throw new Error('boom'); }, 0, true);"
         "addTimer(function() { fired.push('y'); }, 0, true);");
    timers->update(0.0f);
    timers->update(0.0f);
    EXPECT_EQ(fired(), "x,y,x,y");
    EXPECT_EQ(timers->size(), 2u);
}

TEST_F(TimersTest, DeltasThatNoClockGivesCountAsNoTimeOrTheLongest) {
    eval("addTimer(function() { fired.push('t'); }, 100, false);");
    timers->update(std::numeric_limits<float>::quiet_NaN());
    timers->update(-5.0f);
    timers->update(0.099f);
    EXPECT_EQ(fired(), "");
    eval("addTimer(function() { fired.push('big'); }, 2147483647, false);");
    timers->update(std::numeric_limits<float>::infinity());
    EXPECT_EQ(fired(), "t,big");
    eval("addTimer(function() { fired.push('min'); }, -2147483647 - 1, false);");
    timers->update(1.0f);
    EXPECT_EQ(fired(), "t,big,min");
}

TEST_F(TimersTest, ClearLetsGoOfEveryCallback) {
    NativeRef<CoreFunction> callback = jsc::toNativeFunction(ctx(), eval("(function() { fired.push('f'); })"));
    const int unheld = callback->protectCount();
    timers->addTimer(callback.get(), 10, true);
    timers->update(0.0f);
    timers->addTimer(callback.get(), 10, false);
    EXPECT_EQ(callback->protectCount(), unheld + 2);
    timers->clear();
    EXPECT_EQ(callback->protectCount(), unheld);
    EXPECT_EQ(timers->size(), 0u);
    timers->update(1.0f);
    EXPECT_EQ(fired(), "");
}

// Adds `count` timers sharing one callback, lets half of them join the active list, then clears
// them all in the given order; answers the records removeTimer examined.
uint64_t lookupStepsToClear(CoreFunction* callback, uint32_t count, bool backToFront) {
    Timers timers;
    std::vector<int32_t> ids;
    ids.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (i == count / 2) timers.update(0.0f);
        ids.push_back(static_cast<int32_t>(timers.addTimer(callback, 1000, i % 2 == 0)));
    }
    if (backToFront) std::reverse(ids.begin(), ids.end());
    for (const int32_t id : ids) EXPECT_TRUE(timers.removeTimer(id));
    const uint64_t steps = timers.lookupSteps();
    timers.update(2.0f);
    EXPECT_EQ(timers.size(), 0u);
    return steps;
}

TEST_F(TimersTest, ClearingTimersGrowsLogLinearlyWithTheirNumber) {
    NativeRef<CoreFunction> callback = jsc::toNativeFunction(ctx(), eval("(function() { fired.push('f'); })"));
    const int unheld = callback->protectCount();
    for (const bool backToFront : {false, true}) {
        const uint64_t small = lookupStepsToClear(callback.get(), 10'000, backToFront);
        const uint64_t large = lookupStepsToClear(callback.get(), 100'000, backToFront);
        ASSERT_GT(small, 0u);
        // Ten times the timers costs about 12.5 times the steps when each lookup is logarithmic
        // and 100 times when it is linear.
        EXPECT_LT(static_cast<double>(large) / static_cast<double>(small), 20.0) << "backToFront " << backToFront;
        EXPECT_LT(large, 100'000u * 20u) << "about log2(n) steps per lookup";
    }
    EXPECT_EQ(fired(), "") << "no cleared timer fired";
    EXPECT_EQ(callback->protectCount(), unheld);
}

}  // namespace
}  // namespace larch::testing
