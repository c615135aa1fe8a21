// A page's canvas patterns as a browser's: createPattern's checks, and patterns of canvases and
// images as fill and stroke styles of rectangles and paths, tiled as their repetition says, under
// the canvas's matrix and their own, batching on and off.
#include "tests/engine/scripts/web_canvas_page_fixture.h"
#include "tests/engine/scripts/web_canvas_probe_page.h"

#include <string>

namespace larch::playertest {
namespace {

// Sources are quadrants(8): red, green on top, blue, yellow below, 4 pixels each; `png` a picture of it.
constexpr ProbeCase kPatternCases[] = {
    {"c.fillStyle = c.createPattern(quadrants(8), 'repeat'); c.fillRect(0, 0, 40, 40);",
     "[[1, 1], [5, 1], [1, 5], [5, 5], [9, 1], [13, 13], [33, 37]]",
     "255,0,0,255 0,255,0,255 0,0,255,255 255,255,0,255 255,0,0,255 255,255,0,255 0,0,255,255"},
    {"c.clearRect(0, 0, 40, 40); c.fillStyle = c.createPattern(quadrants(8), 'repeat-x'); c.fillRect(0, 0, 40, 40);",
     "[[9, 5], [1, 9]]", "0,0,255,255 0,0,0,0"},
    {"c.clearRect(0, 0, 40, 40); c.fillStyle = c.createPattern(quadrants(8), 'repeat-y'); c.fillRect(0, 0, 40, 40);",
     "[[5, 9], [9, 1]]", "0,255,0,255 0,0,0,0"},
    {"c.clearRect(0, 0, 40, 40); c.fillStyle = c.createPattern(quadrants(8), 'no-repeat'); c.fillRect(0, 0, 40, 40);",
     "[[5, 5], [9, 1], [1, 9]]", "255,255,0,255 0,0,0,0 0,0,0,0"},
    {"c.clearRect(0, 0, 40, 40); c.fillStyle = c.createPattern(quadrants(8), null); c.fillRect(0, 0, 40, 40);",
     "[[9, 9]]", "255,0,0,255"},
    {"c.fillStyle = c.createPattern(png, 'repeat'); c.fillRect(0, 0, 40, 40);", "[[9, 1], [13, 13]]",
     "255,0,0,255 255,255,0,255"},
    // The pattern lies in the space the matrix gives when it fills.
    {"c.fillStyle = c.createPattern(quadrants(8), 'repeat'); c.translate(2, 2); c.fillRect(-2, -2, 40, 40);",
     "[[3, 3], [7, 3], [11, 3]]", "255,0,0,255 0,255,0,255 255,0,0,255"},
    // A path filled and a rectangle stroked with it.
    {"c.fillStyle = c.createPattern(quadrants(8), 'repeat'); c.beginPath(); c.moveTo(0, 0); c.lineTo(20, 0);"
     " c.lineTo(0, 20); c.closePath(); c.fill();",
     "[[5, 1], [1, 5], [17, 17]]", "0,255,0,255 0,0,255,255 0,0,255,255"},
    {"c.clearRect(0, 0, 40, 40); c.strokeStyle = c.createPattern(quadrants(8), 'repeat'); c.lineWidth = 4;"
     " c.strokeRect(10, 10, 20, 20);",
     "[[9, 20], [20, 20]]", "0,0,255,255 0,0,0,0"},
    // The pattern's own matrix: twice the size.
    {"var p = c.createPattern(quadrants(8), 'repeat'); p.setTransform({a: 2, d: 2}); c.fillStyle = p;"
     " c.fillRect(0, 0, 40, 40);",
     "[[3, 3], [11, 3], [3, 11]]", "255,0,0,255 0,255,0,255 0,0,255,255"},
    {"c.clearRect(0, 0, 40, 40); c.globalAlpha = 0.5; c.fillStyle = c.createPattern(quadrants(8), 'repeat');"
     " c.fillRect(0, 0, 40, 40);",
     "[[1, 1]]", "255,0,0,128"},
    // Kept through save and restore, replaced by a colour.
    {"c.fillStyle = c.createPattern(quadrants(8), 'repeat'); c.save(); c.fillStyle = '#000000'; c.restore();"
     " c.fillRect(0, 0, 40, 40);",
     "[[5, 1]]", "0,255,0,255"},
    {"c.fillStyle = c.createPattern(quadrants(8), 'repeat'); c.fillStyle = '#000000'; c.fillRect(0, 0, 40, 40);",
     "[[5, 1]]", "0,0,0,255"},
    // The picture is the source's when the pattern was made, its own canvas's too.
    {"var q = quadrants(8), p = c.createPattern(q, 'repeat'), d = q.getContext('2d'); d.fillStyle = '#ffffff';"
     " d.fillRect(0, 0, 8, 8); c.fillStyle = p; c.fillRect(0, 0, 40, 40);",
     "[[1, 1]]", "255,0,0,255"},
    {"c.fillStyle = '#ff0000'; c.fillRect(0, 0, 10, 10); c.fillStyle = c.createPattern(c.canvas, 'repeat');"
     " c.fillRect(0, 0, 40, 40);",
     "[[5, 5], [20, 20]]", "255,0,0,255 0,0,255,255"},
    // A pattern matrix with no inverse shows nothing; a tiny one shows the first texel everywhere.
    {"var p = c.createPattern(quadrants(8), 'repeat'); p.setTransform({a: 0, b: 0, c: 0, d: 0, e: 0, f: 0});"
     " c.fillStyle = p; c.fillRect(0, 0, 40, 40);",
     "[[1, 1], [5, 5]]", "0,0,255,255 0,0,255,255"},
    {"var p = c.createPattern(quadrants(8), 'repeat'); p.setTransform({a: NaN, d: 1}); c.fillStyle = p;"
     " c.fillRect(0, 0, 40, 40);",
     "[[1, 1], [5, 5]]", "0,0,255,255 0,0,255,255"},
    {"var p = c.createPattern(quadrants(8), 'repeat'); p.setTransform({a: 1e-30, d: 1e-30}); c.fillStyle = p;"
     " c.fillRect(0, 0, 40, 40);",
     "[[5, 1], [1, 5], [30, 30]]", "255,0,0,255 255,0,0,255 255,0,0,255"},
    // Pictures wider or taller than 8192 pixels make patterns.
    {"var s = document.createElement('canvas'); s.width = 9000; s.height = 2; var d = s.getContext('2d');"
     " d.fillStyle = '#ff0000'; d.fillRect(0, 0, 9000, 2); c.fillStyle = c.createPattern(s, 'repeat');"
     " c.fillRect(0, 0, 40, 40);",
     "[[1, 1], [30, 30]]", "255,0,0,255 255,0,0,255"},
    {"var s = document.createElement('canvas'); s.width = 1; s.height = 8193; var d = s.getContext('2d');"
     " d.fillStyle = '#00ff00'; d.fillRect(0, 0, 1, 8193); c.fillStyle = c.createPattern(s, 'repeat');"
     " c.fillRect(0, 0, 40, 40);",
     "[[1, 1], [30, 30]]", "0,255,0,255 0,255,0,255"},
};

class WebCanvasPatternTest : public WebCanvasProbeTest {
protected:
    void startWithPng() {
        startProbePage();
        if (HasFatalFailure()) return;
        js("var png = new Image(), pngReady = false; png.onload = function () { pngReady = true; };"
           " png.src = quadrants(8).toDataURL();");
        ASSERT_TRUE(framesUntil("pngReady"));
    }
};

TEST_P(WebCanvasPatternTest, PatternsFillAndStrokeAsABrowsersTile) {
    startWithPng();
    if (HasFatalFailure()) return;
    runProbes(kPatternCases);
}

// What createPattern answers, or the name of what it throws.
TEST_P(WebCanvasPatternTest, CreatePatternChecksItsArgumentsAsABrowser) {
    startWithPng();
    if (HasFatalFailure()) return;
    js("function made(source, repetition) {"
       "  var c = document.createElement('canvas').getContext('2d');"
       "  try { var p = c.createPattern(source, repetition);"
       "    return p === null ? 'null' : Object.prototype.toString.call(p); }"
       "  catch (e) { return e.name; } }");
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"made(quadrants(8), 'repeat')", "[object CanvasPattern]"},
        {"made(png, 'repeat-x')", "[object CanvasPattern]"},
        {"made(quadrants(8), '')", "[object CanvasPattern]"},
        {"made(quadrants(8), 'bogus')", "SyntaxError"},
        {"made(quadrants(8), 'REPEAT')", "SyntaxError"},
        {"made(quadrants(8), undefined)", "SyntaxError"},
        {"made(null, 'repeat')", "TypeError"},
        {"made({}, 'repeat')", "TypeError"},
        {"(function () { var e = document.createElement('canvas'); e.width = 0; return made(e, 'repeat'); })()",
         "InvalidStateError"},
        // An image still loading has no picture yet.
        {"made(new Image(), 'repeat')", "null"},
        // Past the pixels a pattern may have: none, rather than a copy of them.
        {"(function () { var e = document.createElement('canvas'); e.width = 16385; e.height = 1;"
         " return made(e, 'repeat'); })()",
         "null"},
        {"(function () { try { new CanvasPattern(); return 'made'; } catch (e) { return e.name; } })()", "TypeError"},
    };
    for (const auto& c : cases) EXPECT_EQ(answer(c.call), c.expected) << c.call;
    // A pattern reads back as itself from either style.
    EXPECT_EQ(answer("(function () { var c = document.createElement('canvas').getContext('2d');"
                     " var p = c.createPattern(quadrants(8), 'repeat'); c.fillStyle = p; c.strokeStyle = p;"
                     " return [c.fillStyle === p, c.strokeStyle === p].join(); })()"),
              "true,true");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasPatternTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
