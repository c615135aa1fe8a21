// A page's canvas shadows as a browser casts them: under fills, strokes and text, moved by the
// offset whatever the matrix, in the shadow colour with the global alpha, blurred, clipped, and
// none when the colour is transparent; the attributes as a browser keeps them. Batching on and off.
#include "tests/engine/scripts/web_canvas_page_fixture.h"
#include "tests/engine/scripts/web_canvas_probe_page.h"

namespace larch::playertest {
namespace {

// Each case clears the probe canvas first; red shapes cast green shadows.
constexpr ProbeCase kShadowCases[] = {
    {"c.clearRect(0, 0, 40, 40); c.shadowColor = '#00ff00'; c.shadowOffsetX = 10; c.fillStyle = '#ff0000';"
     " c.fillRect(0, 0, 5, 5);",
     "[[12, 2], [2, 2], [17, 2]]", "0,255,0,255 255,0,0,255 0,0,0,0"},
    {"c.clearRect(0, 0, 40, 40); c.shadowColor = 'rgba(0,255,0,0.5)'; c.shadowOffsetX = 10; c.fillStyle = '#ff0000';"
     " c.fillRect(0, 0, 5, 5);",
     "[[12, 2]]", "0,255,0,128"},
    {"c.clearRect(0, 0, 40, 40); c.shadowColor = 'rgba(0,255,0,0.5)'; c.shadowOffsetX = 10; c.globalAlpha = 0.5;"
     " c.fillStyle = '#ff0000'; c.fillRect(0, 0, 5, 5);",
     "[[12, 2]]", "0,255,0,64"},
    // A shadow is as opaque as the colour that casts it.
    {"c.clearRect(0, 0, 40, 40); c.shadowColor = '#00ff00'; c.shadowOffsetX = 10;"
     " c.fillStyle = 'rgba(255,0,0,0.5)'; c.fillRect(0, 0, 5, 5);",
     "[[12, 2]]", "0,255,0,128"},
    {"c.clearRect(0, 0, 40, 40); c.shadowColor = '#00ff00'; c.shadowOffsetX = 20;"
     " c.fillStyle = 'rgba(255,0,0,0.3)'; c.beginPath(); c.arc(10, 10, 8, 0, 7); c.fill();",
     "[[30, 10]]", "0,255,0,77"},
    {"c.clearRect(0, 0, 40, 40); c.shadowColor = '#00ff00'; c.shadowOffsetY = 20;"
     " c.strokeStyle = 'rgba(255,0,0,0.3)'; c.lineWidth = 4; c.beginPath(); c.moveTo(5, 10); c.lineTo(35, 10);"
     " c.stroke();",
     "[[20, 30]]", "0,255,0,77"},
    // Blurred: a Gaussian of half the blur, fading out past the edge.
    {"c.clearRect(0, 0, 40, 40); c.shadowColor = '#00ff00'; c.shadowBlur = 6; c.fillStyle = '#ff0000';"
     " c.fillRect(10, 10, 20, 20);",
     "[[8, 20], [5, 20], [20, 20]]", "0,255,0,83 0,255,0,20 255,0,0,255"},
    {"c.clearRect(0, 0, 40, 40); c.shadowColor = '#00ff00'; c.shadowOffsetY = 20; c.strokeStyle = '#ff0000';"
     " c.lineWidth = 4; c.beginPath(); c.moveTo(5, 10); c.lineTo(35, 10); c.stroke();",
     "[[20, 30], [20, 10], [20, 33]]", "0,255,0,255 255,0,0,255 0,0,0,0"},
    {"c.clearRect(0, 0, 40, 40); c.shadowColor = '#00ff00'; c.shadowOffsetX = 20; c.fillStyle = '#ff0000';"
     " c.beginPath(); c.arc(10, 10, 8, 0, 7); c.fill();",
     "[[30, 10], [10, 10], [30, 25]]", "0,255,0,255 255,0,0,255 0,0,0,0"},
    {"c.clearRect(0, 0, 40, 40); c.shadowColor = '#00ff00'; c.shadowOffsetX = 10; c.fillStyle = '#ff0000';"
     " c.font = 'bold 40px Arial'; c.fillText('I', 2, 36);",
     "[[8, 20], [18, 20], [24, 20]]", "255,0,0,255 0,255,0,255 0,0,0,0"},
    // The offset is in pixels whatever the matrix.
    {"c.clearRect(0, 0, 40, 40); c.shadowColor = '#00ff00'; c.shadowOffsetX = 10; c.scale(2, 2);"
     " c.fillStyle = '#ff0000'; c.fillRect(0, 0, 5, 5);",
     "[[15, 5], [21, 5], [5, 5]]", "0,255,0,255 0,0,0,0 255,0,0,255"},
    // A shape off the canvas casts its shadow onto it.
    {"c.clearRect(0, 0, 40, 40); c.shadowColor = '#00ff00'; c.shadowOffsetX = 40; c.fillStyle = '#ff0000';"
     " c.fillRect(-30, 0, 20, 20);",
     "[[15, 10], [5, 10], [35, 10]]", "0,255,0,255 0,0,0,0 0,0,0,0"},
    {"c.clearRect(0, 0, 40, 40); c.beginPath(); c.rect(0, 0, 12, 40); c.clip(); c.shadowColor = '#00ff00';"
     " c.shadowOffsetX = 10; c.fillStyle = '#ff0000'; c.fillRect(0, 0, 5, 5);",
     "[[11, 2], [14, 2]]", "0,255,0,255 0,0,0,0"},
    {"c.clearRect(0, 0, 40, 40); c.shadowColor = '#00ff00'; c.shadowOffsetX = 10;"
     " c.fillStyle = c.createPattern(quadrants(8), 'repeat'); c.fillRect(0, 0, 5, 5);",
     "[[12, 2]]", "0,255,0,255"},
    // None: restored away, or transparent.
    {"c.clearRect(0, 0, 40, 40); c.save(); c.shadowColor = '#00ff00'; c.shadowOffsetX = 10; c.restore();"
     " c.fillStyle = '#ff0000'; c.fillRect(0, 0, 5, 5);",
     "[[12, 2]]", "0,0,0,0"},
    {"c.clearRect(0, 0, 40, 40); c.shadowColor = 'rgba(0,255,0,0)'; c.shadowOffsetX = 10; c.fillStyle = '#ff0000';"
     " c.fillRect(0, 0, 5, 5);",
     "[[12, 2]]", "0,0,0,0"},
};

using WebCanvasShadowTest = WebCanvasProbeTest;

TEST_P(WebCanvasShadowTest, ShapesAndTextCastShadowsAsABrowsers) { expectProbes(kShadowCases); }

// Numbers that are not finite and a negative blur leave the values; save and restore keep them.
TEST_P(WebCanvasShadowTest, TheAttributesKeepWhatABrowserKeeps) {
    startProbePage();
    if (HasFatalFailure()) return;
    EXPECT_EQ(answer("(function () { var c = document.createElement('canvas').getContext('2d');"
                     " var r = [c.shadowOffsetX, c.shadowOffsetY, c.shadowBlur];"
                     " c.shadowOffsetX = NaN; c.shadowBlur = -1; c.shadowOffsetY = '3';"
                     " r.push(c.shadowOffsetX, c.shadowOffsetY, c.shadowBlur);"
                     " c.shadowBlur = Infinity; c.shadowOffsetX = 2.5; r.push(c.shadowBlur, c.shadowOffsetX);"
                     " c.save(); c.shadowBlur = 4; c.restore(); r.push(c.shadowBlur); return r.join(); })()"),
              "0,0,0,0,3,0,0,2.5,0");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasShadowTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
