// WebGL 1's framebuffer rules as pages meet them in the player (runtime mode 0), with the batch
// recorder on and off: reads that reach outside the framebuffer leave the page's bytes there as
// they were.
#include "tests/engine/scripts/web_webgl_page.h"

#include <string>
#include <tuple>

namespace larch::playertest {
namespace {

// The 6 × 4 screen canvas cleared green, and a 4 × 2 texture cleared blue in a framebuffer; `read`
// reads a rectangle of either into an array of 7s and answers it as letters (g, b, and . for a
// pixel left as it was), then the error.
constexpr const char* kReadOutsidePage = R"JS(
var gl, target;
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 6; canvas.height = 4;
  document.body.appendChild(canvas);
  gl = canvas.getContext('webgl');
  var texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
  target = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, target);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
  gl.clearColor(0, 0, 1, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  gl.clearColor(0, 1, 0, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  done = true;
});
function read(fromTarget, x, y, width, height) {
  gl.bindFramebuffer(gl.FRAMEBUFFER, fromTarget ? target : null);
  var out = new Uint8Array(width * height * 4).fill(7);
  gl.readPixels(x, y, width, height, gl.RGBA, gl.UNSIGNED_BYTE, out);
  var text = '';
  for (var i = 0; i < out.length; i += 4) {
    var p = Array.prototype.join.call(out.subarray(i, i + 4));
    text += p === '0,255,0,255' ? 'g' : p === '0,0,255,255' ? 'b' : p === '7,7,7,7' ? '.' : '(' + p + ')';
  }
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  return text + ' ' + gl.getError();
}
)JS";

// Batching, and the screen's scale.
class WebGLReadOutsideTest : public WebGLPageTest, public ::testing::WithParamInterface<std::tuple<bool, int>> {};

TEST_P(WebGLReadOutsideTest, BytesForPixelsOutsideTheFramebufferAreLeftAsThePageHadThem) {
    const auto [batching, scale] = GetParam();
    environment.screen = {static_cast<float>(kWidth), static_cast<float>(kHeight), static_cast<float>(scale)};
    runPage(batching, kReadOutsidePage);
    struct Read {
        bool target;
        int x, y, width, height;
    };
    const Read reads[] = {{false, 0, 0, 6, 4},   {false, -2, -1, 4, 3}, {false, 4, 2, 4, 4}, {false, -1, 1, 8, 1},
                          {false, 6, 0, 2, 2},   {false, -3, -3, 2, 2}, {true, 0, 0, 4, 2},  {true, 2, 1, 4, 3},
                          {true, -1, -1, 6, 4}, {true, 4, 0, 3, 1},    {true, 0, 2, 1, 1}};
    for (const Read& r : reads) {
        const int boundsWidth = r.target ? 4 : 6, boundsHeight = r.target ? 2 : 4;
        std::string expected;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                expected += x >= 0 && y >= 0 && x < boundsWidth && y < boundsHeight ? (r.target ? 'b' : 'g') : '.';
        const std::string call = std::string("read(") + (r.target ? "true" : "false") + ", " + std::to_string(r.x) +
                                 ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
                                 std::to_string(r.height) + ")";
        js("job = function () { return " + call + "; }; result = undefined;");
        js("requestAnimationFrame(function () { result = job(); job = null; });");
        ASSERT_TRUE(framesUntil("job === null")) << call;
        EXPECT_EQ(js("result"), expected + " 0") << call << (batching ? " batching" : "") << " scale " << scale;
    }
}

INSTANTIATE_TEST_SUITE_P(BatchingAndScale, WebGLReadOutsideTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
                             return std::string(std::get<0>(info.param) ? "BatchingOn" : "BatchingOff") + "Scale" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace larch::playertest
