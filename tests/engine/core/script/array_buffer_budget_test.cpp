// The array-buffer budget of a script engine: typed arrays and array buffers written and kept
// until the cap, where a new one throws RangeError; the bytes of those a script drops come back
// when they are collected; buffers the engine makes itself count too.
#include "tests/support/script_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace larch::testing {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

class ArrayBufferBudgetTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        start();
        engine().arrayBuffers().setCap(256 * kMiB);
        // keepUntilRefused(make): calls make() and keeps what it answers, each written end to
        // end, until one throws; answers "<kept> <error>".
        eval("var kept = [];"
             "function keepUntilRefused(make) {"
             "  for (var i = 0; i < 100; ++i) {"
             "    try { var made = make(); new Uint8Array(made.buffer || made).fill(1); kept.push(made); }"
             "    catch (e) { return kept.length + ' ' + (e instanceof RangeError ? 'RangeError' : String(e)); }"
             "  }"
             "  return kept.length + ' none';"
             "}");
    }
    // An ArrayBuffer of `bytes` x's as the engine makes one, set as a global; made in a frame of
    // its own, so that no copy of it stays on the stack (stack_wipe.h).
    [[gnu::noinline]] bool giveScript(const char* name, size_t bytes) {
        const std::string text(bytes, 'x');
        JSValueRef exception = nullptr;
        JSObjectRef buffer = jsc::makeTypedArrayCopy(ctx(), kJSTypedArrayTypeArrayBuffer,
                                                     {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, &exception);
        if (buffer) jsc::setPropertyByName(ctx(), global(), name, buffer);
        return buffer != nullptr;
    }
};

// 64 MiB at a time, made the ways a page makes them: four fit under 256 MiB, the fifth is refused
// (a copy holds its source while it is made, a slice of 128 MiB its whole).
TEST_F(ArrayBufferBudgetTest, ArraysKeptPastTheCapThrowRangeError) {
    const struct {
        const char* make;
        const char* answer;
    } cases[] = {
        {"function () { return new Uint8Array(64 << 20); }", "4 RangeError"},
        {"function () { return new Float64Array(8 << 20); }", "4 RangeError"},
        {"function () { return new ArrayBuffer(64 << 20); }", "4 RangeError"},
        {"function () { return new DataView(new ArrayBuffer(64 << 20)); }", "4 RangeError"},
        {"function () { return new Int32Array(new ArrayBuffer(64 << 20), 0, 16 << 20); }", "4 RangeError"},
        {"function () { return new Uint8Array(new Uint8Array(64 << 20)); }", "3 RangeError"},
        {"function () { var whole = new Uint8Array(128 << 20); return whole.slice(0, 64 << 20); }", "2 RangeError"},
        // A buffer that may grow counts at its largest.
        {"function () { return new ArrayBuffer(0, { maxByteLength: 64 << 20 }); }", "4 RangeError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make);
        EXPECT_EQ(evalString(std::string("keepUntilRefused(") + c.make + ")"), c.answer);
        EXPECT_LE(engine().arrayBuffers().liveBytes(), 256 * kMiB);
        EXPECT_GE(engine().arrayBuffers().liveBytes(), 128 * kMiB);
        eval("kept = [];");
        collectGarbage();
    }
    // Past the cap in one piece.
    EXPECT_EQ(evalString("try { new Uint8Array(300 << 20); 'made' } catch (e) { e.constructor.name }"), "RangeError");
    EXPECT_EQ(evalString("try { new ArrayBuffer(8, { maxByteLength: 2 ** 32 }); 'made' } catch (e) { e.constructor.name }"),
              "RangeError");
    // The page goes on.
    EXPECT_EQ(evalString("new Uint8Array(16).length"), "16");
}

// What a script drops comes back: 6.4 GB of arrays made and dropped one after another pass a
// 256 MiB cap, and a full set fits again once the kept ones are let go.
TEST_F(ArrayBufferBudgetTest, DroppedArraysGiveTheirBytesBack) {
    EXPECT_EQ(evalString("(function () { var sum = 0; for (var i = 0; i < 100; ++i) {"
                         " var a = new Uint8Array(64 << 20); a[i] = i; sum += a[i]; } return sum; })()"),
              "4950");
    EXPECT_EQ(evalString("keepUntilRefused(function () { return new Uint8Array(64 << 20); })"), "4 RangeError");
    eval("kept = [];");
    EXPECT_EQ(evalString("keepUntilRefused(function () { return new Uint8Array(64 << 20); })"), "4 RangeError");
    eval("kept = [];");
    collectGarbage();
    EXPECT_LT(engine().arrayBuffers().liveBytes(), 64 * kMiB);
}

// Arrays small enough to live in the collector's own blocks count as the large ones do: kept by
// the ten thousand, they stop at the cap too.
TEST_F(ArrayBufferBudgetTest, SmallArraysKeptPastTheCapThrowRangeError) {
    engine().arrayBuffers().setCap(32 * kMiB);
    for (const char* make : {"new Uint8Array(1000)", "new Float64Array(100)", "new Int16Array(new Array(400).fill(7))"}) {
        SCOPED_TRACE(make);
        EXPECT_EQ(evalString(std::string("var small = [], error = 'none';"
                                         "try { for (var i = 0; i < 1e6; ++i) { var a = ") + make +
                             "; a[1] = 1; small.push(a); } } catch (e) { error = e.constructor.name + ' ' + e.message; }"
                             "error + ' ' + (small.length < 1e6)"),
                  "RangeError Out of memory true");
        EXPECT_LE(engine().arrayBuffers().liveBytes(), 32 * kMiB);
        EXPECT_GE(evalNumber("small.length * small[0].byteLength"), 4.0 * kMiB);
        EXPECT_EQ(evalString("small[small.length - 1][1]"), "1");
        eval("small = [];");
        collectGarbage();
    }
}

// A refusal comes only after a collection has freed what the scripts dropped, whatever the size
// asked for: a dropped buffer of nearly the cap leaves room for small arrays, buffers that may grow
// and the engine's own buffers.
TEST_F(ArrayBufferBudgetTest, DroppedBytesMakeRoomForAnySize) {
    const struct {
        const char* make;
        const char* answer;
    } cases[] = {
        {"var kept = []; for (var i = 0; i < 4096; ++i) kept.push(new Uint8Array(4096)); kept.length", "4096"},
        {"var kept = []; for (var i = 0; i < 16384; ++i) kept.push(new Uint8Array(1000)); kept.length", "16384"},
        {"var n = 0; for (var i = 0; i < 12; ++i) n += new ArrayBuffer(0, { maxByteLength: 64 << 20 }).maxByteLength >> 20; n",
         "768"},
        {"var kept = []; for (var i = 0; i < 64; ++i) kept.push(new Uint8Array(new Uint8Array(16 << 10))); kept.length",
         "64"},
    };
    // No copy of the dropped buffer stays on the stack (stack_wipe.h).
    const auto dropBuffer = [this] {
        ASSERT_TRUE(giveScript("dropped", 240 * kMiB));
        eval("dropped = null;");
        wipeStackBelow();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make);
        dropBuffer();
        EXPECT_EQ(evalString(c.make), c.answer);
        eval("kept = null;");
    }
    dropBuffer();
    EXPECT_TRUE(giveScript("fromEngine", 100 * kMiB));
}

// Buffers the engine hands to script (file reads, socket messages, native results) count while
// the script holds them, and leave less room for the script's own.
TEST_F(ArrayBufferBudgetTest, BuffersTheEngineMakesCountWhileHeld) {
    const size_t before = engine().arrayBuffers().liveBytes();
    ASSERT_TRUE(giveScript("fromEngine", 100 * kMiB));
    EXPECT_EQ(engine().arrayBuffers().liveBytes(), before + 100 * kMiB);
    EXPECT_EQ(evalString("fromEngine.byteLength + ' ' + new Uint8Array(fromEngine)[99]"), "104857600 120");
    EXPECT_EQ(evalString("keepUntilRefused(function () { return new Uint8Array(64 << 20); })"), "2 RangeError");
    eval("kept = []; fromEngine = null;");
    collectGarbage();
    EXPECT_LT(engine().arrayBuffers().liveBytes(), before + 64 * kMiB);
}

// Past the cap the engine's buffer is refused as the script's own arrays are, with RangeError,
// and made once the script lets go of enough.
TEST_F(ArrayBufferBudgetTest, BuffersTheEngineMakesPastTheCapAreRefused) {
    EXPECT_EQ(evalString("keepUntilRefused(function () { return new Uint8Array(64 << 20); })"), "4 RangeError");
    EXPECT_FALSE(giveScript("fromEngine", 64 * kMiB));
    EXPECT_EQ(evalString("typeof fromEngine"), "undefined");
    EXPECT_LE(engine().arrayBuffers().liveBytes(), 256 * kMiB);
    eval("kept.pop();");
    EXPECT_TRUE(giveScript("fromEngine", 64 * kMiB));
    EXPECT_EQ(evalString("fromEngine.byteLength"), "67108864");
}

}  // namespace
}  // namespace larch::testing
