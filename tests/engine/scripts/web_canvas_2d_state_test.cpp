// A 2D context's state as a page reads and keeps it, with the batch recorder off and on: the font
// read back as a browser writes it.
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <string>

namespace larch::playertest {
namespace {

class WebCanvas2DStateTest : public WebCanvasPageTest, public ::testing::WithParamInterface<bool> {
protected:
    // A page with a 64 x 48 screen canvas whose context is `ctx`, and the frame loop of inFrame.
    void startStatePage() {
        startPage(GetParam(), std::string("<html><body><script>") + kFrameJobScript + R"JS(
var ctx = null;
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.width = 64; screen.height = 48;
  ctx = screen.getContext('2d');
});
// The alpha of a pixel: full, half, none or the value.
function alphaAt(x, y) {
  var a = ctx.getImageData(x, y, 1, 1).data[3];
  return a === 255 ? 'full' : a >= 126 && a <= 129 ? 'half' : a === 0 ? 'none' : String(a);
}
// The alphas of pixels, each [x, y].
function alphas(points) {
  return points.map(function (p) { return alphaAt(p[0], p[1]); }).join();
}
// A pixel's colour by the channels it has, and its alpha: 'green half', 'blue full', 'none'.
var NAMES = ['black', 'blue', 'green', 'cyan', 'red', 'magenta', 'yellow', 'white'];
function colourAt(x, y) {
  var d = ctx.getImageData(x, y, 1, 1).data, alpha = alphaAt(x, y);
  if (alpha === 'none') return alpha;
  return NAMES[(d[0] > 127 ? 4 : 0) + (d[1] > 127 ? 2 : 0) + (d[2] > 127 ? 1 : 0)] + ' ' + alpha;
}
// The leftmost column with ink in the rows y0 to y1, -1 for none.
function firstInked(y0, y1) {
  var data = ctx.getImageData(0, y0, 64, y1 - y0).data;
  for (var x = 0; x < 64; x++)
    for (var y = 0; y < y1 - y0; y++) if (data[(y * 64 + x) * 4 + 3] > 0) return x;
  return -1;
}
</script></body></html>)JS");
        ASSERT_TRUE(framesUntil("ctx !== null"));
    }
};

TEST_P(WebCanvas2DStateTest, TheFontReadsBackAsABrowserWritesItAndAnInvalidOneIsIgnored) {
    startStatePage();
    EXPECT_EQ(js("ctx.font"), "10px sans-serif");
    struct Case {
        const char* font;  // a script literal
        const char* read;
    };
    const Case cases[] = {
        {"'bold 24px Arial'", "bold 24px Arial"},
        {"'normal 16px Arial'", "16px Arial"},
        {"'italic bold 12px/30px Georgia, serif'", "italic bold 12px Georgia, serif"},
        {"\"16px 'Microsoft YaHei', sans-serif\"", "16px \"Microsoft YaHei\", sans-serif"},
        // Ignored: no family, no size, a word that is no style.
        {"'24px'", "16px \"Microsoft YaHei\", sans-serif"},
        {"'Arial'", "16px \"Microsoft YaHei\", sans-serif"},
        {"'huge 12px Arial'", "16px \"Microsoft YaHei\", sans-serif"},
        {"undefined", "16px \"Microsoft YaHei\", sans-serif"},
    };
    for (const Case& c : cases) EXPECT_EQ(js(std::string("ctx.font = ") + c.font + ", ctx.font"), c.read) << c.font;
    // The usual keeping of a font around other text: the text measures as before.
    EXPECT_EQ(inFrame("ctx.font = '20px sans-serif', [ctx.measureText('Hello').width,"
                      " (function () { var f = ctx.font; ctx.font = '40px serif'; ctx.font = f;"
                      " return ctx.measureText('Hello').width; })()].join()"),
              inFrame("ctx.font = '20px sans-serif', [ctx.measureText('Hello').width, ctx.measureText('Hello').width]"
                      ".join()"));
}

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvas2DStateTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
