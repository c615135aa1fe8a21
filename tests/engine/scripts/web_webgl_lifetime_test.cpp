// WebGL objects and contexts a page lets go of, in the player (runtime mode 0) with the batch
// recorder on and off: objects the collector takes while another GL context is current, and
// contexts the live limit loses while the page's own loss listeners make, draw in and drop others.
#include "engine/core/script/script_object.h"
#include "engine/gl/webgl/webgl_context.h"
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <string>
#include <utility>

namespace larch::playertest {
namespace {

// A page that drops a program it used and goes on drawing with another, while enough garbage is
// made at the start of each tick that the collector takes the first program before the page's
// context is made current again.
constexpr const char* kDroppedProgramPage = R"HTML(<html><body onload="start()">
<canvas id="example" width="32" height="32"></canvas>
<script>
var gl, cv, tick = 0;
var VS = 'attribute vec4 p; varying vec2 t; void main() { gl_Position = p; t = p.xy; }';
function program(fs) {
  var prog = gl.createProgram();
  [[gl.VERTEX_SHADER, VS], [gl.FRAGMENT_SHADER, 'precision mediump float; varying vec2 t;' + fs]].forEach(function (s) {
    var shader = gl.createShader(s[0]); gl.shaderSource(shader, s[1]); gl.compileShader(shader); gl.attachShader(prog, shader);
  });
  gl.bindAttribLocation(prog, 0, 'p'); gl.linkProgram(prog); gl.useProgram(prog);
}
function draw(target, faces) {
  var texture = gl.createTexture(); gl.bindTexture(target, texture);
  gl.texParameteri(target, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  faces.forEach(function (face) { gl.texImage2D(face, 0, gl.RGBA, gl.RGBA, gl.FLOAT, cv); });
  gl.drawArrays(gl.TRIANGLES, 0, 6);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
  gl.deleteTexture(texture);
}
function start() {
  gl = document.getElementById('example').getContext('webgl'); gl.getExtension('OES_texture_float');
  cv = document.createElement('canvas'); cv.getContext('2d').fillRect(0, 0, 8, 8);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([1, 1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  program('uniform sampler2D s; void main() { gl_FragColor = texture2D(s, t); }');
  draw(gl.TEXTURE_2D, [gl.TEXTURE_2D]);
  program('uniform samplerCube s; void main() { gl_FragColor = textureCube(s, vec3(1., t)); }');
  setTimeout(next, 0);
}
function next() {
  var junk = []; for (var i = 0; i < 20000; i++) junk.push({ i: i, s: 'x' + i });
  draw(gl.TEXTURE_CUBE_MAP, [0, 1, 2, 3, 4, 5].map(function (k) { return gl.TEXTURE_CUBE_MAP_POSITIVE_X + k; }));
  console.log('TICK ' + ++tick);
  if (tick < 100) setTimeout(next, 0); else console.log('DONE');
}
</script></body></html>)HTML";

// make() makes a 4 x 4 WebGL canvas, green(gl) clears one green and reads its first pixel's green
// back; lost() counts the contexts made so far that are lost.
constexpr const char* kContextsScript = R"JS(
var canvases = [], contexts = [], answer = null;
function make() {
  var canvas = document.createElement('canvas');
  canvas.width = 4; canvas.height = 4;
  var gl = canvas.getContext('webgl');
  canvases.push(canvas); contexts.push(gl);
  return gl;
}
function green(gl) {
  gl.clearColor(0, 1, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);
  var out = new Uint8Array(4);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
  return out[1];
}
function lost() { return contexts.filter(function (gl) { return gl.isContextLost(); }).length; }
)JS";

class WebWebGLLifetimeTest : public WebCanvasPageTest, public ::testing::WithParamInterface<bool> {
protected:
    void startContextsPage(const std::string& script = "") {
        startPage(GetParam(), std::string("<html><body><script>") + kFrameJobScript + kContextsScript + script +
                                  "</script></body></html>");
    }
};

TEST_P(WebWebGLLifetimeTest, AProgramCollectedWhileAnotherContextIsCurrentLeavesTheDrawsWhole) {
    startPage(GetParam(), kDroppedProgramPage);
    ASSERT_TRUE(framesUntil("tick === 100")) << js("tick");
}

TEST_P(WebWebGLLifetimeTest, TheEnginesOwnHooksOnContextsAreNotThePages) {
    startContextsPage();
    EXPECT_EQ(inFrame("[typeof make().$setLossListener,"
                      " [WebGLRenderingContext.prototype, CanvasRenderingContext2D.prototype].some(function (proto) {"
                      "   return Object.getOwnPropertyNames(proto).some(function (name) {"
                      "     return name[0] === '$' && typeof proto[name] === 'function'; });"
                      " })].join()"),
              "undefined,false");
}

// Webglcontextlost listeners a page sets on the canvas whose context the live limit loses first,
// when the seventeenth context draws: each makes, draws in or drops contexts, and everything the
// page draws afterwards still draws.
constexpr const char* kLossListenersScript = R"JS(
var listeners = {
  makes: function () {
    var drawn = [];
    for (var i = 0; i < 16; i++) drawn.push(green(make()));
    return drawn.join(' ') + ' lost ' + lost();
  },
  draws: function (event) {
    var gone = event.target.getContext('webgl');
    return [green(gone), gone.getError(), gone.getError(), green(contexts[16]), contexts[16].getError()].join(' ');
  },
  drops: function () {
    canvases = []; contexts = [];
    larch_native.gc();
    return green(make()) + ' lost ' + lost();
  }
};
function start(kind) {
  for (var i = 0; i < 16; i++) green(make());
  canvases[0].addEventListener('webglcontextlost', function (event) { answer = listeners[kind](event); });
  return green(make()) + ' lost ' + lost();
}
)JS";

TEST_P(WebWebGLLifetimeTest, LossListenersThatMakeDrawInAndDropContextsLeaveTheRestDrawing) {
    const std::string sixteenGreen = "255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 255";
    const std::pair<const char*, std::string> cases[] = {
        {"makes", sixteenGreen + " lost 17"},
        {"draws", "0 37442 0 255 0"},
        {"drops", "255 lost 0"},
    };
    for (const auto& [kind, answer] : cases) {
        SCOPED_TRACE(kind);
        startContextsPage(kLossListenersScript);
        EXPECT_EQ(inFrame(std::string("start('") + kind + "')"), "255 lost 1");
        ASSERT_TRUE(framesUntil("answer !== null"));
        EXPECT_EQ(js("answer"), answer);
        EXPECT_EQ(inFrame("green(make())"), "255");
        closePage();
    }
}

INSTANTIATE_TEST_SUITE_P(Batching, WebWebGLLifetimeTest, ::testing::Bool(), batchingName);

// The engine calls its loss listener outside the attachment that lost the context: a listener that
// makes sixteen more contexts draw (losing the seventeenth, whose attachment is under way, with the
// rest) finds every one drawing.
TEST_F(WebCanvasPageTest, TheEnginesLossListenerRunsOutsideTheAttachmentThatLostItsContext) {
    startPage(false, std::string("<html><body><script>") + kFrameJobScript + kContextsScript + R"JS(
var listenerRuns = 0, drawn = [];
function onOldestLost() {
  listenerRuns++;
  for (var i = 0; i < 16; i++) drawn.push(green(make()));
}
)JS" + "</script></body></html>");
    EXPECT_EQ(inFrame("(function () { for (var i = 0; i < 16; i++) green(make()); return lost(); })()"), "0");
    JSContextRef ctx = engine().context();
    const NativeRef<WebGLRenderingContextBase> oldest =
        jsc::toNativeObjectOf<WebGLRenderingContextBase>(ctx, engine().evaluate("contexts[0]", "test.js").raw());
    ASSERT_TRUE(oldest);
    NativeRef<CoreFunction> listener = jsc::toNativeFunction(ctx, engine().evaluate("onOldestLost", "test.js").raw());
    ASSERT_TRUE(listener);
    oldest->setLossListener(listener.get());
    EXPECT_EQ(inFrame("green(make()) + ' ' + listenerRuns"), "255 0");
    ASSERT_TRUE(framesUntil("listenerRuns === 1"));
    EXPECT_EQ(js("drawn.join(' ') + ' lost ' + lost()"),
              "255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 lost 17");
}

}  // namespace
}  // namespace larch::playertest
