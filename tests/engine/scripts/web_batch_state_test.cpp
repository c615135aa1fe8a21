// State a page sets once and draws with later, with the batch recorder off and on: bindings made at
// load (a render target's framebuffer, the viewport, a program, buffers, texture units) hold for the
// draws of timers, promises, events and animation frames, as they do in a browser.
#include "tests/engine/scripts/web_canvas_page_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump.h"
#include "tests/support/stack_wipe.h"

#include <string>

// Exported by JavaScriptCore but not declared in its headers: a full collection now.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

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

// One way of putting off the draw. The page's load listener ends by calling later(draw) once,
// after all GL state is bound, so an entry must define a global function of that name that calls
// its argument exactly once. The draw function takes no parameters, so an event or a timestamp
// passed to it does no harm.
struct Schedule {
    const char* name;
    // Pasted into the same script element ahead of the page script, so it must be complete at top
    // level and may not rely on anything the load listener declares.
    const char* later;  // script defining later(draw)
};

// The entries differ only in the callback the draw lands in: a timer, a promise job, a promise job
// queued by a timer, a listener called during a dispatch, or an animation frame. Since draw binds
// nothing itself, a callback that begins with other GL state would show in the pixel. A new entry
// needs only a name for the trace and a later function.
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

// TEST_P needs a class that is both a test fixture and a source of the parameter.
// WebCanvasPageTest gives the first, and WithParamInterface adds GetParam without bringing in a
// second fixture base. The bool goes unchanged to startPage as its first argument and selects
// whether the batch recorder is on. The expected answers do not depend on it, so both settings
// must give the same results.
class WebBatchStateTest : public WebCanvasPageTest, public ::testing::WithParamInterface<bool> {};

// Loads a new page for each pairing of draw call and schedule, 2 x 7 = 14 pages for one recorder
// setting. All of them run in one test body, so the trace is what tells which pairing failed.
TEST_P(WebBatchStateTest, StateBoundAtLoadHoldsForDrawsInLaterCallbacks) {
    for (const bool elements : {false, true}) {
        for (const Schedule& schedule : kSchedules) {
            SCOPED_TRACE(std::string(schedule.name) + (elements ? " drawElements" : " drawArrays"));
            // Declared inside the loop and ahead of startPage, so each page has its own capture,
            // in place before the page's script runs.
            testing::LogCapture log;
            // Joins three pieces in one script element. For the first pairing the text begins with
            // var useElements = false; then the timer's later function, then the shared page
            // script. The newlines keep the pieces apart. The listener reads useElements and later
            // only when it runs, but both are defined by then because they stand first in the same
            // script.
            startPage(GetParam(), std::string("<html><body><script>var useElements = ") +
                                      (elements ? "true" : "false") + ";\n" + schedule.later + "\n" +
                                      kBoundAtLoadScript + "</script></body></html>");
            // The page sets done in the second animation frame after the draw, straight after
            // reading the pixel. An ASSERT leaves the whole test body, so one page that never gets
            // there also ends the pairings after it.
            ASSERT_TRUE(framesUntil("done"));
            // White texel 255 times tint 1 gives 255 in each channel, and the last 0 is getError
            // with nothing to report. The target was cleared to transparent at load, so a draw
            // that never reached it would read 0,0,0,0. Texture unit 0 is left with no 2D texture
            // bound, so a sampler that lost its setting of unit 1 would give opaque black,
            // 0,0,0,255.
            EXPECT_EQ(js("read"), "255,255,255,255 0");
            // Checked apart from the pixel, because a draw can come out right and still leave a
            // glbatch entry in the log.
            EXPECT_FALSE(log.has("", "glbatch"));
            // Must follow the checks, since js reads the variables of the page that is open, and
            // must come before the next turn of the loop starts another page in the same fixture.
            closePage();
        }
    }
}

// A conformance-style page: a 2D canvas (red top half, green bottom half) uploaded into FLOAT
// textures (OES_texture_float) of 257 x 257 and smaller, 2D and every cube face, with texImage2D and
// texSubImage2D, flipped and not, case after case, each started from a timer. Each case draws its
// texture with a full-screen quad into the screen canvas or into a render target made at load, and
// the next case reads that drawing back: meanwhile the draws wait in the recorder.
constexpr const char* kFloatCanvasUploadsScript = R"JS(
var results = [], done = false;
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 32; canvas.height = 32;
  document.body.appendChild(canvas);
  // Kept once shown: a case's drawing is read in the next timer, maybe after a frame.
  var gl = canvas.getContext('webgl', { preserveDrawingBuffer: true });
  gl.getExtension('OES_texture_float');
  function shader(type, text) { var s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s; }
  function program(fragment) {
    var p = gl.createProgram();
    gl.attachShader(p, shader(gl.VERTEX_SHADER, 'attribute vec2 position; attribute vec2 texCoord0; varying vec2 t;' +
      ' void main() { t = texCoord0; gl_Position = vec4(position, 0.0, 1.0); }'));
    gl.attachShader(p, shader(gl.FRAGMENT_SHADER, fragment));
    gl.bindAttribLocation(p, 0, 'position');
    gl.bindAttribLocation(p, 1, 'texCoord0');
    gl.linkProgram(p);
    return p;
  }
  var flat = program('precision mediump float; uniform sampler2D tex; varying vec2 t; void main() { gl_FragColor = texture2D(tex, t); }');
  var cube = program('precision mediump float; uniform samplerCube tex; uniform int face; varying vec2 t;' +
    ' void main() { vec2 c = t * 2.0 - 1.0; vec3 d;' +
    ' if (face == 34069) d = vec3(1.0, -c.y, -c.x); else if (face == 34070) d = vec3(-1.0, -c.y, c.x);' +
    ' else if (face == 34071) d = vec3(c.x, 1.0, c.y); else if (face == 34072) d = vec3(c.x, -1.0, -c.y);' +
    ' else if (face == 34073) d = vec3(c.x, -c.y, 1.0); else d = vec3(-c.x, -c.y, -1.0);' +
    ' gl_FragColor = textureCube(tex, d); }');
  // A full-screen quad: positions on attribute 0, texture coordinates on 1.
  var positions = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, positions);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([1, 1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  var coords = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, coords);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(1);
  gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 0, 0);
  // A render target made at load: a 32 x 32 texture with a depth renderbuffer.
  var targetTexture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, targetTexture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 32, 32, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
  var depth = gl.createRenderbuffer();
  gl.bindRenderbuffer(gl.RENDERBUFFER, depth);
  gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, 32, 32);
  var target = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, target);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, targetTexture, 0);
  gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, depth);
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);

  var source = document.createElement('canvas'), s = source.getContext('2d');
  var faces = [34069, 34070, 34071, 34072, 34073, 34074];
  var cases = [];
  for (var round = 0; round < 3; round++)
    [gl.TEXTURE_2D, gl.TEXTURE_CUBE_MAP].forEach(function (bindingTarget) {
      [[257, 257], [2, 2], [64, 64]].forEach(function (size) {
        [false, true].forEach(function (sub) {
          [false, true].forEach(function (flip) {
            cases.push({ target: bindingTarget, width: size[0], height: size[1], sub: sub, flip: flip, intoTarget: cases.length % 2 === 1 });
          });
        });
      });
    });
  var at = 0, texture = null, pending = null, lastTarget = 0;
  function colour(x, y) {
    var out = new Uint8Array(4);
    gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
    return out[0] > 200 && out[1] < 50 ? 'r' : out[1] > 200 && out[0] < 50 ? 'g' : '(' + Array.prototype.join.call(out) + ')';
  }
  // The drawing of the case before, read in this one: its draws waited in the recorder meanwhile.
  function readPending() {
    if (!pending) return;
    gl.bindFramebuffer(gl.FRAMEBUFFER, pending.intoTarget ? target : null);
    results.push(pending.name + ' ' + colour(16, 28) + colour(16, 4) + ' ' + gl.getError());
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    pending = null;
  }
  function runCase() {
    readPending();
    if (at >= cases.length) { done = true; return; }
    var c = cases[at++];
    source.width = c.width; source.height = c.height;
    s.fillStyle = '#ff0000'; s.fillRect(0, 0, c.width, Math.floor(c.height / 2));
    s.fillStyle = '#00ff00'; s.fillRect(0, Math.floor(c.height / 2), c.width, c.height);
    if (!texture || at % 3 === 0 || c.target !== lastTarget) { if (texture) gl.deleteTexture(texture); texture = gl.createTexture(); }
    lastTarget = c.target;
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(c.target, texture);
    gl.texParameteri(c.target, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(c.target, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(c.target, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(c.target, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, c.flip);
    var images = c.target === gl.TEXTURE_2D ? [gl.TEXTURE_2D] : faces;
    images.forEach(function (image) {
      if (c.sub) {
        gl.texImage2D(image, 0, gl.RGBA, c.width, c.height, 0, gl.RGBA, gl.FLOAT, null);
        gl.texSubImage2D(image, 0, 0, 0, gl.RGBA, gl.FLOAT, source);
      } else {
        gl.texImage2D(image, 0, gl.RGBA, gl.RGBA, gl.FLOAT, source);
      }
    });
    var p = c.target === gl.TEXTURE_2D ? flat : cube;
    gl.useProgram(p);
    gl.uniform1i(gl.getUniformLocation(p, 'tex'), 0);
    gl.bindFramebuffer(gl.FRAMEBUFFER, c.intoTarget ? target : null);
    gl.viewport(0, 0, 32, 32);
    // Every face is drawn; the last one stays to be read.
    images.forEach(function (image) {
      if (c.target !== gl.TEXTURE_2D) gl.uniform1i(gl.getUniformLocation(cube, 'face'), image);
      gl.clearColor(0, 0, 0, 1);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
      gl.drawArrays(gl.TRIANGLES, 0, 6);
    });
    pending = { name: (c.target === gl.TEXTURE_2D ? '2d ' : 'cube ') + c.width + (c.sub ? ' sub' : '') + (c.flip ? ' flip' : ''),
                intoTarget: c.intoTarget };
    setTimeout(runCase, 0);
  }
  setTimeout(runCase, 0);
});
)JS";

// The page runs 3 x 2 x 3 x 2 x 2 = 72 cases, one for each timer, and each timer first reads what
// the one before it drew. It therefore takes a 73rd call, which reads the last drawing and then
// sets done. The texture object is replaced at every third case and when the target changes, and
// is otherwise reused at another size or upload path, so a case may find storage left by the one
// before.
TEST_P(WebBatchStateTest, FloatCanvasUploadsCaseAfterCaseFromTimersDrawTheirPicture) {
    testing::LogCapture log;
    startPage(GetParam(), std::string("<html><body><script>") + kFloatCanvasUploadsScript + "</script></body></html>");
    ASSERT_TRUE(framesUntil("done"));
    // Built by rule, because 72 entries are too many to write out. The list begins 2d 257 gr 0 |
    // 2d 257 flip rg 0 | 2d 257 sub gr 0 | 2d 257 sub flip rg 0. The two letters are the colours
    // read at y = 28 and then y = 4, and the number after them is getError.
    std::string expected;
    // The loops must nest in the same order as those that fill the cases array in the script:
    // round, target, size, sub, flip. Without a flip the canvas's top row lands at texture
    // coordinate 0, the bottom of the drawing. At size 257, y = 28 samples 28.5 / 32 x 257, row
    // 228, which is green, and y = 4 samples row 36, which is red, hence gr. A flip swaps them to
    // rg. The cube shader keeps the same orientation, so its entries differ only in name.
    for (int round = 0; round < 3; ++round)
        for (const char* target : {"2d", "cube"})
            for (const char* size : {"257", "2", "64"})
                for (const char* sub : {"", " sub"})
                    for (const bool flip : {false, true})
                        expected += std::string(expected.empty() ? "" : " | ") + target + " " + size + sub +
                                    (flip ? " flip rg 0" : " gr 0");
    // Compares the whole list at once, so order and number of cases count too. A pixel that is
    // neither clearly red nor clearly green appears in the answer as its four bytes in brackets,
    // which shows beside the case's name what was drawn instead.
    EXPECT_EQ(js("results.join(' | ')"), expected);
    EXPECT_FALSE(log.has("", "glbatch"));
}

// Two contexts, each with its own buffers: an upload goes to the buffer its own context has bound,
// whatever another context bound since, and a buffer deleted since takes none.
constexpr const char* kTwoContextBuffersScript = R"JS(
var answers = [], done = false;
window.addEventListener('load', function () {
  function context() {
    var canvas = document.createElement('canvas');
    canvas.width = 8; canvas.height = 8;
    var gl = canvas.getContext('webgl');
    var program = gl.createProgram();
    [[gl.VERTEX_SHADER, 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }'],
     [gl.FRAGMENT_SHADER, 'void main() { gl_FragColor = vec4(1.0); }']].forEach(function (stage) {
      var s = gl.createShader(stage[0]); gl.shaderSource(s, stage[1]); gl.compileShader(s); gl.attachShader(program, s);
    });
    gl.bindAttribLocation(program, 0, 'p');
    gl.linkProgram(program);
    gl.useProgram(program);
    return gl;
  }
  var first = context(), second = context();
  var a = first.createBuffer(), b = second.createBuffer();
  first.bindBuffer(first.ARRAY_BUFFER, a);
  first.bufferData(first.ARRAY_BUFFER, new Float32Array([0, 0, 0, 0, 0, 0]), first.STATIC_DRAW);
  second.bindBuffer(second.ARRAY_BUFFER, b);
  second.bufferData(second.ARRAY_BUFFER, new Float32Array(4), second.STATIC_DRAW);
  setTimeout(function () {
    // The first context's buffer gets a triangle over its whole canvas.
    first.bufferData(first.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), first.STATIC_DRAW);
    first.enableVertexAttribArray(0);
    first.vertexAttribPointer(0, 2, first.FLOAT, false, 0, 0);
    first.drawArrays(first.TRIANGLES, 0, 3);
    var out = new Uint8Array(4);
    first.readPixels(4, 4, 1, 1, first.RGBA, first.UNSIGNED_BYTE, out);
    answers.push(out[0] + ' ' + first.getError() + ' ' + first.getBufferParameter(first.ARRAY_BUFFER, first.BUFFER_SIZE));
    // Deleted (while bound), it takes no upload.
    first.bufferData(first.ARRAY_BUFFER, new Float32Array(2), first.STATIC_DRAW);
    first.deleteBuffer(a);
    first.bufferData(first.ARRAY_BUFFER, new Float32Array(2), first.STATIC_DRAW);
    answers.push(String(first.getError()));
    answers.push(second.getError() + ' ' + second.getBufferParameter(second.ARRAY_BUFFER, second.BUFFER_SIZE));
    done = true;
  }, 0);
});
)JS";

// The second context binds its buffer last, and the timer then uploads through the first context
// without binding again. The first buffer starts as six zeros, a triangle with no area, so the
// draw fills the canvas only if the new vertices really arrived there.
TEST_P(WebBatchStateTest, UploadsGoToTheBufferTheirOwnContextHasBound) {
    startPage(GetParam(), std::string("<html><body><script>") + kTwoContextBuffersScript + "</script></body></html>");
    ASSERT_TRUE(framesUntil("done"));
    // The first answer is red 255, no error and 6 floats x 4 bytes = 24. The zeros it replaced
    // were 24 bytes as well, so the pixel is the part that proves the upload. Deleting the bound
    // buffer clears the binding, so the upload after it gives 1282, INVALID_OPERATION. The second
    // context must still report no error and 4 x 4 = 16 bytes; a stray upload would have made that
    // 24 or 8.
    EXPECT_EQ(js("answers.join(' | ')"), "255 0 24 | 1282 | 0 16");
}

// Objects a page lets go of right after using them (a shader made for one attachShader, a texture
// bound and forgotten) while their commands wait in the recorder: a collection before the flush
// takes none of them from those commands.
constexpr const char* kDroppedHandlesScript = R"JS(
var gl = null, program = null;
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 4; canvas.height = 4;
  document.body.appendChild(canvas);
  gl = canvas.getContext('webgl');
  program = gl.createProgram();
});
function record() {
  // Uploads and shader sources run at once (each flushes first); everything after them waits.
  var vertex = gl.createShader(gl.VERTEX_SHADER), fragment = gl.createShader(gl.FRAGMENT_SHADER);
  gl.shaderSource(vertex, 'attribute vec2 p; varying vec2 t; void main() { t = p; gl_Position = vec4(p, 0.0, 1.0); }');
  gl.shaderSource(fragment, 'precision mediump float; uniform sampler2D s; varying vec2 t;' +
    ' void main() { gl_FragColor = texture2D(s, t); }');
  var vertices = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, vertices);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
  var green = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, green);
  var texel = new ImageData(1, 1);
  texel.data.set([0, 255, 0, 255]);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, texel);
  gl.bindTexture(gl.TEXTURE_2D, null);

  gl.compileShader(vertex);
  gl.compileShader(fragment);
  gl.attachShader(program, vertex);
  gl.attachShader(program, fragment);
  gl.bindAttribLocation(program, 0, 'p');
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  gl.bindTexture(gl.TEXTURE_2D, green);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  gl.bindBuffer(gl.ARRAY_BUFFER, null);
  gl.clearColor(0, 0, 0, 0);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.drawArrays(gl.TRIANGLES, 0, 3);
}
function check() {
  var out = new Uint8Array(4);
  gl.readPixels(2, 2, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
  return Array.prototype.join.call(out) + ' ' + gl.getProgramParameter(program, gl.LINK_STATUS) + ' ' + gl.getError();
}
)JS";

// The work is split over two script calls with a collection between them. Everything record makes
// is held in its local variables, so once it returns the page keeps only gl and program, while the
// shaders, the buffer and the texture have no page reference left.
TEST_P(WebBatchStateTest, ObjectsLetGoOfBeforeTheFlushStillRunTheirCommands) {
    testing::LogCapture log;
    startPage(GetParam(), std::string("<html><body><script>") + kDroppedHandlesScript + "</script></body></html>");
    // The load listener assigns program last, so a value other than null means gl is ready too.
    // Both start as null, which lets the condition be evaluated before the listener has run.
    ASSERT_TRUE(framesUntil("program !== null"));
    // Long enough for the engine's own hold on new script objects to have ended.
    runFrames(8);
    // No frame may run between this call and check, or the waiting commands could be carried out
    // before the collection and the test would no longer cover them.
    js("record()");
    // The collection is finished when this returns, so wrappers that nothing holds are already
    // gone when check runs.
    JSSynchronousGarbageCollectForDebugging(engine().context());
    // Each part of the answer covers a different object. LINK_STATUS is true only if both shaders
    // were still attached when the link ran, and green needs the vertices and the texture. A lost
    // draw would leave the transparent clear, 0,0,0,0, and a lost texture would sample as
    // 0,0,0,255. The readPixels in check needs the results of the waiting commands, so it brings
    // them to run.
    EXPECT_EQ(js("check()"), "0,255,0,255 true 0");
    EXPECT_FALSE(log.has("", "glbatch"));
}

// Objects made in a closure and left bound, attached or in use: the page keeps no reference of its
// own, so only the GL state names them.
constexpr const char* kStateOnlyScript = R"JS(
var gl;
function kept(object) { return object; }
function attempt(body) { try { return String(body()); } catch (e) { return e.name + ': ' + e.message; } }
(function () {
  var canvas = document.createElement('canvas');
  canvas.width = 8; canvas.height = 8;
  document.body.appendChild(canvas);
  gl = canvas.getContext('webgl');
  function shader(type, text) { var s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return kept(s); }
  var program = kept(gl.createProgram());
  gl.attachShader(program, shader(gl.VERTEX_SHADER,
    'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); gl_PointSize = 8.0; }'));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
    'precision mediump float; uniform vec4 col; void main() { gl_FragColor = col; }'));
  gl.bindAttribLocation(program, 0, 'p');
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.vertexAttrib2f(0, 0, 0);
  var texture = kept(gl.createTexture());
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  var framebuffer = kept(gl.createFramebuffer());
  gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
  var renderbuffer = kept(gl.createRenderbuffer());
  gl.bindRenderbuffer(gl.RENDERBUFFER, renderbuffer);
  gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, 4, 4);
  gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, renderbuffer);
  gl.viewport(0, 0, 4, 4);
})();
// Draws a point in the colour through the program in use into the framebuffer bound; the pixel.
function drawn(r, g, b) {
  var program = kept(gl.getParameter(gl.CURRENT_PROGRAM));
  gl.uniform4f(gl.getUniformLocation(program, 'col'), r, g, b, 1);
  gl.clearColor(0, 0, 0, 0);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.drawArrays(gl.POINTS, 0, 1);
  var out = new Uint8Array(4);
  gl.readPixels(2, 2, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
  return Array.prototype.join.call(out);
}
)JS";

// One question put to objects that the page can reach only by asking GL for them. The body returns
// an array, which attempt turns into text joined by commas, so expected is that flat text. A body
// that throws gives the error's name and message instead, and so fails as a plain mismatch.
struct StateOnlyCase {
    const char* name;
    const char* body;  // a function body whose answer the case expects
    const char* expected;
};

// Each body must leave the bindings and attachments as it found them, because the cases after it
// and the second round use the same page; those that unbind something bind it again before
// returning. A pixel from drawn takes four places in the text. In the program case, four trues are
// followed by attribute location 0, then the pixel 255,0,255,255, then error 0.
constexpr StateOnlyCase kStateOnlyCases[] = {
    {"framebuffer saved and restored",
     "var previous = kept(gl.getParameter(gl.FRAMEBUFFER_BINDING));"
     " gl.bindFramebuffer(gl.FRAMEBUFFER, null);"
     " gl.bindFramebuffer(gl.FRAMEBUFFER, previous);"
     " return [gl.isFramebuffer(previous), gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE,"
     " drawn(0, 1, 0), gl.getError()];",
     "true,true,0,255,0,255,0"},
    {"program in use",
     "var program = kept(gl.getParameter(gl.CURRENT_PROGRAM));"
     " return [program instanceof WebGLProgram, gl.isProgram(program), gl.getProgramParameter(program, gl.LINK_STATUS),"
     " program === gl.getParameter(gl.CURRENT_PROGRAM), gl.getAttribLocation(program, 'p'), drawn(1, 0, 1), gl.getError()];",
     "true,true,true,true,0,255,0,255,255,0"},
    {"attached shaders",
     "var shaders = gl.getAttachedShaders(kept(gl.getParameter(gl.CURRENT_PROGRAM))).map(kept);"
     " return [shaders.length].concat(shaders.map(function (s) { return gl.isShader(s) &&"
     " gl.getShaderParameter(s, gl.COMPILE_STATUS) && gl.getShaderSource(s).length > 0; }), gl.getError());",
     "2,true,true,0"},
    {"texture bound and attached",
     "var bound = kept(gl.getParameter(gl.TEXTURE_BINDING_2D));"
     " var attached = kept(gl.getFramebufferAttachmentParameter(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0,"
     " gl.FRAMEBUFFER_ATTACHMENT_OBJECT_NAME));"
     " gl.bindTexture(gl.TEXTURE_2D, null); gl.bindTexture(gl.TEXTURE_2D, bound);"
     " gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, attached, 0);"
     " return [gl.isTexture(bound), bound === attached, drawn(0, 0, 1), gl.getError()];",
     "true,true,0,0,255,255,0"},
    {"renderbuffer bound and attached",
     "var bound = kept(gl.getParameter(gl.RENDERBUFFER_BINDING));"
     " var attached = kept(gl.getFramebufferAttachmentParameter(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT,"
     " gl.FRAMEBUFFER_ATTACHMENT_OBJECT_NAME));"
     " gl.bindRenderbuffer(gl.RENDERBUFFER, null); gl.bindRenderbuffer(gl.RENDERBUFFER, bound);"
     " gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, attached);"
     " return [gl.isRenderbuffer(bound), bound === attached, gl.getRenderbufferParameter(gl.RENDERBUFFER,"
     " gl.RENDERBUFFER_WIDTH), drawn(1, 0, 0), gl.getError()];",
     "true,true,4,255,0,0,255,0"},
};

// As a browser's: what the GL state names is an object every call takes, after the page has let
// go of its own handle (the binding keeps that wrapper, as a browser does) and asked again after a
// collection.
TEST_P(WebBatchStateTest, ObjectsOnlyTheGLStateNamesComeBackAsObjectsTheCallsTake) {
    // This page script does its work while it is being evaluated, not in a load listener, and
    // appends its canvas to document.body, so the script element has to stand inside the body.
    startPage(GetParam(), std::string("<html><body><script>") + kFrameJobScript + kStateOnlyScript +
                              "</script></body></html>");
    ASSERT_EQ(js("typeof gl.getParameter"), "function");
    // The first round fetches objects whose creating closure has ended. The second asks again
    // after the handles fetched in the first have been dropped and collections have run in
    // between.
    for (int round = 0; round < 2; ++round) {
        for (const StateOnlyCase& item : kStateOnlyCases) {
            SCOPED_TRACE(std::string(item.name) + ", round " + std::to_string(round));
            runFrames(1);
            // JavaScriptCore scans the native stack conservatively, so an old pointer left there
            // by an earlier call could keep a wrapper alive and hide a missing reference. The wipe
            // therefore comes right before the collection, with no other script call between them
            // that could leave new ones.
            testing::wipeStackBelow();
            JSSynchronousGarbageCollectForDebugging(engine().context());
            // The body runs as a function inside attempt, so its variables end with the call and
            // no handle is carried over to the next case.
            EXPECT_EQ(inFrame(std::string("attempt(function () { ") + item.body + " })"), item.expected);
        }
    }
}

// Bool gives false and then true, so the five tests above become ten, and batchingName supplies
// the part of each test's name that tells the two settings apart.
INSTANTIATE_TEST_SUITE_P(Batching, WebBatchStateTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
