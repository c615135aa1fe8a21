// The canvases' contexts on the engine's real classes: getContext combinations, the canvas 2D
// properties reaching the native setters, and one WebGL scene drawn with the batch recorder on
// and off, read back in pixels.
#include "tests/engine/gl/webgl/bindings/webgl_binding_fixture.h"
#include "tests/engine/scripts/recorder_test_support.h"

#include "engine/render2d/bindings/canvas2d_bindings.h"

#include <string>

namespace larch::recordertest {
namespace {

class RecorderCanvasTest : public webgltest::WebGLScriptTest {
protected:
    void SetUp() override {
        WebGLScriptTest::SetUp();
        installCanvas2DBindings();
    }

    // A script engine with the contexts module installed on its global object.
    void startAdapter(bool batching) {
        Options::set("nativeGLBatch", batching ? "YES" : "NO");
        startScript(1);
        eval(moduleLoader({"shared/oop", "shared/utf8", "shared/gl_batch_recorder", "shared/color_parser",
                           "shared/font_parser", "web/canvas_2d", "web/webgl_constants", "shared/context_setup", "web/canvas_contexts"}));
        eval("var logs = [];"
             "console = { error: function (t) { logs.push('E:' + t); }, warn: function (t) { logs.push('W:' + t); },"
             "            log: function (t) { logs.push('L:' + t); } };"
             "var contexts = requireModule('web/canvas_contexts'); contexts.install(this);");
    }

    void stopAdapter() {
        engine->scriptEngine->destroy();
        engine->scriptEngine.reset();
    }
};

TEST_F(RecorderCanvasTest, GetContextCombinations) {
    startAdapter(false);
    eval("var c2 = { width: 20, height: 10 }, cg = { width: 16, height: 8 }, cx = { width: 4, height: 4 };"
         "var two = contexts.getContext(c2, '2d'), gl = contexts.getContext(cg, 'experimental-webgl');");
    EXPECT_EQ(evalString("[contexts.getContext(c2, '2d') === two, contexts.getContext(c2, 'webgl'),"
                         " contexts.getContext(cg, 'webgl') === gl, contexts.getContext(cg, '2d'),"
                         " contexts.getContext(cx, 'bogus'), two.canvas === c2, gl.canvas === cg,"
                         " gl instanceof WebGLRenderingContext, two instanceof CanvasRenderingContext2D].join()"),
              "true,,true,,,true,true,true,true");
    // The context took the canvas's size, and its viewport covers it without a viewport call.
    EXPECT_EQ(evalString("Array.prototype.join.call(gl.getParameter(gl.VIEWPORT))"), "0,0,16,8");
    EXPECT_EQ(evalString("gl.COLOR_BUFFER_BIT + ' ' + gl.TEXTURE31 + ' ' + gl.ZERO + ' ' + gl.ACTIVE_ATTRIBUTES + ' ' +"
                         " gl.UNPACK_FLIP_Y_WEBGL + ' ' + Object.keys(WebGLRenderingContext.prototype)"
                         ".filter(function (k) { return /^[A-Z0-9_]+$/.test(k); }).length"),
              "16384 34015 0 35721 37440 297");
    // Without batching no context has a batch id.
    EXPECT_EQ(evalString("typeof gl.nid"), "undefined");
}

TEST_F(RecorderCanvasTest, Canvas2DPropertiesReachTheNativeSetters) {
    startAdapter(false);
    eval("var c = contexts.getContext({ width: 8, height: 8 }, '2d'), seen = [];"
         "['nativeSetLineWidth', 'nativeSetFillStyle', 'nativeSetStrokeStyle', 'nativeSetLineCap', 'nativeSetFontPath',"
         " 'nativeSetFontInfo', 'nativeSetTextAlign', 'nativeDrawImage'].forEach(function (name) {"
         "  c[name] = function () { seen.push(name + '(' + Array.prototype.slice.call(arguments).join() + ')'); };"
         "});"
         "c.lineWidth = '3'; c.lineWidth = -1; c.lineWidth = 0; c.lineWidth = [5];"
         "c.fillStyle = '#f00'; c.strokeStyle = 'blue'; c.lineCap = 'round'; c.lineCap = 'butt';"
         "c.font = 'bold 24px Arial'; c.font = '24px'; c.textAlign = 'left'; c.textAlign = 'center';"
         "var g = c.createLinearGradient(0, 0, 10, 0); g.addColorStop(0, 'red'); c.fillStyle = g;"
         "c.fillStyle = { type: 5 };"
         "var thrown = []; try { c.drawImage({ nativeImage: {} }, 1, 2, 3, 4, 5, 6); } catch (e) { thrown.push(e.message); }"
         "try { c.drawImage(null, 0, 0); } catch (e) { thrown.push(e.message); }"
         "c.drawImage({ width: 3 }, 0, 0);");
    EXPECT_EQ(evalString("seen.join(' ')"),
              "nativeSetLineWidth(3) nativeSetLineWidth(5) nativeSetFillStyle(4278190335) "
              "nativeSetStrokeStyle(65535) nativeSetLineCap(1) nativeSetLineCap(0) nativeSetFontPath(Arial) "
              "nativeSetFontInfo(24,true,false) nativeSetTextAlign(center) "
              "nativeSetFillStyle(0,0,0,0,0,0,0,0,0,0,0,32,65,0,0,0,0,0,0,0,0,255,0,0,255)");
    EXPECT_EQ(evalString("thrown.join() + ' ' + c.textAlign + ' ' + c.textBaseline + ' ' + logs.join()"),
              "ARGUMENTS_NUMBER_ERR,INVALID_STATE_ERR center alphabetic E:unsupport gradient type");
    // The gradient's words: four geometry floats, then the stop's offset and colour.
    EXPECT_EQ(evalString("var words = []; c.nativeSetFillStyle = function (t, b) {"
                         "  var u = new Uint32Array(b.buffer), f = new Float32Array(b.buffer);"
                         "  words = [t, b.length, f[2], f[4], u[5].toString(16)]; }; c.fillStyle = g; words.join()"),
              "0,24,10,0,ff0000ff");
}

TEST_F(RecorderCanvasTest, BatchedContextsGetTheirBatchIds) {
    startAdapter(true);
    eval("var gl = contexts.getContext({ width: 8, height: 8 }, 'webgl'), two = contexts.getContext({ width: 8, height: 8 }, '2d');");
    EXPECT_EQ(evalString("[gl.nid > 0, two.nid > 0, gl.nid !== two.nid, contexts.recorder() !== null].join()"),
              "true,true,true,true");
    // The game's contexts are plain objects over the engine's: still of their classes, and the
    // engine's own functions (recorded, direct or merely forwarded) reach the engine's object.
    EXPECT_EQ(evalString("[gl instanceof WebGLRenderingContext, two instanceof CanvasRenderingContext2D,"
                         " gl.$native !== gl, gl.getError(), Array.prototype.join.call(gl.getParameter(gl.VIEWPORT)),"
                         " typeof two.measureText('ab').width, two.getImageData(0, 0, 2, 1).data.length].join(' ')"),
              "true true true 0 0,0,8,8 number 8");
    // Recorded drawing, then a direct read of its pixels; putImageData's native function is one
    // neither the adapter nor the recorder replaced, forwarded to the engine's object.
    eval("two.fillStyle = 'red'; two.fillRect(0, 0, 8, 8);");
    EXPECT_EQ(evalString("Array.prototype.join.call(two.getImageData(0, 0, 1, 1).data)"), "255,0,0,255");
    EXPECT_EQ(evalString("var thrown = 'none'; try { two.putImageData(two.createImageData(2, 2), 0, 0); }"
                         " catch (e) { thrown = e.message; } thrown + ' ' + logs.join()"),
              "none ");
}

// A scene using the recorder's paths: slots made without native calls, shader sources and
// questions through the batch, an upload after a creation and one after a draw, a pixel texture,
// per-quad uniforms (one as an array of two vectors) and draws, blending and a scissor box.
constexpr const char* kScene = R"JS(
var canvas = { width: 48, height: 32 };
var gl = contexts.getContext(canvas, 'webgl');
function shader(type, text) { var s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s; }
var program = gl.createProgram();
gl.attachShader(program, shader(gl.VERTEX_SHADER,
  'attribute vec2 p; uniform vec4 box; varying vec2 uv;' +
  'void main() { uv = p; gl_Position = vec4(box.xy + p * box.zw, 0.0, 1.0); }'));
gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
  'precision mediump float; varying vec2 uv; uniform sampler2D t; uniform vec4 tint[2];' +
  'void main() { gl_FragColor = texture2D(t, uv) * tint[0] + tint[1]; }'));
gl.bindAttribLocation(program, 0, 'p');
gl.linkProgram(program);
var linked = gl.getProgramParameter(program, gl.LINK_STATUS);
gl.useProgram(program);
var box = gl.getUniformLocation(program, 'box'), tint = gl.getUniformLocation(program, 'tint');
var buffer = gl.createBuffer();
gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
var texture = gl.createTexture();
gl.bindTexture(gl.TEXTURE_2D, texture);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE,
              new Uint8Array([255, 255, 255, 255, 128, 128, 128, 255, 64, 64, 64, 255, 255, 255, 255, 128]));
gl.uniform1i(gl.getUniformLocation(program, 't'), 0);
gl.clearColor(0.1, 0.2, 0.3, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
gl.enable(gl.BLEND);
gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
for (var i = 0; i < 12; i++) {
  gl.uniform4f(box, -1 + i * 0.15, -0.9 + (i % 4) * 0.4, 0.5, 0.6);
  gl.uniform4fv(tint, [i / 12, 1 - i / 12, 0.5, 0.8, 0.05 * (i % 3), 0, 0, 0]);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
}
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 0.5, 0, 0, 0.5, 0.5, 0.5]), gl.STATIC_DRAW);
gl.enable(gl.SCISSOR_TEST);
gl.scissor(4, 4, 20, 12);
gl.uniform4f(box, -1, -1, 2, 2);
gl.uniform4fv(tint, [1, 1, 1, 1]);
gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
contexts.flushBatch();
var pixels = new Uint8Array(48 * 32 * 4);
gl.readPixels(0, 0, 48, 32, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
)JS";

TEST_F(RecorderCanvasTest, TheSameSceneGivesTheSamePixelsWithBatchingOnAndOff) {
    std::string pixels[2];
    for (int batching = 0; batching < 2; ++batching) {
        startAdapter(batching == 1);
        eval(kScene);
        EXPECT_EQ(evalString("!!linked + ' ' + (contexts.recorder() !== null) + ' ' + logs.join()"),
                  std::string("true ") + (batching ? "true" : "false") + " ");
        pixels[batching] = evalString("Array.prototype.join.call(pixels)");
        // Not a blank frame: the clear colour, the quads and the scissored quad's texels differ.
        EXPECT_GT(evalNumber("var seen = {}; for (var i = 0; i < pixels.length; i += 4)"
                             "  seen[pixels.subarray(i, i + 4).join()] = 1; Object.keys(seen).length"),
                  10)
            << "batching " << batching;
        EXPECT_EQ(evalString("pixels.subarray(0, 4).join()"), "26,51,76,255") << "batching " << batching;
        stopAdapter();
    }
    EXPECT_EQ(pixels[0].size(), pixels[1].size());
    EXPECT_TRUE(pixels[0] == pixels[1]);
}

}  // namespace
}  // namespace larch::recordertest
