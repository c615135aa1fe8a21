// A page's text filled and stroked with a pattern or a gradient shows the paint through its glyphs,
// as a browser's, under the canvas's matrix and with the global alpha, batching on and off.
#include "tests/engine/scripts/web_canvas_page_fixture.h"
#include "tests/engine/scripts/web_canvas_probe_page.h"

namespace larch::playertest {
namespace {

// The probe canvas is blue; sources are quadrants(8): red, green on top, blue, yellow below. Points
// lie well inside the glyphs' stems.
constexpr ProbeCase kTextPaintCases[] = {
    {"c.fillStyle = c.createPattern(quadrants(8), 'repeat'); c.font = 'bold 40px Arial'; c.fillText('I', 2, 36);",
     "[[6, 12], [6, 16], [9, 16]]", "255,255,0,255 0,255,0,255 255,0,0,255"},
    {"c.strokeStyle = c.createPattern(quadrants(8), 'repeat'); c.lineWidth = 4; c.font = 'bold 40px Arial';"
     " c.strokeText('I', 2, 36);",
     "[[4, 16], [10, 16], [4, 12]]", "0,255,0,255 255,0,0,255 255,255,0,255"},
    {"var g = c.createLinearGradient(0, 0, 40, 0); g.addColorStop(0, '#ff0000'); g.addColorStop(0.5, '#ff0000');"
     " g.addColorStop(0.5, '#00ff00'); g.addColorStop(1, '#00ff00'); c.fillStyle = g; c.font = 'bold 40px Arial';"
     " c.fillText('HH', 0, 36);",
     "[[5, 14], [23, 14], [15, 14]]", "255,0,0,255 0,255,0,255 0,0,255,255"},
    // The pattern lies in the space of the matrix: moved by 4, the glyph shows the other columns.
    {"c.fillStyle = c.createPattern(quadrants(8), 'repeat'); c.font = 'bold 40px Arial'; c.translate(4, 0);"
     " c.fillText('I', -2, 36);",
     "[[6, 16], [9, 16]]", "255,0,0,255 0,255,0,255"},
    // The global alpha over a pattern's opaque red: half of it over the blue.
    {"c.fillStyle = c.createPattern(quadrants(8), 'repeat'); c.font = 'bold 40px Arial'; c.globalAlpha = 0.5;"
     " c.fillText('I', 2, 36);",
     "[[9, 16]]", "128,0,127,255"},
};

using WebCanvasTextPaintTest = WebCanvasProbeTest;

TEST_P(WebCanvasTextPaintTest, TextShowsItsPatternOrGradientThroughItsGlyphs) { expectProbes(kTextPaintCases); }

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasTextPaintTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
