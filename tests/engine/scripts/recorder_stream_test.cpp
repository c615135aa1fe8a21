// The batch recorder word for word against a fake batch sink: context selection, flushes, the
// exactly full buffer, the slot pool, operand forms, the direct path for what cannot be recorded
// as it is, and the mini-game flavour's switches.
#include "engine/gl/webgl/bindings/webgl_bindings.h"
#include "tests/engine/scripts/recorder_test_support.h"
#include "tests/support/script_fixture.h"

#include <cmath>
#include <limits>
#include <string>

namespace larch::recordertest {
namespace {

// A fake GLBatch (with the real class's command table) keeping every flushed buffer as a word list, fake context prototypes whose own
// methods record their direct calls, and two WebGL contexts and one canvas 2D context on them.
constexpr const char* kStreamPrelude = R"JS(
var flushes = [], calls = [], logs = [], refills = 0, nextSlot = 1;
console = { error: function (t) { logs.push('E:' + t); }, warn: function (t) { logs.push('W:' + t); },
            log: function (t) { logs.push('L:' + t); } };
var fakeBatch = {
  nativeFlushCmd: function (buffer, count) { flushes.push(Array.prototype.slice.call(new Uint32Array(buffer, 0, count))); },
  nativeCreateBatchObj: function (n) {
    refills++;
    var list = [];
    for (var i = 0; i < n; i++) { list.push({ slot: nextSlot }, nextSlot); nextSlot++; }
    return list;
  },
  getContextBatchId: function (context, isWebGL) { return context.fakeId; },
  bindBuffer: function (id, target, object) { calls.push('batch.bindBuffer ' + id + ' ' + target + ' ' + (object ? object.slot : object)); },
  getProgramParameter: function (object, pname) { calls.push('batch.getProgramParameter ' + object.slot + ' ' + pname); return 1; },
  // A location whose name is its id, written as that id.
  getUniformLocation: function (object, name) { var id = Number(name); return { batchId: id, toString: function () { return name; } }; }
};
function direct(proto, names) {
  names.forEach(function (name) {
    proto[name] = function () { calls.push(name + '(' + Array.prototype.slice.call(arguments).map(String).join(',') + ')'); return name; };
  });
}
var glProto = {}, canvasProto = {};
direct(glProto, ['bufferData', 'bufferSubData', 'texImage2D', 'texSubImage2D', 'uniform4fv', 'uniformMatrix2fv',
                 'vertexAttrib2fv', 'getError', 'readPixels']);
direct(canvasProto, ['fillText', 'nativeSetFillStyle', 'nativeGetImageData', 'putImageData']);
// The create forms ask the engine's context whether it is lost; these never are.
glProto.isContextLost = function () { return false; };
var R = requireModule('shared/gl_batch_recorder');
function makeRecorder(flavour, adapterPutImageData) {
  var r = R.create({ batch: fakeBatch, commands: GLBatch.commandTable(), flavour: flavour,
                     adapterPutImageData: adapterPutImageData });
  var g = {}, c = {};
  for (var k in glProto) g[k] = glProto[k];
  for (var k2 in canvasProto) c[k2] = canvasProto[k2];
  r.installWebGL(g);
  r.installCanvas2D(c);
  var a = r.recordedContext({ fakeId: 1 }, g, true), b = r.recordedContext({ fakeId: 2 }, g, true);
  var d = r.recordedContext({ fakeId: 5 }, c, false);
  return { r: r, a: a, b: b, d: d };
}
var web = makeRecorder('web'), a = web.a, b = web.b, d = web.d;
function words(i) { return JSON.stringify(flushes[i]); }
// Uniform locations as the page gets them: asked of a program, which flushes.
function locations(context, program) {
  var found = {};
  for (var i = 2; i < arguments.length; i++) found[arguments[i]] = context.getUniformLocation(program, String(arguments[i]));
  web.r.flush(); flushes = []; calls = [];
  return found;
}
)JS";

class RecorderStreamTest : public testing::ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        start();
        webglbinding::registerGLBatchClasses(ctx(), JSContextGetGlobalObject(ctx()));
        eval(moduleLoader({"shared/utf8", "shared/gl_batch_recorder"}));
        eval(kStreamPrelude);
        ASSERT_EQ(evalString("typeof web.r.flush"), "function");
    }
    // Flushes the web recorder and answers the last flushed buffer.
    std::string flushed() { return evalString("web.r.flush(); words(flushes.length - 1)"); }
    std::string js(const std::string& source) { return evalString(source); }
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(RecorderStreamTest, AlternatingContextsSelectAtEverySwitchOnly) {
    js("a.clear(1); a.clear(2); b.clear(3); a.clear(4); a.viewport(0, 0, 8, 8);");
    EXPECT_EQ(flushed(), wordsJson({4001, 1, 12, 1, 12, 2, 4001, 2, 12, 3, 4001, 1, 12, 4, 89, 0, 0, 8, 8}));
}

TEST_F(RecorderStreamTest, TheFirstCommandAfterAFlushSelectsAgain) {
    js("a.clear(1); web.r.flush(); a.clear(2);");
    EXPECT_EQ(js("words(0)"), wordsJson({4001, 1, 12, 1}));
    EXPECT_EQ(flushed(), wordsJson({4001, 1, 12, 2}));
    // A flush with nothing recorded still hands the buffer over, with the count 0.
    EXPECT_EQ(flushed(), "[]");
}

TEST_F(RecorderStreamTest, ABufferFillsExactlyAndTheNextCommandStartsTheNextOneWithoutSelecting) {
    // 2 + 2 × 39999 words: exactly full, nothing handed over yet.
    js("for (var i = 0; i < 39999; i++) a.clear(i);");
    EXPECT_EQ(js("flushes.length"), "0");
    EXPECT_EQ(js("web.r.position"), "80000");
    js("a.clear(7);");
    EXPECT_EQ(js("flushes.length + ' ' + flushes[0].length + ' ' + flushes[0].slice(-2)"), "1 80000 12,39998");
    EXPECT_EQ(flushed(), wordsJson({12, 7}));
}

TEST_F(RecorderStreamTest, ACommandThatDoesNotFitAfterItsSelectionGoesAloneIntoTheNextBuffer) {
    // 79999 words: the 4001 of b fits, its 3-word command does not.
    js("for (var i = 0; i < 39998; i++) a.clear(i);");
    ASSERT_EQ(js("web.r.position"), "79998");
    js("b.drawArrays(4, 0, 3);");
    EXPECT_EQ(js("flushes[0].length + ' ' + flushes[0].slice(-2)"), "80000 4001,2");
    EXPECT_EQ(flushed(), wordsJson({33, 4, 0, 3}));
}

TEST_F(RecorderStreamTest, HandlesComeFromThePoolRefilledFiftyAtATime) {
    js("var t1 = a.createTexture(), t2 = a.createTexture();");
    EXPECT_EQ(js("refills"), "1");
    EXPECT_EQ(js("t1.batchId + ' ' + t2.batchId + ' ' + t1.batchObject.slot"), "50 49 50");
    js("for (var i = 0; i < 48; i++) a.createBuffer();");
    EXPECT_EQ(js("refills"), "1");
    js("var s = a.createShader(0x8B31);");
    EXPECT_EQ(js("refills + ' ' + s.batchId"), "2 100");
    js("web.r.flush();");
    EXPECT_EQ(js("flushes[0].slice(0, 6).join(',') + ' ' + flushes[0].slice(-3).join(',')"), "4001,1,95,50,95,49 94,100,35633");
}

TEST_F(RecorderStreamTest, OperandFormsOfTheWebGLCommands) {
    js("var p = a.createProgram(), at = locations(a, p, 7, 3);"
       "a.uniform2fv(at[7], [1, 'x']); a.vertexAttrib3fv(0, new Float32Array([1, 2, 3]));"
       "a.deleteTexture(null); a.colorMask(true, 0, 'x', null); a.scissor(1, 2, undefined, '4'); a.useProgram(p);"
       "a.uniform1i(at[3], -1); a.bindAttribLocation(p, 2, 'pos');");
    EXPECT_EQ(flushed(), wordsJson(Words{4001, 1, 64, 7, 1.0f, 0.0f, 85, 0, 1.0f, 2.0f, 3.0f, 26, 0, 16, 1, 0, 1, 0,
                                         50, 1, 2, 0, 4, 78, 50, 61, 3, 0xFFFFFFFFu, 98, 50, 2} +
                                   stringWords("pos")));
}

TEST_F(RecorderStreamTest, OperandFormsOfTheCanvasCommands) {
    js("d.nativeSetLineWidth(2.5); d.fillText('ab', 10, 20); d.nativeArc(1, 2, 3, 0, 1, true);"
       "d.nativeDrawImage({ nativeId: 42 }, 1, 2); d.nativeDrawImage({ nativeId: 42 }, 1, 2, 3, 4, 5, 6);"
       "d.nativeSetFillStyle(0xFF0000FF); d.clearRect(1.9, 2, 3, 4); d.fillText('h\\u00e9llo', 1, 2);");
    EXPECT_EQ(flushed(), wordsJson(Words{4001, 5, 3030, 2, 3039, 10.0f, 20.0f} + stringWords("ab") +
                                   Words{3020, 1.0f, 2.0f, 3.0f, 0.0f, 1.0f, 1, 3027, 3, 42, 1.0f, 2.0f, 3029,
                                         0xFF0000FFu, 3034, 1, 2, 3, 4, 3039, 1.0f, 2.0f} +
                                   stringWords("h\xC3\xA9llo")));
}

// A lone surrogate goes as U+FFFD, so the native side never reads ill-formed UTF-8.
TEST_F(RecorderStreamTest, TextsEncodeAsUtf8UpToTheirFirstNul) {
    js("d.nativeSetFontPath('\\ud83d\\ude00|\\ud83d|\\u0000tail');");
    EXPECT_EQ(flushed(), wordsJson(Words{4001, 5, 3022} + stringWords("\xF0\x9F\x98\x80|\xEF\xBF\xBD|")));
}

TEST_F(RecorderStreamTest, ACommandLargerThanTheWholeBufferTakesTheDirectPath) {
    js("a.clear(1); var huge = new Array(400001).join('x'); d.fillText(huge, 3, 4); a.clear(2);");
    // What was recorded before runs first; the huge text never enters a buffer.
    EXPECT_EQ(js("words(0)"), wordsJson({4001, 1, 12, 1, 4001, 5}));
    EXPECT_EQ(js("calls.length + ' ' + calls[0].length"), "1 400014");
    EXPECT_EQ(js("calls[0].slice(0, 10) + calls[0].slice(-5)"), "fillText(x,3,4)");
    EXPECT_EQ(flushed(), wordsJson({4001, 1, 12, 2}));
}

// The direct methods take several vectors and refuse short arrays as WebGL does.
TEST_F(RecorderStreamTest, ArraysOfOtherThanOneVectorFlushAndGoDirect) {
    js("var at = locations(a, a.createProgram(), 3, 4);"
       "a.clear(1); a.uniform4fv(at[3], [1, 2, 3, 4, 5, 6, 7, 8]); a.uniformMatrix2fv(at[4], false, new Float32Array(8));"
       "a.vertexAttrib2fv(1, [1, 2, 3, 4]); a.uniform4fv(at[3], []); a.uniformMatrix2fv(at[4], false, [1, 2, 3]);"
       "a.vertexAttrib2fv(1, [1]); a.uniform4fv(at[3], [1, 2, 3, 4]);");
    EXPECT_EQ(js("words(0)"), wordsJson({4001, 1, 12, 1}));
    EXPECT_EQ(js("calls.join(' ')"),
              "uniform4fv(3,1,2,3,4,5,6,7,8) uniformMatrix2fv(4,false,0,0,0,0,0,0,0,0) vertexAttrib2fv(1,1,2,3,4) "
              "uniform4fv(3,) uniformMatrix2fv(4,false,1,2,3) vertexAttrib2fv(1,1)");
    EXPECT_EQ(flushed(), wordsJson({4001, 1, 72, 3, 1.0f, 2.0f, 3.0f, 4.0f}));
}

TEST_F(RecorderStreamTest, BufferUploadsFlushAfterADrawOrCreationAndBindAtOnceOtherwise) {
    js("var buf = a.createBuffer(); a.bindBuffer(0x8892, buf); a.bufferData(0x8892, 16, 0x88E4);");
    EXPECT_EQ(js("words(0) + ' ' + calls.join(' ')"), wordsJson({4001, 1, 90, 50, 3, 0x8892, 50}) + " bufferData(34962,16,35044)");
    js("calls = []; a.bindBuffer(0x8892, buf); a.bufferSubData(0x8892, 0, 8);");
    EXPECT_EQ(js("flushes.length + ' ' + calls.join(' ')"), "1 batch.bindBuffer 1 34962 50 bufferSubData(34962,0,8)");
    js("calls = []; a.drawArrays(4, 0, 3); a.bufferData(0x8893, 4, 0x88E4);");
    EXPECT_EQ(js("flushes.length + ' ' + calls.join(' ')"), "2 bufferData(34963,4,35044)");
    // Nothing recorded as bound there (a buffer deleted since may still be bound in GL until its
    // command runs): what is recorded runs first, and the upload finds GL's own binding.
    js("calls = []; a.bufferData(0x8893, 4, 0x88E4);");
    EXPECT_EQ(js("flushes.length + ' ' + calls.join(' ')"), "3 bufferData(34963,4,35044)");
}

TEST_F(RecorderStreamTest, QuestionsFlushAndAskTheBatchOrTheContext) {
    // No program is no argument: a TypeError, as a browser throws, before anything is asked.
    js("var p = a.createProgram(); var answer = a.getProgramParameter(p, 0x8B82), none;"
       "try { a.getProgramParameter(null, 1); } catch (x) { none = x.name; }"
       "var e = a.getError();");
    EXPECT_EQ(js("answer + ' ' + none + ' ' + e + ' ' + calls.join(' ')"),
              "1 TypeError getError batch.getProgramParameter 50 35714 getError()");
    EXPECT_EQ(js("flushes.length + ' ' + words(0)"), "2 " + wordsJson({4001, 1, 92, 50}));
}

TEST_F(RecorderStreamTest, ImageArgumentsOfTexImage2D) {
    js("var canvasCopies = [];"
       "var canvas = { copyTexImage2DToCurrentTexture: function () { canvasCopies.push([].join.call(arguments)); return false; } };"
       "a.texImage2D(3553, 0, 6408, 6408, 5121, { nativeImage: { nativeId: 77 } });"
       "a.texImage2D(3553, 0, 6408, 6408, 5121, canvas);"
       "a.texImage2D(1, 2, 3, 4, 5, 6, 7);"
       "a.texSubImage2D(3553, 0, 1, 2, 6408, 5121, { nativeImage: { nativeId: 78 } });");
    EXPECT_EQ(js("canvasCopies.join(' ') + ' ' + calls.join(' ') + ' ' + logs.join(' ')"),
              "3553,0,6408,5121 texImage2D(3553,0,6408,6408,5121,null) E:texImage2D numargs = 7");
    EXPECT_EQ(js("words(0)"), wordsJson({4001, 1, 96, 3553, 0, 6408, 6408, 5121, 77}));
    EXPECT_EQ(flushed(), wordsJson({4001, 1, 97, 3553, 0, 1, 2, 6408, 5121, 78}));
}

// The differences the mini-game adapter's recorder has, each a named switch of one recorder.
TEST_F(RecorderStreamTest, TheMiniGameFlavourSwitches) {
    js("var adapterRuns = 0; var mini = makeRecorder('minigame', function () { adapterRuns++; });"
       "var thrown = ''; try { mini.a.deleteTexture(null); } catch (e) { thrown = e.constructor.name; }"
       "mini.a.scissor(1, 2, '4', NaN); mini.d.nativeSetFillStyle(1, 2, 3); mini.d.putImageData({}, 0, 0);"
       "mini.a.texImage2D(3553, 0, 6408, 6408, 5121, { copyTexImage2DToCurrentTexture: function () { return false; } });"
       "mini.r.flush();");
    EXPECT_EQ(js("(thrown || 'none') + ' ' + adapterRuns + ' ' + calls.join(' ')"),
              "none 1 texImage2D(3553,0,6408,6408,5121,null)");
    // A mini-game's contexts read their batch ids as `nid`, which a walk over their members does
    // not meet and the game cannot change; a page's contexts, as a browser's, have none.
    EXPECT_EQ(js("mini.a.nid = 9; [mini.a.nid, mini.b.nid, Object.keys(mini.a).indexOf('nid'), typeof a.nid].join()"),
              "1,2,-1,undefined");
    // putImageData flushed what came before, deleteTexture(null)'s slot 0 among it; the canvas
    // fallback flushed its selection before the direct upload, as the web flavour's does.
    EXPECT_EQ(js("flushes.length + ' ' + words(0) + ' ' + words(1)"),
              "3 " + wordsJson({4001, 1, 26, 0, 50, 1, 2, 4, 0}) + " " + wordsJson({4001, 1}));

    // The web flavour: sizes convert alike, other fill-style counts go native and the prototype's
    // putImageData runs.
    js("flushes = []; calls = []; a.deleteTexture(null); a.scissor(1, 2, '4', NaN); d.nativeSetFillStyle(1, 2, 3);"
       "d.putImageData({}, 0, 0);");
    EXPECT_EQ(js("calls.join(' ')"), "nativeSetFillStyle(1,2,3) putImageData([object Object],0,0)");
    EXPECT_EQ(js("words(0)"), wordsJson({4001, 1, 26, 0, 50, 1, 2, 4, 0, 4001, 5}));
}

}  // namespace
}  // namespace larch::recordertest
