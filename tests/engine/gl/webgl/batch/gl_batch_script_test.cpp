// The GL batch from script: new GLBatch, slots and context ids handed out, a scene recorded into
// a word buffer and flushed, compared in pixels with the same scene drawn by direct calls.
#include "tests/engine/gl/webgl/bindings/webgl_binding_fixture.h"

#include "engine/gl/webgl/batch/gl_batch.h"

#include <string>

// Exported by JavaScriptCore but not declared in its headers: a full collection now.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace larch {
namespace {

// Every test evaluates one shared script that sets up a direct and a batched context, a batch with
// eight reserved slots, and two api objects with matching methods that scene() can drive. The
// direct api calls the context at once, while the batched one mostly appends words to a shared
// buffer, which flush() hands over before resetting the write position. Order matters on the
// batched side: the context id is written first, and a slot's create command is flushed before its
// object goes to an immediate call such as shaderSource. C++ then reads back script values, pixels
// and the native count of live slots.
class GLBatchScriptTest : public webgltest::WebGLScriptTest {};

// Two 32 x 32 contexts; `scene(api)` draws with either a direct api over `direct` or a recording
// one over `batched` (a minimal recorder: words through a Uint32Array and a Float32Array over one
// ArrayBuffer, strings through a Uint8Array).
constexpr const char* kGLBatchScript = R"JS(
var N = larch_native;
function makeContext() {
  var g = N.WebGLRenderingContext.create(false);
  g.setCanvasWidth(32); g.setCanvasHeight(32); g.viewport(0, 0, 32, 32);
  return g;
}
var direct = makeContext(), batched = makeContext();
var batch = new N.GLBatch();
var handed = batch.nativeCreateBatchObj(8);
var contextId = batch.getContextBatchId(batched, true);

var words = new ArrayBuffer(4096 * 4), u32 = new Uint32Array(words), f32 = new Float32Array(words);
var i32 = new Int32Array(words), u8 = new Uint8Array(words), n = 0, flushes = 0;
function put() { for (var i = 0; i < arguments.length; i++) u32[n++] = arguments[i]; }
function putFloats() { for (var i = 0; i < arguments.length; i++) f32[n++] = arguments[i]; }
function putText(s) {
  var at = n * 4, words = (s.length >> 2) + 1;
  for (var i = 0; i < words * 4; i++) u8[at + i] = i < s.length ? s.charCodeAt(i) : 0;
  n += words;
}
function flush() { batch.nativeFlushCmd(flushes++ % 2 ? i32 : words, n); n = 0; }
var pool = 0;
function slot() { var s = { object: handed[2 * pool], id: handed[2 * pool + 1] }; pool++; return s; }

var directApi = {
  gl: direct,
  createShader: function (type) { return direct.createShader(type); },
  shaderSource: function (s, text) { direct.shaderSource(s, text); direct.compileShader(s); },
  createProgram: function () { return direct.createProgram(); },
  link: function (p, vs, fs) {
    direct.attachShader(p, vs); direct.attachShader(p, fs);
    direct.bindAttribLocation(p, 0, 'a_position'); direct.linkProgram(p); direct.useProgram(p);
    return direct.getProgramParameter(p, 0x8B82);
  },
  uniformLocation: function (p, name) { return direct.getUniformLocation(p, name); },
  arrayBuffer: function (data) { var b = direct.createBuffer(); direct.bindBuffer(0x8892, b); direct.bufferData(0x8892, data, 0x88E4); return b; },
  attribute: function () { direct.enableVertexAttribArray(0); direct.vertexAttribPointer(0, 2, 0x1406, false, 8, 0); },
  clear: function (r, g, b, a) { direct.clearColor(r, g, b, a); direct.clear(0x4000); },
  blend: function (on) { if (on) { direct.enable(0x0BE2); direct.blendFunc(0x0302, 0x0303); } else direct.disable(0x0BE2); },
  quad: function (where, box, colour) { direct.uniform4f(where.box, box[0], box[1], box[2], box[3]); direct.uniform4fv(where.colour, colour); direct.drawArrays(5, 0, 4); },
  end: function () {}
};

var batchedApi = {
  gl: batched,
  createShader: function (type) { var s = slot(); put(94, s.id, type); return s; },
  shaderSource: function (s, text) { flush(); batch.shaderSource(s.object, text); put(17, s.id); },
  createProgram: function () { var s = slot(); put(92, s.id); return s; },
  link: function (p, vs, fs) {
    put(2, p.id, vs.id, 2, p.id, fs.id, 98, p.id, 0); putText('a_position'); put(45, p.id, 78, p.id);
    flush();
    return batch.getProgramParameter(p.object, 0x8B82);
  },
  uniformLocation: function (p, name) { return batch.getUniformLocation(p.object, name); },
  arrayBuffer: function (data) {
    var s = slot(); put(90, s.id); flush();
    batch.bindBuffer(contextId, 0x8892, s.object); batched.bufferData(0x8892, data, 0x88E4);
    return s;
  },
  attribute: function () { put(36, 0, 88, 0, 2, 0x1406, 0, 8, 0); },
  clear: function (r, g, b, a) { put(13); putFloats(r, g, b, a); put(12, 0x4000); },
  blend: function (on) { if (on) put(35, 0x0BE2, 10, 0x0302, 0x0303); else put(31, 0x0BE2); },
  quad: function (where, box, colour) {
    put(71, where.box.batchId); putFloats(box[0], box[1], box[2], box[3]);
    put(72, where.colour.batchId); putFloats(colour[0], colour[1], colour[2], colour[3]);
    put(33, 5, 0, 4);
  },
  end: function () { flush(); }
};

function scene(api) {
  if (api === batchedApi) put(4001, contextId);
  var vs = api.createShader(0x8B31), fs = api.createShader(0x8B30);
  api.shaderSource(vs, 'attribute vec2 a_position; uniform vec4 u_box;' +
    'void main() { gl_Position = vec4(u_box.xy + a_position * u_box.zw, 0.0, 1.0); }');
  api.shaderSource(fs, 'precision mediump float; uniform vec4 u_colour; void main() { gl_FragColor = u_colour; }');
  var program = api.createProgram();
  var linked = api.link(program, vs, fs);
  var where = { box: api.uniformLocation(program, 'u_box'), colour: api.uniformLocation(program, 'u_colour') };
  api.arrayBuffer(new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]));
  api.attribute();
  api.clear(0.2, 0.4, 0.6, 1);
  for (var k = 0; k < 40; k++)
    api.quad(where, [(k % 8) * 0.25 - 1, ((k / 8) | 0) * 0.4 - 1, 0.2, 0.3], new Float32Array([k / 40, 1 - k / 40, 0.5, 1]));
  api.blend(true);
  api.quad(where, [-0.5, -0.5, 1, 1], new Float32Array([1, 1, 1, 0.5]));
  api.blend(false);
  api.end();
  return linked;
}

// The first byte at which two pictures differ, or -1.
function firstDifference(a, b) {
  if (a.length !== b.length) return 0;
  for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return i;
  return -1;
}
function bytes(g) {
  var out = new Uint8Array(32 * 32 * 4);
  g.readPixels(0, 0, 32, 32, 0x1908, 0x1401, out);
  return out;
}
function pixels(g) {
  var out = new Uint8Array(32 * 32 * 4);
  g.readPixels(0, 0, 32, 32, 0x1908, 0x1401, out);
  return Array.prototype.join.call(out, ',');
}
)JS";

// The scene takes four of the eight reserved slots: two shaders, a program and a buffer. Both
// contexts have the same size and viewport, so the pictures can be compared byte for byte.
TEST_F(GLBatchScriptTest, ARecordedSceneDrawsTheSamePixelsAsDirectCalls) {
    startScript();
    eval(kGLBatchScript);
    // An exception in the script only leaves undefined and a log entry, so a failed setup has to
    // stop the test here, before its globals are used.
    ASSERT_FALSE(loggedTag("ERROR")) << (log.empty() ? "" : log.back());
    EXPECT_TRUE(evalBool("batch instanceof N.GLBatch"));
    // Each slot takes two entries, the object and then its id, so eight slots give sixteen entries
    // and the last pair is handed[14] and handed[15].
    EXPECT_EQ(evalNumber("handed.length"), 16);
    EXPECT_TRUE(evalBool("handed[0] instanceof N.BatchObject && handed[1] === 1 && handed[15] === 8"));
    EXPECT_GT(evalNumber("contextId"), 0);

    // scene() returns the link status, so a shader or program that fails to build shows here and
    // not first as a difference in pixels.
    EXPECT_TRUE(evalBool("scene(directApi)"));
    EXPECT_TRUE(evalBool("scene(batchedApi)"));
    // The scene flushes five times: before each of the two shader sources, after linking, before
    // the buffer upload and at the end. Even flushes pass the ArrayBuffer and odd ones the
    // Int32Array, so both kinds of argument are used.
    EXPECT_GE(evalNumber("flushes"), 4);
    EXPECT_FALSE(loggedTag("ERROR")) << (log.empty() ? "" : log.back());
    EXPECT_EQ(evalNumber("batched.getError()"), 0);
    // On failure the number printed is a byte index: divided by 4 it gives the pixel, counted from
    // the bottom left in rows of 32. Byte 132, for example, is pixel 33, the second one of the
    // second row.
    EXPECT_EQ(evalNumber("firstDifference(bytes(direct), bytes(batched))"), -1);
    // Two empty pictures would also be equal, so the direct one is searched for known colours. The
    // clear values 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153.
    const std::string direct = evalString("pixels(direct)");
    // The picture has the clear colour and the first quad's colour in its corner.
    EXPECT_NE(direct.find("51,102,153,255"), std::string::npos);
    // Quad 0 starts at (-1, -1) and has the colour (0, 1, 0.5, 1); 0.5 * 255 = 127.5 is stored as
    // 128. The blended quad covers only -0.5 to 0.5, so it leaves this corner alone. The expected
    // text is 13 characters long.
    EXPECT_EQ(direct.substr(0, 13), "0,255,128,255");
}

TEST_F(GLBatchScriptTest, TheClassesAndTheirMembersRefuseWhatIsNotTheirs) {
    startScript();
    eval(kGLBatchScript);
    // BatchObject is not constructible; GLBatch members on another object do nothing.
    EXPECT_EQ(evalString("try { new N.BatchObject(); 'made' } catch (e) { String(e) }"),
              "TypeError: function is not a constructor");
    EXPECT_EQ(evalString("['nativeFlushCmd', 'nativeCreateBatchObj', 'getContextBatchId', 'bindBuffer', 'shaderSource']"
                         ".map(function (m) { return typeof batch[m]; }).join()"),
              "function,function,function,function,function");
    // A throw would turn the whole expression into undefined, which reads as false, so the call on
    // a foreign object also has to return quietly.
    EXPECT_TRUE(evalBool("batch.nativeFlushCmd.call({}, u32, 1) === undefined"));
    // A context id for anything but a WebGL context is 0; a flush without words runs nothing.
    EXPECT_EQ(evalNumber("batch.getContextBatchId({}, true) + batch.getContextBatchId(handed[0], true)"), 0);
    // A string holds no words whatever count comes with it, and leaving out both arguments is
    // accepted too.
    EXPECT_TRUE(evalBool("batch.nativeFlushCmd('words', 10) === undefined && batch.nativeFlushCmd() === undefined"));
    // A view at an odd offset is read all the same.
    eval("var odd = new Uint8Array(new ArrayBuffer(17), 1, 16);"
         "var ids = new Uint32Array([4001, contextId, 12, 0x4000]);"
         "batched.clearColor(0, 1, 0, 1);"
         "odd.set(new Uint8Array(ids.buffer));"
         "batch.nativeFlushCmd(odd, 4);");
    // The four words select the batched context and clear its colour buffer with the green set by
    // a direct call just before. They start at byte 1 of a 17-byte buffer, so the first pixel is
    // green only if the misaligned words were read correctly.
    EXPECT_EQ(evalString("pixels(batched).slice(0, 11)"), "0,255,0,255");
    // Getters answer what a wrong kind of object gives.
    eval("var buf = slot(); put(4001, contextId, 90, buf.id); flush();");
    // Command 90 has made a buffer in this slot, so each getter down to getUniform meets a live
    // object of the wrong kind.
    EXPECT_FALSE(evalBool("batch.isTexture(buf.object)"));
    EXPECT_EQ(evalNumber("batch.getAttribLocation(buf.object, 'x')"), -1);
    EXPECT_TRUE(evalBool("batch.getShaderSource(buf.object) === null"));
    // JSON.stringify turns null into the text null but leaves undefined as undefined, so the
    // string tells the two apart.
    EXPECT_EQ(evalString("JSON.stringify(batch.getActiveAttrib(buf.object, 0))"), "null");
    EXPECT_TRUE(evalBool("batch.getUniform(buf.object, 0) === null"));
    EXPECT_FALSE(loggedTag("ERROR")) << (log.empty() ? "" : log.back());
    // A count below 1 reserves nothing.
    EXPECT_EQ(evalNumber("batch.nativeCreateBatchObj(-1).length"), 0);
}

TEST_F(GLBatchScriptTest, SlotsLeaveTheTableWhenTheirWrappersAreCollected) {
    startScript();
    eval(kGLBatchScript);
    // The raw pointer stays usable through the collections because the script global `batch` keeps
    // its wrapper reachable.
    GLBatch* native = jsc::nativeObjectOf<GLBatch>(ctx(), eval("batch"));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->liveObjects(), 8u);
    // Only the length leaves the function, so no script variable refers to the 300 new objects
    // afterwards.
    eval("(function () { var more = batch.nativeCreateBatchObj(300); return more.length; })()");
    EXPECT_EQ(native->liveObjects(), 308u);
    // This comes before the collections, since a wrapper still held as recent would count as
    // reachable and keep its slot.
    ScriptObject::releaseRecentWrappers();
    for (int collection = 0; collection < 3; ++collection) JSSynchronousGarbageCollectForDebugging(ctx());
    // The slots still named by `handed` stay; the dropped ones are gone (conservative stack
    // scanning may keep a few).
    EXPECT_GE(native->liveObjects(), 8u);
    // Of the 308 slots at most 39 may be left: the 8 in `handed` and up to 31 stragglers, so at
    // least 269 must have gone.
    EXPECT_LT(native->liveObjects(), 40u);
    // The last reserved object still works after the collections, and the batch can still hand out
    // slots: one slot gives two entries.
    EXPECT_TRUE(evalBool("handed[14] instanceof N.BatchObject && batch.nativeCreateBatchObj(1).length === 2"));
}

}  // namespace
}  // namespace larch
