// Image data of a 2D canvas as a browser gives it: rectangles with a negative width or height span
// the other way from their point, a put's dirty rectangle is cut to the image data and drawn where
// that part of the image data lies, and zero sizes are an IndexSizeError; on the screen canvas and
// an off-screen one, with the batch recorder on and off.
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <array>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

using WebCanvasImageDataTest = WebCanvasPageTest;

// Red, green and blue squares of 10 around the point (20, 20); the report holds, per canvas, the
// lines of what the page read back.
constexpr const char* kImageDataPage = R"HTML(<html><body><script>
var report = null;
function rgba(image, x, y) {
  var i = (y * image.width + x) * 4, d = image.data;
  return d[i] + ',' + d[i + 1] + ',' + d[i + 2] + ',' + d[i + 3];
}
function thrown(f) {
  try { f(); return 'none'; } catch (e) { return e.name; }
}
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.width = 64; screen.height = 48;
  var off = document.createElement('canvas');
  off.width = 64; off.height = 48;
  var contexts = [screen.getContext('2d'), off.getContext('2d')];
  requestAnimationFrame(function () {
    report = contexts.map(function (ctx) {
      var lines = [];
      ctx.clearRect(0, 0, 64, 48);
      ctx.fillStyle = '#ff0000'; ctx.fillRect(10, 10, 10, 10);
      ctx.fillStyle = '#00ff00'; ctx.fillRect(20, 10, 10, 10);
      ctx.fillStyle = '#0000ff'; ctx.fillRect(10, 20, 10, 10);
      // Above and left of the point, above and right, below and left.
      var upLeft = ctx.getImageData(20, 20, -10, -10);
      lines.push('up-left ' + upLeft.width + 'x' + upLeft.height + ' ' + upLeft.data.length + ' ' +
                 rgba(upLeft, 0, 0) + ' ' + rgba(upLeft, 9, 9));
      var upRight = ctx.getImageData(20, 20, 10, -10);
      lines.push('up-right ' + upRight.width + 'x' + upRight.height + ' ' + rgba(upRight, 0, 0) + ' ' + rgba(upRight, 9, 9));
      var downLeft = ctx.getImageData(20, 20, -10, 10);
      lines.push('down-left ' + downLeft.width + 'x' + downLeft.height + ' ' + rgba(downLeft, 0, 0) + ' ' +
                 rgba(downLeft, 9, 9));
      // Image data made with negative sizes: 4 x 4, its left half yellow and its right half cyan.
      var made = ctx.createImageData(-4, -4);
      lines.push('made ' + made.width + 'x' + made.height + ' ' + made.data.length);
      for (var y = 0; y < 4; ++y)
        for (var x = 0; x < 4; ++x) made.data.set(x < 2 ? [255, 255, 0, 255] : [0, 255, 255, 255], (y * 4 + x) * 4);
      // The dirty rectangle (4, 4, -2, -2) is the part (2, 2, 2, 2): cyan, drawn at (42, 32).
      ctx.putImageData(made, 40, 30, 4, 4, -2, -2);
      var put = ctx.getImageData(40, 30, 4, 4);
      lines.push('dirty ' + rgba(put, 1, 1) + ' ' + rgba(put, 2, 2) + ' ' + rgba(put, 3, 3));
      // (-1, -1, 2, 2) cut to the image data is its pixel (0, 0) alone, drawn at (40, 40).
      ctx.putImageData(made, 40, 40, -1, -1, 2, 2);
      var cut = ctx.getImageData(39, 39, 3, 3);
      lines.push('cut ' + rgba(cut, 0, 0) + ' ' + rgba(cut, 1, 1) + ' ' + rgba(cut, 2, 2));
      // Outside the image data, or empty: nothing.
      ctx.putImageData(made, 50, 40, 4, 0, 2, 2);
      ctx.putImageData(made, 50, 40, 0, 0, 0, 2);
      lines.push('nothing ' + rgba(ctx.getImageData(50, 40, 1, 1), 0, 0));
      // The whole image data without a dirty rectangle.
      ctx.putImageData(made, 56, 30);
      var whole = ctx.getImageData(56, 30, 4, 4);
      lines.push('whole ' + rgba(whole, 0, 0) + ' ' + rgba(whole, 3, 3));
      lines.push('zero ' + thrown(function () { ctx.getImageData(0, 0, 0, 5); }) + ' ' +
                 thrown(function () { ctx.getImageData(0, 0, 5, NaN); }) + ' ' +
                 thrown(function () { ctx.createImageData(0, 3); }));
      return lines;
    });
  });
});
</script></body></html>)HTML";

TEST_F(WebCanvasImageDataTest, NegativeAndDirtyRectanglesAreTakenAsABrowserTakesThem) {
    const std::vector<std::string> expected = {
        "up-left 10x10 400 255,0,0,255 255,0,0,255",
        "up-right 10x10 0,255,0,255 0,255,0,255",
        "down-left 10x10 0,0,255,255 0,0,255,255",
        "made 4x4 64",
        "dirty 0,0,0,0 0,255,255,255 0,255,255,255",
        "cut 0,0,0,0 255,255,0,255 0,0,0,0",
        "nothing 0,0,0,0",
        "whole 255,255,0,255 0,255,255,255",
        "zero IndexSizeError IndexSizeError IndexSizeError",
    };
    for (int batching = 0; batching < 2; ++batching) {
        const std::string what = "batching " + std::to_string(batching);
        startPage(batching == 1, kImageDataPage);
        ASSERT_TRUE(framesUntil("report !== null")) << what;
        for (int canvas = 0; canvas < 2; ++canvas) {
            for (size_t line = 0; line < expected.size(); ++line) {
                EXPECT_EQ(js("report[" + std::to_string(canvas) + "][" + std::to_string(line) + "]"), expected[line])
                    << what << (canvas == 0 ? ", screen" : ", off-screen");
            }
        }
        // The screen shows the parts put where they belong.
        runFrames(1);
        const std::vector<uint8_t> pixels = screenPixels();
        ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight * 4) << what;
        EXPECT_EQ(rgbAt(pixels, 43, 33), (std::array<int, 3>{0, 255, 255})) << what;
        EXPECT_EQ(rgbAt(pixels, 40, 40), (std::array<int, 3>{255, 255, 0})) << what;
        EXPECT_EQ(rgbAt(pixels, 15, 15), (std::array<int, 3>{255, 0, 0})) << what;
        closePage();
    }
}

}  // namespace
}  // namespace larch::playertest
