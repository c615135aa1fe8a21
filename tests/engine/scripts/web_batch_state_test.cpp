// State a page sets once and draws with later, with the batch recorder off and on: bindings made at
// load (a render target's framebuffer, the viewport, a program, buffers, texture units) hold for the
// draws of timers, promises, events and animation frames, as they do in a browser.
#include "tests/engine/scripts/web_canvas_page_fixture.h"
#include "tests/support/log_capture.h"

#include <string>

namespace larch::playertest {
namespace {

// At load: a 32 x 32 render target bound, its viewport, a program drawing the texture of unit 1
// tinted by a uniform, a quad's buffer and attribute. `later(draw)` runs the draw in the callback
// the case names; two frames after it the target is read back through its framebuffer.
constexpr const char* kBoundAtLoadScript = R"JS(
var read = null, done = false;
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 64; canvas.height = 48;
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  function shader(type, text) { var s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s; }
  var program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER,
    'attribute vec2 p; varying vec2 t; void main() { t = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }'));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
    'precision mediump float; uniform sampler2D s; uniform vec4 tint; varying vec2 t;' +
    ' void main() { gl_FragColor = texture2D(s, t) * tint; }'));
  gl.linkProgram(program);

  var white = gl.createTexture();
  gl.activeTexture(gl.TEXTURE1);
  gl.bindTexture(gl.TEXTURE_2D, white);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([255, 255, 255, 255]));
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);

  var targetTexture = gl.createTexture();
  gl.activeTexture(gl.TEXTURE0);
  gl.bindTexture(gl.TEXTURE_2D, targetTexture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 32, 32, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  var framebuffer = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, targetTexture, 0);
  gl.bindTexture(gl.TEXTURE_2D, null);
  gl.viewport(0, 0, 32, 32);

  gl.useProgram(program);
  gl.uniform1i(gl.getUniformLocation(program, 's'), 1);
  gl.uniform4f(gl.getUniformLocation(program, 'tint'), 1, 1, 1, 1);
  var quad = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, quad);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  var indices = gl.createBuffer();
  gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indices);
  gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([0, 1, 2, 2, 1, 3]), gl.STATIC_DRAW);
  var at = gl.getAttribLocation(program, 'p');
  gl.enableVertexAttribArray(at);
  gl.vertexAttribPointer(at, 2, gl.FLOAT, false, 0, 0);
  gl.clearColor(0, 0, 0, 0);
  gl.clear(gl.COLOR_BUFFER_BIT);

  function draw() {
    if (useElements) gl.drawElements(gl.TRIANGLES, 6, gl.UNSIGNED_SHORT, 0);
    else gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    var frames = 0;
    requestAnimationFrame(function frame() {
      if (++frames < 2) return requestAnimationFrame(frame);
      var out = new Uint8Array(4);
      gl.readPixels(16, 16, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
      read = Array.prototype.join.call(out) + ' ' + gl.getError();
      done = true;
    });
  }
  later(draw);
});
)JS";

struct Schedule {
    const char* name;
    const char* later;  // script defining later(draw)
};

constexpr Schedule kSchedules[] = {
    {"timer", "function later(draw) { setTimeout(draw, 0); }"},
    {"promise", "function later(draw) { Promise.resolve().then(draw); }"},
    {"timer then promise", "function later(draw) { setTimeout(function () { Promise.resolve().then(draw); }, 0); }"},
    {"event", "function later(draw) { window.addEventListener('tick', draw); setTimeout(function () {"
              " window.dispatchEvent(new Event('tick')); }, 0); }"},
    {"animation frame", "function later(draw) { requestAnimationFrame(draw); }"},
    {"second animation frame",
     "function later(draw) { requestAnimationFrame(function () { requestAnimationFrame(draw); }); }"},
    {"timer after frames", "function later(draw) { setTimeout(draw, 50); }"},
};

class WebBatchStateTest : public WebCanvasPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WebBatchStateTest, StateBoundAtLoadHoldsForDrawsInLaterCallbacks) {
    for (const bool elements : {false, true}) {
        for (const Schedule& schedule : kSchedules) {
            SCOPED_TRACE(std::string(schedule.name) + (elements ? " drawElements" : " drawArrays"));
            testing::LogCapture log;
            startPage(GetParam(), std::string("<html><body><script>var useElements = ") +
                                      (elements ? "true" : "false") + ";\n" + schedule.later + "\n" +
                                      kBoundAtLoadScript + "</script></body></html>");
            ASSERT_TRUE(framesUntil("done"));
            EXPECT_EQ(js("read"), "255,255,255,255 0");
            EXPECT_FALSE(log.has("", "glbatch"));
            closePage();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Batching, WebBatchStateTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace
}  // namespace larch::playertest
