// A web page that calls every method it can reach with extreme values: the window and what the
// adapter puts on it, the document and its elements, the 2D context and what it makes, the WebGL
// context and its objects, requests, sockets, storages and databases, and whatever their methods
// answer. It must throw or fail where it does, never crash, and hold bounded memory. The classes
// are swept in a few groups, each a test of its own, so that they run side by side.
#include "engine/core/script/array_buffer_budget.h"
#include "engine/gl/webgl/webgl_budget.h"
#include "engine/render2d/nr/native_render.h"
#include "engine/render2d/renderer/opengl_renderer.h"
#include "tests/engine/scripts/hostile_arguments_sweep.h"
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace larch::playertest {
namespace {

// Every group's seeds, made as a page makes them: hostileSeeds[group] is a list of [name, object].
constexpr const char* kSeedPage = R"HTML(<html><body><canvas id="stage" width="64" height="48"></canvas>
<script>
var hostileSeeds = { webgl: [], canvas: [], document: [], window: [], host: [] };
function seed(group, name, make) {
  try { var object = make(); if (object) hostileSeeds[group].push([name, object]); }
  catch (e) { console.log('no ' + name + ': ' + e); }
}
var stage = document.getElementById('stage');
var gl = stage.getContext('webgl');
seed('webgl', 'gl', function () { return gl; });
seed('webgl', 'texture', function () { return gl.createTexture(); });
seed('webgl', 'buffer', function () { return gl.createBuffer(); });
seed('webgl', 'program', function () { return gl.createProgram(); });
seed('webgl', 'shader', function () { return gl.createShader(gl.FRAGMENT_SHADER); });
seed('webgl', 'framebuffer', function () { return gl.createFramebuffer(); });
seed('webgl', 'renderbuffer', function () { return gl.createRenderbuffer(); });
(gl.getSupportedExtensions() || []).forEach(function (name) {
  if (name !== 'WEBGL_lose_context') seed('webgl', name, function () { return gl.getExtension(name); });
});
var offscreen = document.createElement('canvas');
offscreen.width = 16;
offscreen.height = 16;
var ctx = offscreen.getContext('2d');
seed('canvas', 'ctx', function () { return ctx; });
seed('canvas', 'offscreen', function () { return offscreen; });
seed('canvas', 'linearGradient', function () { return ctx.createLinearGradient(0, 0, 10, 0); });
seed('canvas', 'radialGradient', function () { return ctx.createRadialGradient(0, 0, 1, 5, 5, 10); });
seed('canvas', 'pattern', function () { return ctx.createPattern(offscreen, 'repeat'); });
seed('canvas', 'imageData', function () { return ctx.createImageData(2, 2); });
seed('canvas', 'readBack', function () { return ctx.getImageData(0, 0, 2, 2); });
if (typeof Path2D === 'function') seed('canvas', 'path', function () { return new Path2D(); });
seed('canvas', 'image', function () { return new Image(); });
seed('document', 'document', function () { return document; });
seed('document', 'stage', function () { return stage; });
['div', 'span', 'a', 'p', 'input', 'textarea', 'script', 'video', 'audio', 'style', 'img'].forEach(function (tag) {
  seed('document', tag, function () { return document.createElement(tag); });
});
seed('document', 'body', function () { return document.body; });
seed('document', 'style', function () { return stage.style; });
seed('document', 'text', function () { return document.createTextNode ? document.createTextNode('t') : null; });
seed('window', 'audio', function () { return new Audio(); });
seed('window', 'request', function () { return new XMLHttpRequest(); });
seed('window', 'socket', function () { return new WebSocket('ws://127.0.0.1:9/'); });
seed('window', 'localStorage', function () { return localStorage; });
seed('window', 'sessionStorage', function () { return sessionStorage; });
seed('window', 'indexedDB', function () { return indexedDB; });
seed('window', 'open', function () { return indexedDB.open('hostile'); });
seed('window', 'blob', function () { return new Blob(['b']); });
seed('window', 'event', function () { return new Event('e'); });
seed('window', 'customEvent', function () { return new CustomEvent('e', { detail: 1 }); });
seed('window', 'location', function () { return location; });
seed('window', 'navigator', function () { return navigator; });
seed('window', 'performance', function () { return performance; });
seed('window', 'history', function () { return history; });
seed('host', 'larch_native', function () { return larch_native; });
</script></body></html>)HTML";

// What would stop the sweep rather than test a method: leaving the page (a reload, or any part of
// the location written, navigates as in a browser), and losing the WebGL context that the rest is
// swept on. The engine's context factories make a GL context or a vector canvas per call, each a
// second under the sanitizer: the seeds reach them through getContext.
// A request's send carries the megabyte headers the sweep set before to the loopback server,
// seconds a call under the sanitizer: the request tests cover it.
constexpr const char* kSkip =
    "['*.reload', 'Location.href', 'Location.host', 'Location.hostname', 'Location.pathname', 'Location.port',"
    " 'Location.protocol', 'Location.search', 'WEBGL_lose_context.loseContext',"
    " 'WebGLRenderingContext.create', 'CanvasRenderingContext2D.create', 'XMLHttpRequest.send']";

// What a hostile page does to WebGL's bounds, in frames after the sweep: WebGL canvases kept by the
// hundred and made by the hundred in a loop, and forty textures of 8192 x 8192 in one frame.
constexpr const char* kWebGLFlood = R"JS(
var flooded = false, floodKept = [];
requestAnimationFrame(function () {
  for (var i = 0; i < 600; i++) {
    var canvas = document.createElement('canvas');
    canvas.width = 256; canvas.height = 256;
    var c = canvas.getContext('webgl');
    c.clear(c.COLOR_BUFFER_BIT);
    if (i % 2) floodKept.push(c);
  }
  var last = floodKept[floodKept.length - 1];
  for (var j = 0; j < 40; j++) {
    last.bindTexture(last.TEXTURE_2D, last.createTexture());
    last.texImage2D(last.TEXTURE_2D, 0, last.RGBA, 8192, 8192, 0, last.RGBA, last.UNSIGNED_BYTE, null);
  }
  flooded = true;
});
)JS";

class WebHostileArgumentsTest : public WebCanvasPageTest {
protected:
    // Sweeps the group's seeds (the window's: every member of the global object besides) with the
    // other groups' classes left to their own test, and checks that the page still answers, that
    // the members named were reached and that the peak resident memory stayed bounded.
    void sweepGroup(const std::string& group, std::initializer_list<const char*> reached) {
        startPage(false, kSeedPage);
        runFrames(2);
        js(kHostileSweepScript);
        js("var builtins = '" + builtinGlobalNames() + "'.split(',');");
        js("var seeds = hostileSeeds['" + group + "'], others = [];"
           "Object.keys(hostileSeeds).forEach(function (g) {"
           "  if (g !== '" + group + "') hostileSeeds[g].forEach(function (s) {"
           "    var p = Object.getPrototypeOf(s[1]); if (p && others.indexOf(p) < 0) others.push(p); }); });");
        if (group == "window")
            js("seeds = seeds.concat(hostileGlobalSeeds(this, builtins.concat(['seeds', 'builtins', 'others',"
               " 'hostileSeeds', 'seed', 'stage', 'gl', 'offscreen', 'ctx', 'larch_native'])));");

        resetResidentPeak();
        const size_t before = residentBytes("VmRSS");
        js(std::string("var sweeper = new HostileSweep(seeds, ") + kSkip +
           ", hostileBuiltinPrototypes(this, builtins).concat(others));");
        runHostileSweep("sweeper", [this](const std::string& source) { return js(source); },
                        [this] {
                            runFrames(1);
                            loop.runUntilIdle();
                        },
                        50);
        for (int i = 0; i < 10; ++i) {
            runFrames(1);
            loop.runUntilIdle();
        }
        if (group == "webgl") {
            js(kWebGLFlood);
            EXPECT_TRUE(framesUntil("flooded"));
            // The sixteen live contexts are the last made, half of them kept.
            EXPECT_EQ(js("floodKept.filter(function (c) { return !c.isContextLost(); }).length"), "8");
        }
        const size_t peak = residentBytes("VmHWM");

        EXPECT_EQ(js("1 + 1"), "2");
        for (const char* member : reached)
            EXPECT_EQ(js("sweeper.called.indexOf('" + std::string(member) + "') >= 0"), "true") << member;
        // The WebGL flood may fill the engine's texture budget besides.
        const size_t bound = (size_t{1} << 30) + (group == "webgl" ? WebGLBudget::defaultByteLimit() : 0);
        EXPECT_LT(residentGrowth(before, peak), bound) << "before " << before << " peak " << peak;
        std::printf("%s: swept %s members; resident %zu MiB, peak %zu MiB\n", group.c_str(),
                    js("sweeper.called.length").c_str(), before >> 20, peak >> 20);
    }
};

// One suite a group, so that each runs as a test entry of its own.
using WebHostileWebGLTest = WebHostileArgumentsTest;
using WebHostileCanvasTest = WebHostileArgumentsTest;
using WebHostileDocumentTest = WebHostileArgumentsTest;
using WebHostileWindowTest = WebHostileArgumentsTest;
using WebHostileHostTest = WebHostileArgumentsTest;

TEST_F(WebHostileWebGLTest, TheWebGLContextAndItsObjects) {
    sweepGroup("webgl", {"WebGLRenderingContext.readPixels", "WebGLRenderingContext.texImage2D"});
}

TEST_F(WebHostileCanvasTest, TheTwoDimensionalContextAndWhatItMakes) {
    sweepGroup("canvas", {"CanvasRenderingContext2D.getImageData", "CanvasRenderingContext2D.drawImage"});
}

TEST_F(WebHostileDocumentTest, TheDocumentAndItsElements) {
    sweepGroup("document", {"Document.createElement", "Document.write"});
}

TEST_F(WebHostileWindowTest, TheWindowAndEverythingElseOnIt) {
    sweepGroup("window", {"XMLHttpRequest.open", "WebSocket.send", "localStorage.setItem", "window.setTimeout"});
}

TEST_F(WebHostileHostTest, TheEnginesHostObject) {
    sweepGroup("host", {"larch_native.httpRequest", "larch_native.localStorageSetItem", "larch_native.requireSource",
                        "larch_native.encodeArgs"});
}

// 64 MiB typed arrays written and kept, as many as the page can: past the engine's budget the page
// gets RangeError and goes on, and the process never holds much more than the budget.
TEST_F(WebHostileArgumentsTest, TypedArraysWrittenAndKeptStopAtTheBudget) {
    startPage(false, "<html><body></body></html>");
    runFrames(2);
    resetResidentPeak();
    const size_t before = residentBytes("VmRSS");
    EXPECT_EQ(js("var kept = [], refused = 'nothing';"
                 "try { for (var i = 0; i < 64; ++i) { var a = new Uint8Array(64 << 20); a.fill(7); kept.push(a); } }"
                 "catch (e) { refused = e.constructor.name; }"
                 "refused + ' ' + (kept.length >= 6 && kept.length <= 8)"),
              "RangeError true");
    const size_t peak = residentBytes("VmHWM");
    EXPECT_LT(residentGrowth(before, peak), ArrayBufferBudget::kDefaultCap + (size_t{256} << 20)) << "before " << before << " peak " << peak;
    runFrames(1);
    EXPECT_EQ(js("kept[kept.length - 1][(64 << 20) - 1]"), "7");
    // Let go of, they make room again.
    js("kept = []; a = null;");
    EXPECT_EQ(js("new Uint8Array(256 << 20).length"), "268435456");
    std::printf("kept arrays: resident %zu MiB, peak %zu MiB\n", before >> 20, peak >> 20);
}

// Arrays of a thousand bytes, which live in the script engine's own blocks, kept by the hundred
// thousand: they stop at the budget as large ones do. The budget is made small for the test.
TEST_F(WebHostileArgumentsTest, SmallTypedArraysKeptStopAtTheBudget) {
    startPage(false, "<html><body></body></html>");
    runFrames(2);
    constexpr size_t kCap = size_t{64} << 20;
    engine().arrayBuffers().setCap(kCap);
    resetResidentPeak();
    const size_t before = residentBytes("VmRSS");
    EXPECT_EQ(js("var small = [], refused = 'nothing';"
                 "try { for (var i = 0; i < 200000; ++i) { var a = new Uint8Array(1000); a[999] = 7; small.push(a); } }"
                 "catch (e) { refused = e.constructor.name; }"
                 "refused + ' ' + (small.length > 30000)"),
              "RangeError true");
    const size_t peak = residentBytes("VmHWM");
    EXPECT_LT(residentGrowth(before, peak), kCap + (size_t{64} << 20)) << "before " << before << " peak " << peak;
    runFrames(1);
    EXPECT_EQ(js("small[small.length - 1][999]"), "7");
    js("small = []; a = null;");
    EXPECT_EQ(js("new Uint8Array(32 << 20).length"), "33554432");
}

// Response bodies answered as ArrayBuffers, kept: what the engine hands the page counts against
// the budget the page's own arrays do, and past it the request fails with an error event while
// the process holds little more than the budget.
TEST_F(WebHostileArgumentsTest, ResponseBuffersKeptStopAtTheBudget) {
    constexpr size_t kBody = size_t{16} << 20;
    static const std::string body(kBody, 'b');
    http.server().Get(R"(/game/blob/(\d+))", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/octet-stream");
    });
    startPage(false, "<html><body></body></html>");
    runFrames(2);
    constexpr size_t kCap = size_t{96} << 20;
    engine().arrayBuffers().setCap(kCap);
    resetResidentPeak();
    const size_t before = residentBytes("VmRSS");
    js("var bodies = [], failed = -1, done = false;"
       "function fetchNext() {"
       "  if (bodies.length === 12) { done = true; return; }"
       "  var request = new XMLHttpRequest();"
       "  request.open('GET', 'blob/' + bodies.length);"
       "  request.responseType = 'arraybuffer';"
       "  request.onload = function () { bodies.push(request.response); fetchNext(); };"
       "  request.onerror = function () { failed = bodies.length; done = true; };"
       "  request.send();"
       "}"
       "fetchNext();");
    ASSERT_TRUE(framesUntil("done"));
    const size_t peak = residentBytes("VmHWM");
    EXPECT_EQ(js("failed > 2 && failed === bodies.length && bodies.every(function (b) { return b.byteLength === " +
                 std::to_string(kBody) + "; })"),
              "true")
        << js("failed + ' ' + bodies.length");
    EXPECT_LT(residentGrowth(before, peak), kCap + 4 * kBody + (size_t{64} << 20)) << "before " << before << " peak " << peak;
    // Let go of, they make room for the next.
    js("bodies = []; done = false; failed = -1; fetchNext();");
    EXPECT_TRUE(framesUntil("bodies.length >= 1"));
}

// The display list's bitmaps count in the engine's texture budget as WebGL's textures do: sixty-
// four sprites of 1024 x 1024, each cached as a bitmap, and render buffers of 2048 x 2048 drawn
// into and kept. Past the budget a cache or a buffer is refused with a warning (the sprite is
// drawn uncached) and the process holds little more than the budget. The budget is made small.
TEST_F(WebHostileArgumentsTest, DisplayListBitmapsStopAtTheTextureBudget) {
    startPage(false, std::string("<html><body><script>") + kFrameJobScript + "</script></body></html>");
    runFrames(2);
    constexpr size_t kLimit = size_t{64} << 20;
    const std::shared_ptr<WebGLBudget> budget = WebGLBudget::of(&context());
    budget->setByteLimit(kLimit);
    resetResidentPeak();
    const size_t before = residentBytes("VmRSS");
    js(R"JS(
var nr = larch_native;
nr.nrInit();
var words = [0, 0], floatWords = new Float32Array(1), asWord = new Int32Array(floatWords.buffer);
function f(v) { floatWords[0] = v; return asWord[0]; }
function send() { words[1] = words.length; nr.nrUpdate(new Int32Array(words)); words = [0, 0]; }
var root = new nr.NrNode(13), kept = [root], sprites = [];
for (var s = 0; s < 64; ++s) {
  var sprite = new nr.NrNode(0), shape = new nr.NrNode(8);
  kept.push(sprite, shape);
  sprites.push(sprite.nativeId);
  words.push(3, root.nativeId, sprite.nativeId, s, 3, sprite.nativeId, shape.nativeId, 0);
  words.push(152, shape.nativeId, 0x3060C0, f(1), 156, shape.nativeId, f(0), f(0), f(16), f(16), 154, shape.nativeId,
             148, shape.nativeId, 104, shape.nativeId, f(64), 105, shape.nativeId, f(64), 135, sprite.nativeId, 1);
  send();
}
var buffers = [], rendered = 0;
function makeBuffers() {
  for (var b = 0; b < 10; ++b) {
    var buffer = new nr.NativeRenderBuffer();
    buffers.push(buffer);
    nr.nrActiveBuffer(buffer.nativeId, 2048, 2048);
    nr.nrRenderDisplayObject(sprites[b], 1, false, 0, 0, 0, 0);
  }
  nr.nrActiveBuffer(0, 0, 0);
  return buffers.length;
}
function draw() { nr.nrRender(); ++rendered; requestAnimationFrame(draw); }
)JS");
    EXPECT_EQ(inFrame("makeBuffers()"), "10");
    js("requestAnimationFrame(draw);");
    ASSERT_TRUE(framesUntil("rendered >= 2"));
    const size_t peak = residentBytes("VmHWM");
    EXPECT_LE(budget->heldBytes(), kLimit);
    EXPECT_GT(budget->heldBytes(), kLimit / 2);
    size_t made = 0;
    const OpenGLRenderer& renderer = *NativeRender::instance().renderer();
    for (int b = 0; b < 10; ++b) {
        const RenderBufferRecord* target =
            renderer.findRenderTarget(static_cast<int32_t>(std::stoi(js("buffers[" + std::to_string(b) + "].nativeId"))));
        ASSERT_NE(target, nullptr);
        made += target->texture ? 1 : 0;
    }
    EXPECT_LT(made, 4u);
    {
        std::lock_guard guard(logLock);
        EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(), [](const std::string& line) {
            return line.find("would pass what the engine's textures may hold") != std::string::npos;
        }));
    }
    EXPECT_LT(residentGrowth(before, peak), kLimit + (size_t{96} << 20)) << "before " << before << " peak " << peak;
    EXPECT_EQ(js("1 + 1"), "2");
}

// A value whose toString or valueOf throws makes the call throw that error, as in a browser, and
// the call does nothing: the stored text stays, nothing is drawn, no timer is made.
TEST_F(WebHostileArgumentsTest, AValueThatCannotBeConvertedMakesTheCallThrowAndDoNothing) {
    startPage(false, "<html><body><canvas id='c' width='8' height='8'></canvas></body></html>");
    runFrames(2);
    js(R"JS(
var bad = { toString: function () { throw new Error('ts'); }, valueOf: function () { throw new Error('vo'); } };
var ctx2 = document.getElementById('c').getContext('2d');
function attempt(f) { try { f(); return 'ok'; } catch (e) { return e.message; } }
localStorage.setItem('kept', 'before');
var timerRan = false;
)JS");
    struct Case {
        const char* call;
        const char* thrown;
    };
    const Case cases[] = {
        {"localStorage.setItem('kept', bad)", "ts"},
        {"localStorage.setItem(bad, 'x')", "ts"},
        {"ctx2.fillStyle = '#f00'; ctx2.fillText(bad, 0, 8)", "ts"},
        {"ctx2.fillRect(bad, 0, 8, 8)", "vo"},
        {"setTimeout(function () { timerRan = true; }, bad)", "vo"},
        {"document.body.setAttribute('data-x', bad)", "ts"},
    };
    for (const Case& c : cases) EXPECT_EQ(js(std::string("attempt(function () { ") + c.call + "; })"), c.thrown) << c.call;
    runFrames(2);
    loop.runUntilIdle();
    EXPECT_EQ(js("localStorage.getItem('kept')"), "before");
    EXPECT_EQ(js("ctx2.getImageData(0, 0, 8, 8).data.some(function (v) { return v !== 0; })"), "false");
    EXPECT_EQ(js("timerRan"), "false");
    EXPECT_EQ(js("document.body.hasAttribute('data-x')"), "false");
}

// A display list and a document built far deeper than the stack could hold a walk through them:
// the page draws, asks where its deepest node lies and walks its document as usual.
TEST_F(WebHostileArgumentsTest, TreesFarDeeperThanTheStackHoldsAreCutWhereTheyAreWalked) {
    startPage(false, "<html><body></body></html>");
    runFrames(2);
    js(R"JS(
var nr = larch_native;
nr.nrInit();
var root = new nr.NrNode(13), nodes = [root], words = [0, 0], floats = [];
var last = root;
for (var i = 0; i < 100000; ++i) {
  var next = new nr.NrNode(0);
  nodes.push(next);
  words.push(3, last.nativeId, next.nativeId, 0, 101, next.nativeId, 0);
  floats.push(words.length - 1);
  last = next;
}
words[1] = words.length;
var stream = new Int32Array(words), asFloats = new Float32Array(stream.buffer);
floats.forEach(function (at) { asFloats[at] = 1; });
nr.nrUpdate(stream);
var deepest = document.body;
for (var k = 0; k < 100000; ++k) { var e = document.createElement('div'); deepest.appendChild(e); deepest = e; }
function draw() { nr.nrRender(); requestAnimationFrame(draw); }
requestAnimationFrame(draw);
)JS");
    runFrames(3);
    EXPECT_EQ(js("nr.nrLocalToGlobal(last.nativeId, 0.5, 0)"), "100000.500000,0.000000");
    EXPECT_EQ(js("var up = 0; for (var n = deepest; n !== document.body; n = n.parentNode) ++up; up"), "100000");
    {
        std::lock_guard guard(logLock);
        EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(),
                                [](const std::string& line) { return line.find("deeper than") != std::string::npos; }));
    }
    EXPECT_EQ(js("1 + 1"), "2");
}

}  // namespace
}  // namespace larch::playertest
