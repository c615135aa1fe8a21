// The 2D methods tutorials use beside the path calls, with the batch recorder off and on, as a
// browser answers them: strokeRect leaves the current path alone, getTransform reads the matrix,
// roundRect adds a rounded subpath, isPointInPath and isPointInStroke test the current path; and
// the browser conversions and errors of canvas sizes, image sizes, colour stops and drawImage.
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace larch::playertest {
namespace {

class WebCanvas2DPathMethodsTest : public WebCanvasPageTest, public ::testing::WithParamInterface<bool> {
protected:
    // A page whose off-screen 64 x 48 canvas `c` has the context `ctx`, and the frame loop of inFrame.
    void startMethodsPage() {
        startPage(GetParam(), std::string("<html><body><script>") + kFrameJobScript + R"JS(
var c = document.createElement('canvas'); c.width = 64; c.height = 48;
var ctx = c.getContext('2d');
function colour(x, y) { return ctx.getImageData(x, y, 1, 1).data.join(' '); }
function fresh() { c.width = 64; }
function thrown(f) { try { f(); return 'none'; } catch (e) { return e.name + (e instanceof DOMException ? ' dom' : ''); } }
)JS" + "</script></body></html>");
    }
};

// The rectangle's outline in the stroke style; the path made before it is filled afterwards as it
// was, and the rectangle is not part of it.
TEST_P(WebCanvas2DPathMethodsTest, StrokeRectStrokesTheRectangleAndLeavesTheCurrentPath) {
    startMethodsPage();
    EXPECT_EQ(inFrame("(fresh(), ctx.fillStyle = '#00ff00', ctx.strokeStyle = '#ff0000', ctx.lineWidth = 2,"
                      " ctx.beginPath(), ctx.rect(40, 10, 10, 10), ctx.strokeRect(10, 10, 20, 20), ctx.fill(),"
                      " [colour(10, 20), colour(29, 20), colour(20, 10), colour(20, 20), colour(45, 15)].join(','))"),
              "255 0 0 255,255 0 0 255,255 0 0 255,0 0 0 0,0 255 0 255");
    // Under the matrix, as fillRect is.
    EXPECT_EQ(inFrame("(fresh(), ctx.strokeStyle = '#0000ff', ctx.lineWidth = 2, ctx.translate(20, 10),"
                      " ctx.strokeRect(0, 0, 10, 10), [colour(20, 15), colour(5, 5), colour(25, 15)].join(','))"),
              "0 0 255 255,0 0 0 0,0 0 0 0");
}

TEST_P(WebCanvas2DPathMethodsTest, GetTransformReadsTheMatrixAsACopy) {
    startMethodsPage();
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"", "1 0 0 1 0 0 true"},
        {"ctx.translate(5, 7); ctx.scale(2, 3);", "2 0 0 3 5 7 false"},
        {"ctx.setTransform(1, 2, 3, 4, 5, 6);", "1 2 3 4 5 6 false"},
        {"ctx.save(); ctx.translate(9, 9); ctx.restore();", "1 0 0 1 0 0 true"},
        // The dictionary form a browser takes, getTransform's own result among them; what it leaves
        // out is the identity's.
        {"ctx.setTransform({a: 2, b: 0, c: 0, d: 2, e: 5, f: 6});", "2 0 0 2 5 6 false"},
        {"ctx.setTransform(1, 2, 3, 4, 5, 6); var g = ctx.getTransform(); ctx.resetTransform(); ctx.setTransform(g);",
         "1 2 3 4 5 6 false"},
        {"ctx.translate(7, 7); ctx.setTransform({e: 3, m11: 2});", "2 0 0 1 3 0 false"},
        {"ctx.translate(7, 7); ctx.setTransform();", "1 0 0 1 0 0 true"},
        {"ctx.translate(7, 7); ctx.setTransform({a: NaN});", "1 0 0 1 7 7 false"},
    };
    for (const auto& [calls, expected] : cases) {
        EXPECT_EQ(inFrame(std::string("(function () { fresh(); ") + calls +
                          " var m = ctx.getTransform(); return [m.a, m.b, m.c, m.d, m.e, m.f, m.isIdentity].join(' '); })()"),
                  expected)
            << calls;
    }
    // The object is the page's: writing it changes nothing drawn.
    EXPECT_EQ(inFrame("(function () { fresh(); var m = ctx.getTransform(); m.e = 30; ctx.fillStyle = '#ff0000';"
                      " ctx.fillRect(0, 0, 4, 4); return [colour(1, 1), colour(31, 1)].join(','); })()"),
              "255 0 0 255,0 0 0 0");
}

// Filled rounded rectangles: the corners cut by their radii (a list gives the corners from the top
// left on), the sides and middle filled.
TEST_P(WebCanvas2DPathMethodsTest, RoundRectAddsARoundedSubpath) {
    startMethodsPage();
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"10", "0 0 0 0,255 0 0 255,255 0 0 255,0 0 0 0"},
        {"[10]", "0 0 0 0,255 0 0 255,255 0 0 255,0 0 0 0"},
        {"[10, 0]", "0 0 0 0,255 0 0 255,255 0 0 255,255 0 0 255"},
        {"[0, 0, 0, 0]", "255 0 0 255,255 0 0 255,255 0 0 255,255 0 0 255"},
        // Radii past half the sides are scaled down together: a circle.
        {"100", "0 0 0 0,255 0 0 255,255 0 0 255,0 0 0 0"},
    };
    for (const auto& [radii, expected] : cases) {
        EXPECT_EQ(inFrame(std::string("(fresh(), ctx.fillStyle = '#ff0000', ctx.beginPath(), ctx.roundRect(10, 4, 40, 40, ") +
                          radii + "), ctx.fill(), [colour(11, 5), colour(30, 5), colour(30, 24), colour(48, 5)].join(','))"),
                  expected)
            << radii;
    }
    // It adds to the path: a rectangle before it is filled too.
    EXPECT_EQ(inFrame("(fresh(), ctx.fillStyle = '#ff0000', ctx.beginPath(), ctx.rect(54, 0, 5, 5),"
                      " ctx.roundRect(10, 4, 40, 40, 5), ctx.fill(), [colour(56, 2), colour(30, 24)].join(','))"),
              "255 0 0 255,255 0 0 255");
    EXPECT_EQ(inFrame("[thrown(function () { ctx.roundRect(0, 0, 10, 10, -1); }),"
                      " thrown(function () { ctx.roundRect(0, 0, 10, 10, [1, 2, 3, 4, 5]); }),"
                      " thrown(function () { ctx.roundRect(0, 0, 10, 10, [1, -2]); }),"
                      " thrown(function () { ctx.roundRect(0, 0, 10, 10, []); })].join(',')"),
              "RangeError,RangeError,RangeError,RangeError");
}

// A move nothing has drawn from yet is the path's like any other point: beginPath forgets it (and
// roundRect's, which ends on one), and a rectangle after it starts from its own corner, so the
// lines after either start where a browser's do. Ink at two points of the segment from (4, 4) to
// (30, 30) and at one of the line on from there to (60, 30).
TEST_P(WebCanvas2DPathMethodsTest, ALineAfterBeginPathOrRectIgnoresAnEarlierMove) {
    startMethodsPage();
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"ctx.roundRect(4, 4, 40, 20, 6); ctx.fill(); ctx.clearRect(0, 0, 64, 48); ctx.beginPath();", "0 0 1"},
        {"ctx.moveTo(4, 4); ctx.beginPath();", "0 0 1"},
        {"ctx.moveTo(4, 4); ctx.rect(30, 30, 10, 10);", "0 0 1"},
        {"ctx.roundRect(4, 4, 40, 20, 6); ctx.fill(); ctx.clearRect(0, 0, 64, 48); ctx.beginPath();"
         " ctx.rect(30, 30, 10, 10);",
         "0 0 1"},
        // Kept where it is the last point: the segment from it is drawn.
        {"ctx.moveTo(4, 4);", "1 1 1"},
        {"ctx.rect(30, 30, 10, 10); ctx.moveTo(4, 4);", "1 1 1"},
    };
    for (const auto& [before, expected] : cases) {
        EXPECT_EQ(inFrame(std::string("(function () { fresh(); ctx.fillStyle = '#000'; ctx.strokeStyle = '#ff0000';"
                                      " ctx.lineWidth = 2; ctx.beginPath(); ") +
                          before +
                          " ctx.lineTo(30, 30); ctx.lineTo(60, 30); ctx.stroke();"
                          " return [[17, 17], [10, 10], [45, 30]].map(function (p) {"
                          " return ctx.getImageData(p[0], p[1], 1, 1).data[3] > 127 ? 1 : 0; }).join(' '); })()"),
                  expected)
            << before;
    }
}

// The point (in canvas space) against the path made under a translation; the path is filled
// afterwards as it was made.
TEST_P(WebCanvas2DPathMethodsTest, IsPointInPathAndInStrokeTestTheCurrentPath) {
    startMethodsPage();
    ASSERT_EQ(inFrame("(fresh(), ctx.translate(5, 5), ctx.beginPath(), ctx.rect(10, 10, 30, 30),"
                      " ctx.rect(20, 20, 10, 10), ctx.lineWidth = 4, 'ok')"),
              "ok");
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"ctx.isPointInPath(20, 20)", "true"},
        {"ctx.isPointInPath(12, 12)", "false"},
        {"ctx.isPointInPath(30, 30)", "true"},
        {"ctx.isPointInPath(30, 30, 'evenodd')", "false"},
        {"ctx.isPointInPath(20, 20, 'evenodd')", "true"},
        {"ctx.isPointInPath(60, 20)", "false"},
        {"ctx.isPointInPath(NaN, 20)", "false"},
        {"ctx.isPointInStroke(15, 30)", "true"},
        {"ctx.isPointInStroke(16, 30)", "true"},
        {"ctx.isPointInStroke(20, 30)", "false"},
        {"ctx.isPointInStroke(25, 30)", "true"},
    };
    for (const auto& [call, expected] : cases) EXPECT_EQ(inFrame(call), expected) << call;
    EXPECT_EQ(inFrame("(ctx.fillStyle = '#00ff00', ctx.fill('evenodd'), [colour(20, 20), colour(30, 30)].join(','))"),
              "0 255 0 255,0 0 0 0");
    // A point that is not a number is on no outline, not at the origin; a rule that is not one and
    // too few arguments are refused.
    EXPECT_EQ(inFrame("(fresh(), ctx.beginPath(), ctx.rect(0, 0, 10, 10), [ctx.isPointInPath(NaN, 1),"
                      " ctx.isPointInPath(1, NaN), ctx.isPointInPath(Infinity, 1), ctx.isPointInPath(NaN, 1, 'evenodd'),"
                      " ctx.isPointInStroke(NaN, 0), thrown(function () { ctx.isPointInPath(5, 5, 'bogus'); }),"
                      " thrown(function () { ctx.isPointInPath(); }), thrown(function () { ctx.isPointInStroke(1); })].join())"),
              "false,false,false,false,false,TypeError,TypeError,TypeError");
    // One argument more than the point form takes is the path form, whose first argument is no
    // path here: refused as a browser refuses it, even when the extra one is undefined.
    EXPECT_EQ(inFrame("[thrown(function () { ctx.isPointInPath(5, 5, 'nonzero', 9); }),"
                      " thrown(function () { ctx.isPointInPath(5, 5, 'nonzero', undefined); }),"
                      " thrown(function () { ctx.isPointInStroke(0, 0, 9); }),"
                      " thrown(function () { ctx.isPointInStroke(0, 0, undefined); }), ctx.isPointInPath(5, 5, 'nonzero')].join()"),
              "TypeError,TypeError,TypeError,TypeError,true");
}

// A point on the path's own outline, corners and slanted sides included, is inside under either
// rule, as a browser answers; a hair outside is not.
TEST_P(WebCanvas2DPathMethodsTest, IsPointInPathCountsTheOutlineAsInside) {
    startMethodsPage();
    const char* rectangle = "(fresh(), ctx.translate(5, 5), ctx.beginPath(), ctx.rect(10, 10, 30, 30), ";
    // The four sides, the four corners, then three points a hair outside.
    const char* points = "[[15, 30], [45, 30], [30, 15], [30, 45], [15, 15], [45, 45], [45, 15], [15, 45],"
                         " [14.9, 30], [45.1, 30], [30, 45.1]]";
    for (const char* rule : {"'nonzero'", "'evenodd'"}) {
        const std::string call = std::string(rectangle) + points +
                                 ".map(function (p) { return ctx.isPointInPath(p[0], p[1], " + rule + "); }).join(' '))";
        EXPECT_EQ(inFrame(call), "true true true true true true true true false false false") << rule;
    }
    // A triangle's slanted side and its bottom.
    EXPECT_EQ(inFrame("(fresh(), ctx.beginPath(), ctx.moveTo(10, 10), ctx.lineTo(40, 40), ctx.lineTo(10, 40),"
                      " [ctx.isPointInPath(25, 25), ctx.isPointInPath(20, 40), ctx.isPointInPath(26, 25)].join(' '))"),
              "true true false");
    // A circle's leftmost, rightmost, top and bottom points, either way round, then a hair outside
    // its left and top.
    for (const char* way : {"false", "true"}) {
        for (const char* rule : {"'nonzero'", "'evenodd'"}) {
            EXPECT_EQ(inFrame(std::string("(fresh(), ctx.beginPath(), ctx.arc(24, 24, 20, 0, Math.PI * 2, ") + way +
                              "), [[4, 24], [44, 24], [24, 4], [24, 44], [3.9, 24], [24, 3.9]]"
                              ".map(function (p) { return ctx.isPointInPath(p[0], p[1], " + rule + "); }).join(' '))"),
                      "true true true true false false")
                << way << " " << rule;
        }
    }
}

// A line the path runs out along and back encloses nothing: a point on it is outside, as a
// browser answers, unless the path's area holds it; its far end, where the outline turns once,
// is on the outline. The square's spur runs from (80, 30) out to (95, 30) and back; the circle's
// from (4, 4) to its edge.
TEST_P(WebCanvas2DPathMethodsTest, IsPointInPathLeavesOutALineThePathRunsOutAndBackAlong) {
    startMethodsPage();
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"ctx.moveTo(20, 10); ctx.lineTo(80, 10); ctx.lineTo(80, 30); ctx.lineTo(95, 30); ctx.lineTo(80, 30);"
         " ctx.lineTo(80, 40); ctx.lineTo(20, 40); ctx.closePath();",
         "[[90, 30], [85, 30], [50, 30], [79, 30], [80, 35], [90, 31], [95, 30]]"},
        {"ctx.moveTo(4, 4); ctx.arc(30, 30, 10, 0, Math.PI * 2);",
         "[[4, 4], [10, 10], [15, 15], [30, 30], [40, 30], [41, 30]]"},
    };
    const char* const expected[] = {"false false true true true false true", "true false false true true false"};
    for (size_t i = 0; i < cases.size(); ++i) {
        for (const char* rule : {"'nonzero'", "'evenodd'"}) {
            EXPECT_EQ(inFrame(std::string("(function () { fresh(); ctx.beginPath(); ") + cases[i].first + " return " +
                              cases[i].second + ".map(function (p) { return ctx.isPointInPath(p[0], p[1], " + rule +
                              "); }).join(' '); })()"),
                      expected[i])
                << cases[i].first << " " << rule;
        }
    }
}

// The current path outlives a read of the pixels, as a browser's does; a new size of the canvas
// starts an empty one.
TEST_P(WebCanvas2DPathMethodsTest, ThePathOutlivesAReadOfThePixels) {
    startMethodsPage();
    EXPECT_EQ(inFrame("(function () { fresh(); ctx.beginPath(); ctx.rect(10, 10, 20, 20); ctx.fill();"
                      " ctx.getImageData(0, 0, 1, 1); var kept = ctx.isPointInPath(15, 15);"
                      " ctx.fillStyle = '#f00'; ctx.fill(); var after = colour(15, 15);"
                      " c.width = 64; return [kept, after, ctx.isPointInPath(15, 15)].join(' '); })()"),
              "true 255 0 0 255 false");
}

// A mismatched dictionary, or numbers too few, throw as in a browser and leave the matrix.
TEST_P(WebCanvas2DPathMethodsTest, SetTransformRefusesWhatABrowserRefuses) {
    startMethodsPage();
    for (const char* call : {"ctx.setTransform({a: 2, m11: 3})", "ctx.setTransform('abc')", "ctx.setTransform(2, 0, 0)"}) {
        EXPECT_EQ(inFrame(std::string("(fresh(), ctx.translate(7, 7), [thrown(function () { ") + call +
                          "; }), ctx.getTransform().e].join(' '))"),
                  "TypeError 7")
            << call;
    }
}

// A radial gradient runs from its first circle to its second: inside the first it has the first
// stop's colour, and with two centres it paints only the cone the circles sweep, as in a browser.
TEST_P(WebCanvas2DPathMethodsTest, RadialGradientsRunFromTheFirstCircleToTheSecond) {
    startMethodsPage();
    // Each probe reads 'ok' within 3 of the colour a browser has (the ramp is 8 bits), else the colour.
    const std::string paint = "function paint(x0, y0, r0, x1, y1, r1) { fresh();"
                              " var g = ctx.createRadialGradient(x0, y0, r0, x1, y1, r1);"
                              " g.addColorStop(0, '#ff0000'); g.addColorStop(1, '#0000ff');"
                              " ctx.fillStyle = g; ctx.fillRect(0, 0, 64, 48); }"
                              " function near(x, y, want) { var d = ctx.getImageData(x, y, 1, 1).data;"
                              " return want.every(function (v, i) { return Math.abs(d[i] - v) <= 3; }) ? 'ok' : d.join(' '); }";
    // Inside the first circle, half way (pixel centre 15.5 from the centre: 0.55 of the way), outside
    // the second.
    EXPECT_EQ(inFrame("(function () { " + paint + " paint(32, 24, 10, 32, 24, 20);"
                      " return [near(32, 24, [255, 0, 0, 255]), near(37, 24, [255, 0, 0, 255]),"
                      " near(32, 16, [255, 0, 0, 255]), near(47, 24, [115, 0, 140, 255]),"
                      " near(60, 24, [0, 0, 255, 255])].join(','); })()"),
              "ok,ok,ok,ok,ok");
    // A cone from the point (16, 24) to the circle of 8 around (40, 24): nothing behind or beside
    // its tip, the second stop's colour at and past the second circle.
    EXPECT_EQ(inFrame("(function () { " + paint + " paint(16, 24, 0, 40, 24, 8);"
                      " return [near(4, 24, [0, 0, 0, 0]), near(16, 4, [0, 0, 0, 0]), near(40, 24, [0, 0, 255, 255]),"
                      " near(46, 24, [0, 0, 255, 255])].join(','); })()"),
              "ok,ok,ok,ok");
}

// arcTo with no current point first moves to its first point, as a browser's does.
TEST_P(WebCanvas2DPathMethodsTest, ArcToOnAnEmptyPathStartsAtItsFirstPoint) {
    startMethodsPage();
    EXPECT_EQ(inFrame("(fresh(), ctx.strokeStyle = '#ff0000', ctx.lineWidth = 2, ctx.beginPath(),"
                      " ctx.arcTo(10, 10, 50, 10, 5), ctx.lineTo(30, 30), ctx.stroke(),"
                      " [colour(20, 20), colour(12, 12), colour(28, 28)].join(','))"),
              "255 0 0 255,255 0 0 255,255 0 0 255");
}

// Strokes of one colour but different widths, one after the other, each keep their own edges.
TEST_P(WebCanvas2DPathMethodsTest, StrokesOfDifferentWidthsKeepTheirOwnEdges) {
    startMethodsPage();
    const char* line = "function line(width, y) { ctx.lineWidth = width; ctx.beginPath(); ctx.moveTo(0, y);"
                       " ctx.lineTo(64, y); ctx.stroke(); }"
                       " function alphas(ys) { return ys.map(function (y) { return ctx.getImageData(32, y, 1, 1).data[3]; }).join(' '); }";
    EXPECT_EQ(inFrame(std::string("(function () { ") + line +
                      " fresh(); ctx.strokeStyle = '#ff0000'; line(2, 5); line(20, 30);"
                      " return alphas([19, 20, 22, 25, 30, 35, 38, 39, 40]); })()"),
              "0 255 255 255 255 255 255 255 0");
    EXPECT_EQ(inFrame(std::string("(function () { ") + line +
                      " fresh(); ctx.strokeStyle = '#ff0000'; line(20, 15); line(2, 40.5);"
                      " return alphas([37, 38, 39, 40, 41, 42]).replace(/12[6-9]/g, 'half'); })()"),
              "0 0 half 255 half 0");
}

TEST_P(WebCanvas2DPathMethodsTest, SizesColourStopsAndImageArgumentsAsABrowserTakesThem) {
    startMethodsPage();
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"(c.width = '20', [c.width, typeof c.width, c.width + 1].join(' '))", "20 number 21"},
        {"(c.width = 2.7, c.height = '33.9', [c.width, c.height].join(' '))", "2 33"},
        {"(c.width = -1, c.width)", "300"},
        {"(function () { var i = new Image(32, 20); return [i.width, i.height].join(' '); })()", "32 20"},
        {"(function () { var i = new Image(); return [i.width, i.height].join(' '); })()", "0 0"},
        {"thrown(function () { ctx.createLinearGradient(0, 0, 1, 0).addColorStop(0.5, 'nonsense'); })",
         "SyntaxError dom"},
        {"thrown(function () { ctx.createLinearGradient(0, 0, 1, 0).addColorStop(2, 'red'); })",
         "IndexSizeError dom"},
        {"thrown(function () { ctx.createLinearGradient(0, 0, 1, 0).addColorStop(0.5, 'red'); })", "none"},
        // No source, or an empty one, is no picture yet, not a broken one.
        {"(function () { var i = new Image(); return thrown(function () { ctx.drawImage(i, 0, 0); }); })()", "none"},
        {"(function () { var i = new Image(); i.src = ''; return thrown(function () { ctx.drawImage(i, 0, 0); }); })()",
         "none"},
        // A canvas with no pixels is no picture to draw.
        {"(function () { var z = document.createElement('canvas'); z.width = 0; z.height = 0;"
         " return thrown(function () { ctx.drawImage(z, 0, 0); }); })()",
         "InvalidStateError dom"},
        {"(function () { var z = document.createElement('canvas'); z.width = 5; z.height = 0;"
         " return thrown(function () { ctx.drawImage(z, 0, 0, 1, 1, 0, 0, 1, 1); }); })()",
         "InvalidStateError dom"},
        // Too few arguments, a count no form has, then a source that is no picture: TypeErrors.
        {"thrown(function () { ctx.drawImage(null, 0, 0); })", "TypeError"},
        {"thrown(function () { ctx.drawImage(undefined, 0, 0); })", "TypeError"},
        {"thrown(function () { ctx.drawImage({}, 0, 0); })", "TypeError"},
        {"thrown(function () { ctx.drawImage('pic.png', 0, 0, 4, 4); })", "TypeError"},
        {"thrown(function () { ctx.drawImage(new Image()); })", "TypeError"},
        {"thrown(function () { ctx.drawImage(new Image(), 0, 0, 1); })", "TypeError"},
        {"thrown(function () { ctx.drawImage(new Image(), 0, 0, 1, 1, 0, 0, 1, 1, 9); })", "none"},
        {"(function () { try { ctx.drawImage(null, 0, 0); } catch (e) { return e.message; } })()",
         "Failed to execute 'drawImage' on 'CanvasRenderingContext2D': The provided value is not of type "
         "'(CSSImageValue or HTMLCanvasElement or HTMLImageElement or HTMLVideoElement or ImageBitmap or "
         "OffscreenCanvas or SVGImageElement or VideoFrame)'."},
        {"(function () { try { ctx.drawImage(null); } catch (e) { return e.message; } })()",
         "Failed to execute 'drawImage' on 'CanvasRenderingContext2D': 3 arguments required, but only 1 present."},
    };
    for (const auto& [call, expected] : cases) EXPECT_EQ(inFrame(call), expected) << call;
    // An image whose picture failed to decode is broken once its error is told.
    js("var bad = new Image(), badFailed = false; bad.onerror = function () { badFailed = true; };"
       " bad.src = 'data:image/png;base64,AAAA';");
    ASSERT_TRUE(framesUntil("badFailed"));
    EXPECT_EQ(inFrame("thrown(function () { ctx.drawImage(bad, 0, 0); })"), "InvalidStateError dom");
}

// After closePath the next segment begins a new subpath at the closed one's first point, as a
// browser draws it: the same picture as with a moveTo there, so several closed outlines drawn
// without a moveTo between them fill each apart. Filled spans of every tenth row from row 5.
TEST_P(WebCanvas2DPathMethodsTest, ASegmentAfterClosePathStartsAtTheClosedSubpathsStart) {
    startMethodsPage();
    js(R"JS(
var big = document.createElement('canvas'); big.width = 100; big.height = 100;
var b = big.getContext('2d');
function spans() {
  var d = b.getImageData(0, 0, 100, 100).data, rows = [];
  for (var y = 5; y < 100; y += 10) {
    var s = '', inside = false;
    for (var x = 0; x < 100; x++) {
      var on = d[(y * 100 + x) * 4 + 3] > 127;
      if (on && !inside) { s += x + '-'; inside = true; }
      if (!on && inside) { s += (x - 1) + ' '; inside = false; }
    }
    if (inside) s += '99';
    rows.push(y + ':' + s.trim());
  }
  return rows.join(' | ');
}
function closedThen(then, moved) {
  b.clearRect(0, 0, 100, 100); b.beginPath(); b.moveTo(10, 10); b.lineTo(90, 10); b.lineTo(90, 50); b.closePath();
  if (moved) b.moveTo(10, 10);
  then(); b.fillStyle = '#00f'; b.fill(); return spans();
}
)JS");
    const char* const segments[] = {
        "b.lineTo(10, 90); b.lineTo(50, 90);",
        "b.quadraticCurveTo(50, 90, 90, 90); b.lineTo(10, 90);",
        "b.arc(50, 70, 10, 0, Math.PI * 2);",
        "b.bezierCurveTo(10, 50, 10, 90, 50, 90);",
    };
    for (const char* then : segments) {
        const std::string call = std::string("closedThen(function () { ") + then + " }";
        EXPECT_EQ(inFrame(call + ")"), inFrame(call + ", true)")) << then;
    }
    // Chromium's spans: the triangle and the curved part apart.
    EXPECT_EQ(inFrame(std::string("closedThen(function () { ") + segments[1] + " })"),
              "5: | 15:10-12 21-89 | 25:10-17 41-89 | 35:10-23 61-89 | 45:10-29 81-89 | 55:10-37 | 65:10-45 | "
              "75:10-55 | 85:10-70 | 95:");
}

// clearRect at fractions of a pixel clears the pixels whose centres the rectangle covers, whole
// and with no fringe, as Chromium does: no seam of uncleared pixels where a game clears at
// half-pixel places or under a scale. The alpha of pixels 0 to 5 along row 2 (row 1 under the scale).
TEST_P(WebCanvas2DPathMethodsTest, ClearRectTakesFractionsAsABrowserDoes) {
    startMethodsPage();
    js("function alphas(y) { var o = []; for (var x = 0; x < 6; x++) o.push(ctx.getImageData(x, y, 1, 1).data[3]);"
       " return o.join(' '); }"
       "function alphasDown(x) { var o = []; for (var y = 0; y < 6; y++) o.push(ctx.getImageData(x, y, 1, 1).data[3]);"
       " return o.join(' '); }");
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"0.3, 0.3, 3, 3", "0 0 0 255 255 255"},
        {"0.7, 0.7, 3, 3", "255 0 0 0 255 255"},
        {"1.2, 1.2, 2.6, 2.6", "255 0 0 0 255 255"},
        {"0.49, 0.49, 3.02, 3.02", "0 0 0 0 255 255"},
        {"0.5, 0.5, 0.4, 3", "255 255 255 255 255 255"},
        {"1, 1, 2, 2", "255 0 0 255 255 255"},
    };
    for (const auto& [rect, expected] : cases) {
        EXPECT_EQ(inFrame(std::string("(fresh(), ctx.fillStyle = '#f00', ctx.fillRect(0, 0, 20, 20), ctx.clearRect(") +
                          rect + "), alphas(2))"),
                  expected)
            << rect;
    }
    // Centres on an edge: those on the left and top edges stay, those on the right and bottom go.
    EXPECT_EQ(inFrame("(fresh(), ctx.fillStyle = '#f00', ctx.fillRect(0, 0, 20, 20), ctx.clearRect(0.5, 0.5, 3, 3),"
                      " [alphas(2), alphasDown(2)].join(' | '))"),
              "255 0 0 0 255 255 | 255 0 0 0 255 255");
    EXPECT_EQ(inFrame("(fresh(), ctx.fillStyle = '#f00', ctx.fillRect(0, 0, 20, 20), ctx.scale(1.5, 1.5),"
                      " ctx.clearRect(1, 1, 2, 2), [alphas(1), alphas(2)].join(' | '))"),
              "255 255 255 255 255 255 | 255 255 0 0 0 255");
}

// A clear under a clip clears where the rectangle and the clip meet, and nothing else of the clip.
TEST_P(WebCanvas2DPathMethodsTest, ClearRectUnderAClipClearsOnlyTheRectangleInsideIt) {
    startMethodsPage();
    const std::vector<std::pair<const char*, const char*>> clips = {
        {"ctx.rect(10, 10, 20, 20)", "255 0 0 255,0 0 0 0,255 0 0 255,255 0 0 255,255 0 0 255"},
        {"ctx.arc(20, 20, 10, 0, Math.PI * 2)", "255 0 0 255,0 0 0 0,255 0 0 255,255 0 0 255,255 0 0 255"},
    };
    for (const auto& [clip, expected] : clips) {
        EXPECT_EQ(inFrame(std::string("(fresh(), ctx.fillStyle = '#f00', ctx.fillRect(0, 0, 40, 40), ctx.save(),"
                                      " ctx.beginPath(), ") +
                          clip +
                          ", ctx.clip(), ctx.clearRect(5, 15, 12, 5), ctx.restore(),"
                          " [colour(7, 17), colour(14, 17), colour(20, 20), colour(25, 25), colour(14, 22)].join(','))"),
                  expected)
            << clip;
    }
}

// rect() runs right, down, left and up as a browser's, so it adds to a clockwise arc over it
// under the non-zero rule instead of cutting a hole.
TEST_P(WebCanvas2DPathMethodsTest, RectWindsTheWayABrowsersDoes) {
    startMethodsPage();
    EXPECT_EQ(inFrame("(fresh(), ctx.fillStyle = '#f00', ctx.beginPath(), ctx.rect(10, 10, 20, 20),"
                      " ctx.moveTo(40, 30), ctx.arc(30, 30, 10, 0, Math.PI * 2), ctx.fill(),"
                      " [colour(15, 15), colour(27, 27), colour(35, 32)].join(','))"),
              "255 0 0 255,255 0 0 255,255 0 0 255");
}

// A path of several subpaths fills with each edge where a browser puts it, whichever way each
// subpath runs: a hole by the even-odd rule as large as its outline, a shape apart drawn the other
// way round from a larger one no fatter than alone, and a roof on a wall sharing its edge. Ink
// (alpha past half) at pixels either side of the edges; the overlaps keep what the rule fills.
TEST_P(WebCanvas2DPathMethodsTest, EachSubpathOfAFillHasItsEdgesOnItsOutline) {
    startMethodsPage();
    js("function ink(points) { return points.map(function (p) {"
       " return ctx.getImageData(p[0], p[1], 1, 1).data[3] > 127 ? 1 : 0; }).join(' '); }");
    struct Case {
        const char* path;
        const char* rule;
        const char* points;
        const char* expected;
    };
    const Case cases[] = {
        {"ctx.rect(8, 8, 48, 32); ctx.rect(20, 16, 24, 16);", "evenodd",
         "[19, 24], [20, 24], [43, 24], [44, 24], [30, 15], [30, 16], [30, 31], [30, 32]", "1 0 0 1 1 0 0 1"},
        {"ctx.rect(8, 8, 48, 32); ctx.rect(44, 16, -24, 16);", "nonzero",
         "[19, 24], [20, 24], [43, 24], [44, 24], [30, 15], [30, 16], [30, 31], [30, 32]", "1 0 0 1 1 0 0 1"},
        {"ctx.moveTo(4, 4); ctx.lineTo(4, 44); ctx.lineTo(30, 44); ctx.lineTo(30, 4); ctx.closePath();"
         " ctx.rect(40, 10, 10, 10);",
         "nonzero", "[39, 15], [40, 15], [49, 15], [50, 15], [45, 9], [45, 10], [45, 19], [45, 20], [29, 30], [30, 30]",
         "0 1 1 0 0 1 1 0 1 0"},
        {"ctx.moveTo(10, 24); ctx.lineTo(30, 4); ctx.lineTo(50, 24); ctx.closePath();"
         " ctx.lineTo(10, 44); ctx.lineTo(50, 44); ctx.lineTo(50, 24); ctx.closePath();",
         "nonzero", "[19, 13], [21, 13], [40, 13], [38, 13], [9, 30], [10, 30], [30, 24]", "0 1 0 1 0 1 1"},
        {"ctx.rect(4, 4, 30, 30); ctx.rect(54, 14, -30, 30);", "nonzero",
         "[10, 10], [29, 24], [45, 40], [23, 24], [24, 24], [34, 24], [33, 24]", "1 0 1 1 0 1 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inFrame(std::string("(function () { fresh(); ctx.fillStyle = '#00f'; ctx.beginPath(); ") + c.path +
                          " ctx.fill('" + c.rule + "'); return ink([" + c.points + "]); })()"),
                  c.expected)
            << c.path << " " << c.rule;
    }
}

// A fill inks a pixel where its centre lies inside the path by the rule, as a browser's does
// (a straight edge covers more than half a pixel just when it passes beyond the centre), whether
// a subpath's filled side changes along it (a star crossing itself by the even-odd rule, with or
// without a second subpath; overlapping squares; a ring drawn as one subpath) or the path has
// thousands of subpaths. Counted: the pixels whose ink differs from isPointInPath at their centre,
// a few allowed at the sharp corners.
TEST_P(WebCanvas2DPathMethodsTest, AFillInksThePixelsWhoseCentresItsRuleFills) {
    startMethodsPage();
    js("function pentagram(cx, cy, r) { for (var i = 0; i < 5; i++) { var a = -Math.PI / 2 + i * 4 * Math.PI / 5;"
       " ctx.lineTo(cx + r * Math.cos(a), cy + r * Math.sin(a)); } ctx.closePath(); }"
       "function offInk(rule) { var inside = [], n = 0;"
       " for (var y = 0; y < c.height; y++) for (var x = 0; x < c.width; x++)"
       " inside.push(ctx.isPointInPath(x + 0.5, y + 0.5, rule));"
       " var d = ctx.getImageData(0, 0, c.width, c.height).data;"
       " for (var i = 0; i < inside.length; i++) if ((d[i * 4 + 3] > 127) != inside[i]) n++;"
       " return n; }");
    struct Case {
        const char* path;
        const char* rule;
        int most;
    };
    const Case cases[] = {
        {"pentagram(30, 26, 22); ctx.moveTo(62, 8); ctx.arc(56, 8, 6, 0, Math.PI * 2);", "evenodd", 6},
        {"pentagram(30, 26, 22);", "evenodd", 6},
        {"ctx.rect(6, 6, 30, 30); ctx.rect(20.25, 14.25, 30, 30);", "evenodd", 0},
        {"ctx.rect(6, 6, 30, 30); ctx.rect(50.25, 14.25, -30, 30);", "nonzero", 0},
        {"ctx.arc(30, 24, 20, 0, Math.PI * 2); ctx.arc(30, 24, 10, 0, Math.PI * 2);", "evenodd", 2},
        // A square drawn twice is no square by the even-odd rule, its edges no edges.
        {"ctx.rect(6, 6, 20, 20); ctx.rect(6, 6, 20, 20); ctx.rect(40.25, 10.25, 10, 10);", "evenodd", 0},
        // 2400 squares of whole pixels, then rings: the last subpaths' edges as right as the first's.
        {"c.width = 160; c.height = 100;"
         " for (var j = 0; j < 30; j++) for (var i = 0; i < 80; i++) ctx.rect(i * 2, j * 2, 1, 1);"
         " for (var k = 0; k < 8; k++) { ctx.moveTo(k * 20 + 19, 80); ctx.arc(k * 20 + 10, 80, 9, 0, Math.PI * 2);"
         " ctx.moveTo(k * 20 + 15, 80); ctx.arc(k * 20 + 10, 80, 5, 0, Math.PI * 2); }",
         "evenodd", 8},
    };
    for (const Case& c : cases) {
        const std::string off = inFrame(std::string("(function () { fresh(); ctx.fillStyle = '#00f'; ctx.beginPath(); ") +
                                        c.path + " ctx.fill('" + c.rule + "'); var n = offInk('" + c.rule +
                                        "'); c.height = 48; return n; })()");
        EXPECT_LE(std::stoi(off), c.most) << c.path << " " << c.rule;
    }
}

// A subpath with no area (a point, a line, a line out and back) before a shape leaves the
// shape's fill as it is alone: 600 pixels inked, the edges inside and out where they belong.
TEST_P(WebCanvas2DPathMethodsTest, ASubpathWithNoAreaLeavesTheNextOnesFillAlone) {
    startMethodsPage();
    js("function inked() { var d = ctx.getImageData(0, 0, c.width, c.height).data, n = 0;"
       " for (var i = 3; i < d.length; i += 4) if (d[i] > 127) n++; return n; }");
    for (const char* before : {"", "ctx.moveTo(4, 4); ctx.lineTo(60, 4); ctx.lineTo(4, 4);",
                               "ctx.moveTo(4, 4); ctx.lineTo(4, 4);", "ctx.moveTo(4, 4); ctx.lineTo(60, 4);",
                               "ctx.moveTo(4, 4); ctx.lineTo(30, 4); ctx.lineTo(60, 4);"}) {
        EXPECT_EQ(inFrame(std::string("(function () { fresh(); ctx.fillStyle = '#00f'; ctx.beginPath(); ") + before +
                          " ctx.rect(10, 10, 30, 20); ctx.fill(); return inked() + ' ' + [colour(39, 29), colour(40, 29),"
                          " colour(39, 30)].map(function (c) { return c.split(' ')[3]; }).join(' '); })()"),
                  "600 255 0 0")
            << before;
    }
}

// A subpath grown after it was filled or stroked (a game that never calls beginPath) fills whole
// the next time, as the same path filled once does: the added part filled, not a 1 px line.
TEST_P(WebCanvas2DPathMethodsTest, ASubpathGrownAfterAFillFillsWhole) {
    startMethodsPage();
    js("function inked() { var d = ctx.getImageData(0, 0, c.width, c.height).data, n = 0;"
       " for (var i = 3; i < d.length; i += 4) if (d[i] > 127) n++; return n; }");
    struct Case {
        const char* first;  // the path before the first fill or stroke
        const char* first_paint;
        const char* added;
        const char* inside;  // a pixel only the added part covers
    };
    const Case cases[] = {
        {"ctx.arc(24, 24, 14, 0, Math.PI * 2);", "ctx.fill();", "ctx.lineTo(60, 44); ctx.lineTo(60, 4);", "52, 24"},
        {"ctx.arc(24, 24, 14, 0, Math.PI * 2);", "ctx.stroke();", "ctx.lineTo(60, 44); ctx.lineTo(60, 4);",
         "52, 24"},
        {"ctx.moveTo(36, 24); ctx.lineTo(24, 36); ctx.lineTo(12, 24); ctx.lineTo(24, 12); ctx.lineTo(36, 24);",
         "ctx.fill();", "ctx.lineTo(60, 44); ctx.lineTo(60, 4);", "52, 24"},
        {"ctx.arc(14, 24, 9, 0, Math.PI * 2);", "ctx.fill();", "ctx.arc(46, 24, 9, 0, Math.PI * 2);", "46, 24"},
        {"ctx.arc(24, 24, 14, 0, Math.PI * 2);", "ctx.fill('evenodd');",
         "ctx.bezierCurveTo(50, 0, 64, 30, 60, 44); ctx.lineTo(44, 44);", "56, 38"},
    };
    for (const Case& k : cases) {
        const std::string start =
            std::string("fresh(); ctx.fillStyle = '#00f'; ctx.strokeStyle = '#00f'; ctx.beginPath(); ") + k.first;
        const std::string once =
            inFrame("(function () { " + start + " " + k.added + " ctx.fill(); return inked(); })()");
        // Grown in a later frame too, as a game meets it.
        inFrame("(function () { " + start + " " + k.first_paint + " return 0; })()");
        const std::string grown =
            inFrame(std::string("(function () { ") + k.added + " ctx.clearRect(0, 0, 64, 48); ctx.fill();"
                    " return inked() + ' ' + colour(" + k.inside + ").split(' ')[3]; })()");
        EXPECT_EQ(grown, once + " 255") << k.first << " " << k.first_paint << " " << k.added;
    }
}

// A clip of thousands of subpaths (a pie of 7000 slices) clips to its shape: what a fill of the
// whole canvas then inks is the disc, about pi * 20 * 20 pixels.
TEST_P(WebCanvas2DPathMethodsTest, AClipOfThousandsOfSubpathsClipsToItsShape) {
    startMethodsPage();
    const std::string inked = inFrame(
        "(function () { fresh(); ctx.beginPath(); for (var i = 0, step = Math.PI * 2 / 7000; i < 7000; ++i) {"
        " ctx.moveTo(24, 24); ctx.arc(24, 24, 20, i * step, (i + 1) * step); ctx.closePath(); }"
        " ctx.save(); ctx.clip(); ctx.fillStyle = '#00f'; ctx.fillRect(0, 0, 64, 48); ctx.restore();"
        " var d = ctx.getImageData(0, 0, 64, 48).data, n = 0;"
        " for (var i = 3; i < d.length; i += 4) if (d[i] > 127) n++;"
        " return n + ' ' + [colour(2, 2), colour(24, 24), colour(50, 24)].map(function (c) {"
        " return c.split(' ')[3]; }).join(' '); })()");
    const int count = std::stoi(inked);
    EXPECT_NEAR(count, 1257, 20) << inked;
    EXPECT_EQ(inked.substr(inked.find(' ') + 1), "0 255 0");
}

// A clip of rings in a grid (two circles a cell, over a thousand subpaths) clips to the rings, not
// to nothing: a fill of the whole 400 x 400 canvas inks about the rings' area (a browser's count
// is within 6 % of it), the ring's body and not its hole (even-odd) or both (non-zero), and never
// the gap between cells.
TEST_P(WebCanvas2DPathMethodsTest, AClipOfAThousandRingsClipsToTheRings) {
    startMethodsPage();
    struct Case {
        int grid;
        const char* rule;
        const char* colours;  // ring body, centre, corner between cells
    };
    const std::vector<Case> cases = {
        {30, "evenodd", "255 0 0"},
        {50, "evenodd", "255 0 0"},
        {50, "nonzero", "255 255 0"},
    };
    for (const Case& each : cases) {
        const std::string inked = inFrame(
            "(function () { var n = " + std::to_string(each.grid) +
            ", big = document.createElement('canvas'); big.width = 400; big.height = 400;"
            " var g = big.getContext('2d'), cell = 380 / n, r = cell / 2 * 0.9; g.beginPath();"
            " for (var i = 0; i < n; i++) for (var j = 0; j < n; j++) {"
            " var cx = 10 + i * cell + cell / 2, cy = 10 + j * cell + cell / 2;"
            " g.moveTo(cx + r, cy); g.arc(cx, cy, r, 0, 2 * Math.PI);"
            " g.moveTo(cx + r / 2, cy); g.arc(cx, cy, r / 2, 0, 2 * Math.PI); }"
            " g.save(); g.clip('" + each.rule + "'); g.fillStyle = '#00f'; g.fillRect(0, 0, 400, 400); g.restore();"
            " var d = g.getImageData(0, 0, 400, 400).data, count = 0;"
            " for (var k = 3; k < d.length; k += 4) if (d[k] > 127) count++;"
            " var k = Math.floor(n / 2), cx = 10 + k * cell + cell / 2, corner = Math.floor(10 + (k + 1) * cell);"
            " function alpha(x, y) { return g.getImageData(Math.floor(x), Math.floor(y), 1, 1).data[3]; }"
            " return count + ' ' + [alpha(cx + r * 0.75, cx), alpha(cx, cx), alpha(corner, corner)].join(' '); })()");
        const std::string label = std::to_string(each.grid) + " " + each.rule + ": " + inked;
        ASSERT_NE(inked.find(' '), std::string::npos) << label;
        const double radius = 190.0 / each.grid * 0.9, hole = std::string(each.rule) == "evenodd" ? radius / 2 : 0;
        const double area = each.grid * each.grid * std::numbers::pi * (radius * radius - hole * hole);
        EXPECT_NEAR(std::stoi(inked), area, area * 0.05) << label;
        EXPECT_EQ(inked.substr(inked.find(' ') + 1), each.colours) << label;
    }
    // Kept into the next frame, and made again there, the clip still holds: it inks what a fill of
    // its path does, a clearRect under it between.
    js("var kept = document.createElement('canvas'); kept.width = 400; kept.height = 400;"
       " var kg = kept.getContext('2d');"
       "function ringClip() { var n = 40, cell = 380 / n, r = cell / 2 * 0.9; kg.beginPath();"
       " for (var i = 0; i < n; i++) for (var j = 0; j < n; j++) {"
       " var cx = 10 + i * cell + cell / 2, cy = 10 + j * cell + cell / 2;"
       " kg.moveTo(cx + r, cy); kg.arc(cx, cy, r, 0, 2 * Math.PI); } kg.clip(); }"
       "function keptInk() { kg.fillStyle = '#0f0'; kg.fillRect(0, 0, 400, 400);"
       " var d = kg.getImageData(0, 0, 400, 400).data, count = 0;"
       " for (var k = 3; k < d.length; k += 4) if (d[k] > 127) count++; kg.clearRect(0, 0, 400, 400); return count; }"
       "function filled() { kg.save(); ringClip(); kg.restore(); kg.fillStyle = '#0f0'; kg.fill();"
       " var d = kg.getImageData(0, 0, 400, 400).data, count = 0;"
       " for (var k = 3; k < d.length; k += 4) if (d[k] > 127) count++; kg.clearRect(0, 0, 400, 400); return count; }");
    const int discs = std::stoi(inFrame("filled()"));
    EXPECT_NEAR(discs, 40 * 40 * std::numbers::pi * (190.0 / 40 * 0.9) * (190.0 / 40 * 0.9), 6000);
    for (const char* frame : {"(ringClip(), keptInk())", "keptInk()", "(ringClip(), keptInk())"})
        EXPECT_NEAR(std::stoi(inFrame(frame)), discs, discs / 50) << frame;
}

// A clip of over a thousand discs that all lie off the canvas (past any edge, or just past the
// right one) covers no pixel, so it keeps nothing of a fill of the whole canvas; after restore()
// the same fill paints it all again.
TEST_P(WebCanvas2DPathMethodsTest, AClipOfAThousandDiscsOffTheCanvasClipsEverything) {
    startMethodsPage();
    const std::vector<std::pair<const char*, const char*>> offsets = {
        {"right", "1000, 0"},
        {"below", "0, 500"},
        {"above-left", "-1000, -1000"},
        {"just past the right edge", "410, 0"},
        {"far right", "5000, 0"}};
    for (const auto& [where, offset] : offsets) {
        const std::string inked = inFrame(
            "(function (ox, oy) { var big = document.createElement('canvas'); big.width = 400; big.height = 400;"
            " var g = big.getContext('2d'), n = 50, cell = 380 / n, r = cell * 0.45; g.beginPath();"
            " for (var i = 0; i < n; i++) for (var j = 0; j < n; j++) {"
            " var cx = ox + 10 + i * cell + cell / 2, cy = oy + 10 + j * cell + cell / 2;"
            " g.moveTo(cx + r, cy); g.arc(cx, cy, r, 0, 2 * Math.PI); }"
            " function inked() { var d = g.getImageData(0, 0, 400, 400).data, count = 0;"
            " for (var k = 3; k < d.length; k += 4) if (d[k] > 127) count++;"
            " g.clearRect(0, 0, 400, 400); return count; }"
            " g.save(); g.clip(); g.fillRect(0, 0, 400, 400); var clipped = inked(); g.restore();"
            " g.fillRect(0, 0, 400, 400); return clipped + ' ' + inked(); })(" + std::string(offset) + ")");
        EXPECT_EQ(inked, "0 160000") << where;
    }
    // Made in one frame, the clip still keeps nothing in the next.
    js("var off = document.createElement('canvas'); off.width = 400; off.height = 400; var og = off.getContext('2d');");
    inFrame("(function () { og.beginPath(); for (var i = 0; i < 50; i++) for (var j = 0; j < 50; j++) {"
            " og.moveTo(1020 + i * 7.6, 10 + j * 7.6); og.arc(1017 + i * 7.6, 10 + j * 7.6, 3, 0, 2 * Math.PI); }"
            " og.clip(); return 0; })()");
    EXPECT_EQ(inFrame("(function () { og.fillRect(0, 0, 400, 400); var d = og.getImageData(0, 0, 400, 400).data,"
                      " count = 0; for (var k = 3; k < d.length; k += 4) if (d[k] > 127) count++; return count; })()"),
              "0");
}

// A path that runs out along a line and back along it (a moveTo away from a circle, then the
// circle) encloses nothing there, so a fill leaves the line unpainted, as a browser's does: the
// most alpha on three pixels of the line, then ink at pixels either side of the shape's edges. A
// stroke of the same path after the fill still draws the line.
TEST_P(WebCanvas2DPathMethodsTest, AFillLeavesALineThePathRunsOutAndBackAlongUnpainted) {
    startMethodsPage();
    js("function most(points) { return Math.max.apply(null, points.map(function (p) {"
       " return ctx.getImageData(p[0], p[1], 1, 1).data[3]; })); }"
       "function ink(points) { return points.map(function (p) {"
       " return ctx.getImageData(p[0], p[1], 1, 1).data[3] > 127 ? 1 : 0; }).join(' '); }");
    const char* const square = "ctx.moveTo(4, 4); ctx.lineTo(40, 30); ctx.lineTo(40, 44); ctx.lineTo(26, 44);"
                               " ctx.lineTo(26, 30); ctx.lineTo(40, 30);";
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"ctx.moveTo(4, 4); ctx.arc(40, 30, 8, 0, Math.PI * 2); ctx.fill();"
         " return most([[15, 10], [26, 17], [9, 8]]) + '|' + ink([[40, 30], [47, 30], [48, 30], [40, 21]]);",
         "0|1 1 0 0"},
        {"ctx.moveTo(4, 4); ctx.arc(40, 30, 8, 0, Math.PI * 2, true); ctx.fill('evenodd');"
         " return most([[15, 10], [26, 17], [9, 8]]) + '|' + ink([[40, 30], [47, 30], [48, 30], [40, 21]]);",
         "0|1 1 0 0"},
        {std::string(square) + " ctx.fill(); return most([[13, 10], [22, 17], [9, 8]]) + '|' +"
                               " ink([[33, 37], [26, 37], [25, 37], [39, 43], [40, 43]]);",
         "0|1 1 0 1 0"},
        {std::string(square) + " ctx.fill(); ctx.lineWidth = 2; ctx.stroke();"
                               " return most([[13, 10], [22, 17]]) + '|' + ink([[33, 37]]);",
         "255|1"},
        // A wedge whose corner is narrow but whose sides part along their length is no spur.
        {"for (var i = 0, step = Math.PI * 2 / 7000; i < 7000; ++i) {"
         " ctx.moveTo(24, 24); ctx.arc(24, 24, 20, i * step, (i + 1) * step); ctx.closePath(); }"
         " ctx.fill(); return ink([[24, 24], [34, 24], [24, 38], [12, 20]]);",
         "1 1 1 1"},
    };
    for (const auto& [calls, expected] : cases) {
        EXPECT_EQ(inFrame("(function () { fresh(); ctx.fillStyle = '#00f'; ctx.strokeStyle = '#f00'; ctx.beginPath(); " +
                          calls + " })()"),
                  expected)
            << calls;
    }
}

// A sliver (a pie's slice narrower than the tolerance points are merged by, a needle, a triangle
// whose way back runs a fraction of a pixel off its way out) paints as much as the area it covers,
// as a browser's does, where the fringes of its two sides painted it as a solid line or a slice
// was taken for a line out and back and left out. Pixels at least half inked and the alpha summed,
// each within its case's tolerance; a pie of r inks about pi r^2 pixels.
TEST_P(WebCanvas2DPathMethodsTest, AFillPaintsASliverAsMuchAsItCovers) {
    startMethodsPage();
    js("function inkAndSum() { var d = ctx.getImageData(0, 0, c.width, c.height).data, n = 0, s = 0;"
       " for (var i = 3; i < d.length; i += 4) { if (d[i] > 127) n++; s += d[i]; } return n + ' ' + s; }"
       "function pie(n, r) { for (var i = 0, step = Math.PI * 2 / n; i < n; ++i) {"
       " ctx.moveTo(24, 24); ctx.arc(24, 24, r, i * step, (i + 1) * step); ctx.closePath(); } }");
    struct Case {
        const char* calls;
        int inked, inkedSlack;
        int sum, sumSlack;
    };
    const std::vector<Case> cases = {
        {"pie(3600, 5);", 79, 12, 20028, 2000},
        {"pie(10000, 10);", 314, 30, 80111, 6000},
        // Area 0.6 px^2 and 9 px^2 over 60 px.
        {"ctx.moveTo(2, 10); ctx.lineTo(62, 25); ctx.lineTo(2, 10.02);", 0, 0, 153, 153},
        {"ctx.moveTo(2, 10); ctx.lineTo(62, 25); ctx.lineTo(2, 10.3);", 0, 0, 2295, 500},
        // A needle of 18 px^2 at most 0.3 px thick in any pixel, and a pixel's square.
        {"ctx.moveTo(2, 24); ctx.lineTo(62, 23.7); ctx.lineTo(62, 24.3); ctx.closePath(); ctx.rect(0, 0, 1, 1);", 1, 0,
         4845, 600},
        // Twelve hands of 0.004 rad, 20 px: 0.8 px^2 each.
        {"for (var i = 0; i < 12; i++) { var a = i * Math.PI / 6; ctx.moveTo(24, 24);"
         " ctx.lineTo(24 + 20 * Math.cos(a - 0.002), 24 + 20 * Math.sin(a - 0.002));"
         " ctx.lineTo(24 + 20 * Math.cos(a + 0.002), 24 + 20 * Math.sin(a + 0.002)); ctx.closePath(); }",
         0, 4, 2448, 600},
    };
    for (const Case& test : cases) {
        const std::string seen = inFrame(std::string("(function () { fresh(); ctx.fillStyle = '#00f'; ctx.beginPath(); ") +
                                         test.calls + " ctx.fill(); return inkAndSum(); })()");
        const size_t space = seen.find(' ');
        ASSERT_NE(space, std::string::npos) << test.calls << ": " << seen;
        EXPECT_NEAR(std::stoi(seen), test.inked, test.inkedSlack) << test.calls << ": " << seen;
        EXPECT_NEAR(std::stoi(seen.substr(space + 1)), test.sum, test.sumSlack) << test.calls << ": " << seen;
    }
}

// An image covers the pixels whose centres it covers; a side on a centre goes as in a browser,
// the left and top ones leaving the pixel, the right and bottom ones taking it. The first and last
// inked column of row 10 and row of column 10, and the pixels inked, for a 10 x 10 picture.
TEST_P(WebCanvas2DPathMethodsTest, DrawImageOnPixelCentresCoversThePixelsABrowserDoes) {
    startMethodsPage();
    js("var pic = document.createElement('canvas'); pic.width = 10; pic.height = 10;"
       " pic.getContext('2d').fillStyle = '#00f'; pic.getContext('2d').fillRect(0, 0, 10, 10);"
       "function span() { var d = ctx.getImageData(0, 0, c.width, c.height).data, cols = [], rows = [], n = 0;"
       " for (var y = 0; y < c.height; y++) for (var x = 0; x < c.width; x++) {"
       " if (d[(y * c.width + x) * 4 + 3] < 128) continue; n++; if (y == 10) cols.push(x); if (x == 10) rows.push(y); }"
       " return [cols[0], cols[cols.length - 1], rows[0], rows[rows.length - 1], n].join(' '); }");
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"ctx.drawImage(pic, 5, 5);", "5 14 5 14 100"},
        {"ctx.drawImage(pic, 5.5, 5.5);", "6 15 6 15 100"},
        {"ctx.drawImage(pic, 5.25, 5.75);", "5 14 6 15 100"},
        {"ctx.drawImage(pic, 5.5, 5.5, 20, 20);", "6 25 6 25 400"},
        {"ctx.scale(2, 2); ctx.drawImage(pic, 2.75, 2.75);", "6 25 6 25 400"},
        {"ctx.drawImage(pic, 2, 3, 5, 5, 5.5, 5.5, 5, 5);", "6 10 6 10 25"},
        // Turned by quarters, the sides on centres go by where they lie on the canvas.
        {"ctx.translate(20, 0); ctx.rotate(Math.PI / 2); ctx.drawImage(pic, 5.5, 5.5);", "5 14 6 15 100"},
        {"ctx.translate(0, 20); ctx.rotate(-Math.PI / 2); ctx.drawImage(pic, 5.5, 5.5);", "6 15 5 14 100"},
        {"ctx.translate(20, 20); ctx.rotate(Math.PI); ctx.drawImage(pic, 5.5, 5.5);", "5 14 5 14 100"},
        {"ctx.imageSmoothingEnabled = false; ctx.translate(20, 0); ctx.rotate(Math.PI / 2);"
         " ctx.drawImage(pic, 5.5, 5.5, 20, 20);", "0 14 6 25 300"},
    };
    for (const auto& [calls, expected] : cases) {
        EXPECT_EQ(inFrame(std::string("(function () { fresh(); ") + calls + " return span(); })()"), expected) << calls;
    }
}

// A sprite taken from a sheet and drawn mirrored or turned with a side on pixel centres shows
// only its own texels (smoothed, a blend mostly its own): the sheet is a red 8 x 8 sprite left of
// a blue one, and the blue one is drawn; no pixel it covers may be mostly red.
TEST_P(WebCanvas2DPathMethodsTest, DrawImageOfASheetSpriteNeverShowsItsNeighbour) {
    startMethodsPage();
    js("var sheet = document.createElement('canvas'); sheet.width = 16; sheet.height = 8;"
       " var sc = sheet.getContext('2d'); sc.fillStyle = '#f00'; sc.fillRect(0, 0, 8, 8);"
       " sc.fillStyle = '#00f'; sc.fillRect(8, 0, 8, 8);"
       "function inked() { var d = ctx.getImageData(0, 0, c.width, c.height).data, s = { red: 0, blue: 0 };"
       " for (var i = 0; i < d.length; i += 4) { if (d[i + 3] < 128) continue;"
       " if (d[i] > d[i + 2]) s.red++; else s.blue++; } return s.red + ' ' + s.blue; }");
    const std::vector<const char*> placements = {
        "ctx.translate(50, 10); ctx.scale(-1, 1); ctx.drawImage(sheet, 8, 0, 8, 8, 0.5, 0.5, 24, 24);",
        "ctx.translate(38.5, 20); ctx.scale(-1, 1); ctx.drawImage(sheet, 8, 0, 8, 8, 0, 0, 8, 8);",
        "ctx.translate(20, 40); ctx.scale(1, -1); ctx.drawImage(sheet, 8, 0, 8, 8, 0.5, 0.5, 24, 24);",
        "ctx.translate(10, 40); ctx.rotate(Math.PI * 1.5); ctx.drawImage(sheet, 8, 0, 8, 8, 0.5, 0.5, 24, 24);",
        "ctx.translate(50, 10); ctx.rotate(Math.PI / 2); ctx.drawImage(sheet, 8, 0, 8, 8, 0.5, 0.5, 24, 24);",
    };
    for (const char* smoothing : {"false", "true"}) {
        for (const char* placement : placements) {
            const std::string counts =
                inFrame(std::string("(function () { fresh(); ctx.imageSmoothingEnabled = ") + smoothing + "; " +
                        placement + " return inked(); })()");
            EXPECT_EQ(counts.substr(0, counts.find(' ')), "0") << placement << " smoothing " << smoothing;
            EXPECT_NE(counts.substr(counts.find(' ') + 1), "0") << placement << " smoothing " << smoothing;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvas2DPathMethodsTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
