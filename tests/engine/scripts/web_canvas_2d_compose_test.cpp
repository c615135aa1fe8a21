// 2D canvases composed as canvas renderers compose them: text and sprites drawn into canvases of
// their own sizes, then drawn into the screen canvas with drawImage every frame; and the colours a
// page reads back from what it drew with transparency.
#include "tests/engine/scripts/web_canvas_page_fixture.h"
#include "tests/engine/scripts/web_canvas_probe_page.h"

#include "engine/gl/image_codec.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace larch::playertest {
namespace {

using WebCanvas2DComposeTest = WebCanvasPageTest;

// A label canvas whose text is drawn again every frame and a sprite canvas of another size drawn
// once, both drawn into the blue screen canvas on every frame, the label first.
constexpr const char* kComposePage = R"HTML(<html><body><script>
var frames = 0;
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.width = 64; screen.height = 48;
  var ctx = screen.getContext('2d');
  var label = document.createElement('canvas');
  label.width = 40; label.height = 20;
  var text = label.getContext('2d');
  text.font = '16px sans-serif'; text.fillStyle = '#ffffff';
  var sprite = document.createElement('canvas');
  sprite.width = 16; sprite.height = 16;
  var square = sprite.getContext('2d');
  square.fillStyle = '#00ff00'; square.fillRect(0, 0, 16, 16);
  function draw() {
    text.clearRect(0, 0, 40, 20);
    text.fillText('Hi', 2, 16);
    ctx.fillStyle = '#0000ff'; ctx.fillRect(0, 0, 64, 48);
    ctx.drawImage(label, 0, 0);
    ctx.drawImage(sprite, 40, 24);
    frames++;
    requestAnimationFrame(draw);
  }
  requestAnimationFrame(draw);
});
</script></body></html>)HTML";

TEST_F(WebCanvas2DComposeTest, CanvasesDrawnIntoTheScreenCanvasKeepTheirPicturesFrameAfterFrame) {
    for (int batching = 0; batching < 2; ++batching) {
        const std::string what = "batching " + std::to_string(batching);
        startPage(batching == 1, kComposePage);
        ASSERT_TRUE(framesUntil("frames >= 4")) << what;
        const std::vector<uint8_t> pixels = screenPixels();
        ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight * 4) << what;
        const auto at = [&pixels](int x, int y) { return rgbAt(pixels, x, y); };
        // The sprite's green, the blue beside and beneath the label's glyphs, and no black box.
        EXPECT_EQ(at(48, 32), (std::array<int, 3>{0, 255, 0})) << what;
        EXPECT_EQ(at(36, 2), (std::array<int, 3>{0, 0, 255})) << what;
        EXPECT_EQ(at(30, 18), (std::array<int, 3>{0, 0, 255})) << what;
        int white = 0, black = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                const std::array<int, 3> p = at(x, y);
                white += p[0] > 200 && p[1] > 200 && p[2] > 200;
                black += p[0] < 30 && p[1] < 30 && p[2] < 30;
            }
        EXPECT_GT(white, 10) << what;
        EXPECT_EQ(black, 0) << what;
        // A copy from an incomplete framebuffer failed with this error, which the next frame's
        // drawing of the label then reported.
        EXPECT_FALSE(loggedContaining("Error 00000506")) << what;
        closePage();
    }
}

// One canvas drawn twice a frame, filled again between: each draw shows the picture it had then.
// Its colours swap on each of the first frames and then settle on two others, so a snapshot that
// kept an earlier frame's picture shows red or green.
constexpr const char* kSnapshotPage = R"HTML(<html><body><script>
var frames = 0;
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.width = 64; screen.height = 48;
  var ctx = screen.getContext('2d');
  var half = document.createElement('canvas');
  half.width = 32; half.height = 48;
  var paint = half.getContext('2d');
  function draw() {
    var swap = frames % 2 === 1;
    var colours = frames < 6 ? (swap ? ['#00ff00', '#ff0000'] : ['#ff0000', '#00ff00']) : ['#0000ff', '#ffff00'];
    paint.fillStyle = colours[0]; paint.fillRect(0, 0, 32, 48);
    ctx.drawImage(half, 0, 0);
    paint.fillStyle = colours[1]; paint.fillRect(0, 0, 32, 48);
    ctx.drawImage(half, 32, 0);
    frames++;
    requestAnimationFrame(draw);
  }
  requestAnimationFrame(draw);
});
</script></body></html>)HTML";

TEST_F(WebCanvas2DComposeTest, ACanvasDrawnTwiceAFrameShowsEachPictureItHadFrameAfterFrame) {
    for (int batching = 0; batching < 2; ++batching) {
        const std::string what = "batching " + std::to_string(batching);
        startPage(batching == 1, kSnapshotPage);
        ASSERT_TRUE(framesUntil("frames >= 10")) << what;
        const std::vector<uint8_t> pixels = screenPixels();
        ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight * 4) << what;
        const auto at = [&pixels](int x, int y) { return rgbAt(pixels, x, y); };
        for (const int y : {0, 24, 47}) {
            EXPECT_EQ(at(4, y), (std::array<int, 3>{0, 0, 255})) << what << " y " << y;
            EXPECT_EQ(at(60, y), (std::array<int, 3>{255, 255, 0})) << what << " y " << y;
        }
        closePage();
    }
}

// A page with a 64 x 48 screen canvas and an off-screen one: in the first animation frame the
// page's function drawn(ctx) runs on the 2D context of each, and `report` holds their answers,
// joined by "|".
std::string bothCanvasesPage(const char* drawn) {
    return std::string(R"HTML(<html><body><script>
var report = '';
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.width = 64; screen.height = 48;
  var canvases = [screen.getContext('2d'), document.createElement('canvas').getContext('2d')];
  requestAnimationFrame(function () { report = canvases.map(drawn).join('|'); });
});
)HTML") + drawn + "</script></body></html>";
}

// A translucent fill read back as a browser reads it: the colour drawn and its alpha, not the
// colour multiplied by it; image data put back reads the same again.
constexpr const char* kTranslucentDrawing = R"JS(
function drawn(ctx) {
  ctx.clearRect(0, 0, 64, 48);
  ctx.fillStyle = 'rgba(255,0,0,0.5)'; ctx.fillRect(0, 0, 8, 8);
  ctx.fillStyle = 'rgba(40,200,100,0.25)'; ctx.fillRect(8, 0, 8, 8);
  var read = ctx.getImageData(0, 0, 16, 8);
  ctx.fillStyle = '#000000';
  ctx.putImageData(read, 0, 8);
  var again = ctx.getImageData(0, 8, 16, 8).data;
  return [0, 32].map(function (i) {
    return Array.prototype.join.call(read.data.subarray(i, i + 4)) + ' ' +
           Array.prototype.join.call(again.subarray(i, i + 4));
  }).join(' ');
}
)JS";

TEST_F(WebCanvas2DComposeTest, TranslucentColoursReadBackUnmultiplied) {
    startPage(false, bothCanvasesPage(kTranslucentDrawing));
    ASSERT_TRUE(framesUntil("report !== ''"));
    const std::string report = js("report");
    size_t from = 0;
    for (const char* canvas : {"screen", "off-screen"}) {
        const size_t to = report.find('|', from);
        const std::string part = report.substr(from, to == std::string::npos ? std::string::npos : to - from);
        from = to + 1;
        // Red at half and a green-blue at a quarter, read and read again after putImageData.
        std::array<int, 16> v{};
        ASSERT_EQ(std::sscanf(part.c_str(), "%d,%d,%d,%d %d,%d,%d,%d %d,%d,%d,%d %d,%d,%d,%d", &v[0], &v[1], &v[2],
                              &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14],
                              &v[15]),
                  16)
            << canvas << ": " << part;
        const std::array<int, 4> expected[4] = {{255, 0, 0, 128}, {255, 0, 0, 128}, {40, 200, 100, 64}, {40, 200, 100, 64}};
        for (size_t p = 0; p < 4; ++p)
            for (size_t c = 0; c < 4; ++c)
                EXPECT_NEAR(v[p * 4 + c], expected[p][c], c == 3 ? 1 : 6) << canvas << " pixel " << p << ": " << part;
    }
}

// Translucent rectangles one pixel thin: every pixel of each is blended once, as a browser blends
// it, the last one too, and nothing beside them.
constexpr const char* kThinRectsDrawing = R"JS(
// x, y, width, height of each rectangle, and whether it is a path filled rather than fillRect.
var rects = [[2, 2, 1, 6], [6, 2, 6, 1], [14, 2, 1, 1], [18, 2, 2, 6], [22, 2, 1, 6, true], [26, 2, 6, 1, true]];
function drawn(ctx) {
  ctx.clearRect(0, 0, 64, 48);
  ctx.fillStyle = 'rgba(255,0,0,0.5)';
  rects.forEach(function (r) {
    if (!r[4]) return ctx.fillRect(r[0], r[1], r[2], r[3]);
    ctx.beginPath(); ctx.rect(r[0], r[1], r[2], r[3]); ctx.fill();
  });
  // Per rectangle, the alphas of its pixels and of the ring of pixels around it.
  return rects.map(function (r) {
    var data = ctx.getImageData(r[0] - 1, r[1] - 1, r[2] + 2, r[3] + 2).data, inside = {}, ring = {};
    for (var y = 0; y < r[3] + 2; y++)
      for (var x = 0; x < r[2] + 2; x++) {
        var edge = x === 0 || y === 0 || x === r[2] + 1 || y === r[3] + 1;
        (edge ? ring : inside)[data[(y * (r[2] + 2) + x) * 4 + 3]] = true;
      }
    return Object.keys(inside).join('/') + ' ' + Object.keys(ring).join('/');
  }).join(', ');
}
)JS";

TEST_F(WebCanvas2DComposeTest, TranslucentRectsOnePixelThinBlendEachPixelOnce) {
    for (int batching = 0; batching < 2; ++batching) {
        startPage(batching == 1, bothCanvasesPage(kThinRectsDrawing));
        ASSERT_TRUE(framesUntil("report !== ''")) << batching;
        // Half of 255 rounded, as a browser takes 0.5.
        const std::string canvas = "128 0, 128 0, 128 0, 128 0, 128 0, 128 0";
        EXPECT_EQ(js("report"), canvas + "|" + canvas) << batching;
        closePage();
    }
}

}  // namespace
}  // namespace larch::playertest

namespace larch::playertest {
namespace {

// drawImage's nine-argument form from another canvas, as a browser takes the rectangles (and as the
// engine takes them from an image): a negative size spans the other way without mirroring, a
// source reaching past the canvas is cut to it with the destination cut alike, and one wholly
// outside draws nothing. A small source goes through the shared atlas, a large one through a
// texture of its own.
constexpr ProbeCase kCanvasSourceCases[] = {
    {"c.drawImage(quadrants(40), 20, 20, 40, 40, 0, 0, 40, 40);", "[[10, 10], [30, 30]]",
     "255,255,0,255 0,0,255,255"},
    {"c.drawImage(quadrants(40), -20, -20, 40, 40, 0, 0, 40, 40);", "[[10, 10], [30, 30]]",
     "0,0,255,255 255,0,0,255"},
    {"c.drawImage(quadrants(40), 20, 20, -20, -20, 0, 0, 40, 40);", "[[10, 10], [30, 30]]",
     "255,0,0,255 255,0,0,255"},
    {"c.drawImage(quadrants(40), 0, 0, 20, 20, 40, 40, -40, -40);", "[[5, 5], [35, 35]]",
     "255,0,0,255 255,0,0,255"},
    {"c.drawImage(quadrants(40), 20, 0, 40, 20, 0, 0, 40, 40);", "[[10, 10], [30, 30]]",
     "0,255,0,255 0,0,255,255"},
    {"c.drawImage(quadrants(40), 50, 50, 10, 10, 0, 0, 40, 40);", "[[10, 10]]", "0,0,255,255"},
    {"c.drawImage(quadrants(600), 300, 300, 600, 600, 0, 0, 40, 40);", "[[10, 10], [30, 30]]",
     "255,255,0,255 0,0,255,255"},
    {"c.drawImage(quadrants(600), -300, 0, 600, 300, 0, 0, 40, 40);", "[[10, 10], [30, 10]]",
     "0,0,255,255 255,0,0,255"},
};

using WebCanvasSourceRectTest = WebCanvasProbeTest;

TEST_P(WebCanvasSourceRectTest, ACanvasSourceRectangleIsTakenAsABrowserTakesIt) { expectProbes(kCanvasSourceCases); }

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasSourceRectTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest

namespace larch::playertest {
namespace {

// A square with a square inside (rect() runs along its top side first), drawn the other way round
// or the same way: the non-zero rule
// makes a hole of the first only, fill('evenodd') and clip('evenodd') of both.
constexpr ProbeCase kFillRuleCases[] = {
    {"c.fillStyle = '#ff0000'; c.rect(0, 0, 40, 40); c.moveTo(10, 10); c.lineTo(10, 30); c.lineTo(30, 30);"
     " c.lineTo(30, 10); c.closePath(); c.fill();",
     "[[20, 20], [5, 20]]", "0,0,255,255 255,0,0,255"},
    {"c.fillStyle = '#ff0000'; c.rect(0, 0, 40, 40); c.rect(10, 10, 20, 20); c.fill();", "[[20, 20], [5, 20]]",
     "255,0,0,255 255,0,0,255"},
    {"c.fillStyle = '#ff0000'; c.rect(0, 0, 40, 40); c.rect(10, 10, 20, 20); c.fill('evenodd');",
     "[[20, 20], [5, 20]]", "0,0,255,255 255,0,0,255"},
    {"c.rect(0, 0, 40, 40); c.rect(10, 10, 20, 20); c.clip('evenodd'); c.fillStyle = '#ff0000';"
     " c.fillRect(0, 0, 40, 40);",
     "[[20, 20], [5, 20]]", "0,0,255,255 255,0,0,255"},
    {"c.rect(0, 0, 40, 40); c.rect(10, 10, 20, 20); c.clip(); c.fillStyle = '#ff0000'; c.fillRect(0, 0, 40, 40);",
     "[[20, 20], [5, 20]]", "255,0,0,255 255,0,0,255"},
};

using WebCanvasFillRuleTest = WebCanvasProbeTest;

TEST_P(WebCanvasFillRuleTest, HolesFollowTheFillRule) { expectProbes(kFillRuleCases); }

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasFillRuleTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest

namespace larch::playertest {
namespace {

// Compositing over the opaque blue of the probe canvas (and over what a clearRect left
// transparent), for fills, images and text, clipped or not; a value no mode has changes nothing.
constexpr ProbeCase kCompositeCases[] = {
    {"c.globalCompositeOperation = 'lighter'; c.fillStyle = '#ff0000'; c.fillRect(0, 0, 20, 40);",
     "[[10, 20], [30, 20]]", "255,0,255,255 0,0,255,255"},
    {"c.globalCompositeOperation = 'screen'; c.fillStyle = '#ff0000'; c.fillRect(0, 0, 20, 40);", "[[10, 20]]",
     "255,0,255,255"},
    {"c.globalCompositeOperation = 'destination-out'; c.fillStyle = 'rgba(255, 0, 0, 0.5)';"
     " c.fillRect(0, 0, 20, 40);",
     "[[10, 20], [30, 20]]", "0,0,255,127 0,0,255,255"},
    {"c.clearRect(0, 0, 20, 40); c.globalCompositeOperation = 'source-atop'; c.fillStyle = '#ff0000';"
     " c.fillRect(0, 0, 40, 40);",
     "[[10, 20], [30, 20]]", "0,0,0,0 255,0,0,255"},
    {"c.clearRect(0, 0, 20, 40); c.globalCompositeOperation = 'destination-over'; c.fillStyle = '#ff0000';"
     " c.fillRect(0, 0, 40, 40);",
     "[[10, 20], [30, 20]]", "255,0,0,255 0,0,255,255"},
    {"c.clearRect(0, 0, 20, 40); c.globalCompositeOperation = 'xor'; c.fillStyle = '#ff0000';"
     " c.fillRect(0, 0, 40, 40);",
     "[[10, 20], [30, 20]]", "255,0,0,255 0,0,0,0"},
    // A copy leaves the shape alone on the canvas, or in the clip: the rest of it is cleared.
    {"c.globalCompositeOperation = 'copy'; c.fillStyle = 'rgba(255, 0, 0, 0.502)'; c.fillRect(0, 0, 20, 40);",
     "[[10, 20], [30, 20]]", "255,0,0,128 0,0,0,0"},
    {"c.globalCompositeOperation = 'copy'; c.globalAlpha = 0.5; c.fillStyle = '#ff0000'; c.fillRect(0, 0, 20, 40);",
     "[[10, 20], [30, 20]]", "255,0,0,128 0,0,0,0"},
    {"c.beginPath(); c.rect(0, 0, 30, 40); c.clip(); c.globalCompositeOperation = 'copy'; c.fillStyle = '#ff0000';"
     " c.fillRect(0, 0, 10, 40);",
     "[[5, 20], [20, 20], [35, 20]]", "255,0,0,255 0,0,0,0 0,0,255,255"},
    {"c.globalCompositeOperation = 'copy'; c.drawImage(quadrants(8), 0, 0);", "[[2, 2], [6, 6], [20, 20]]",
     "255,0,0,255 255,255,0,255 0,0,0,0"},
    {"c.globalCompositeOperation = 'copy'; c.strokeStyle = '#ff0000'; c.lineWidth = 4; c.beginPath(); c.moveTo(0, 20);"
     " c.lineTo(40, 20); c.stroke();",
     "[[20, 20], [20, 5]]", "255,0,0,255 0,0,0,0"},
    {"c.globalCompositeOperation = 'copy'; c.fillStyle = '#ff0000'; c.beginPath(); c.arc(20, 20, 10, 0, 7); c.fill();"
     " c.globalCompositeOperation = 'source-over'; c.fillStyle = '#00ff00'; c.fillRect(0, 0, 5, 5);",
     "[[20, 20], [35, 35], [2, 2]]", "255,0,0,255 0,0,0,0 0,255,0,255"},
    {"c.globalCompositeOperation = 'copy'; c.font = '20px sans-serif'; c.fillStyle = '#ff0000';"
     " c.fillText('W', 10, 30);",
     "[[35, 5]]", "0,0,0,0"},
    {"c.globalCompositeOperation = 'lighter'; c.globalCompositeOperation = 'no-such-mode'; c.fillStyle = '#ff0000';"
     " c.fillRect(0, 0, 20, 40);",
     "[[10, 20]]", "255,0,255,255"},
    {"c.globalCompositeOperation = 'lighter'; c.save(); c.globalCompositeOperation = 'copy'; c.restore();"
     " c.fillStyle = '#ff0000'; c.fillRect(0, 0, 20, 40);",
     "[[10, 20]]", "255,0,255,255"},
    {"c.beginPath(); c.rect(0, 0, 20, 40); c.clip(); c.globalCompositeOperation = 'lighter';"
     " c.fillStyle = '#ff0000'; c.fillRect(0, 0, 40, 40);",
     "[[10, 20], [30, 20]]", "255,0,255,255 0,0,255,255"},
    {"c.beginPath(); c.rect(0, 0, 20, 40); c.clip(); c.globalCompositeOperation = 'destination-out';"
     " c.fillRect(0, 0, 40, 40);",
     "[[10, 20], [30, 20]]", "0,0,0,0 0,0,255,255"},
    {"c.globalCompositeOperation = 'destination-out'; c.drawImage(quadrants(20), 0, 0);", "[[10, 10], [30, 30]]",
     "0,0,0,0 0,0,255,255"},
    {"c.globalCompositeOperation = 'lighter'; c.drawImage(quadrants(40), 0, 0);", "[[10, 10], [30, 30]]",
     "255,0,255,255 255,255,255,255"},
    // Multiply over opaque and over cleared pixels (where the source stays as it is), translucent.
    {"c.clearRect(20, 0, 20, 40); c.globalCompositeOperation = 'multiply'; c.fillStyle = '#ff00ff';"
     " c.fillRect(0, 0, 40, 40);",
     "[[10, 20], [30, 20]]", "0,0,255,255 255,0,255,255"},
    {"c.fillStyle = '#ffff80'; c.fillRect(0, 0, 40, 40); c.globalCompositeOperation = 'multiply';"
     " c.fillStyle = 'rgba(128, 255, 255, 0.502)'; c.fillRect(0, 0, 20, 40);",
     "[[10, 20], [30, 20]]", "191,255,128,255 255,255,128,255"},
    {"c.globalCompositeOperation = 'multiply'; c.fillStyle = '#ff00ff'; c.beginPath(); c.arc(20, 20, 10, 0, 7);"
     " c.fill();",
     "[[20, 20], [35, 35]]", "0,0,255,255 0,0,255,255"},
    // The modes that reach past the shape clear what it leaves uncovered (within the clip).
    {"c.clearRect(30, 0, 10, 40); c.globalCompositeOperation = 'source-in'; c.fillStyle = '#ff0000';"
     " c.fillRect(10, 0, 30, 40);",
     "[[5, 20], [20, 20], [35, 20]]", "0,0,0,0 255,0,0,255 0,0,0,0"},
    {"c.clearRect(30, 0, 10, 40); c.globalCompositeOperation = 'source-out'; c.fillStyle = '#ff0000';"
     " c.fillRect(10, 0, 30, 40);",
     "[[5, 20], [20, 20], [35, 20]]", "0,0,0,0 0,0,0,0 255,0,0,255"},
    {"c.globalCompositeOperation = 'destination-in'; c.fillStyle = 'rgba(255, 0, 0, 0.502)';"
     " c.fillRect(0, 0, 20, 40);",
     "[[10, 20], [30, 20]]", "0,0,255,128 0,0,0,0"},
    {"c.clearRect(30, 0, 10, 40); c.globalCompositeOperation = 'destination-atop'; c.fillStyle = '#ff0000';"
     " c.fillRect(10, 0, 30, 40);",
     "[[5, 20], [20, 20], [35, 20]]", "0,0,0,0 0,0,255,255 255,0,0,255"},
    // Two shapes in a row are two composites: the second clears what the first kept.
    {"c.globalCompositeOperation = 'destination-in'; c.fillStyle = '#ff0000'; c.fillRect(0, 0, 10, 40);"
     " c.fillRect(30, 0, 10, 40);",
     "[[5, 20], [35, 20]]", "0,0,0,0 0,0,0,0"},
    {"c.globalCompositeOperation = 'source-in'; c.drawImage(quadrants(20), 0, 0);", "[[5, 5], [30, 30]]",
     "255,0,0,255 0,0,0,0"},
    {"c.globalCompositeOperation = 'source-in'; c.font = '20px sans-serif'; c.fillStyle = '#ff0000';"
     " c.fillText('W', 10, 30);",
     "[[35, 5]]", "0,0,0,0"},
    {"c.globalCompositeOperation = 'destination-in'; c.strokeStyle = '#ff0000'; c.lineWidth = 4; c.beginPath();"
     " c.moveTo(0, 20); c.lineTo(40, 20); c.stroke();",
     "[[20, 20], [20, 5]]", "0,0,255,255 0,0,0,0"},
    {"c.beginPath(); c.rect(0, 0, 30, 40); c.clip(); c.globalCompositeOperation = 'source-in';"
     " c.fillStyle = '#ff0000'; c.fillRect(0, 0, 10, 40);",
     "[[5, 20], [20, 20], [35, 20]]", "255,0,0,255 0,0,0,0 0,0,255,255"},
    {"c.clearRect(10, 0, 30, 40); c.beginPath(); c.rect(0, 0, 20, 40); c.clip();"
     " c.globalCompositeOperation = 'multiply'; c.fillStyle = '#ff0000'; c.fillRect(0, 0, 40, 40);",
     "[[5, 20], [15, 20], [30, 20]]", "0,0,0,255 255,0,0,255 0,0,0,0"},
};

using WebCanvasCompositeTest = WebCanvasProbeTest;

TEST_P(WebCanvasCompositeTest, CompositeOperationsBlendAsABrowserDoes) { expectProbes(kCompositeCases); }

// The attribute reads back what was set, keeps its value for a name no mode has, and comes back
// with restore().
TEST_P(WebCanvasCompositeTest, TheAttributeReadsBackWhatWasSetAndIsSavedAndRestored) {
    startPage(GetParam(), kProbePage);
    ASSERT_TRUE(framesUntil("ready"));
    EXPECT_EQ(answer("(function () {"
                     "  var c = document.createElement('canvas').getContext('2d'), seen = [c.globalCompositeOperation];"
                     "  ['lighter', 'Lighter', '', 'xor', 'darken-all', 'destination-out'].forEach(function (op) {"
                     "    c.globalCompositeOperation = op; seen.push(c.globalCompositeOperation);"
                     "  });"
                     "  c.save(); c.globalCompositeOperation = 'copy'; seen.push(c.globalCompositeOperation);"
                     "  c.restore(); seen.push(c.globalCompositeOperation);"
                     "  return seen.join();"
                     "})()"),
              "source-over,lighter,lighter,lighter,xor,xor,destination-out,copy,destination-out");
}

// Every mode blending can draw reads back; one it cannot ('darken', 'hue') is refused as an
// unknown name is, so a page sees that it has no effect.
TEST_P(WebCanvasCompositeTest, ModesBlendingCanDrawAreTakenAndTheOthersRefused) {
    startPage(GetParam(), kProbePage);
    ASSERT_TRUE(framesUntil("ready"));
    EXPECT_EQ(answer("(function () {"
                     "  var c = document.createElement('canvas').getContext('2d'), seen = [];"
                     "  ['multiply', 'source-in', 'source-out', 'destination-in', 'destination-atop', 'darken',"
                     "   'hue'].forEach(function (op) {"
                     "    c.globalCompositeOperation = 'xor'; c.globalCompositeOperation = op;"
                     "    seen.push(c.globalCompositeOperation);"
                     "  });"
                     "  return seen.join();"
                     "})()"),
              "multiply,source-in,source-out,destination-in,destination-atop,xor,xor");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasCompositeTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest

namespace larch::playertest {
namespace {

// An image drawn over a transparent canvas after a translucent (or wholly transparent) fill style
// was set: it is drawn with the global alpha only, as a browser draws it, whatever the fill.
// Sources: another canvas (quadrants) and a PNG image of it (png).
constexpr ProbeCase kImageAlphaCases[] = {
    {"c.clearRect(0, 0, 40, 40); c.fillStyle = 'rgba(0,0,255,0.5)'; c.fillRect(30, 30, 4, 4);"
     " c.drawImage(quadrants(8), 0, 0);",
     "[[2, 2], [6, 2], [12, 12]]", "255,0,0,255 0,255,0,255 0,0,0,0"},
    {"c.clearRect(0, 0, 40, 40); c.fillStyle = 'rgba(0,0,255,0.1)'; c.drawImage(quadrants(8), 0, 0, 16, 16);",
     "[[2, 2], [12, 12]]", "255,0,0,255 255,255,0,255"},
    {"c.clearRect(0, 0, 40, 40); c.fillStyle = 'rgba(0,0,255,0)'; c.drawImage(quadrants(8), 0, 0, 4, 4, 0, 0, 8, 8);",
     "[[2, 2]]", "255,0,0,255"},
    {"c.clearRect(0, 0, 40, 40); c.fillStyle = 'rgba(0,0,255,0.5)'; c.globalAlpha = 0.5;"
     " c.drawImage(quadrants(8), 0, 0);",
     "[[2, 2]]", "255,0,0,128"},
    {"c.clearRect(0, 0, 40, 40); c.fillStyle = 'rgba(0,0,255,0.5)'; c.drawImage(png, 0, 0);", "[[2, 2], [6, 6]]",
     "255,0,0,255 255,255,0,255"},
    {"c.clearRect(0, 0, 40, 40); c.fillStyle = 'rgba(0,0,255,0.1)'; c.globalAlpha = 0.5;"
     " c.drawImage(png, 0, 0, 16, 16);",
     "[[2, 2]]", "255,0,0,128"},
    {"c.clearRect(0, 0, 40, 40); var g = c.createLinearGradient(0, 0, 40, 0); g.addColorStop(0, 'rgba(0,0,0,0)');"
     " g.addColorStop(1, 'rgba(0,0,0,0)'); c.fillStyle = g; c.drawImage(png, 0, 0);",
     "[[2, 2]]", "255,0,0,255"},
};

// On the probe page, with `png` loaded from a picture of quadrants(8).
class WebCanvasImageAlphaTest : public WebCanvasProbeTest {
protected:
    void startWithPng() {
        startProbePage();
        if (HasFatalFailure()) return;
        js("var png = new Image(), pngReady = false; png.onload = function () { pngReady = true; };"
           " png.src = quadrants(8).toDataURL();");
        ASSERT_TRUE(framesUntil("pngReady"));
    }
};

TEST_P(WebCanvasImageAlphaTest, AnImageIsDrawnWithTheGlobalAlphaOnlyOnASmallCanvas) {
    startWithPng();
    if (HasFatalFailure()) return;
    runProbes(kImageAlphaCases);
}

TEST_P(WebCanvasImageAlphaTest, AnImageIsDrawnWithTheGlobalAlphaOnlyOnALargeCanvas) {
    startWithPng();
    if (HasFatalFailure()) return;
    runProbes(kImageAlphaCases, 1024);
}

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasImageAlphaTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest

namespace larch::playertest {
namespace {

// Opaque fills of closed paths whose corners are the canvas's: only the one that encloses the
// whole canvas covers it; one traced along the edges and back encloses nothing and fills nothing,
// and a bowtie fills its two triangles, as a browser has it.
constexpr ProbeCase kCornerPathCases[] = {
    {"c.fillStyle = '#ff0000'; c.beginPath(); c.moveTo(0, 0); c.lineTo(40, 0); c.lineTo(40, 40); c.lineTo(40, 0);"
     " c.closePath(); c.fill();",
     "[[20, 20], [39, 1], [1, 1]]", "0,0,255,255 0,0,255,255 0,0,255,255"},
    {"c.fillStyle = '#ff0000'; c.beginPath(); c.moveTo(0, 0); c.lineTo(0, 40); c.lineTo(40, 40); c.lineTo(0, 40);"
     " c.fill();",
     "[[20, 20]]", "0,0,255,255"},
    {"c.fillStyle = '#ff0000'; c.beginPath(); c.moveTo(0, 0); c.lineTo(40, 0); c.lineTo(40, 40); c.lineTo(40, 0);"
     " c.closePath(); c.fill('evenodd');",
     "[[20, 20]]", "0,0,255,255"},
    {"c.fillStyle = '#ff0000'; c.beginPath(); c.moveTo(0, 0); c.lineTo(40, 40); c.lineTo(40, 0); c.lineTo(0, 40);"
     " c.closePath(); c.fill();",
     "[[20, 5], [5, 20], [35, 20]]", "0,0,255,255 255,0,0,255 255,0,0,255"},
    {"c.fillStyle = '#ff0000'; c.beginPath(); c.moveTo(0, 40); c.lineTo(40, 40); c.lineTo(40, 0); c.lineTo(0, 0);"
     " c.closePath(); c.fill();",
     "[[20, 20], [1, 1]]", "255,0,0,255 255,0,0,255"},
};

using WebCanvasCornerPathTest = WebCanvasProbeTest;

TEST_P(WebCanvasCornerPathTest, OnlyAPathThatEnclosesTheCanvasCoversIt) { expectProbes(kCornerPathCases); }

// The screen canvas as the screen shows it: blue, with a red path along its top and right edges
// and back filled over it on every frame.
TEST_P(WebCanvasCornerPathTest, APathAlongTheScreenCanvasEdgesFillsNothingOnTheScreen) {
    startPage(GetParam(), R"HTML(<html><body><script>
var frames = 0;
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.width = 64; screen.height = 48;
  var ctx = screen.getContext('2d');
  requestAnimationFrame(function draw() {
    ctx.fillStyle = '#0000ff'; ctx.fillRect(0, 0, 64, 48);
    ctx.fillStyle = '#ff0000'; ctx.beginPath(); ctx.moveTo(0, 0); ctx.lineTo(64, 0); ctx.lineTo(64, 48);
    ctx.lineTo(64, 0); ctx.closePath(); ctx.fill();
    frames++;
    requestAnimationFrame(draw);
  });
});
</script></body></html>)HTML");
    ASSERT_TRUE(framesUntil("frames >= 3"));
    const std::vector<uint8_t> pixels = screenPixels();
    ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight * 4);
    for (const auto& [x, y] : {std::pair{32, 24}, std::pair{62, 2}, std::pair{2, 2}})
        EXPECT_EQ(rgbAt(pixels, x, y), (std::array<int, 3>{0, 0, 255})) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasCornerPathTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest

namespace larch::playertest {
namespace {

// A sprite of two 4 x 4 blocks as pictures are exported: on the left pixels with no alpha that
// keep a colour (orange), on the right red at half alpha.
std::string spriteDataUrl() {
    std::vector<uint8_t> rgba(8 * 4 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const bool left = (i / 4) % 8 < 4;
        rgba[i] = 255;
        rgba[i + 1] = left ? 200 : 0;
        rgba[i + 3] = left ? 0 : 128;
    }
    return ImageCodec::encodePngDataUrl(rgba, 8, 4, false, 0, 0);
}

// Drawn over the probe canvas's opaque blue a clear pixel leaves the blue, a half one mixes with
// it; over a cleared canvas the pixels read back as they are in the picture.
constexpr ProbeCase kOwnAlphaCases[] = {
    {"c.drawImage(sprite, 0, 0);", "[[1, 1], [6, 2]]", "0,0,255,255 128,0,127,255"},
    {"c.drawImage(sprite, 0, 0, 32, 16);", "[[4, 4], [8, 8], [28, 12]]", "0,0,255,255 0,0,255,255 128,0,127,255"},
    {"c.clearRect(0, 0, 40, 40); c.drawImage(sprite, 0, 0);", "[[1, 1], [6, 2]]", "0,0,0,0 255,0,0,128"},
};

using WebCanvasPictureAlphaTest = WebCanvasProbeTest;

TEST_P(WebCanvasPictureAlphaTest, APictureWithItsOwnAlphaCoversByItsAlpha) {
    startProbePage();
    js("var sprite = new Image(), spriteReady = false; sprite.onload = function () { spriteReady = true; };"
       "sprite.src = '" + spriteDataUrl() + "';");
    ASSERT_TRUE(framesUntil("spriteReady"));
    runProbes(kOwnAlphaCases);
}

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasPictureAlphaTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest

namespace larch::playertest {
namespace {

// Pixel art scaled up with smoothing turned off keeps its hard edges: a picture of two pixels, red
// and green, and a canvas of four quadrants, each drawn ten times its size.
constexpr ProbeCase kNoSmoothingCases[] = {
    {"c.imageSmoothingEnabled = false; c.drawImage(pair, 0, 0, 40, 20);", "[[19, 5], [20, 5]]",
     "255,0,0,255 0,255,0,255"},
    {"c.imageSmoothingEnabled = false; c.drawImage(quadrants(4), 0, 0, 40, 40);", "[[19, 19], [20, 20]]",
     "255,0,0,255 255,255,0,255"},
    {"c.imageSmoothingEnabled = false; c.drawImage(pair, 0, 0, 40, 20); c.imageSmoothingEnabled = true;"
     " c.drawImage(pair, 0, 20, 40, 20);",
     "[[19, 5], [19, 25]]", "255,0,0,255 133,122,0,255"},
};

using WebCanvasSmoothingTest = WebCanvasProbeTest;

TEST_P(WebCanvasSmoothingTest, PicturesScaledWithoutSmoothingKeepTheirPixels) {
    startProbePage();
    const std::vector<uint8_t> rgba{255, 0, 0, 255, 0, 255, 0, 255};
    js("var pair = new Image(), pairReady = false; pair.onload = function () { pairReady = true; };"
       "pair.src = '" + ImageCodec::encodePngDataUrl(rgba, 2, 1, false, 0, 0) + "';");
    ASSERT_TRUE(framesUntil("pairReady"));
    EXPECT_EQ(answer("(function () { var c = document.createElement('canvas').getContext('2d'), a = c.imageSmoothingEnabled;"
                     " c.save(); c.imageSmoothingEnabled = 0; var b = c.imageSmoothingEnabled; c.restore();"
                     " return [a, b, c.imageSmoothingEnabled].join(' '); })()"),
              "true false true");
    runProbes(kNoSmoothingCases);
}

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasSmoothingTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest

namespace larch::playertest {
namespace {

// A line 10 wide across the canvas stroked with a gradient from red to green, set over a white
// stroke style, and again after a save and restore around a colour.
constexpr ProbeCase kGradientStrokeCases[] = {
    {"var g = c.createLinearGradient(0, 0, 40, 0); g.addColorStop(0, '#ff0000'); g.addColorStop(1, '#00ff00');"
     " c.strokeStyle = '#ffffff'; c.strokeStyle = g; c.lineWidth = 10;"
     " c.beginPath(); c.moveTo(0, 20); c.lineTo(40, 20); c.stroke();",
     "[[0, 20], [39, 20], [20, 5]]", "252,2,0,255 3,251,0,255 0,0,255,255"},
    {"var g = c.createLinearGradient(0, 0, 40, 0); g.addColorStop(0, '#ff0000'); g.addColorStop(1, '#00ff00');"
     " c.strokeStyle = g; c.save(); c.strokeStyle = '#ffffff'; c.restore(); c.lineWidth = 10;"
     " c.beginPath(); c.moveTo(0, 20); c.lineTo(40, 20); c.stroke();",
     "[[0, 20], [39, 20], [20, 5]]", "252,2,0,255 3,251,0,255 0,0,255,255"},
};

using WebCanvasGradientStrokeTest = WebCanvasProbeTest;

TEST_P(WebCanvasGradientStrokeTest, AGradientStrokeStyleStrokesWithTheGradient) {
    startProbePage();
    EXPECT_EQ(answer("(function () { var c = document.createElement('canvas').getContext('2d'),"
                     " g = c.createLinearGradient(0, 0, 1, 0); c.strokeStyle = g; return c.strokeStyle === g; })()"),
              "true");
    runProbes(kGradientStrokeCases);
}

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasGradientStrokeTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest

namespace larch::playertest {
namespace {

// A canvas drawn onto its own context draws the picture it had before the call, in each form; the
// probe canvas is blue with a red square at its top left.
constexpr ProbeCase kSelfDrawCases[] = {
    {"c.fillStyle = '#ff0000'; c.fillRect(0, 0, 10, 10); c.drawImage(c.canvas, 20, 20);", "[[25, 25], [35, 35]]",
     "255,0,0,255 0,0,255,255"},
    {"c.fillStyle = '#ff0000'; c.fillRect(0, 0, 10, 10); c.drawImage(c.canvas, 20, 20, 20, 20);",
     "[[21, 21], [30, 30]]", "255,0,0,255 0,0,255,255"},
    {"c.fillStyle = '#ff0000'; c.fillRect(0, 0, 10, 10); c.drawImage(c.canvas, 0, 0, 10, 10, 20, 20, 10, 10);",
     "[[25, 25], [15, 15]]", "255,0,0,255 0,0,255,255"},
    // Drawn twice over itself: the second copy holds the first.
    {"c.fillStyle = '#ff0000'; c.fillRect(0, 0, 10, 10); c.drawImage(c.canvas, 10, 10);"
     " c.drawImage(c.canvas, 20, 20);",
     "[[15, 15], [35, 35]]", "255,0,0,255 255,0,0,255"},
};

using WebCanvasSelfDrawTest = WebCanvasProbeTest;

TEST_P(WebCanvasSelfDrawTest, ACanvasDrawnOntoItselfDrawsItsPicture) { expectProbes(kSelfDrawCases); }

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasSelfDrawTest, ::testing::Bool(), batchingName);

// The global alpha covers as a browser's byte of it: half-way bytes round up.
constexpr ProbeCase kGlobalAlphaCases[] = {
    {"c.clearRect(0, 0, 40, 40); c.globalAlpha = 0.3; c.fillRect(0, 0, 10, 10);", "[[5, 5]]", "0,0,255,77"},
    {"c.clearRect(0, 0, 40, 40); c.globalAlpha = 0.1; c.fillRect(0, 0, 10, 10);", "[[5, 5]]", "0,0,255,26"},
    {"c.clearRect(0, 0, 40, 40); c.globalAlpha = 0.7; c.fillRect(0, 0, 10, 10);", "[[5, 5]]", "0,0,255,179"},
    {"c.clearRect(0, 0, 40, 40); c.globalAlpha = 0.998; c.fillRect(0, 0, 10, 10);", "[[5, 5]]", "0,0,255,254"},
    // With a translucent colour: the colour's byte times the global alpha, rounded once.
    {"c.clearRect(0, 0, 40, 40); c.globalAlpha = 0.3; c.fillStyle = 'rgba(0,0,255,0.5)'; c.fillRect(0, 0, 10, 10);",
     "[[5, 5]]", "0,0,255,38"},
    {"c.clearRect(0, 0, 40, 40); c.globalAlpha = 0.002; c.fillStyle = 'rgba(0,0,255,0.5)'; c.fillRect(0, 0, 10, 10);",
     "[[5, 5]]", "0,0,0,0"},
    {"c.clearRect(0, 0, 40, 40); c.globalAlpha = 0.3; c.strokeStyle = 'rgba(0,0,255,0.5)'; c.lineWidth = 6;"
     " c.beginPath(); c.moveTo(0, 5); c.lineTo(20, 5); c.stroke();",
     "[[5, 5]]", "0,0,255,38"},
    {"c.clearRect(0, 0, 40, 40); c.globalAlpha = 0.7; c.fillStyle = 'rgba(0,0,255,0.3)'; c.fillRect(0, 0, 10, 10);",
     "[[5, 5]]", "0,0,255,54"},
    {"c.clearRect(0, 0, 40, 40); c.globalAlpha = 0.3; c.drawImage(quadrants(8), 0, 0);", "[[2, 2]]", "255,0,0,77"},
    // A gradient's stop alpha times the global alpha, rounded once too.
    {"c.clearRect(0, 0, 40, 40); c.globalAlpha = 0.3; var g = c.createLinearGradient(0, 0, 40, 0);"
     " g.addColorStop(0, 'rgba(255,0,0,0.5)'); g.addColorStop(1, 'rgba(255,0,0,0.5)'); c.fillStyle = g;"
     " c.fillRect(0, 0, 40, 40);",
     "[[20, 20]]", "255,0,0,38"},
    {"c.clearRect(0, 0, 40, 40); c.globalAlpha = 0.7; var g = c.createRadialGradient(20, 20, 0, 20, 20, 30);"
     " g.addColorStop(0, 'rgba(255,0,0,0.2)'); g.addColorStop(1, 'rgba(255,0,0,0.2)'); c.fillStyle = g;"
     " c.fillRect(0, 0, 40, 40);",
     "[[20, 20]]", "255,0,0,36"},
};

using WebCanvasGlobalAlphaTest = WebCanvasProbeTest;

TEST_P(WebCanvasGlobalAlphaTest, TheGlobalAlphaCoversAsABrowsersByte) { expectProbes(kGlobalAlphaCases); }

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasGlobalAlphaTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
