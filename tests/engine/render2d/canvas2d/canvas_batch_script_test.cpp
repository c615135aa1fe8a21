// One canvas 2D scene drawn from script twice: by direct calls on one canvas and as nativeGLBatch
// stream words on another. The two canvases must hold the same bytes.
#include "engine/core/base64.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/script/script_registrations.h"
#include "engine/gl/image.h"
#include "engine/gl/image_codec.h"
#include "engine/gl/image_system.h"
#include "engine/gl/webgl/bindings/webgl_bindings.h"
#include "engine/render2d/bindings/canvas2d_bindings.h"
#include "tests/engine/render2d/canvas2d/canvas2d_fixture.h"

namespace larch::canvas2dtest {
namespace {

// The scene twice over: `direct(c)` calls the canvas, `stream(id, imageId)` writes the same calls
// as words (ids 3001-3042) and flushes them. Every kind of command the scene uses is in both.
constexpr const char* kSceneScript = R"JS(
var scene = {
  direct: function (c, img) {
    c.nativeSetFillStyle(0x204060FF); c.fillRect(0, 0, 64, 48);
    c.save(); c.translate(10, 6); c.rotate(0.3); c.scale(1.5, 0.75);
    c.nativeSetFillStyle(0xE0302080); c.fillRect(0, 0, 20, 16);
    c.restore();
    c.nativeSetGlobalAlpha(0.6);
    c.nativeDrawImage(img, 30, 4);
    c.nativeDrawImage(img, 40, 20, 12, 10);
    c.nativeDrawImage(img, 1, 1, 2, 2, 4, 30, 16, 14);
    c.nativeSetGlobalAlpha(1);
    c.beginPath(); c.moveTo(5, 44); c.lineTo(30, 26); c.quadraticCurveTo(40, 40, 60, 44);
    c.bezierCurveTo(50, 30, 40, 46, 20, 46); c.closePath();
    c.nativeSetFillStyle(0x30C0A0FF); c.fill();
    c.nativeSetStrokeStyle(0xFFFF00FF); c.nativeSetLineWidth(3); c.nativeSetLineCap(1); c.stroke();
    c.beginPath(); c.nativeArc(50, 12, 8, 0, 4, false); c.nativeSetStrokeStyle(0xFFFFFFFF); c.stroke();
    c.clearRect(60, 0, 4, 4);
    c.setTransform(1, 0.2, 0, 1, 2, 0); c.transform(1, 0, 0.1, 1, 0, 0);
    c.beginPath(); c.rect(44, 30, 10, 8); c.nativeSetFillStyle(0x8000FFFF); c.fill();
  },
  stream: function (batch, id, imageId) {
    var buffer = new ArrayBuffer(4096), u = new Uint32Array(buffer), f = new Float32Array(buffer), k = 0;
    function i() { for (var n = 0; n < arguments.length; n++) u[k++] = arguments[n] >>> 0; }
    function fl() { for (var n = 0; n < arguments.length; n++) f[k++] = arguments[n]; }
    i(4001, id);
    i(3029, 0x204060FF); i(3036); fl(0, 0, 64, 48);
    i(3006); i(3003); fl(10, 6); i(3001); fl(0.3); i(3002); fl(1.5, 0.75);
    i(3029, 0xE0302080); i(3036); fl(0, 0, 20, 16);
    i(3007);
    i(3028); fl(0.6);
    i(3027, 3, imageId); fl(30, 4);
    i(3027, 5, imageId); fl(40, 20, 12, 10);
    i(3027, 9, imageId); fl(1, 1, 2, 2, 4, 30, 16, 14);
    i(3028); fl(1);
    i(3011); i(3013); fl(5, 44); i(3014); fl(30, 26); i(3019); fl(40, 40, 60, 44);
    i(3018); fl(50, 30, 40, 46, 20, 46); i(3012);
    i(3029, 0x30C0A0FF); i(3015);
    i(3032, 0xFFFF00FF); i(3030, 3); i(3031, 1); i(3017);
    i(3011); i(3020); fl(50, 12, 8, 0, 4); i(0); i(3032, 0xFFFFFFFF); i(3017);
    i(3034, 60, 0, 4, 4);
    i(3005); fl(1, 0.2, 0, 1, 2, 0); i(3004); fl(1, 0, 0.1, 1, 0, 0);
    i(3011); i(3037); fl(44, 30, 10, 8); i(3029, 0x8000FFFF); i(3015);
    batch.nativeFlushCmd(u, k);
  }
};
)JS";

// Fixture for scripts that need images and the GL batch beside the canvas. It installs both sets
// of bindings before the script engine starts, then evaluates the scene source once, which leaves
// `scene` as a global for the test's own scripts to call.
class CanvasBatchScriptTest : public Canvas2DTest {
protected:
    void SetUp() override {
        Canvas2DTest::SetUp();
        // Stops after a fatal failure in the base SetUp, since the lines below use the engine it
        // makes.
        if (HasFatalFailure()) return;
        engine->imageSystem = makeSystem<ImageSystem>();
        // Emptied first so that the list holds just the two sets installed next, whatever ran
        // earlier in the process.
        jsc::scriptRegistrations() = {};
        installCanvas2DBindings();
        installWebGLBindings();
        engine->scriptEngine = std::make_unique<ScriptEngine>(engine.get());
        engine->scriptEngine->init();
        // The result is not looked at here. If the source failed to evaluate, `scene` would be
        // missing and the test's main script would fail where it calls it.
        engine->scriptEngine->evaluate(kSceneScript, "scene.js");
    }
    void TearDown() override {
        // The script engine goes while the engine it was built on still stands; the base TearDown
        // comes last.
        if (engine && engine->scriptEngine) engine->scriptEngine->destroy();
        jsc::scriptRegistrations() = {};
        Canvas2DTest::TearDown();
    }
    std::string evalString(const std::string& source) {
        ScriptValue result = engine->scriptEngine->evaluate(source, "canvas_batch_test.js");
        // No value gives an empty string, which the test tells apart from a real result with its
        // check that the string is not empty.
        return result.raw() ? jsc::toStdString(engine->scriptEngine->context(), result.raw()) : "";
    }
};

TEST_F(CanvasBatchScriptTest, DirectCallsAndTheBatchStreamDrawTheSameBytes) {
    // A 4 x 4 picture of four colours, so that scaled and cut draws show which texels they took.
    std::vector<uint8_t> rgba;
    // The quarters are (20, 40, 60) top left, (250, 40, 200) top right, (20, 230, 200) bottom left
    // and (250, 230, 60) bottom right, so a draw flipped or shifted in either direction changes
    // colours.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool right = x >= 2, bottom = y >= 2;
            // Red depends on the column alone and green on the row alone; blue is 200 where
            // exactly one of right and bottom holds.
            const uint8_t pixel[4] = {static_cast<uint8_t>(right ? 250 : 20), static_cast<uint8_t>(bottom ? 230 : 40),
                                      static_cast<uint8_t>(right != bottom ? 200 : 60), 255};
            rgba.insert(rgba.end(), pixel, pixel + 4);
        }
    // The pixels go through a PNG data URL and back to plain PNG bytes because the image is loaded
    // below from an encoded file in memory, not from raw pixels.
    const std::string png =
        Base64::decode(ImageCodec::extractDataUrlPayload(ImageCodec::encodePngDataUrl(rgba, 4, 4, false, 0, 0)));
    JSGlobalContextRef ctx = engine->scriptEngine->context();
    // `var` at the top level makes img a property of the global object. That is how the next line
    // finds it from C++, and it also keeps the script object alive until the scene is drawn.
    ASSERT_EQ(evalString("var img = new larch_native.Image(); typeof img"), "object");
    // Unwraps the native Image behind the script object, so the picture can be loaded into it
    // directly with no script load callback to wait for.
    Image* image = jsc::nativeObjectOf<Image>(ctx, jsc::getScriptPropertyByName(ctx, JSContextGetGlobalObject(ctx), "img"));
    ASSERT_NE(image, nullptr);
    // The picture has to be in place before the scene runs: the direct calls pass the image object
    // and the stream passes its imageId, and both must find the same loaded image.
    ASSERT_TRUE(image->loadFromMemory(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size())));

    // Canvases a and b have the same size and start out new, so any difference comes from the way
    // the commands reached them. The script returns the number of differing pixels, the number of
    // distinct colours in a, and two alphas of row 0: pixel 61, inside the cleared square that
    // covers columns 60 to 63, and pixel 0, which shows just the background.
    const std::string result = evalString(
        "var N = larch_native;"
        "function canvas() { var c = N.CanvasRenderingContext2D.create(false);"
        "  c.setCanvasWidth(64); c.setCanvasHeight(48); return c; }"
        "var a = canvas(), b = canvas(), batch = new N.GLBatch();"
        "scene.direct(a, img);"
        "scene.stream(batch, batch.getContextBatchId(b, false), img.imageId);"
        "var pa = new Uint8Array(64 * 48 * 4), pb = new Uint8Array(64 * 48 * 4);"
        "a.nativeGetImageData(0, 0, 64, 48, pa); b.nativeGetImageData(0, 0, 64, 48, pb);"
        "var differ = 0, colours = {};"
        "for (var n = 0; n < pa.length; n += 4) {"
        "  if (pa[n] !== pb[n] || pa[n + 1] !== pb[n + 1] || pa[n + 2] !== pb[n + 2] || pa[n + 3] !== pb[n + 3]) differ++;"
        "  colours[pa[n] + ',' + pa[n + 1] + ',' + pa[n + 2] + ',' + pa[n + 3]] = 1; }"
        "differ + ' ' + Object.keys(colours).length + ' ' + [pa[61 * 4 + 3], pa[3]].join(',')");
    // No pixel differs; the scene is not trivially empty (many colours, the cleared corner clear,
    // the background opaque).
    ASSERT_FALSE(result.empty());
    int differ = -1, colours = 0;
    // Reads the two counts and stops there; the alphas after them are checked as text below. A
    // result of another form gives fewer than two numbers and ends the test.
    ASSERT_EQ(std::sscanf(result.c_str(), "%d %d", &differ, &colours), 2) << result;
    EXPECT_EQ(differ, 0) << result;
    // Two blank canvases would also differ in no pixel, but they would hold a single colour.
    EXPECT_GT(colours, 20) << result;
    // The leading space makes the first alpha match as a whole number: without it an alpha of 10
    // would pass, since "10,255" also ends with "0,255".
    EXPECT_TRUE(result.ends_with(" 0,255")) << result;
    // Equal pixels would not reveal a command that both ways refused, so the log must hold no
    // error either.
    EXPECT_FALSE(loggedTag("ERROR")) << "the scene's calls are all valid";
}

}  // namespace
}  // namespace larch::canvas2dtest
