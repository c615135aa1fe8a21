// A page that draws each case of a table on a fresh 2D canvas, inside a frame as a game draws,
// and answers the colours at the case's probe points: the same table run with the batch recorder
// on and off must give what a browser gives.
#pragma once

#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace larch::playertest {

// quadrants(size): a source canvas. probe(draw, points, size): a size × size canvas (40 by default)
// filled opaque blue, then draw(ctx); the answer is "r,g,b,a" at each [x, y] of points, separated
// by blanks.
inline constexpr const char* kProbePage = R"HTML(<html><body><script>
var ready = false, jobs = [], answers = [];
// A size × size canvas of four quadrants: red, green on top, blue, yellow below.
function quadrants(size) {
  var canvas = document.createElement('canvas');
  canvas.width = canvas.height = size;
  var q = canvas.getContext('2d'), h = size / 2;
  [['#ff0000', 0, 0], ['#00ff00', h, 0], ['#0000ff', 0, h], ['#ffff00', h, h]].forEach(function (f) {
    q.fillStyle = f[0];
    q.fillRect(f[1], f[2], h, h);
  });
  return canvas;
}
function probe(draw, points, size) {
  var canvas = document.createElement('canvas');
  canvas.width = canvas.height = size || 40;
  var c = canvas.getContext('2d');
  c.fillStyle = '#0000ff';
  c.fillRect(0, 0, canvas.width, canvas.height);
  draw(c);
  return points.map(function (p) { return Array.prototype.join.call(c.getImageData(p[0], p[1], 1, 1).data); })
      .join(' ');
}
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.getContext('2d');
  requestAnimationFrame(function run() {
    while (jobs.length) {
      var job = jobs.shift();
      try { answers.push(String(job())); } catch (e) { answers.push(e.name + ': ' + e.message); }
    }
    requestAnimationFrame(run);
  });
  ready = true;
});
</script></body></html>)HTML";

struct ProbeCase {
    // Statements on `c`, the canvas's context.
    const char* draw;
    // A JavaScript array of [x, y] points.
    const char* points;
    const char* expected;
};

// Runs the cases on the probe page, batching on or off; `size` is the canvas side.
class WebCanvasProbeTest : public WebCanvasPageTest, public ::testing::WithParamInterface<bool> {
protected:
    template <size_t N>
    void expectProbes(const ProbeCase (&cases)[N], int size = 40) {
        startProbePage();
        if (HasFatalFailure()) return;
        runProbes(cases, size);
    }
    void startProbePage() {
        startPage(GetParam(), kProbePage);
        ASSERT_TRUE(framesUntil("ready"));
    }
    // The cases on the probe page started already.
    template <size_t N>
    void runProbes(const ProbeCase (&cases)[N], int size = 40) {
        for (const ProbeCase& c : cases) {
            js(std::string("jobs.push(function () { return probe(function (c) { ") + c.draw + " }, " + c.points +
               ", " + std::to_string(size) + "); })");
            ASSERT_TRUE(framesUntil("answers.length > 0")) << c.draw;
            EXPECT_EQ(js("answers.shift()"), c.expected) << c.draw;
        }
    }
    // The page's answer to `expression`, evaluated inside a frame (the page must be started).
    std::string answer(const std::string& expression) {
        js("jobs.push(function () { return " + expression + "; })");
        EXPECT_TRUE(framesUntil("answers.length > 0")) << expression;
        return js("answers.shift()");
    }
};

}  // namespace larch::playertest
