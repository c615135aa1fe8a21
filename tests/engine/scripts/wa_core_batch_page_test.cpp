// A mini-game's WebGL calls give the same picture and the same answers with the GL batch recorder
// on as without it.
#include "tests/engine/scripts/wa_core_fixture.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace larch::playertest {
namespace {

// Two textures: a red one made first, then one taken from a canvas that has no context yet, with
// the bind of the second still waiting in the batch. deleteTexture(null) is a no-op in WebGL.
constexpr const char* kTwoTexturesGame = R"JS(
var canvas = wx.createCanvas();
var gl = canvas.getContext('webgl');
var blank = wx.createCanvas(); blank.width = 8; blank.height = 8;
function shader(type, source) { var s = gl.createShader(type); gl.shaderSource(s, source); gl.compileShader(s); return s; }
var p = gl.createProgram();
gl.attachShader(p, shader(gl.VERTEX_SHADER,
  'attribute vec2 a; varying vec2 uv; void main() { uv = a * 0.5 + 0.5; gl_Position = vec4(a, 0.0, 1.0); }'));
gl.attachShader(p, shader(gl.FRAGMENT_SHADER,
  'precision mediump float; uniform sampler2D t; varying vec2 uv; void main() { gl_FragColor = texture2D(t, uv); }'));
gl.bindAttribLocation(p, 0, 'a'); gl.linkProgram(p); gl.useProgram(p);
var b = gl.createBuffer(); gl.bindBuffer(gl.ARRAY_BUFFER, b);
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
function texture() {
  var t = gl.createTexture(); gl.bindTexture(gl.TEXTURE_2D, t);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  return t;
}
var red = texture();
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([255, 0, 0, 255]));
var thrown = 'none';
try { gl.deleteTexture(null); } catch (e) { thrown = e.name; }
requestAnimationFrame(function () {
  texture();
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, blank);
  gl.bindTexture(gl.TEXTURE_2D, red);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  var pixel = new Uint8Array(4);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  record('thrown=' + thrown + ' red=' + Array.prototype.join.call(pixel, ','));
});
)JS";

// The order of the game's calls is what makes this a test. The upload from the blank canvas needs
// the second texture bound while that bind may still be waiting in the batch. If the upload went
// to the texture bound before, it would overwrite the red one, and the pixel read back would no
// longer be 255,0,0,255. Deleting null comes after the red texture is filled, so a delete that
// wrongly hit that texture would show in the same pixel.
TEST_F(WaCoreTest, TheBatchRecorderKeepsTheGamesTexturesAndDeletesNothingForNull) {
    // The run without the recorder comes first as the baseline: a failure there points at the
    // WebGL calls themselves, and a failure with batching alone points at the recorder.
    for (const bool batching : {false, true}) {
        // The switch has to be passed in here, because startMiniGame sets it on the new facade's
        // configuration before the game starts. The empty braces mean no plugin, so no plugin path
        // is set.
        startMiniGame({{"game.js", kTwoTexturesGame}}, {}, batching);
        // Declared inside the loop on purpose: a report kept from the first run would satisfy the
        // wait below at once, and the second run would be judged by the first one's pixel.
        std::string report;
        Lines seen;
        // The lambda holds seen and report by reference and goes through the collected lines from
        // the start each time it is asked. The report comes from an animation frame callback and
        // not from the script's first run, so it can take several rounds to appear.
        recordsInto(seen, [&] {
            // rfind with position 0 can match only at the start of the line, so this is a prefix
            // test and other recorded lines are passed over.
            for (const std::string& line : seen)
                if (line.rfind("thrown=", 0) == 0) report = line;
            // An empty report means the line hasn't come yet. If it never comes, the report stays
            // empty and the comparison below fails.
            return !report.empty();
        });
        // One line answers two questions: thrown=none says that deleteTexture(null) raised no
        // exception, and the four bytes are the pixel drawn with the red texture. EXPECT rather
        // than ASSERT lets the loop go on, so the game is still stopped and the other mode still
        // runs.
        EXPECT_EQ(report, "thrown=none red=255,0,0,255") << "batching " << batching;
        // The second start makes a new facade in the same fixture, so the first must be destroyed
        // and its options and archives dropped before that.
        stopMiniGame();
    }
}


// Calls a game gets wrong, each answered as a browser's WebGL 1 answers it: the value (or the
// exception's name), then the error the context keeps. One row per call.
constexpr const char* kBrowserAnswersGame = R"JS(
var canvas = wx.createCanvas();
var gl = canvas.getContext('webgl');
function show(v) {
  if (v === null) return 'null';
  if (v === undefined) return 'undefined';
  if (typeof v === 'object' && typeof v.length === 'number') return '[' + Array.prototype.join.call(v, ',') + ']';
  return typeof v + ':' + String(v);
}
function row(name, call) {
  var answer;
  try { answer = show(call()); } catch (e) { answer = 'threw ' + e.name; }
  record(name + ' = ' + answer + ' ' + gl.getError());
}
gl.getError();
var buffer = gl.createBuffer(), texture = gl.createTexture(), program = gl.createProgram();
gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
row('bindBuffer of a texture', function () { gl.bindBuffer(gl.ARRAY_BUFFER, texture); });
row('binding after it', function () { return gl.getParameter(gl.ARRAY_BUFFER_BINDING) === buffer; });
row('useProgram of a texture', function () { gl.useProgram(texture); });
row('bindBuffer of a plain object', function () { gl.bindBuffer(gl.ARRAY_BUFFER, {}); });
row('bindTexture of a number', function () { gl.bindTexture(gl.TEXTURE_2D, 1); });
row('useProgram of a text', function () { gl.useProgram('x'); });
row('deleteTexture of an array', function () { gl.deleteTexture([1]); });
row('linkProgram of a made program', function () { gl.linkProgram(Object.create(Object.getPrototypeOf(program))); });
row('getProgramParameter of a program child', function () { return gl.getProgramParameter(Object.create(program), gl.LINK_STATUS); });
row('uniform1f of a number', function () { gl.uniform1f(1, 0.5); });
row('texture kept', function () { gl.bindTexture(gl.TEXTURE_2D, texture); return gl.isTexture(texture); });
row('createShader of no type', function () { return gl.createShader(0x1234); });
row('createShader of a type as text', function () { return gl.createShader('35633'); });
row('getProgramInfoLog(null)', function () { return gl.getProgramInfoLog(null); });
row('getAttribLocation(null)', function () { return gl.getAttribLocation(null, 'a'); });
row('getShaderParameter(null)', function () { return gl.getShaderParameter(null, gl.COMPILE_STATUS); });
row('getAttribLocation of a texture', function () { return gl.getAttribLocation(texture, 'a'); });
row('isBuffer(null)', function () { return gl.isBuffer(null); });
row('texture as text', function () { return Object.prototype.toString.call(texture); });
row('program as text', function () { return String(program); });
var elements = gl.createBuffer();
gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, elements);
gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array(6), gl.STATIC_DRAW);
var vertex = gl.createShader(gl.VERTEX_SHADER);
gl.shaderSource(vertex, 'attribute vec4 p; void main() { gl_Position = p; }'); gl.compileShader(vertex);
var fragment = gl.createShader(gl.FRAGMENT_SHADER);
gl.shaderSource(fragment, 'precision mediump float; void main() { gl_FragColor = vec4(1.0); }'); gl.compileShader(fragment);
gl.attachShader(program, vertex); gl.attachShader(program, fragment); gl.linkProgram(program); gl.useProgram(program);
gl.getError();
row('drawElements at 1e15', function () { gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, 1e15); });
row('drawElements at 2^32', function () { gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, 4294967296); });
row('drawElements at -2', function () { gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, -2); });
row('viewport past the limit', function () {
  gl.viewport(0, 0, 100000, 100000);
  var max = gl.getParameter(gl.MAX_VIEWPORT_DIMS), box = gl.getParameter(gl.VIEWPORT);
  return box[2] === max[0] && box[3] === max[1];
});
row('clearColor out of range', function () { gl.clearColor(2, -1, 0.5, 7); return gl.getParameter(gl.COLOR_CLEAR_VALUE); });
row('blendColor out of range', function () { gl.blendColor(-3, 0.25, 9, 1); return gl.getParameter(gl.BLEND_COLOR); });
gl.bindBuffer(gl.ARRAY_BUFFER, null);
row('vertexAttribPointer at 0 without a buffer', function () { gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0); });
row('vertexAttribPointer at 8 without a buffer', function () { gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 8); });
row('blendFunc colour with alpha', function () { gl.blendFunc(gl.CONSTANT_COLOR, gl.CONSTANT_ALPHA); });
row('blendFunc alpha with colour', function () { gl.blendFunc(gl.ONE_MINUS_CONSTANT_ALPHA, gl.CONSTANT_COLOR); });
row('blendFuncSeparate colour with alpha', function () {
  gl.blendFuncSeparate(gl.ONE_MINUS_CONSTANT_COLOR, gl.CONSTANT_ALPHA, gl.ONE, gl.ONE);
});
row('blendFuncSeparate alphas apart', function () { gl.blendFuncSeparate(gl.ONE, gl.ONE, gl.CONSTANT_COLOR, gl.CONSTANT_ALPHA); });
row('blend source after the refusals', function () { return gl.getParameter(gl.BLEND_SRC_ALPHA) === gl.CONSTANT_COLOR; });
row('bindFramebuffer of another target', function () { gl.bindFramebuffer(0x8CA8, null); });
var renderbuffer = gl.createRenderbuffer();
gl.bindRenderbuffer(gl.RENDERBUFFER, renderbuffer);
row('renderbufferStorage RGBA', function () { gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA, 4, 4); });
row('renderbufferStorage RGBA4', function () { gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA4, 4, 4); });
row('drawing buffer', function () { return gl.drawingBufferWidth === canvas.width && gl.drawingBufferHeight === canvas.height; });
var other = wx.createCanvas();
row('width -5', function () { other.width = -5; return other.width; });
row('height of a text', function () { other.height = 'tall'; return other.height; });
row('width 2.7', function () { other.width = 2.7; return other.width; });
// Past the engine's live contexts the oldest, the game's first, is lost.
for (var i = 0; i < 16; i++) wx.createCanvas().getContext('webgl').getError();
row('lost', function () { return gl.isContextLost(); });
row('extensions of a lost context', function () { return gl.getSupportedExtensions(); });
row('picture of a lost context', function () { return canvas.toDataURL(); });
record('done');
)JS";

// Both modes are held to one table, so they must agree with each other as well as with the
// browser's answers. Each row ends with getError, which reads the error and clears it, so a code
// belongs to its own row and can't leak into the next. With the batch on, this also means that a
// refused call must have its error known by the time its row is recorded, and not at some later
// flush.
TEST_F(WaCoreTest, CallsAGameGetsWrongAnswerAsABrowsersWebGLWithTheBatchOnAndOff) {
    // The rows stand in the order the script records them, each as name, answer and error code:
    // 1280 is INVALID_ENUM, 1281 INVALID_VALUE, 1282 INVALID_OPERATION and 37442
    // CONTEXT_LOST_WEBGL. An argument of the wrong kind throws and leaves the code at 0. An offset
    // of 2^32 cut to 32 bits would be 0, a valid draw from the 12-byte element buffer, so 1282
    // there shows that the offset isn't cut. The lost context gives its code once, and the next
    // rows read 0 again.
    const char* const expected[] = {
        "bindBuffer of a texture = threw TypeError 0",
        "binding after it = boolean:true 0",
        "useProgram of a texture = threw TypeError 0",
        "bindBuffer of a plain object = threw TypeError 0",
        "bindTexture of a number = threw TypeError 0",
        "useProgram of a text = threw TypeError 0",
        "deleteTexture of an array = threw TypeError 0",
        "linkProgram of a made program = threw TypeError 0",
        "getProgramParameter of a program child = threw TypeError 0",
        "uniform1f of a number = threw TypeError 0",
        "texture kept = boolean:true 0",
        "createShader of no type = null 1280",
        "createShader of a type as text = object:[object WebGLShader] 0",
        "getProgramInfoLog(null) = threw TypeError 0",
        "getAttribLocation(null) = threw TypeError 0",
        "getShaderParameter(null) = threw TypeError 0",
        "getAttribLocation of a texture = threw TypeError 0",
        "isBuffer(null) = boolean:false 0",
        "texture as text = string:[object WebGLTexture] 0",
        "program as text = string:[object WebGLProgram] 0",
        "drawElements at 1e15 = undefined 1282",
        "drawElements at 2^32 = undefined 1282",
        "drawElements at -2 = undefined 1281",
        "viewport past the limit = boolean:true 0",
        "clearColor out of range = [1,0,0.5,1] 0",
        "blendColor out of range = [0,0.25,1,1] 0",
        "vertexAttribPointer at 0 without a buffer = undefined 0",
        "vertexAttribPointer at 8 without a buffer = undefined 1282",
        "blendFunc colour with alpha = undefined 1282",
        "blendFunc alpha with colour = undefined 1282",
        "blendFuncSeparate colour with alpha = undefined 1282",
        "blendFuncSeparate alphas apart = undefined 0",
        "blend source after the refusals = boolean:true 0",
        "bindFramebuffer of another target = undefined 1280",
        "renderbufferStorage RGBA = undefined 1280",
        "renderbufferStorage RGBA4 = undefined 0",
        "drawing buffer = boolean:true 0",
        "width -5 = number:300 0",
        "height of a text = number:0 0",
        "width 2.7 = number:2 0",
        "lost = boolean:true 37442",
        "extensions of a lost context = null 0",
        "picture of a lost context = string:data:, 0",
    };
    // The order of the modes doesn't affect the expected rows; the loop only changes how the same
    // script's calls reach GL.
    for (const bool batching : {false, true}) {
        // Each mode needs a game of its own, since the script ends with its first context lost and
        // sixteen more created. Run again in the same game, it would not start from the state the
        // table assumes.
        startMiniGame({{"game.js", kBrowserAnswersGame}}, {}, batching);
        // A fresh list for each mode, or the first run's "done" would end the second wait before
        // any of its rows had arrived.
        Lines seen;
        // The script records "done" as its last act, so once that line is here the rows before it
        // are here too. An exception outside row() would stop the script short of it, while one
        // inside a row is caught and recorded as that row's answer.
        recordsInto(seen, [&] { return std::find(seen.begin(), seen.end(), "done") != seen.end(); });
        // row() puts " = " into each line it records, so this keeps the rows and drops "done",
        // which has no place in the table. Other lines without that text are dropped as well and
        // can't fail the test.
        std::erase_if(seen, [](const std::string& line) { return line.find(" = ") == std::string::npos; });
        // The C strings are turned into Lines so that whole lists are compared: a row too many,
        // too few or out of order fails just as a wrong answer does. A new row() in the script
        // therefore needs its line at the same place in the table.
        EXPECT_EQ(seen, Lines(std::begin(expected), std::end(expected))) << "batching " << batching;
        // Reached after a mismatch too, so a failure in the first mode doesn't leave its game
        // running under the second.
        stopMiniGame();
    }
}

}  // namespace
}  // namespace larch::playertest
