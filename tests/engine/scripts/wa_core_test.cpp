// The mini-game adapter as the player runs it in runtime mode 1: game.js and its modules from the
// game's package, the host channel answered by a test host on the external interface, the
// globals driven by the engine's frames, and the GL batch stream seen from a plugin.
#include "tests/engine/scripts/wa_core_fixture.h"

#include "tests/engine/scripts/recorder_test_support.h"
#include "tests/support/async_barrier.h"

#include "engine/core/base64.h"
#include "engine/gl/image_codec.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

TEST_F(WaCoreTest, ModuleIdsResolveFromTheRequirerAndCyclesSeePartialExports) {
    startMiniGame({
        {"game.js", "var m = require('js/main');"
                    "record('main ' + m.b + ' ' + m.c);"
                    "record('up ' + require('../../x').v + ' ' + (require('x.js') === require('/x')));"
                    "record('cycle ' + require('./cyc_a').seen);"
                    "record('missing ' + JSON.stringify(require('nope')));"},
        {"js/main.js", "exports.b = require('./a/../b.js').name; exports.c = require('/c').name;"},
        {"js/b.js", "exports.name = 'js/b';"},
        {"c.js", "exports.name = 'c';"},
        {"x.js", "module.exports = { v: 'x' };"},
        {"cyc_a.js", "exports.early = 'partial'; exports.seen = require('cyc_b').sawA;"},
        {"cyc_b.js", "exports.sawA = require('cyc_a').early;"},
    });
    EXPECT_EQ(records(), (Lines{"launch", "main js/b c", "up x true", "cycle partial", "missing {}", "onResume"}));
    EXPECT_NE(loggedStartingWith("JS:ERROR:module \"nope.js\" is not defined"), "") << "missing module not logged";
}

TEST_F(WaCoreTest, AModuleThatThrowsReachesItsRequirerAndStaysAsFarAsItGot) {
    startMiniGame({{"game.js", "try { require('broken'); } catch (e) { record('caught ' + e.message); }"
                               "record('again ' + require('broken').before);"},
                   {"broken.js", "exports.before = 'set'; throw new Error('inside');"}});
    EXPECT_EQ(records(), (Lines{"launch", "caught inside", "again set", "onResume"}));
}

TEST_F(WaCoreTest, GameCodeFindsNoLarchNativeAReadOnlyWxAndLockedEvaluation) {
    startMiniGame({{"game.js",
                    "record([typeof larch_native, typeof wx.customPromise, typeof wx.onCustomEvent].join());"
                    "var made = wx.createCanvas; wx.createCanvas = 1;"
                    "record('kept ' + (wx.createCanvas === made));"
                    "wx.env = 1; record('env ' + wx.env.USER_DATA_PATH);"
                    "record('globals ' + (GameGlobal === this) + ' ' + (typeof wx.cloud.init) + ' ' +"
                    " (wx.cloud.database() === undefined));"
                    "record('eval ' + (eval === null) + ' ' + JSON.stringify(Function('return this')()) + ' ' +"
                    " (Function('return this')() === Function('a', 'return this')()) + ' ' +"
                    " typeof Function('return 1') + ' ' + ((function () {}).constructor === Function));"}});
    EXPECT_EQ(records(), (Lines{"launch", "undefined,undefined,undefined", "kept true", "env user://user",
                                "globals true function true", "eval true {} true undefined true", "onResume"}));
    EXPECT_NE(loggedStartingWith("JS:ERROR:try to set readonly createCanvas"), "");
}

TEST_F(WaCoreTest, GlobalEventsReachListenersAndAnIdGetsTheirResultsBack) {
    startMiniGame({{"game.js", "wx.onWindowResize(function (d) { record('first ' + JSON.stringify(d)); return 1; });"
                               "wx.onWindowResize(function () { throw new Error('second'); });"}});
    take();
    hostSends("RTGlobalEvent", "{\"cmd\":\"windowResize\",\"id\":7,\"data\":{\"w\":3}}");
    EXPECT_EQ(records(), (Lines{"first {\"w\":3}"}));
    EXPECT_EQ(takeHost(), (Lines{"RTGlobalCallback {\"cmd\":\"windowResize\",\"id\":7,\"ret\":[1,null]}"}));

    // Without an id nothing is answered; unknown names and ids are ignored.
    hostSends("RTGlobalEvent", "{\"cmd\":\"windowResize\",\"data\":2}");
    hostSends("SomethingElse", "{\"cmd\":\"windowResize\"}");
    hostSends("RTObjMsg", "{\"obj\":99,\"cmd\":\"success\"}");
    EXPECT_EQ(records(), (Lines{"first 2"}));
    EXPECT_EQ(takeHost(), Lines{});
}

TEST_F(WaCoreTest, APluginsHostRequestIsAnsweredOnceAndItsProxyDestroyed) {
    startMiniGame({{"game.js", "record('game ' + typeof wx.customPromise);"}},
                  "wx.customPromise('pay', { amount: 3, success: function (d) { record('paid ' + JSON.stringify(d)); },"
                  " complete: function (d) { record('complete ' + d.ok); } });"
                  "wx.onCustomEvent('note', function (d) { record('note ' + d); });");
    EXPECT_EQ(records(), (Lines{"launch", "game undefined", "onResume"}));
    loop.runUntilIdle();
    EXPECT_EQ(takeHost(), (Lines{"RTObjCreate {\"type\":\"custom.pay\",\"obj\":1,\"data\":{\"amount\":3}}"}));

    hostSends("RTObjMsg", "{\"obj\":1,\"cmd\":\"success\",\"data\":{\"ok\":true}}");
    hostSends("RTObjMsg", "{\"obj\":1,\"cmd\":\"fail\",\"data\":{}}");
    hostSends("RTGlobalEvent", "{\"cmd\":\"custom.note\",\"data\":5}");
    EXPECT_EQ(records(), (Lines{"paid {\"ok\":true}", "complete true", "note 5"}));
    EXPECT_EQ(takeHost(), (Lines{"RTObjDestroy {\"obj\":1}"}));
}

TEST_F(WaCoreTest, ExitCompletesBeforeTheHostIsAskedToLeave) {
    startMiniGame({{"game.js", "wx.exitMiniProgram({ complete: function (r) { record(r.errMsg); } });"
                               "record('asked');"}});
    EXPECT_EQ(records(), (Lines{"launch", "asked", "onResume"}));
    Lines seen = recordsUntil(1);
    EXPECT_EQ(seen, (Lines{"exitMiniProgram:ok"}));
    EXPECT_EQ(hostSeen, Lines{});
    for (int i = 0; i < 3 && hostSeen.empty(); ++i) {
        runFrames(1);
        loop.runUntilIdle();
    }
    EXPECT_EQ(takeHost(), (Lines{"exitRuntime "}));
}

TEST_F(WaCoreTest, TimersFramesAndPromiseJobsRunOnLaterFrames) {
    startMiniGame({{"game.js",
                    "setTimeout(function (a, b) { record('timer ' + a + b); }, 0, 1, 2);"
                    "requestAnimationFrame(function (t) { record('frame a'); GameGlobal.firstTime = t;"
                    "  requestAnimationFrame(function () { record('frame next'); }); });"
                    "requestAnimationFrame(function (t) { record('frame b ' + (t === firstTime)); });"
                    "var cancelled = requestAnimationFrame(function () { record('cancelled'); });"
                    "cancelAnimationFrame(cancelled);"
                    "Promise.resolve(1).then(function (v) { record('promise ' + v); });"
                    "Promise.reject(new Error('lost'));"
                    "Promise.reject(new Error('caught')).catch(function () {});"
                    "wx.onUnhandledRejection(function (r) { record('unhandled ' + r.reason.message); });"
                    "setTimeout('record(1)', 0);"
                    "record('sync end');"}});
    EXPECT_EQ(records(), (Lines{"launch", "sync end", "onResume"}));
    Lines seen = recordsUntil(6);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (Lines{"frame a", "frame b true", "frame next", "promise 1", "timer 12", "unhandled lost"}));
    EXPECT_NE(loggedStartingWith("ERROR:JS Error: TypeError"), "") << "a text timer must raise a type error";
}

TEST_F(WaCoreTest, LifecycleHooksRaiseShowHideAndErrors) {
    startMiniGame({{"game.js", "wx.onShow(function (o) { record('show ' + JSON.stringify(o)); });"
                               "wx.onHide(function () { record('hide'); });"
                               "wx.onError(function (e) { record('error ' + e.message); });"
                               "try { wx.onShow(1); } catch (e) { record(e.message); }"
                               "try { wx.offShow(1); } catch (e) { record(e.message); }"
                               "record(JSON.stringify(wx.getLaunchOptionsSync()));"}});
    EXPECT_EQ(records(), (Lines{"launch", "on only accepts instances of Function", "off only takes instances of Function",
                                "{}", "onResume", "show {}"}));
    facade->pause();
    facade->resume();
    loop.runUntilIdle();
    EXPECT_EQ(records(), (Lines{"onPause", "hide", "onResume", "show {}"}));
}

TEST_F(WaCoreTest, CanvasesKeepTheirFirstContextAndAFailedExportIsAFailure) {
    startMiniGame({{"game.js",
                    "var screen = wx.createCanvas(), off = wx.createCanvas();"
                    "record('sizes ' + screen.width + 'x' + screen.height + ' ' + off.width + 'x' + off.height);"
                    "record('no context ' + off.copyTexImage2DToCurrentTexture(3553, 0, 6408));"
                    "var gl = screen.getContext('webgl');"
                    "record('kinds ' + (screen.getContext('experimental-webgl') === gl) + ' ' +"
                    " screen.getContext('2d') + ' ' + off.getContext('bitmap'));"
                    "var context2d = off.getContext('2d');"
                    "record('2d ' + (context2d.canvas === off) + ' ' + off.getContext('webgl'));"
                    "off.toTempFilePath({ success: function (r) { record('ok ' + r.errMsg); },"
                    "  fail: function (r) { record(r.errMsg); }, complete: function () { record('complete'); } });"
                    "screen.toTempFilePath({ success: function (r) { record(r.errMsg + ' ' + (r.tempFilePath.length > 0)); } });"
                    "record('line ' + wx.getTextLineHeight({ text: 'a', fontSize: 30 }) + ' ' +"
                    " wx.getTextLineHeight({ text: '' }));"
                    "record('sync end');"}});
    EXPECT_EQ(records(), (Lines{"launch", "sizes 32x24 0x0", "no context false", "kinds true null null",
                                "2d true null", "line 30 0", "sync end", "onResume"}));
    // The export of an empty canvas writes nothing: its empty path is delivered as the failure.
    EXPECT_EQ(recordsUntil(3), (Lines{"canvasToTempFilePath:fail", "complete", "canvasToTempFilePath:ok true"}));
}

// The bytes of a PNG of the size, as the engine's encoder writes it.
std::string waPictureBytes(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 255);
    const std::string url = ImageCodec::encodePngDataUrl(pixels, width, height, false, 0, 0);
    return Base64::decode(url.substr(url.find(',') + 1));
}

// A mini-game image is complete once its source loaded or failed, not while it loads; a source
// written while another loads abandons that load, so only the last source is heard, and a later
// source replaces the picture.
TEST_F(WaCoreTest, ImagesHearOnlyTheirLastSourceAndSayWhenTheyAreComplete) {
    startMiniGame({{"pics/small.png", waPictureBytes(3, 2)},
                   {"pics/large.png", waPictureBytes(5, 4)},
                   {"pics/wide.png", waPictureBytes(7, 1)},
                   {"game.js",
                    "var img = wx.createImage(), loads = 0;"
                    "img.onload = function () {"
                    "  record('load ' + img.width + 'x' + img.height + ' ' + img.complete);"
                    "  if (++loads === 1) { img.src = 'pics/wide.png'; record('again ' + img.complete); } };"
                    "img.onerror = function () { record('error ' + img.complete); };"
                    "record('new ' + img.complete);"
                    "img.src = 'pics/small.png'; img.src = 'pics/large.png'; record('loading ' + img.complete);"
                    "var gone = wx.createImage();"
                    "gone.addEventListener('error', function () { record('gone error ' + gone.complete); });"
                    "gone.src = 'pics/none.png';"}});
    EXPECT_EQ(records(), (Lines{"launch", "new false", "loading false", "onResume"}));
    Lines seen = recordsUntil(4);
    const auto gone = std::find(seen.begin(), seen.end(), "gone error true");
    EXPECT_NE(gone, seen.end());
    if (gone != seen.end()) seen.erase(gone);
    EXPECT_EQ(seen, (Lines{"load 5x4 true", "again false", "load 7x1 true"}));
}

// A mini-game canvas exports as a web canvas does: a JPEG laid over black when asked for one.
TEST_F(WaCoreTest, ACanvasExportsAJpegWhenAskedFor) {
    startMiniGame({{"game.js",
                    "var off = wx.createCanvas(); off.width = 16; off.height = 16;"
                    "var context = off.getContext('2d');"
                    "context.fillStyle = 'rgba(0,255,0,0.5)'; context.fillRect(0, 0, 16, 16);"
                    "record(off.toDataURL('image/jpeg', 0.8).split(',')[0] + ' ' + off.toDataURL().split(',')[0]);"
                    "GameGlobal.jpeg = off.toDataURL('image/jpeg');"}});
    EXPECT_EQ(records(), (Lines{"launch", "data:image/jpeg;base64 data:image/png;base64", "onResume"}));
    const std::string url = js("GameGlobal.jpeg");
    const std::string jpeg = Base64::decode(url.substr(url.find(',') + 1));
    int width = 0, height = 0;
    PixelBuffer pixels = ImageCodec::decodeFromMemory(
        std::span(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size()), &width, &height, GL_UNSIGNED_BYTE, 3,
        false, false);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(width, 16);
    const uint8_t* middle = pixels.get() + (8 * 16 + 8) * 3;
    EXPECT_NEAR(middle[0], 0, 12);
    EXPECT_NEAR(middle[1], 128, 12);
    EXPECT_NEAR(middle[2], 0, 12);
}

// A mini-game canvas with no pixels exports "data:," as a browser's canvas does, whatever the type.
TEST_F(WaCoreTest, ACanvasWithoutPixelsExportsAnEmptyDataURL) {
    startMiniGame({{"game.js",
                    "wx.createCanvas(); var empty = wx.createCanvas(); empty.getContext('2d');"
                    "var shrunk = wx.createCanvas(); shrunk.width = 16; shrunk.height = 16; shrunk.getContext('2d');"
                    "shrunk.height = 0;"
                    "[empty, shrunk].forEach(function (c) {"
                    "  record(c.width + 'x' + c.height + ' ' + c.toDataURL('image/jpeg') + ' ' + c.toDataURL());"
                    "});"}});
    EXPECT_EQ(records(), (Lines{"launch", "0x0 data:, data:,", "16x0 data:, data:,", "onResume"}));
}

TEST_F(WaCoreTest, TheEnginesOwnHooksOnContextsAreNotTheGames) {
    startMiniGame({{"game.js",
                    "var gl = wx.createCanvas().getContext('webgl');"
                    "record('hooks ' + typeof gl.$setLossListener + ' ' +"
                    " Object.getOwnPropertyNames(Object.getPrototypeOf(gl)).filter(function (name) {"
                    "   return name.charAt(0) === '$' && typeof gl[name] === 'function'; }).length);"}});
    EXPECT_EQ(records(), (Lines{"launch", "hooks undefined 0", "onResume"}));
}

// A font shipped in the package reaches canvas text: loadFont names it, and text set in that name
// is measured with it (a monospace font gives "iiii" and "MMMM" one width), quoted or not, alone
// or first in a list of families; so does a quoted system family. Family names are no files: they
// are not looked for in the package.
TEST_F(WaCoreTest, APackagedFontReachesCanvasText) {
    std::ifstream mono("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    std::ostringstream bytes;
    bytes << mono.rdbuf();
    ASSERT_GT(bytes.str().size(), 1000u);
    startMiniGame({{"fonts/mono.ttf", bytes.str()},
                   {"game.js",
                    "var name = wx.loadFont('fonts/mono.ttf');"
                    "var context = wx.createCanvas().getContext('2d');"
                    "function widths(font) { context.font = font;"
                    "  return context.measureText('iiii').width + ' ' + context.measureText('MMMM').width; }"
                    "var packaged = widths('20px ' + name).split(' ');"
                    "var sans = widths('20px sans-serif').split(' ');"
                    "record('name ' + name);"
                    "record('packaged ' + (packaged[0] === packaged[1]) + ' ' + (packaged[0] > 0));"
                    "record('sans ' + (sans[0] === sans[1]));"
                    "function monospace(font) { var w = widths(font).split(' '); return w[0] === w[1] && w[0] > 0; }"
                    "record('quoted ' + monospace('20px \"' + name + '\"') + ' ' + monospace(\"20px '\" + name + \"'\"));"
                    "record('listed ' + monospace('20px Missing, \"' + name + '\", sans-serif'));"
                    "record('system ' + monospace('20px \"DejaVu Sans Mono\"') + ' ' +"
                    "       monospace(\"bold 20px 'No Such Font', 'DejaVu Sans Mono', serif\"));"
                    "widths('20px Arial'); widths('bold 20px serif');"}});
    EXPECT_EQ(records(), (Lines{"launch", "name DejaVuSansMono", "packaged true true", "sans false", "quoted true true",
                                "listed true", "system true true", "onResume"}));
    EXPECT_EQ(loggedStartingWith("ERROR:staticUnzipFile"), "");
}

// A game's packaged font is drawn with the face in its file, though the machine has that family
// too: a bold serif file measures as the bold serif and not the regular one, and an 'I' in a
// slanted file leans (the mean x of its ink falls from its top rows to its bottom ones) where the
// regular face's stands upright.
TEST_F(WaCoreTest, APackagedFontIsItsOwnFaceNotItsFamilysRegularOne) {
    const auto fileBytes = [](const std::string& name) {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    const std::string bold = fileBytes("DejaVuSerif-Bold.ttf"), slanted = fileBytes("DejaVuSansMono-BoldOblique.ttf");
    ASSERT_GT(bold.size(), 1000u);
    ASSERT_GT(slanted.size(), 1000u);
    startMiniGame({{"fonts/title.ttf", bold},
                   {"fonts/slant.ttf", slanted},
                   {"game.js",
                    "var title = wx.loadFont('fonts/title.ttf'), slant = wx.loadFont('fonts/slant.ttf');"
                    "var canvas = wx.createCanvas(); canvas.width = 80; canvas.height = 80;"
                    "var context = canvas.getContext('2d');"
                    "function width(font) { context.font = font; return context.measureText('Hello, World').width; }"
                    "function lean(font) { context.clearRect(0, 0, 80, 80); context.font = font;"
                    "  context.textBaseline = 'middle'; context.fillText('I', 30, 40);"
                    "  var d = context.getImageData(0, 0, 80, 80).data, rows = [];"
                    "  for (var y = 0; y < 80; y++) { var sum = 0, n = 0;"
                    "    for (var x = 0; x < 80; x++) if (d[(y * 80 + x) * 4 + 3] > 127) { sum += x; n++; }"
                    "    if (n) rows.push(sum / n); }"
                    "  var q = Math.floor(rows.length / 4), top = 0, bottom = 0;"
                    "  for (var i = 0; i < q; i++) { top += rows[i]; bottom += rows[rows.length - 1 - i]; }"
                    "  return q ? (top - bottom) / q : NaN; }"
                    "record('names ' + title + ' ' + slant);"
                    "var w = width('30px ' + title);"
                    "record('bold ' + (w === width('bold 30px \"DejaVu Serif\"')) + ' ' + (w > width('30px \"DejaVu Serif\"') + 10));"
                    "record('leans ' + (lean('60px ' + slant) > 4) + ' ' + (Math.abs(lean('60px monospace')) < 1));"
                    "var guessed = [1, 2, 3].map(function (n) { return 'larch-font-file-' + n; });"
                    "record('guessed ' + guessed.every(function (f) { return width('30px ' + f) === width('30px NoSuchFamily'); })"
                    "  + ' ' + guessed.every(function (f) { return width('30px ' + f + ', serif') === width('30px serif'); }));"}});
    // The engine's own names for the files' faces are no family a page can ask for.
    EXPECT_EQ(records(), (Lines{"launch", "names DejaVuSerif-Bold DejaVuSansMono-BoldOblique", "bold true true",
                                "leans true true", "guessed true true", "onResume"}));
}

// Pixel reads keep what was drawn before them and see what the frame drew so far: an off-screen
// canvas read twice keeps its first fill under the second, and the screen canvas read in the
// middle of its frame gives the fill made just before, and the frame shows both fills.
TEST_F(WaCoreTest, PixelReadsSeeAllTheDrawingAndKeepIt) {
    startMiniGame({{"game.js",
                    "function pixel(context, x, y) { var d = context.getImageData(x, y, 1, 1).data;"
                    "  return d[0] + ',' + d[1] + ',' + d[2] + ',' + d[3]; }"
                    "var screen = wx.createCanvas().getContext('2d');"
                    "var off = wx.createCanvas(); off.width = 8; off.height = 8;"
                    "var context = off.getContext('2d');"
                    "context.fillStyle = '#ff0000'; context.fillRect(0, 0, 4, 8);"
                    "record('off first ' + pixel(context, 1, 1));"
                    "context.fillStyle = '#0000ff'; context.fillRect(4, 0, 4, 8);"
                    "record('off again ' + pixel(context, 1, 1) + ' ' + pixel(context, 6, 1));"
                    "requestAnimationFrame(function () {"
                    "  screen.fillStyle = '#00ff00'; screen.fillRect(0, 0, 16, 24);"
                    "  record('screen ' + pixel(screen, 2, 2));"
                    "  screen.fillStyle = '#0000ff'; screen.fillRect(16, 0, 16, 24);"
                    "  record('screen again ' + pixel(screen, 2, 2) + ' ' + pixel(screen, 20, 2)); });"}});
    EXPECT_EQ(records(), (Lines{"launch", "off first 255,0,0,255", "off again 255,0,0,255 0,0,255,255", "onResume"}));
    view->layer().sink().setKeepFrames(true);
    EXPECT_EQ(recordsUntil(2), (Lines{"screen 0,255,0,255", "screen again 0,255,0,255 0,0,255,255"}));
    const platform::GLFrame& frame = view->layer().sink().lastFrame();
    ASSERT_FALSE(frame.rgba.empty());
    const auto rgbAt = [&frame](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * frame.width + x) * 4;
        return std::vector<int>{frame.rgba[i], frame.rgba[i + 1], frame.rgba[i + 2]};
    };
    EXPECT_EQ(rgbAt(2, 2), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(rgbAt(frame.width - 3, 2), (std::vector<int>{0, 0, 255}));
}

TEST_F(WaCoreTest, RuntimeMembersAndTheConsoleEncoderOfModeOne) {
    startMiniGame({{"game.js",
                    "record(JSON.stringify(encodeHook(undefined, 1, { x: null })));"
                    "var perf = wx.getPerformance(); var a = perf.now(), b = perf.now();"
                    "record('perf ' + (typeof a) + ' ' + (b >= a));"
                    "record('log manager ' + (wx.getLogManager() === wx.getLogManager()));"
                    "wx.getLogManager().warn('level', 3, { k: 2 });"
                    "wx.getLogManager().info();"
                    "wx.setPreferredFramesPerSecond(0);"
                    "record('gc ' + typeof wx.triggerGC());"}},
                  "var encodeHook = larch_native.encodeArgs;");
    EXPECT_EQ(records(), (Lines{"launch", "{\"a\":[{\"t\":0},1,{\"t\":6,\"v\":0}],\"o\":[{\"p\":{\"x\":null}}]}",
                                "perf number true", "log manager true", "gc undefined", "onResume"}));
    std::string warned = loggedStartingWith("JS:WARNING:");
    EXPECT_TRUE(warned.ends_with(" [warn] level 3 {\"k\":2}")) << warned;
}

// The plugin (run with larch_native before the game) sees every buffer the recorder hands over:
// its word count, and its words when there are few.
const char* const kFlushSpy =
    "var flushCmd = larch_native.GLBatch.prototype.nativeFlushCmd;"
    "larch_native.GLBatch.prototype.nativeFlushCmd = function (buffer, count) {"
    "  var words = count <= 64 ? Array.prototype.slice.call(new Uint32Array(buffer, 0, count)) : [];"
    "  record('flush ' + count + ' [' + words.join(',') + ']');"
    "  return flushCmd.apply(this, arguments);"
    "};";

using recordertest::Word;
using recordertest::Words;
using recordertest::wordsJson;

TEST_F(WaCoreTest, TheRecordersFramesAreWordExact) {
    startMiniGame({{"game.js",
                    "var gl = wx.createCanvas().getContext('webgl');"
                    // The batch context id reads as nid, out of the context's listed members; the
                    // engine's context is not the game's to see.
                    "var hidden = [gl.nid, typeof gl.$native, Object.keys(gl).join('|')].join(' ');"
                    "var step = 0;"
                    "function frame() {"
                    "  ++step;"
                    "  if (step === 1) record('hidden ' + hidden);"
                    "  if (step === 2) { gl.clear(16384); gl.clear(16384); }"
                    "  if (step === 4) { var p = gl.createProgram(); record('program ' + p.batchId);"
                    "    gl.bindAttribLocation(p, 2, 'a\\u00e9\\u20ac\\ud83d\\ude00'); }"
                    "  if (step === 5) { for (var i = 0; i < 39999; ++i) gl.clear(256); }"
                    "  if (step === 6) { for (var i = 0; i < 40000; ++i) gl.clear(256); }"
                    "  if (step < 6) requestAnimationFrame(frame);"
                    "}"
                    "requestAnimationFrame(frame);"}},
                  kFlushSpy, true);
    EXPECT_EQ(records(), (Lines{"launch", "onResume"}));
    Lines seen = recordsUntil(9);
    ASSERT_EQ(seen.size(), 9u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[0], "hidden 1 undefined canvas");
    const std::string selected = "flush 6 [4001,";
    ASSERT_EQ(seen[1].rfind(selected, 0), 0u) << seen[1];
    const int nid = std::stoi(seen[1].substr(selected.size()));
    // The first frame carries the new context's canvas size.
    EXPECT_EQ(seen[1], "flush 6 " + wordsJson(Words{4001, nid, 4004, 32, 4005, 24}));
    // Two clears: a selection and two commands, 6 words.
    EXPECT_EQ(seen[2], "flush 6 " + wordsJson(Words{4001, nid, 12, 16384, 12, 16384}));
    // A frame that records nothing still hands over its empty buffer.
    EXPECT_EQ(seen[3], "flush 0 []");
    // A text operand: its UTF-8 bytes, a NUL, whole words.
    ASSERT_EQ(seen[4].rfind("program ", 0), 0u);
    const int program = std::stoi(seen[4].substr(8));
    EXPECT_EQ(seen[5], "flush 10 " + wordsJson(Words{4001, nid, 92, program, 98, program, 2} +
                                                  recordertest::stringWords("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80")));
    // A selection and 39999 clears fill the buffer exactly: one flush at the frame's end.
    EXPECT_EQ(seen[6], "flush 80000 []");
    // One command more: the full buffer goes first; the rest continues in the next one.
    EXPECT_EQ(seen[7], "flush 80000 []");
    EXPECT_EQ(seen[8], "flush 2 " + wordsJson(Words{12, 256}));
}

// A game that draws only from a timer, never asking for a frame, shows its drawing with the
// batch on as with it off.
TEST_F(WaCoreTest, DrawingFromATimerReachesTheScreenWithTheBatchOnAndOff) {
    for (const bool batching : {false, true}) {
        startMiniGame({{"game.js",
                        "var screen = wx.createCanvas().getContext('2d');"
                        "setTimeout(function () {"
                        "  screen.fillStyle = '#ff0000'; screen.fillRect(0, 0, 4000, 4000); record('drawn'); }, 20);"}},
                      {}, batching);
        view->layer().sink().setKeepFrames(true);
        const Lines seen = recordsUntil(3);
        EXPECT_NE(std::find(seen.begin(), seen.end(), "drawn"), seen.end()) << "batching " << batching;
        ASSERT_EQ(runFrames(3), 3);
        const platform::GLFrame& frame = view->layer().sink().lastFrame();
        ASSERT_FALSE(frame.rgba.empty()) << "batching " << batching;
        // Red on the screen, batching on as off.
        EXPECT_GT(frame.rgba[0], 150) << "batching " << batching;
        EXPECT_LT(frame.rgba[1] + frame.rgba[2], 40) << "batching " << batching;
        stopMiniGame();
    }
}

// The sample's package as the player tool packs it: every file under the folder.
std::vector<ZipEntry> samplePackage(const std::string& folder) {
    std::vector<ZipEntry> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        entries.push_back({std::filesystem::relative(entry.path(), folder).generic_string(), bytes.str()});
    }
    return entries;
}

// Records "archive mounted" when a subpackage's archive is mounted; its entry runs right after.
const char* const kSubpackageSpy =
    "var loadArchive = larch_native.loadArchive;"
    "larch_native.loadArchive = function () {"
    "  var mounted = loadArchive.apply(this, arguments);"
    "  record('archive mounted');"
    "  return mounted;"
    "};";

TEST_F(WaCoreTest, TheSampleDrawsTheSamePixelsWithAndWithoutTheBatch) {
    std::vector<platform::GLFrame> frames;
    for (const bool batching : {false, true}) {
        startMiniGame(samplePackage(std::string(LARCH_SAMPLES_DIR) + "/mini-game"),
                      std::string(kSubpackageSpy) + (batching ? kFlushSpy : ""), batching);
        view->layer().sink().setKeepFrames(true);
        // The tap below switches palettes only once the subpackage, read on a worker, is there:
        // its completions are run without a frame, so the quad's turn stays that of five frames.
        Lines seen;
        ASSERT_TRUE(testing::pumpUntil(*context().tasks, [&] {
            for (std::string& line : records()) seen.push_back(std::move(line));
            return std::find(seen.begin(), seen.end(), "archive mounted") != seen.end();
        }));
        ASSERT_EQ(runFrames(5), 5);
        for (std::string& line : records()) seen.push_back(std::move(line));
        const bool flushed = std::any_of(seen.begin(), seen.end(), [](const std::string& line) {
            return line.rfind("flush ", 0) == 0 && line != "flush 0 []";
        });
        EXPECT_EQ(flushed, batching) << "the batch must carry the drawing only when on";
        frames.push_back(view->layer().sink().lastFrame());
        // Launches go to a user file and taps to storage, both kept from the run before; a tap
        // switches to the subpackage's palette, whose dark purple has little green where the main
        // palette's corner is green.
        const std::string run = batching ? "2" : "1";
        EXPECT_EQ(js("wx.getFileSystemManager().readFileSync(wx.env.USER_DATA_PATH + '/launches.txt', 'utf8')"), run);
        const std::vector<TouchPoint> tap = {{1, 2, 2, 0.0}};
        view->touchesBegan(tap);
        ASSERT_EQ(runFrames(2), 2);
        EXPECT_EQ(js("wx.getStorageSync('mini-game.taps')"), run);
        const platform::GLFrame& tapped = view->layer().sink().lastFrame();
        ASSERT_FALSE(tapped.rgba.empty());
        EXPECT_LT(tapped.rgba[1], 40) << "the tap must show the stage2 palette";
        EXPECT_GT(tapped.rgba[2], 40);
        stopMiniGame();
    }
    ASSERT_FALSE(frames[0].rgba.empty());
    EXPECT_EQ(frames[0].width, frames[1].width);
    EXPECT_EQ(frames[0].rgba, frames[1].rgba);
    // Not a blank screen: the quad's pale colour is in the middle, the dark green at a corner.
    const std::vector<uint8_t>& rgba = frames[0].rgba;
    const size_t middle = (static_cast<size_t>(frames[0].height / 2) * frames[0].width + frames[0].width / 2) * 4;
    EXPECT_GT(rgba[middle], 200) << frames[0].width << "x" << frames[0].height;
    EXPECT_LT(rgba[0], 40);
    EXPECT_GT(rgba[1], 60);
}

}  // namespace
}  // namespace larch::playertest
