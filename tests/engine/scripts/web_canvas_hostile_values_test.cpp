// Pages that hand canvases extreme values, as a hostile or careless page does: read-back rectangles
// near the ends of 32-bit coordinates on 2D and WebGL canvases alike, gradient stops and transforms
// that are not finite, a thousand 2D contexts made in one frame and thousands made one after another.
#include "tests/engine/scripts/hostile_arguments_sweep.h"
#include "tests/engine/scripts/web_canvas_page_fixture.h"
#include "tests/engine/scripts/web_canvas_probe_page.h"

#include "engine/core/script/script_object.h"
#include "engine/render2d/canvas2d/canvas_rendering_context_2d.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

using WebCanvasHostileValuesTest = WebCanvasPageTest;

// A 64 x 48 canvas filled opaque red, read at a rectangle: each pixel of the answer, in the order
// it comes (rows from the top for 2D, from the bottom for WebGL, which the cases make alike), is
// R for the canvas's red and 0 for transparent black. The screen is 64 x 48 too.
struct ReadCase {
    long long x, y, width, height;
    const char* pixels;
};

constexpr ReadCase kReadCases[] = {
    {0, 0, 2, 2, "RRRR"},
    {-1, -1, 2, 2, "000R"},
    {-1, 0, 3, 1, "0RR"},
    {62, 46, 4, 2, "RR00RR00"},
    {64, 0, 2, 1, "00"},
    {2147483647, 0, 2, 2, "0000"},
    {0, 2147483647, 2, 2, "0000"},
    {2147483646, 2147483646, 2, 2, "0000"},
    {-2147483648LL, 0, 2, 1, "00"},
    {-2147483648LL, -2147483648LL, 2, 2, "0000"},
    {63, -2147483648LL, 1, 3, "000"},
};

// The screen canvas (of the kind SCREEN, put into the document first) and a 2D and a WebGL canvas
// never put there, each read at every rectangle of RECTS: a line per rectangle, the three answers
// separated by spaces.
constexpr const char* kReadPage = R"HTML(<html><body><script>
var report = '';
function pattern(data) {
  var text = '';
  for (var i = 0; i < data.length; i += 4) {
    var pixel = [data[i], data[i + 1], data[i + 2], data[i + 3]].join(',');
    text += pixel === '255,0,0,255' ? 'R' : pixel === '0,0,0,0' ? '0' : '(' + pixel + ')';
  }
  return text;
}
function make(kind, append) {
  var canvas = document.createElement('canvas');
  if (append) document.body.appendChild(canvas);
  canvas.width = 64; canvas.height = 48;
  return { kind: kind, context: canvas.getContext(kind) };
}
function fill(c) {
  if (c.kind === '2d') { c.context.fillStyle = '#ff0000'; c.context.fillRect(0, 0, 64, 48); return; }
  c.context.clearColor(1, 0, 0, 1); c.context.clear(c.context.COLOR_BUFFER_BIT);
}
function read(c, r) {
  if (c.kind === '2d') return pattern(c.context.getImageData(r[0], r[1], r[2], r[3]).data);
  var out = new Uint8Array(r[2] * r[3] * 4);
  c.context.readPixels(r[0], r[1], r[2], r[3], c.context.RGBA, c.context.UNSIGNED_BYTE, out);
  return pattern(out) + (c.context.getError() ? ' error' : '');
}
window.addEventListener('load', function () {
  var canvases = [make(SCREEN, true), make('2d', false), make('webgl', false)];
  requestAnimationFrame(function () {
    canvases.forEach(fill);
    report = RECTS.map(function (r) {
      return canvases.map(function (c) { return read(c, r); }).join(' ');
    }).join('\n');
  });
});
</script></body></html>)HTML";

TEST_F(WebCanvasHostileValuesTest, ReadsOutsideTheCanvasAnswerTransparentBlackOnEveryPath) {
    std::ostringstream rects;
    rects << "var RECTS = [";
    for (const ReadCase& c : kReadCases) rects << "[" << c.x << "," << c.y << "," << c.width << "," << c.height << "],";
    rects << "];";
    for (const char* screen : {"2d", "webgl"})
        for (int batching = 0; batching < 2; ++batching) {
            const std::string what = std::string("screen ") + screen + ", batching " + std::to_string(batching);
            std::string page = kReadPage;
            page.replace(page.find("<script>") + 8, 0, "\nvar SCREEN = '" + std::string(screen) + "';" + rects.str());
            startPage(batching == 1, page);
            ASSERT_TRUE(framesUntil("report !== ''")) << what;
            std::istringstream lines(js("report"));
            std::string line;
            for (const ReadCase& c : kReadCases) {
                std::getline(lines, line);
                const std::string expected = std::string(c.pixels) + " " + c.pixels + " " + c.pixels;
                EXPECT_EQ(line, expected) << what << ": " << c.x << "," << c.y << " " << c.width << "x" << c.height;
            }
            closePage();
        }
}


// Stops and transforms a browser refuses: an offset that is not finite throws TypeError, one
// outside 0..1 IndexSizeError, and the gradient keeps its good stops; a transform with an argument
// that is not finite is ignored, so text stroked after it and a fill draw as without it. A matrix
// that finite scales overflow still strokes text without harm.
constexpr const char* kNonFinitePage = R"HTML(<html><body><script>
var report = '';
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.width = 64; screen.height = 48;
  var canvas = document.createElement('canvas');
  canvas.width = 64; canvas.height = 48;
  var ctx = canvas.getContext('2d');
  function pixel(x, y) { return Array.prototype.join.call(ctx.getImageData(x, y, 1, 1).data); }
  var thrown = [NaN, Infinity, -Infinity, -0.5, 1.5, 'x'].map(function (offset) {
    var gradient = ctx.createLinearGradient(0, 0, 64, 0);
    try { gradient.addColorStop(offset, '#ff0000'); return 'none'; } catch (e) { return e.name; }
  });
  var gradient = ctx.createLinearGradient(0, 0, 64, 0);
  try { gradient.addColorStop(NaN, '#ffffff'); } catch (e) {}
  gradient.addColorStop(0, '#0000ff');
  gradient.addColorStop(1, '#00ff00');
  ctx.fillStyle = gradient;
  ctx.fillRect(0, 0, 64, 24);
  var ramp = pixel(1, 2) + ' ' + pixel(62, 2);
  ctx.rotate(Infinity); ctx.rotate(-Infinity); ctx.rotate(1e300); ctx.scale(Infinity, 1);
  ctx.translate(-Infinity, 0); ctx.transform(1, 0, 0, 1, Infinity, 0); ctx.setTransform(Infinity, 0, 0, 1, 0, 0);
  ctx.font = '12px sans-serif'; ctx.lineWidth = 2; ctx.strokeStyle = '#ffffff';
  ctx.strokeText('Hi', 2, 40);
  ctx.fillStyle = '#ff0000'; ctx.fillRect(0, 24, 8, 8);
  var kept = pixel(2, 26) + ' ' + pixel(12, 26);
  ctx.scale(1e38, 1e38); ctx.scale(1e38, 1e38); ctx.scale(0, 0); ctx.strokeText('Hi', 2, 40);
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.fillStyle = '#00ff00'; ctx.fillRect(8, 24, 8, 8);
  report = thrown.join(' ') + '|' + ramp + '|' + kept + ' ' + pixel(12, 26);
});
</script></body></html>)HTML";

TEST_F(WebCanvasHostileValuesTest, NonFiniteStopsThrowAndNonFiniteTransformsAreIgnored) {
    startPage(false, kNonFinitePage);
    ASSERT_TRUE(framesUntil("report !== ''"));
    const std::string report = js("report");
    const size_t bar = report.find('|');
    EXPECT_EQ(report.substr(0, bar), "TypeError TypeError TypeError IndexSizeError IndexSizeError TypeError");
    // Blue at the start of the ramp, green at its end: the refused stop left nothing.
    int left[4] = {}, right[4] = {};
    ASSERT_EQ(std::sscanf(report.c_str() + bar + 1, "%d,%d,%d,%d %d,%d,%d,%d", &left[0], &left[1], &left[2], &left[3],
                          &right[0], &right[1], &right[2], &right[3]),
              8)
        << report;
    EXPECT_GT(left[2], 240) << report;
    EXPECT_LT(left[1], 15) << report;
    EXPECT_GT(right[1], 240) << report;
    EXPECT_LT(right[2], 15) << report;
    EXPECT_EQ(report.substr(report.rfind('|') + 1), "255,0,0,255 0,0,0,0 0,255,0,255");
}


// Arguments a browser refuses or reads its own way, each a script on an off-screen 2D context
// `ctx` and a WebGL context `gl` whose answer (or thrown error's name) is compared.
constexpr const char* kArgumentsPage = R"HTML(<html><body><script>
var ctx, gl, ready = false, jobs = [], answers = [];
// Each job runs in a frame, as a game's drawing does.
function answer(f) { try { return String(f()); } catch (e) { return e.name; } }
// The red of the canvas's middle and the alpha of a corner after a full fill under the clips
// that `clip` sets.
function clipped(clip) {
  var c = document.createElement('canvas').getContext('2d');
  clip(c);
  c.fillStyle = '#ff0000';
  c.fillRect(0, 0, 100, 100);
  return [c.getImageData(50, 50, 1, 1).data[0], c.getImageData(5, 5, 1, 1).data[3]].join();
}
// The alpha at (5, 5) of a fill with the gradient that `make` makes on a new context, red to blue.
function painted(make) {
  var c = document.createElement('canvas').getContext('2d');
  var gradient = make(c);
  gradient.addColorStop(0, '#ff0000');
  gradient.addColorStop(1, '#0000ff');
  c.fillStyle = gradient;
  c.fillRect(0, 0, 20, 20);
  return c.getImageData(5, 5, 1, 1).data[3];
}
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.getContext('2d');
  ctx = document.createElement('canvas').getContext('2d');
  gl = document.createElement('canvas').getContext('webgl');
  requestAnimationFrame(function run() {
    while (jobs.length) answers.push(answer(jobs.shift()));
    requestAnimationFrame(run);
  });
  ready = true;
});
</script></body></html>)HTML";

struct ArgumentCase {
    const char* script;
    const char* expected;
};

constexpr ArgumentCase kArgumentCases[] = {
    // A dash list is a sequence: an array-like is no sequence, and its length is never trusted.
    {"ctx.setLineDash({ length: 2147483647 })", "TypeError"},
    {"ctx.setLineDash({ length: 2, 0: 1, 1: 2 })", "TypeError"},
    {"ctx.setLineDash('12')", "TypeError"},
    {"(ctx.setLineDash([1, 2, 3]), ctx.getLineDash())", "1,2,3,1,2,3"},
    {"(ctx.setLineDash([4, 5]), ctx.setLineDash([1, NaN]), ctx.setLineDash([1, -1]), ctx.getLineDash())", "4,5"},
    // A node's method called on an object that is no node, the class's constructor among them.
    {"document.body.insertBefore.call(Node, document.createElement('div'), null)", "undefined"},
    // Clips in force without a restore: thousands of a circle still clip a fill to the circle,
    // and what they hold stays within a frame's drawing.
    {"clipped(function (c) { c.beginPath(); c.arc(50, 50, 30, 0, 7); for (var i = 0; i < 3000; i++) c.clip(); })",
     "255,0"},
    // A negative radius is an IndexSizeError, unless a number is not finite: then nothing happens.
    {"ctx.arc(5, 5, -1, 0, 1)", "IndexSizeError"},
    {"ctx.arc(5, 5, -1, NaN, 1)", "undefined"},
    {"ctx.arc(5, 5, 0, 0, 1)", "undefined"},
    // A gradient whose two points (and radii) are one paints nothing; one along a line paints.
    {"painted(function (c) { return c.createLinearGradient(10, 10, 10, 10); })", "0"},
    {"painted(function (c) { return c.createRadialGradient(10, 10, 5, 10, 10, 5); })", "0"},
    {"painted(function (c) { return c.createLinearGradient(10, 0, 10, 20); })", "255"},
    {"painted(function (c) { return c.createRadialGradient(10, 10, 0, 10, 10, 5); })", "255"},
    // A shadow colour is read as a fill colour is: one a browser cannot read leaves the one before.
    {"document.createElement('canvas').getContext('2d').shadowColor", "rgba(0, 0, 0, 0)"},
    {"(ctx.shadowColor = '#00ff00', ctx.shadowColor = 'rgb(1,2)', ctx.shadowColor)", "#00ff00"},
    {"(ctx.shadowColor = '#00ff00', ctx.shadowColor = 'bogus', ctx.shadowColor)", "#00ff00"},
    {"(ctx.shadowColor = 'rgba(1,2,3,0.5)', ctx.shadowColor)", "rgba(1, 2, 3, 0.5)"},
    {"(ctx.shadowColor = 'red', ctx.save(), ctx.shadowColor = 'blue', ctx.restore(), ctx.shadowColor)", "#ff0000"},
    // A font size past a browser's largest is the largest, however it is written; a weight is any
    // number from 1 to 1000, written back whole.
    {"(ctx.font = '10px sans-serif', ctx.font = '20000px Arial', ctx.font)", "10000px Arial"},
    {"(ctx.font = '10px sans-serif', ctx.font = 'calc(1em / 0) Arial', ctx.font)", "10000px Arial"},
    {"(ctx.font = '10px sans-serif', ctx.font = 'calc(1px * 1e400) Arial', ctx.font)", "10000px Arial"},
    {"(ctx.font = '10px sans-serif', ctx.font = 'calc(-1em / 0) Arial', ctx.font)", "0px Arial"},
    {"(ctx.font = '10px sans-serif', ctx.font = '550.5 12px Arial', ctx.font)", "550 12px Arial"},
    {"(ctx.font = '10px sans-serif', ctx.font = '7e2 12px Arial', ctx.font)", "bold 12px Arial"},
    {"(ctx.font = '10px sans-serif', ctx.font = '1000.5 12px Arial', ctx.font)", "10px sans-serif"},
    {"(ctx.font = '10px sans-serif', ctx.font = '0.5 12px Arial', ctx.font)", "10px sans-serif"},
};

TEST_F(WebCanvasHostileValuesTest, ArgumentsABrowserRefusesThrowOrAreReadAsItReadsThem) {
    startPage(false, kArgumentsPage);
    ASSERT_TRUE(framesUntil("ready"));
    for (const ArgumentCase& c : kArgumentCases) {
        js(std::string("jobs.push(function () { return ") + c.script + "; })");
        ASSERT_TRUE(framesUntil("answers.length > 0")) << c.script;
        EXPECT_EQ(js("answers.shift()"), c.expected) << c.script;
    }
}

// Calls given a number that is not finite, which a browser ignores, next to the same calls with
// finite numbers: on the direct path and through the batch stream, whose whole-number operands
// would read such a number as 0.
constexpr ProbeCase kNonFiniteCallCases[] = {
    {"c.clearRect(0, 10, 10, 10);", "[[5, 15], [15, 15]]", "0,0,0,0 0,0,255,255"},
    {"c.clearRect(NaN, 10, 10, 10);", "[[5, 15]]", "0,0,255,255"},
    {"c.clearRect(-Infinity, 0, 20, 20);", "[[5, 5]]", "0,0,255,255"},
    {"c.clearRect(10, Infinity, 10, 10);", "[[15, 5]]", "0,0,255,255"},
    {"c.clearRect(0, 0, 20, Infinity);", "[[5, 5]]", "0,0,255,255"},
    {"c.fillStyle = '#ff0000'; c.fillRect(NaN, 0, 20, 20);", "[[5, 5]]", "0,0,255,255"},
    {"c.fillStyle = '#ff0000'; c.rect(0, 0, Infinity, 20); c.fill();", "[[5, 5]]", "0,0,255,255"},
    {"c.fillStyle = '#ff0000'; c.arc(20, 20, 10, 0, NaN); c.fill();", "[[20, 20]]", "0,0,255,255"},
    {"c.fillStyle = '#ff0000'; c.moveTo(0, 0); c.lineTo(NaN, 0); c.lineTo(40, 0); c.lineTo(40, 40);"
     " c.lineTo(0, 40); c.fill();",
     "[[20, 20]]", "255,0,0,255"},
    {"c.translate(NaN, 0); c.scale(1, Infinity); c.fillStyle = '#ff0000'; c.fillRect(0, 0, 10, 10);", "[[5, 5]]",
     "255,0,0,255"},
};

using WebCanvasNonFiniteTest = WebCanvasProbeTest;

TEST_P(WebCanvasNonFiniteTest, CallsGivenNumbersThatAreNotFiniteAreIgnored) { expectProbes(kNonFiniteCallCases); }

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasNonFiniteTest, ::testing::Bool(), batchingName);

// A page that tries to make a thousand 2D canvases in one frame, drawing a little on each, reading
// it back and dropping it; a canvas it is refused counts as refused. Later it keeps a few canvases
// of its own colours and draws them on later frames, as a page does.
constexpr const char* kManyContextsPage = R"HTML(<html><body><script>
var made = 0, refused = 0, go = false, kept = [], keptColours = '', keptFrames = 0;
var colours = ['#ff0000', '#00ff00', '#0000ff', '#ffff00'];
function keep() {
  kept = colours.map(function () { return document.createElement('canvas').getContext('2d'); });
  requestAnimationFrame(function draw(frame) {
    kept.forEach(function (ctx, i) { ctx.fillStyle = colours[i]; ctx.fillRect(0, 0, 300, 150); });
    if (keptColours === '' && ++keptFrames > 3) {
      keptColours = kept.map(function (ctx) {
        return Array.prototype.slice.call(ctx.getImageData(150, 75, 1, 1).data, 0, 3).join();
      }).join(' ');
    }
    requestAnimationFrame(draw);
  });
}
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.width = 64; screen.height = 48;
  var screenContext = screen.getContext('2d');
  requestAnimationFrame(function frame() {
    screenContext.fillStyle = '#0000ff';
    screenContext.fillRect(0, 0, 64, 48);
    requestAnimationFrame(frame);
  });
  requestAnimationFrame(function make() {
    if (!go) return requestAnimationFrame(make);
    for (var i = 0; i < 1000; i++) {
      var ctx = document.createElement('canvas').getContext('2d');
      if (!ctx) { refused++; continue; }
      ctx.fillStyle = '#ff0000';
      ctx.fillRect(0, 0, 10, 10);
      ctx.getImageData(0, 0, 1, 1);
      made++;
    }
  });
});
</script></body></html>)HTML";

TEST_F(WebCanvasHostileValuesTest, TheCollectorKnowsWhatEachContextHolds) {
    startPage(false, kManyContextsPage);
    ASSERT_EQ(runFrames(2), 2);
    const size_t before = ScriptObject::liveNativeMemory();
    js("go = true");
    ASSERT_TRUE(framesUntil("made + refused === 1000"));
    // Each context that has drawn holds its 300 x 150 picture and its vector canvas's stores:
    // unknown to the collector, a hundred of them would not make a collection due.
    const size_t made = std::stoul(js("made"));
    EXPECT_GE(made, 100u);
    EXPECT_GT(ScriptObject::liveNativeMemory(), before + made * (300 * 150 * 4));
}

// The thousand canvases of one frame hold what the canvases may hold, not what a thousand would;
// once the page has let them go, canvases it keeps draw as before, and so does the screen.
TEST_F(WebCanvasHostileValuesTest, CanvasesOfOneFrameHoldBoundedMemoryAndLaterOnesDraw) {
    startPage(false, kManyContextsPage);
    ASSERT_EQ(runFrames(2), 2);
    resetResidentPeak();
    const size_t before = residentBytes("VmRSS");
    js("go = true");
    ASSERT_TRUE(framesUntil("made + refused === 1000"));
    const size_t peak = residentBytes("VmHWM");
    EXPECT_LT(residentGrowth(before, peak), size_t{512} << 20) << "before " << before << " peak " << peak << " made " << js("made");

    ASSERT_EQ(runFrames(10), 10);
    js("keep()");
    ASSERT_TRUE(framesUntil("keptColours !== ''"));
    EXPECT_EQ(js("keptColours"), "255,0,0 0,255,0 0,0,255 255,255,0");
    const std::vector<uint8_t> pixels = screenPixels();
    ASSERT_GE(pixels.size(), 4u);
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[0], 0);
}

}  // namespace
}  // namespace larch::playertest

namespace larch::playertest {
namespace {

// One canvas as large as the driver allows would hold a gigabyte of texture and another of
// stencil on its own, four times what all of a page's canvases may hold: it is drawn smaller, and
// it still draws.
constexpr const char* kHugeCanvasPage = R"HTML(<html><body><script>
var colour = '', frames = 0;
var canvas = document.createElement('canvas');
canvas.width = 16384;
canvas.height = 16384;
var ctx = canvas.getContext('2d');
requestAnimationFrame(function draw() {
  ctx.fillStyle = '#ff0000';
  ctx.fillRect(0, 0, 16384, 16384);
  if (++frames > 2 && colour === '') colour = Array.prototype.slice.call(ctx.getImageData(10, 10, 1, 1).data).join();
  requestAnimationFrame(draw);
});
</script></body></html>)HTML";

TEST_F(WebCanvasHostileValuesTest, ACanvasLargerThanAllCanvasesMayHoldIsDrawnSmaller) {
    resetResidentPeak();
    const size_t before = residentBytes("VmRSS");
    startPage(false, kHugeCanvasPage);
    ASSERT_TRUE(framesUntil("colour !== ''"));
    const size_t peak = residentBytes("VmHWM");
    EXPECT_EQ(js("colour"), "255,0,0,255");
    EXPECT_LT(residentGrowth(before, peak), size_t{512} << 20) << "before " << before << " peak " << peak;
}

}  // namespace
}  // namespace larch::playertest

namespace larch::playertest {
namespace {

// Canvases of 512 x 512 drawn, read back whole and dropped, ten a frame, until the page has made
// `goal`.
constexpr const char* kChurnedCanvasesPage = R"HTML(<html><body><script>
var made = 0, goal = 0;
requestAnimationFrame(function churn() {
  for (var i = 0; i < 10 && made < goal; i++, made++) {
    var canvas = document.createElement('canvas');
    canvas.width = canvas.height = 512;
    var ctx = canvas.getContext('2d');
    if (!ctx) continue;
    ctx.fillStyle = '#ff0000';
    ctx.fillRect(0, 0, 512, 512);
    ctx.getImageData(0, 0, 512, 512);
  }
  requestAnimationFrame(churn);
});
</script></body></html>)HTML";

// What the dropped canvases held in the driver goes back to the system, not only to the allocator,
// which would keep it: the process holds little more than what the canvases may hold together.
TEST_F(WebCanvasHostileValuesTest, CanvasesDroppedOneAfterAnotherGiveTheirMemoryBack) {
    startPage(false, kChurnedCanvasesPage);
    ASSERT_EQ(runFrames(2), 2);
    js("goal = 10");
    ASSERT_TRUE(framesUntil("made === goal"));
    resetResidentPeak();
    const size_t before = residentBytes("VmRSS");
    js("goal = 2000");
    ASSERT_TRUE(framesUntil("made === goal"));
    const size_t peak = residentBytes("VmHWM");
    std::printf("churned canvases: before %zu MiB, peak %zu MiB\n", before >> 20, peak >> 20);
    EXPECT_LT(residentGrowth(before, peak), CanvasRenderingContext2D::kMaxLiveBytes + (size_t{64} << 20))
        << "before " << before << " peak " << peak;
}

}  // namespace
}  // namespace larch::playertest
