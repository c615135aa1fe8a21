// The display-list writer of the web adapter, word by word: a stand-in for the game library
// (larch.getTimer, larch.startTick, larch.error and display objects with the members the writer
// reads) and recording nr functions on larch_native in place of the renderer.
#include "tests/engine/scripts/services/services_test_support.h"

#include <bit>
#include <cstdint>
#include <initializer_list>

namespace larch::playertest {
namespace {

// handed: one entry per nrUpdate, {count, pos, words (all of them for short streams), tail}.
constexpr const char* kWriterStandIn = R"JS(
var handed = [];
var ids = [];
var nextId = 500;
larch_native.nrInit = function () { log('nrInit'); };
larch_native.nrUpdate = function (buffer) {
  var w = new Int32Array(buffer);
  handed.push({count: w[0], pos: w[1], words: w[1] <= 256 ? Array.prototype.slice.call(w, 0, w[1]) : null,
               tail: Array.prototype.slice.call(w, w[1] - 3, w[1])});
};
larch_native.nrUpdateCallbackList = function (elapsed) { log('particles ' + elapsed); };
larch_native.nrAddCustomImageData = function (data, w, h, mips, format) {
  log('custom ' + data.length + ' ' + w + 'x' + h + ' ' + mips + ' ' + format); return 77;
};
larch_native.NrNode = function (kind) { this.kind = kind; this.nativeId = ids.length ? ids.shift() : nextId++; };
larch_native.NativeFilter = function () { this.nativeId = ids.length ? ids.shift() : nextId++; };
larch_native.NativeRenderBuffer = function (w, h) { this.nativeId = 9; log('buffer ' + w + 'x' + h); };
var larch = {
  now: 1000,
  getTimer: function () { return larch.now; },
  startTick: function (f, self) { larch.tick = f; log('startTick ' + self); },
  error: function (m) { log('larch.error ' + m); }
};
this.larch = larch;
function node(id, kind) { ids.push(id); return new larch_native.NativeDisplayObject(kind || 1); }
function flush() { larch_native.updateNativeRender(); return JSON.stringify(handed.length ? handed[handed.length - 1].words : null); }
function texture(bitmapId) {
  return {bitmapData: {source: {}, $nativeBitmapData: {$id: bitmapId}}, $bitmapX: 1, $bitmapY: 2, $bitmapWidth: 3,
          $bitmapHeight: 4, $offsetX: 5, $offsetY: 6, $getTextureWidth: function () { return 7; },
          $getTextureHeight: function () { return 8; }, $sourceWidth: 9, $sourceHeight: 10, $rotated: true};
}
)JS";

// One word of an expected stream: an int as it is, a float by its bits.
struct Word {
    // The constructors are left implicit so that a braced list can mix plain ints and floats, as
    // in {101, 3, 5.0f}. The literal's type picks the encoding: 1 stays the word 1, while 1.0f
    // becomes 1065353216, so an f left off changes the expected stream.
    Word(int value) : bits(value) {}
    // An unsigned literal needs its own overload, since with int and float alone the call would be
    // ambiguous. The cast keeps the bits: 0xFF00007Fu becomes -16777089, which is how the script's
    // Int32Array shows that word.
    Word(uint32_t value) : bits(static_cast<int32_t>(value)) {}
    Word(float value) : bits(std::bit_cast<int32_t>(value)) {}
    int32_t bits;
};

// The text has to match JSON.stringify character for character, so there are no spaces and each
// word is a signed decimal. An empty list gives "[]".
std::string wordsJson(std::initializer_list<Word> words) {
    std::string text = "[";
    // The size is still 1, the bracket alone, before the first word, so the comma goes in front of
    // later words only.
    for (const Word& word : words) text += (text.size() > 1 ? "," : "") + std::to_string(word.bits);
    return text + "]";
}

// A stream of one command: the header (count 1, position) and the command's words.
std::string oneCommand(std::initializer_list<Word> command) {
    // The position counts the two header words as well. {118, 4, 1} has three words, so the result
    // is "[1,5,118,4,1]"; substr(1) drops the inner list's opening bracket. The command must not
    // be empty, or a comma would be left before the closing bracket.
    std::string text = wordsJson(command);
    return "[1," + std::to_string(command.size() + 2) + "," + text.substr(1);
}

class WriterTest : public WebServicesFixture {
protected:
    // The order matters: the script assigns its recording functions to larch_native, so that
    // object must exist before the script runs. Its ids, handed and larch variables then last for
    // the whole test, and each test starts with them fresh.
    void SetUp() override {
        WebServicesFixture::SetUp();
        startWeb();
        js(kWriterStandIn);
    }
    // flush() returns the last entry of handed even when the latest flush handed nothing over.
    // Emptying the list first makes such a flush answer "null" instead of repeating an older
    // stream.
    void handedReset() { js("handed = [];"); }
};

TEST_F(WriterTest, PublishedOnLarchNativeAndNothingHandedOverForAnEmptyStream) {
    EXPECT_EQ(js("nativeRender"), "true");
    EXPECT_EQ(js("[larch_native.nrABIVersion, larch_native.nrMinLarchVersion, larch_native.nrParticleABIVersion,"
                 " larch_native.forHitTest, typeof larch_native.NativeDisplayObject,"
                 " typeof larch_native.NativeRenderSurface].join()"),
              "5,5.2.14,1,false,function,function");
    EXPECT_EQ(js("flush()"), "null");
    // nrUpdate writes to handed and not to the log, so the log shows just the initialisation,
    // once, although two flushes have run by now.
    EXPECT_EQ(js("flush() + ' ' + take()"), "null nrInit");
}

TEST_F(WriterTest, SetXOnNode3) {
    // node(3) queues the id that the next NrNode takes as its nativeId, which is how 3 becomes the
    // command's second word. The position is 5: two header words and three command words.
    EXPECT_EQ(js("node(3).setX(5); take(); flush()"), wordsJson({1, 5, 101, 3, 5.0f}));
    // The next stream starts again after the header.
    EXPECT_EQ(js("flush(); handed.length"), "1");
    // The position is 5 again and not 8, so the earlier command is gone from the buffer. The text
    // 'yes' is written as the flag 1.
    EXPECT_EQ(js("node(4).setVisible('yes'); flush()"), oneCommand({118, 4, 1}));
}

TEST_F(WriterTest, CommandWords) {
    struct Case {
        const char* call;
        std::string words;
    };
    // Text is packed four characters to a word, lowest byte first, with a closing zero: 'ab' is
    // 0x6261, and 'abcd' fills a word and needs a second, 0. In the 151 commands the third word
    // counts the words after the fourth, so 'abcd' gives 2. The filter count is of ids written: a
    // blur with both sizes gives two, one with neither gives none. In the gradient, ratio 255
    // becomes 1.0f, and alpha 0.5 becomes 127, the low byte 0x7F under the colour. "null" marks a
    // call that writes no command.
    const Case cases[] = {
        {"n.addChildAt(8, 2)", oneCommand({3, 7, 8, 2})},
        {"n.setChildrenSortMode('decreaseY')", oneCommand({5, 7, 2})},
        {"n.setMatrix(1, 0, 0, 2, 3.5, -4)", oneCommand({125, 7, 1.0f, 0.0f, 0.0f, 2.0f, 3.5f, -4.0f})},
        {"n.setMask(-1)", oneCommand({131, 7, -1})},
        {"n.setBitmapFillMode('clip')", oneCommand({150, 7, 2})},
        {"n.setFilters([{type: 'blur', $blurX: 4, $blurY: 0, blurXFilter: {$id: 21}, blurYFilter: {$id: 22}}])",
         oneCommand({134, 7, 1, 21})},
        {"n.setFilters([{type: 'blur', $blurX: 4, $blurY: 2, blurXFilter: {$id: 21}, blurYFilter: {$id: 22}},"
         " {type: 'blur', $blurX: 0, $blurY: 0}, {type: 'glow', $id: 30}])",
         oneCommand({134, 7, 3, 21, 22, 30})},
        {"n.setFilters()", oneCommand({134, 7, 0})},
        {"n.setTextFlow([{text: 'ab'}])", oneCommand({151, 7, 3, 27, 1, 0, 0x6261})},
        {"n.setTextFlow([{text: '', style: {textColor: 255, size: 12, bold: true, italic: 'x', underline: 1,"
         " fontFamily: 'abc'}}])",
         oneCommand({151, 7, 11, 27, 1, 1, 255, -1, 12.0f, -1.0f, 1, -1, 1, 0x636261, 0})},
        {"n.setTextFieldWidth(NaN)", oneCommand({151, 7, 1, 3, -1.0f})},
        {"n.setTextAlign('center')", oneCommand({151, 7, 1, 8, 2})},
        {"n.setText('abcd')", oneCommand({151, 7, 2, 10, 0x64636261, 0})},
        {"n.setFontFamily('')", "null"},
        // Families are written as the canvas takes them: without their quotes.
        {"n.setFontFamily('\"ab\"')", oneCommand({151, 7, 1, 7, 0x6261})},
        {"n.setFontFamily(\"'a b', c\")", oneCommand({151, 7, 2, 7, 0x2C622061, 0x6320})},
        {"n.setTextFlow([{text: '', style: {fontFamily: '\"abc\"'}}])",
         oneCommand({151, 7, 11, 27, 1, 1, -1, -1, -1.0f, -1.0f, -1, -1, 0, 0x636261, 0})},
        {"n.setBeginGradientFill('radial', [0xFF0000], [0.5], [255], {a: 1, b: 0, c: 0, d: 1, tx: 2, ty: 3})",
         oneCommand({153, 7, 1, 1, 819.2f, 0.0f, 0.0f, 819.2f, 2.0f, 3.0f, 1.0f, 0xFF00007Fu})},
        {"n.setBeginFill(0x00FF00)", oneCommand({152, 7, 0x00FF00, 1.0f})},
        {"n.setLineStyle(-3)", oneCommand({155, 7, 0, 0, 1.0f})},
        {"n.setDrawArc(1, 2, 3, 4, 5, true)", oneCommand({164, 7, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 1})},
        {"n.setTexture(texture(40))",
         wordsJson({2, 18, 167, 7, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 1, 168, 7, 40})},
        {"n.setTexture(null)", oneCommand({168, 7, 0})},
        {"larch_native.NativeDisplayObject.setSourceToNativeBitmapData({$id: 6}, {$nrRenderTextureId: 12})",
         oneCommand({166, 6, 1, 12})},
        {"larch_native.NativeDisplayObject.setSourceToNativeBitmapData({$id: 6})", oneCommand({166, 6, -1})},
        {"larch_native.NativeDisplayObject.setSourceToNativeBitmapData({$id: 6}, {width: 1})", "null"},
        {"n.setCustomData({})", "null"},
        {"n.addCallBack(function () {})", "null"},
    };
    for (const Case& c : cases) {
        // Without the reset, a case expecting "null" would be given the stream of the case before
        // it.
        handedReset();
        // A new display object is made for each case, so nothing set by one call can affect the
        // next, and the queued id 7 keeps the expected words the same. Making the object writes no
        // command itself, or the "null" cases would fail.
        EXPECT_EQ(js(std::string("var n = node(7); ") + c.call + "; flush()"), c.words) << c.call;
    }
    // The bad source went to the game library's error.
    EXPECT_NE(js("take()").find("larch.error -----bitmapData source error-----"), std::string::npos);
    // The message says that the particle library is too old to play under native rendering. The
    // table can't show it, because the calls concerned leave the stream empty.
    EXPECT_TRUE(loggedContaining("粒子库版本过低，在原生渲染加速中不能播放，请升级粒子库版本"));
}

TEST_F(WriterTest, CustomFilterIsSentOnceAndItsUniformsAfterwards) {
    js("var f = {type: 'custom', $vertexSrc: 'v', $fragmentSrc: 'fr', $uniforms: {a: 2, b: [1, 2], c: {x: 1, z: 3}}};"
       "ids.push(31); larch_native.NativeDisplayObject.createFilter(f);"
       "larch_native.NativeDisplayObject.setDataToFilter(f);");
    // The first command carries the two sources and the uniform names, each name followed by a
    // space: "a b c " is 0x20622061, 0x2063. The second carries eight floats, a length before each
    // uniform's values: 1, 2 for a; 2, 1, 2 for b; 2, 1, 3 for c, whose absent y is skipped. With
    // the header that makes 2 + 7 + 11 = 20 words.
    EXPECT_EQ(js("f.$id + ' ' + flush()"),
              "31 " + wordsJson({2, 20, 174, 31, 4, 0x76, 0x7266, 0x20622061, 0x2063, 175, 31, 8, 1.0f, 2.0f,
                                 2.0f, 1.0f, 2.0f, 2.0f, 1.0f, 3.0f}));
    // The second call is silent.
    EXPECT_EQ(js("larch_native.NativeDisplayObject.setDataToFilter(f); flush()"), js("JSON.stringify(handed[0].words)"));
    // The comparison above would also pass on the old entry, since flush() repeats it; the
    // unchanged length proves that nothing new was handed over.
    EXPECT_EQ(js("handed.length"), "1");
    // Writing a uniform, or an element of an array uniform, sends it.
    EXPECT_EQ(js("f.uniforms.a = 5; flush()"), oneCommand({173, 31, 0, 1, 5.0f}));
    // Changing one element sends the whole array again, so the untouched 1 goes out along with the
    // 7.
    EXPECT_EQ(js("f.uniforms.b[1] = 7; flush()"), oneCommand({173, 31, 1, 2, 1.0f, 7.0f}));
    EXPECT_EQ(js("f.$uniforms.a + ',' + f.$uniforms.b.join() + ',' + f.uniforms.b[1]"), "5,1,7,7");
    // A text can't be written as floats, so the assignment sends nothing and the count stays at
    // three: the first stream, then one each for a and b.
    EXPECT_EQ(js("f.uniforms.c = 'text'; flush(); handed.length"), "3");
    // Other filters send their kind every time, with empty sources.
    EXPECT_EQ(js("var g = {type: 'glow', $id: 32, $uniforms: {}};"
                 "larch_native.NativeDisplayObject.setDataToFilter(g); larch_native.NativeDisplayObject.setDataToFilter(g);"
                 "flush()"),
              wordsJson({4, 20, 174, 32, 3, 0, 0, 0, 175, 32, 0, 174, 32, 3, 0, 0, 0, 175, 32, 0}));
}

TEST_F(WriterTest, AFullBufferIsHandedOverAndAnOversizedCommandSkipped) {
    // 266,666 three-word commands fill the 800,000 words exactly; the next one hands them over.
    js("var n = node(3); for (var i = 0; i < 266667; ++i) n.setX(i);");
    // There is no flush before this check, so the hand-over came from the writer itself: 2 +
    // 266,666 * 3 = 800,000 leaves no room for the last setX. The stream is longer than 256 words,
    // so its words were not kept and the tail stands for them.
    EXPECT_EQ(js("JSON.stringify([handed.length, handed[0].count, handed[0].pos, handed[0].tail])"),
              "[1,266666,800000," + wordsJson({101, 3, 266665.0f}) + "]");
    EXPECT_EQ(js("flush()"), oneCommand({101, 3, 266666.0f}));

    // A mesh larger than the whole buffer: what came before is handed over, the command is logged
    // and skipped, and the two commands after it are written.
    js("handed = []; n.setY(1); n.setDataToMesh(new Float32Array(800000), [0, 1], [0.5]);");
    // This is read before the next flush as well, so it was the oversized command that pushed
    // setY's stream out.
    EXPECT_EQ(js("JSON.stringify(handed[0].words)"), oneCommand({102, 3, 1.0f}));
    // The three arrays of setDataToMesh are separate commands, so dropping the first doesn't cost
    // the other two. Each has a count and then floats: 2 + 5 + 4 = 11 words.
    EXPECT_EQ(js("flush()"), wordsJson({2, 11, 146, 3, 2, 0.0f, 1.0f, 145, 3, 1, 0.5f}));
    EXPECT_EQ(js("handed.length"), "2");
    EXPECT_TRUE(loggedContaining("does not fit"));
}

// Covers start-up and the frame tick, then the surfaces. A surface asked for with width 0 gets a
// buffer 1 wide, and resize changes its reported size without another buffer being logged.
TEST_F(WriterTest, InitNativeRenderRunsTheModuleCallbacksAndTicks) {
    js("var self = {name: 'm'};"
       "larch_native.addModuleCallback(function () { log('first ' + this.name); }, self);"
       "larch_native.addModuleCallback(null, null);"
       "larch_native.addModuleCallback(function () { log('second'); }, null);"
       "larch_native.initNativeRender(); larch_native.initNativeRender();");
    // Native initialisation comes before the callbacks, which run in the order they were added
    // with their own this, and the tick starts last. The null callback is skipped, and the second
    // initNativeRender adds nothing to the log.
    EXPECT_EQ(js("take()"), "nrInit;first m;second;startTick null");
    EXPECT_EQ(js("larch.tick(1016)"), "false");
    // The tick passes on the time since the one before: 1016 - 1000 from the timer at start, then
    // 1050 - 1016. Both lines are here because the log was last emptied before the first tick.
    EXPECT_EQ(js("larch.tick(1050); take()"), "particles 16;particles 34");
    // Surfaces: the root has no native buffer.
    EXPECT_EQ(js("var s = new larch_native.NativeRenderSurface({}, 0, 30); var r = new larch_native.NativeRenderSurface("
                 "{}, 5, 6, true); s.resize(7, 8); [s.width, s.height, s.$nrRenderTextureId, r.$nrRenderTextureId,"
                 " r.$isRoot].join() + ' ' + take()"),
              "7,8,9,0,true buffer 1x30");
    // The kind is the argument the NrNode constructor was given, which the script's version keeps
    // for this check.
    EXPECT_EQ(js("larch_native.nrCreateArmatureDisplay().$obj.kind"), "14");
}

}  // namespace
}  // namespace larch::playertest
