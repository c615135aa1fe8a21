// Image and CanvasRenderingContext2D through the script bindings on a real script engine and real GL.
#include "engine/core/options.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/script/script_registrations.h"
#include "engine/render2d/bindings/canvas2d_bindings.h"
#include "tests/engine/render2d/canvas2d/canvas2d_fixture.h"

namespace larch::canvas2dtest {
namespace {

// Runs small scripts against the canvas 2D bindings inside a real script engine and checks what
// comes back to C++. SetUp fills the binding list before the engine's init() and then sets a
// script global N, through which the tests reach the native classes. A test builds its canvases in
// script, joins the bytes or values it read into one string or number, and compares that through
// evalString or evalNumber. All evaluations of a test share one context, so a variable set by one
// is there for the next. TearDown destroys the script engine before the base fixture takes down
// the rest.
class Canvas2DScriptTest : public Canvas2DTest {
protected:
    void SetUp() override {
        Canvas2DTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // set-up would go on with an engine that may not exist.
        if (HasFatalFailure()) return;
        Options::clear();
        // The registration list outlives a test, so it is emptied here and in TearDown; otherwise
        // entries would carry over from one test to the next.
        jsc::scriptRegistrations() = {};
        installCanvas2DBindings();
        engine->scriptEngine = std::make_unique<ScriptEngine>(engine.get());
        engine->scriptEngine->init();
        eval("var N = larch_native;");
    }
    void TearDown() override {
        // SetUp may have returned before the script engine was made, and TearDown still runs then,
        // so both pointers are tested.
        if (engine && engine->scriptEngine) engine->scriptEngine->destroy();
        jsc::scriptRegistrations() = {};
        Options::clear();
        Canvas2DTest::TearDown();
    }
    JSGlobalContextRef ctx() const { return engine->scriptEngine->context(); }
    JSValueRef eval(const std::string& source) {
        ScriptValue result = engine->scriptEngine->evaluate(source, "canvas2d_test.js");
        // A result with no value becomes undefined, so the string and number helpers have a real
        // script value to convert.
        return result.raw() ? result.raw() : JSValueMakeUndefined(ctx());
    }
    std::string evalString(const std::string& source) { return jsc::toStdString(ctx(), eval(source)); }
    double evalNumber(const std::string& source) { return jsc::toDouble(ctx(), eval(source)); }
};

TEST_F(Canvas2DScriptTest, DrawsAndReadsPixelsBack) {
    // Pixel 2 of row 0 starts at byte 8, so out[8] and out[10] are the red and blue of the blue
    // half. The second read goes into an ordinary array, where plain[11] is that same pixel's
    // alpha.
    const std::string result = evalString(
        "var c = N.CanvasRenderingContext2D.create(false);"
        "c.setCanvasWidth(4); c.setCanvasHeight(4);"
        "c.nativeSetFillStyle(0xFF0000FF); c.fillRect(0, 0, 2, 4);"
        "c.nativeSetFillStyle(0x0000FFFF); c.fillRect(2, 0, 2, 4);"
        "var out = new Uint8Array(64); c.nativeGetImageData(0, 0, 4, 4, out);"
        "var plain = new Array(64).fill(0); c.nativeGetImageData(0, 0, 4, 4, plain);"
        "[out[0], out[1], out[2], out[3], out[8], out[10], plain[0], plain[11]].join(',')");
    EXPECT_EQ(result, "255,0,0,255,0,255,255,255");
}

TEST_F(Canvas2DScriptTest, PutImageDataRoundTripAndShortArrays) {
    // A 2 × 2 picture takes 16 bytes. With 15, the read must leave the nines alone and the put
    // must leave the canvas as it was, which the third read shows.
    const std::string result = evalString(
        "var c = N.CanvasRenderingContext2D.create(false);"
        "c.setCanvasWidth(2); c.setCanvasHeight(2);"
        "var px = new Uint8Array([1,2,3,255, 40,50,60,255, 70,80,90,255, 200,210,220,255]);"
        "c.nativePutImageData(px, 2, 2, 0, 0, 0, 0, 2, 2);"
        "var back = new Uint8Array(16); c.nativeGetImageData(0, 0, 2, 2, back);"
        "var short = new Uint8Array(15).fill(9); c.nativeGetImageData(0, 0, 2, 2, short);"
        "c.nativePutImageData(new Uint8Array(15), 2, 2, 0, 0, 0, 0, 2, 2);"
        "var again = new Uint8Array(16); c.nativeGetImageData(0, 0, 2, 2, again);"
        "[Array.from(back).join(' '), short.every(v => v === 9), Array.from(again).join(' ')].join('|')");
    EXPECT_EQ(result,
              "1 2 3 255 40 50 60 255 70 80 90 255 200 210 220 255|true|"
              "1 2 3 255 40 50 60 255 70 80 90 255 200 210 220 255");
}

TEST_F(Canvas2DScriptTest, ClassShapeAndArgumentForms) {
    EXPECT_EQ(evalString("try { new N.CanvasRenderingContext2D(); 'made' } catch (e) { String(e) }"),
              "TypeError: function is not a constructor");
    // Two images made one after the other get neighbouring ids.
    EXPECT_EQ(evalNumber("var a = new N.Image(); var b = new N.Image(); b.imageId - a.imageId"), 1);
    EXPECT_EQ(evalNumber("N.CanvasRenderingContext2D.getTextHeight('Arial', 'x', 24, false, false)"), 24);
    EXPECT_EQ(evalNumber("N.CanvasRenderingContext2D.getTextHeight('Arial', 'x', 'big', false, false)"), 0);
    EXPECT_EQ(evalString("var c = N.CanvasRenderingContext2D.create(false); typeof c.fillRect"), "function");
    // Four arguments do nothing; a plain object is no image.
    eval("c.nativeDrawImage({}, 1, 2, 3);");
    // This has to come before the three-argument call, which logs the very message that must be
    // absent here.
    EXPECT_FALSE(logged("ERROR|nativeDrawImage: image is null"));
    eval("c.nativeDrawImage({}, 1, 2);");
    EXPECT_TRUE(logged("ERROR|nativeDrawImage: image is null"));
    // Another native object (a canvas) where an image is expected counts as none.
    log.clear();
    eval("c.nativeDrawImage(c, 1, 2);");
    EXPECT_TRUE(logged("ERROR|nativeDrawImage: image is null"));
    // A function called on something that is not a canvas does nothing.
    EXPECT_EQ(evalString("String(c.fillRect.call({}, 0, 0, 1, 1))"), "undefined");
    // The image is a native object too, so having one behind `this` is not enough: its class has
    // to match.
    EXPECT_EQ(evalString("String(c.fillRect.call(new N.Image(), 0, 0, 1, 1))"), "undefined");
    EXPECT_EQ(evalString("typeof c.toDataURL()"), "string");
    EXPECT_TRUE(evalString("c.toDataURL()").starts_with("data:image/png;base64,"));
}

TEST_F(Canvas2DScriptTest, ColoursArriveIntact) {
    // 0xFFFFFFFF is 4294967295, more than a signed 32-bit integer holds. Clamped to the largest
    // one, 0x7FFFFFFF, it would arrive with red 127 in place of 255.
    const std::string result = evalString(
        "var c = N.CanvasRenderingContext2D.create(false);"
        "c.setCanvasWidth(1); c.setCanvasHeight(1);"
        "c.nativeSetFillStyle(0xFFFFFFFF); c.fillRect(0, 0, 1, 1);"
        "var out = new Uint8Array(4); c.nativeGetImageData(0, 0, 1, 1, out); Array.from(out).join(',')");
    EXPECT_EQ(result, "255,255,255,255");
}

}  // namespace
}  // namespace larch::canvas2dtest
