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
                           "shared/css_units", "web/css_calc", "shared/font_parser", "web/dom_exception", "web/image_data", "web/canvas_pattern", "web/canvas_2d", "web/webgl_constants", "shared/events", "shared/context_setup", "web/canvas_contexts"}));
        eval("var logs = [];"
             "console = { error: function (t) { logs.push('E:' + t); }, warn: function (t) { logs.push('W:' + t); },"
             "            log: function (t) { logs.push('L:' + t); } };"
             "var contexts = requireModule('web/canvas_contexts'); contexts.install(this);");
    }

    // As the engine's stop: the script engine, then the shared context off-screen canvases draw in
    // (made with this test's primary context as its share parent).
    void stopAdapter() {
        engine->scriptEngine->destroy();
        engine->scriptEngine.reset();
        GLContext::releaseSharedContextObject();
    }
    void TearDown() override {
        if (engine && engine->scriptEngine) stopAdapter();
        WebGLScriptTest::TearDown();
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
         "c.drawImage({ nativeImage: 7 }, 1, 2, 3, 4, 5, 6, 7, 8, 9);");
    EXPECT_EQ(evalString("seen.join(' ')"),
              "nativeSetLineWidth(3) nativeSetLineWidth(5) nativeSetFillStyle(4278190335) "
              "nativeSetStrokeStyle(65535) nativeSetLineCap(1) nativeSetLineCap(0) nativeSetFontPath(Arial) "
              "nativeSetFontInfo(24,true,false) nativeSetTextAlign(left) nativeSetTextAlign(center) "
              "nativeSetFillStyle(0,0,0,0,0,0,0,0,0,0,0,32,65,0,0,0,0,0,0,0,0,255,0,0,255) "
              "nativeDrawImage(7,1,2,3,4,5,6,7,8)");
    EXPECT_EQ(evalString("c.textAlign + ' ' + c.textBaseline + ' ' + logs.join()"),
              "center alphabetic E:unsupport gradient type");
    // The gradient's words: four geometry floats, then the stop's offset and colour.
    EXPECT_EQ(evalString("var words = []; c.nativeSetFillStyle = function (t, b) {"
                         "  var u = new Uint32Array(b.buffer), f = new Float32Array(b.buffer);"
                         "  words = [t, b.length, f[2], f[4], u[5].toString(16)]; }; c.fillStyle = g; words.join()"),
              "0,24,10,0,ff0000ff");
}

TEST_F(RecorderCanvasTest, BatchedContextsGetTheirBatchIds) {
    startAdapter(true);
    eval("var gl = contexts.getContext({ width: 8, height: 8 }, 'webgl'), two = contexts.getContext({ width: 8, height: 8 }, '2d');");
    EXPECT_EQ(evalString("var r = contexts.recorder(); [r.batchIdOf(gl) > 0, r.batchIdOf(two) > 0,"
                         " r.batchIdOf(gl) !== r.batchIdOf(two)].join()"),
              "true,true,true");
    // The batch id and the engine's object stay out of the game's sight: no property of the
    // context names them, and they are neither enumerable nor reachable by a plain name.
    EXPECT_EQ(evalString("var seen = []; for (var k in gl) if (gl.hasOwnProperty(k)) seen.push(k);"
                         "[seen.join('|'), Object.getOwnPropertyNames(gl).join('|'), Object.keys(two).join('|'),"
                         " typeof gl.nid, typeof gl.$native, typeof two.nid, typeof two.$native,"
                         " JSON.stringify(Object.keys(gl))].join(' ')"),
              "canvas canvas|drawingBufferWidth|drawingBufferHeight canvas undefined undefined undefined undefined"
              " [\"canvas\"]");
    // The game's contexts are plain objects over the engine's: still of their classes, and the
    // engine's own functions (recorded, direct or merely forwarded) reach the engine's object.
    EXPECT_EQ(evalString("[gl instanceof WebGLRenderingContext, two instanceof CanvasRenderingContext2D,"
                         " gl.getError(), Array.prototype.join.call(gl.getParameter(gl.VIEWPORT)),"
                         " typeof two.measureText('ab').width, two.getImageData(0, 0, 2, 1).data.length].join(' ')"),
              "true true 0 0,0,8,8 number 8");
    // Recorded drawing, then a direct read of its pixels; putImageData's native function is one
    // neither the adapter nor the recorder replaced, forwarded to the engine's object.
    eval("two.fillStyle = 'red'; two.fillRect(0, 0, 8, 8);");
    EXPECT_EQ(evalString("Array.prototype.join.call(two.getImageData(0, 0, 1, 1).data)"), "255,0,0,255");
    EXPECT_EQ(evalString("var thrown = 'none'; try { two.putImageData(two.createImageData(2, 2), 0, 0); }"
                         " catch (e) { thrown = e.message; } thrown + ' ' + logs.join()"),
              "none ");
    // No GL call of either context failed on the way.
    for (const std::string& line : log) EXPECT_EQ(line.find("Error"), std::string::npos) << line;
}

// A canvas read before anything was drawn on it is transparent, and the read leaves no GL error
// behind for the canvas's later drawing to report; drawing and reading again then works.
TEST_F(RecorderCanvasTest, ACanvasReadBeforeItsFirstDrawingIsTransparent) {
    for (const bool batching : {false, true}) {
        SCOPED_TRACE(batching ? "batching" : "direct");
        log.clear();
        startAdapter(batching);
        eval("var fresh = contexts.getContext({ width: 4, height: 4 }, '2d');"
             "var other = contexts.getContext({ width: 4, height: 4 }, '2d');");
        EXPECT_EQ(evalString("Array.prototype.every.call(fresh.getImageData(0, 0, 4, 4).data,"
                             " function (v) { return v === 0; })"),
                  "true");
        eval("other.fillStyle = '#00f'; other.fillRect(0, 0, 4, 4); fresh.fillStyle = 'red'; fresh.fillRect(0, 0, 2, 4);");
        EXPECT_EQ(evalString("[fresh.getImageData(0, 0, 1, 1).data, fresh.getImageData(3, 0, 1, 1).data,"
                             " other.getImageData(3, 3, 1, 1).data].map(function (d) {"
                             "  return Array.prototype.join.call(d); }).join(' ')"),
                  "255,0,0,255 0,0,0,0 0,0,255,255");
        for (const std::string& line : log) EXPECT_EQ(line.find("Error"), std::string::npos) << line;
        stopAdapter();
    }
}

// What every scene starts from: a 48 x 32 WebGL canvas, program and quad helpers, and the read-back
// of the whole canvas into `pixels` after the recorded commands ran. `failures` collects what a
// scene itself finds wrong.
constexpr const char* kScenePrelude = R"JS(
var failures = [];
var canvas = { width: 48, height: 32 };
var gl = contexts.getContext(canvas, 'webgl');
function shader(type, text) {
  var s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s);
  if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) failures.push('compile: ' + gl.getShaderInfoLog(s));
  return s;
}
function makeProgram(vertex, fragment, attributes) {
  var program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER, vertex));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER, fragment));
  (attributes || ['p']).forEach(function (name, index) { gl.bindAttribLocation(program, index, name); });
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) failures.push('link: ' + gl.getProgramInfoLog(program));
  gl.useProgram(program);
  return program;
}
// A unit quad on attribute 0, placed by the vertex shader's `box` (x, y, width, height).
var BOX_VERTEX = 'attribute vec2 p; uniform vec4 box; varying vec2 uv;' +
                 'void main() { uv = p; gl_Position = vec4(box.xy + p * box.zw, 0.0, 1.0); }';
var TINT_FRAGMENT = 'precision mediump float; uniform vec4 tint; void main() { gl_FragColor = tint; }';
var TEXTURE_FRAGMENT = 'precision mediump float; varying vec2 uv; uniform sampler2D t;' +
                       'void main() { gl_FragColor = texture2D(t, uv); }';
function quad() {
  var buffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
  return buffer;
}
function nearestTexture() {
  var texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  return texture;
}
var pixels = null;
function readBack() {
  contexts.flushBatch();
  pixels = new Uint8Array(48 * 32 * 4);
  gl.readPixels(0, 0, 48, 32, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
}
function pixelAt(x, y) { return Array.prototype.join.call(pixels.subarray((y * 48 + x) * 4, (y * 48 + x) * 4 + 4)); }
)JS";

// One scene drawn with batching on and off; `answer` is a script expression whose value both
// runs must give (what the scene found out beyond its pixels).
struct Scene {
    const char* name;
    const char* script;
    const char* answer;
    const char* expected;
};

const Scene kScenes[] = {
    // The recorder's common paths: slots made without native calls, shader sources and questions
    // through the batch, an upload after a creation and one after a draw, a pixel texture,
    // per-quad uniforms (one as an array of two vectors) and draws, blending and a scissor box.
    {"quads", R"JS(
var program = makeProgram(BOX_VERTEX,
  'precision mediump float; varying vec2 uv; uniform sampler2D t; uniform vec4 tint[2];' +
  'void main() { gl_FragColor = texture2D(t, uv) * tint[0] + tint[1]; }');
var box = gl.getUniformLocation(program, 'box'), tint = gl.getUniformLocation(program, 'tint');
quad();
nearestTexture();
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
readBack();
)JS", "pixelAt(0, 0)", "26,51,76,255"},

    // Drawing into a texture through a framebuffer with a texture colour attachment and a
    // renderbuffer depth attachment, then drawing that texture on the canvas.
    {"framebuffer", R"JS(
var program = makeProgram(BOX_VERTEX, TINT_FRAGMENT);
var box = gl.getUniformLocation(program, 'box'), tint = gl.getUniformLocation(program, 'tint');
quad();
var target = nearestTexture();
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 16, 16, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
var framebuffer = gl.createFramebuffer();
gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, target, 0);
var depth = gl.createRenderbuffer();
gl.bindRenderbuffer(gl.RENDERBUFFER, depth);
gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, 16, 16);
gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, depth);
var status = gl.checkFramebufferStatus(gl.FRAMEBUFFER);
gl.viewport(0, 0, 16, 16);
gl.clearColor(1, 0.5, 0, 1);
gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
gl.uniform4f(box, -1, -1, 1, 2);
gl.uniform4f(tint, 0, 0, 1, 1);
gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
gl.bindFramebuffer(gl.FRAMEBUFFER, null);
gl.viewport(0, 0, 48, 32);
gl.clearColor(0.2, 0.2, 0.2, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
var shown = makeProgram(BOX_VERTEX, TEXTURE_FRAGMENT);
gl.bindTexture(gl.TEXTURE_2D, target);
gl.uniform1i(gl.getUniformLocation(shown, 't'), 0);
gl.uniform4f(gl.getUniformLocation(shown, 'box'), -0.5, -0.5, 1, 1);
gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
readBack();
)JS", "[status, pixelAt(0, 0), pixelAt(14, 16)].join(' ')", "36053 51,51,51,255 0,0,255,255"},

    // A texture filled from a canvas 2D context (red left half, green right half) drawn over the
    // whole canvas.
    {"canvas texture", R"JS(
var picture = { width: 8, height: 8,
  // As the canvas element does: the canvas copies itself into the bound texture.
  copyTexImage2DToCurrentTexture: function (target, level, format) {
    if (!this.$context) return false;
    this.$context.copyTexImage2DToCurrentTexture(target, level, format);
    return true;
  } };
gl.clearColor(0, 0, 0, 1);
var two = contexts.getContext(picture, '2d');
two.fillStyle = '#00ff00';
two.fillRect(0, 0, 8, 8);
two.fillStyle = '#ff0000';
two.fillRect(0, 0, 4, 8);
var program = makeProgram(BOX_VERTEX, TEXTURE_FRAGMENT);
quad();
nearestTexture();
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, picture);
gl.uniform1i(gl.getUniformLocation(program, 't'), 0);
gl.uniform4f(gl.getUniformLocation(program, 'box'), -1, -1, 2, 2);
gl.clearColor(0, 0, 0, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
readBack();
)JS", "[pixelAt(4, 16), pixelAt(44, 16)].join(' ')", "255,0,0,255 0,255,0,255"},

    // Questions whose answers are the page's own objects: the bound ones, a framebuffer's
    // attachments, an attribute's buffer and a program's shaders, asked while drawing through a
    // framebuffer and again after it is unbound.
    {"object answers", R"JS(
var program = makeProgram(BOX_VERTEX, TINT_FRAGMENT);
var box = gl.getUniformLocation(program, 'box'), tint = gl.getUniformLocation(program, 'tint');
var buffer = quad();
var target = nearestTexture();
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 16, 16, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
var framebuffer = gl.createFramebuffer();
gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, target, 0);
var depth = gl.createRenderbuffer();
gl.bindRenderbuffer(gl.RENDERBUFFER, depth);
gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, 16, 16);
gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, depth);
function attached(point) {
  return gl.getFramebufferAttachmentParameter(gl.FRAMEBUFFER, point, gl.FRAMEBUFFER_ATTACHMENT_OBJECT_NAME);
}
var answers = [gl.getParameter(gl.CURRENT_PROGRAM) === program, gl.getParameter(gl.ARRAY_BUFFER_BINDING) === buffer,
  gl.getParameter(gl.TEXTURE_BINDING_2D) === target, gl.getParameter(gl.FRAMEBUFFER_BINDING) === framebuffer,
  gl.getParameter(gl.RENDERBUFFER_BINDING) === depth, gl.getParameter(gl.ELEMENT_ARRAY_BUFFER_BINDING),
  attached(gl.COLOR_ATTACHMENT0) === target, attached(gl.DEPTH_ATTACHMENT) === depth,
  gl.getVertexAttrib(0, gl.VERTEX_ATTRIB_ARRAY_BUFFER_BINDING) === buffer,
  gl.getAttachedShaders(program).map(function (s) { return gl.getShaderParameter(s, gl.SHADER_TYPE); }).sort().join('+')];
gl.viewport(0, 0, 16, 16);
gl.clearColor(0, 1, 0, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
gl.uniform4f(box, -1, -1, 1, 2);
gl.uniform4f(tint, 1, 0, 1, 1);
gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
gl.bindFramebuffer(gl.FRAMEBUFFER, null);
gl.viewport(0, 0, 48, 32);
var shown = makeProgram(BOX_VERTEX, TEXTURE_FRAGMENT);
gl.uniform1i(gl.getUniformLocation(shown, 't'), 0);
gl.uniform4f(gl.getUniformLocation(shown, 'box'), -1, -1, 2, 2);
gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
answers.push(gl.getParameter(gl.FRAMEBUFFER_BINDING), gl.getParameter(gl.CURRENT_PROGRAM) === shown,
             gl.isProgram(gl.getParameter(gl.CURRENT_PROGRAM)));
readBack();
)JS", "answers.join() + ' ' + pixelAt(4, 16) + ' ' + pixelAt(44, 16)",
     "true,true,true,true,true,,true,true,true,35632+35633,,true,true 255,0,255,255 0,255,0,255"},

    // A canvas uploaded into a FLOAT texture turned over by the unpack flag: blue over a partly
    // transparent red, which comes back as the colour drawn, not premultiplied.
    {"canvas float texture", R"JS(
var floats = gl.getExtension('OES_texture_float');
var picture = { width: 8, height: 8 };
var two = contexts.getContext(picture, '2d');
two.fillStyle = 'rgba(255, 0, 0, 0.6)';
two.fillRect(-1, -1, 10, 10);
two.fillStyle = '#0000ff';
two.fillRect(0, 0, 8, 4);
var program = makeProgram(BOX_VERTEX, TEXTURE_FRAGMENT);
quad();
nearestTexture();
gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, true);
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.FLOAT, picture);
gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
gl.uniform1i(gl.getUniformLocation(program, 't'), 0);
gl.uniform4f(gl.getUniformLocation(program, 'box'), -1, -1, 2, 2);
gl.clearColor(0, 0, 0, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
readBack();
)JS", "[floats !== null, pixelAt(4, 4), pixelAt(4, 28)].join(' ')", "true 255,0,0,153 0,0,255,255"},

    // Clears and draws inside several scissor boxes, then one draw without the test.
    {"scissor", R"JS(
var program = makeProgram(BOX_VERTEX, TINT_FRAGMENT);
var box = gl.getUniformLocation(program, 'box'), tint = gl.getUniformLocation(program, 'tint');
quad();
gl.clearColor(0.1, 0.1, 0.1, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
gl.enable(gl.SCISSOR_TEST);
var boxes = [[0, 0, 10, 10], [12, 4, 8, 20], [30, 10, 18, 22], [40, 0, 8, 8]];
for (var i = 0; i < boxes.length; i++) {
  gl.scissor(boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3]);
  gl.clearColor(i / 4, 1 - i / 4, 0.5, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.uniform4f(box, -1 + i * 0.5, -1, 0.6, 1.5);
  gl.uniform4f(tint, 1, i / 4, 0, 1);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
}
gl.disable(gl.SCISSOR_TEST);
gl.uniform4f(box, 0.5, 0.5, 0.4, 0.4);
gl.uniform4f(tint, 1, 1, 1, 1);
gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
readBack();
)JS", "Array.prototype.join.call(gl.getParameter(gl.SCISSOR_BOX)) + ' ' + pixelAt(20, 31)", "40,0,8,8 26,26,26,255"},

    // The same quad drawn into several viewports.
    {"viewport", R"JS(
var program = makeProgram(BOX_VERTEX, TINT_FRAGMENT);
var box = gl.getUniformLocation(program, 'box'), tint = gl.getUniformLocation(program, 'tint');
quad();
gl.clearColor(0, 0, 0.2, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
for (var i = 0; i < 6; i++) {
  gl.viewport(i * 8, (i % 3) * 8, 8 + i * 2, 10);
  gl.uniform4f(box, -1, -1, 2, 2);
  gl.uniform4f(tint, i / 6, 0.5, 1 - i / 6, 1);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
}
readBack();
)JS", "Array.prototype.join.call(gl.getParameter(gl.VIEWPORT)) + ' ' + pixelAt(1, 31)", "40,16,18,10 0,0,51,255"},

    // Every uniform and vertex-attribute form, scalar forms for the left quad and array forms for
    // the right one, and the program's active uniforms and attributes asked back.
    {"uniforms", R"JS(
var program = makeProgram(
  'attribute vec2 p; attribute vec4 shade; uniform vec4 box; varying vec2 uv; varying vec4 s;' +
  'void main() { uv = p; s = shade; gl_Position = vec4(box.xy + p * box.zw, 0.0, 1.0); }',
  'precision mediump float; varying vec2 uv; varying vec4 s;' +
  'uniform float f1; uniform vec2 f2; uniform vec3 f3; uniform vec4 f4;' +
  'uniform int i1; uniform ivec2 i2; uniform ivec3 i3; uniform ivec4 i4;' +
  'uniform mat2 m2; uniform mat3 m3; uniform mat4 m4;' +
  'void main() {' +
  '  vec4 c = vec4(f1, f2, 1.0) * 0.25 + vec4(f3, f4.w) * 0.25 + f4 * 0.1;' +
  '  c.rgb += vec3(float(i1), float(i2.x + i2.y), float(i3.x + i3.y + i3.z)) / 40.0;' +
  '  c.rgb += vec3(float(i4.x + i4.w), float(i4.y), float(i4.z)) / 40.0;' +
  '  c.rg += (m2 * uv) * 0.2;' +
  '  c.rgb += (m3 * vec3(uv, 1.0)) * 0.1;' +
  '  c += (m4 * vec4(uv, 0.5, 1.0)) * 0.05 + s * 0.1;' +
  '  gl_FragColor = vec4(c.rgb, 1.0);' +
  '}', ['p', 'shade']);
function at(name) { return gl.getUniformLocation(program, name); }
quad();
gl.clearColor(0, 0, 0, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
gl.uniform4f(at('box'), -1, -1, 1, 2);
gl.uniform1f(at('f1'), 0.9); gl.uniform2f(at('f2'), 0.2, 0.7); gl.uniform3f(at('f3'), 0.3, 0.1, 0.6);
gl.uniform4f(at('f4'), 0.5, 0.4, 0.3, 0.8);
gl.uniform1i(at('i1'), 3); gl.uniform2i(at('i2'), 1, 4); gl.uniform3i(at('i3'), 2, 2, 5); gl.uniform4i(at('i4'), 1, 6, 3, 2);
gl.uniformMatrix2fv(at('m2'), false, [1, 0.5, -0.5, 1]);
gl.uniformMatrix3fv(at('m3'), false, [1, 0, 0.2, 0, 1, 0.4, 0.3, 0.1, 1]);
gl.uniformMatrix4fv(at('m4'), false, [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1, 0.2, 0.3, 1]);
gl.vertexAttrib4f(1, 0.6, 0.2, 0.9, 1);
gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
gl.uniform4fv(at('box'), [0, -1, 1, 2]);
gl.uniform1fv(at('f1'), [0.1]); gl.uniform2fv(at('f2'), [0.8, 0.3]); gl.uniform3fv(at('f3'), [0.7, 0.9, 0.2]);
gl.uniform1iv(at('i1'), [7]); gl.uniform2iv(at('i2'), [5, 2]); gl.uniform3iv(at('i3'), [1, 0, 3]);
gl.uniform4iv(at('i4'), [4, 1, 8, 0]);
gl.uniformMatrix2fv(at('m2'), false, new Float32Array([0.5, 0, 0, 0.5]));
gl.vertexAttrib3f(1, 0.1, 0.8, 0.4);
gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
var names = [];
for (var k = 0; k < gl.getProgramParameter(program, gl.ACTIVE_UNIFORMS); k++) {
  var info = gl.getActiveUniform(program, k);
  names.push(info.name + ':' + info.type + ':' + info.size);
}
for (k = 0; k < gl.getProgramParameter(program, gl.ACTIVE_ATTRIBUTES); k++) {
  info = gl.getActiveAttrib(program, k);
  names.push(info.name + ':' + info.type + ':' + info.size);
}
readBack();
)JS", "names.sort().join()",
     "box:35666:1,f1:5126:1,f2:35664:1,f3:35665:1,f4:35666:1,i1:5124:1,i2:35667:1,i3:35668:1,i4:35669:1,"
     "m2:35674:1,m3:35675:1,m4:35676:1,p:35664:1,shade:35666:1"},
};

TEST_F(RecorderCanvasTest, EverySceneGivesTheSamePixelsWithBatchingOnAndOff) {
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        std::string pixels[2];
        for (int batching = 0; batching < 2; ++batching) {
            SCOPED_TRACE(batching ? "batching" : "direct");
            log.clear();
            startAdapter(batching == 1);
            eval(std::string(kScenePrelude) + scene.script);
            EXPECT_EQ(evalString("failures.join('; ') + '|' + logs.join('; ') + '|' + (contexts.recorder() !== null)"),
                      std::string("||") + (batching ? "true" : "false"));
            EXPECT_EQ(evalString(scene.answer), scene.expected);
            pixels[batching] = evalString("pixels ? Array.prototype.join.call(pixels) : 'none'");
            // Not a blank frame: the scene drew more than its clear colour.
            EXPECT_GT(evalNumber("var seen = {}; for (var i = 0; pixels && i < pixels.length; i += 4)"
                                 "  seen[pixels.subarray(i, i + 4).join()] = 1; Object.keys(seen).length"),
                      1);
            // Neither path left a GL error or a lost object behind.
            for (const std::string& line : log)
                EXPECT_TRUE(line.find("glbatch") == std::string::npos && line.find("Error") == std::string::npos)
                    << line;
            stopAdapter();
        }
        EXPECT_EQ(pixels[0].size(), pixels[1].size());
        EXPECT_TRUE(pixels[0] == pixels[1]);
    }
}

}  // namespace
}  // namespace larch::recordertest
