// A page's fillText and strokeText with a maximum width squeeze the text into it, as a browser
// does, batching on and off.
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <string>

namespace larch::playertest {
namespace {

// extent() draws one text in white on black and answers the columns the white covers.
constexpr const char* kTextWidthPage = R"JS(
var canvas = document.createElement('canvas');
document.body.appendChild(canvas);
canvas.width = 64; canvas.height = 48;
var ctx = canvas.getContext('2d');
function extent(stroke, text, x, align, maxWidth) {
  ctx.fillStyle = '#000000'; ctx.fillRect(0, 0, 64, 48);
  ctx.fillStyle = '#ffffff'; ctx.strokeStyle = '#ffffff'; ctx.lineWidth = 1;
  ctx.font = '16px sans-serif'; ctx.textAlign = align; ctx.textBaseline = 'middle';
  var draw = stroke ? ctx.strokeText : ctx.fillText;
  if (maxWidth === undefined) draw.call(ctx, text, x, 24); else draw.call(ctx, text, x, 24, maxWidth);
  var data = ctx.getImageData(0, 0, 64, 48).data, min = -1, max = -1;
  for (var i = 0; i < data.length; i += 4) {
    if (data[i] < 128) continue;
    var column = (i / 4) % 64;
    if (min < 0 || column < min) min = column;
    if (column > max) max = column;
  }
  return min < 0 ? 'none' : min + '-' + max;
}
)JS";

class WebCanvasTextWidthTest : public WebCanvasPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WebCanvasTextWidthTest, AMaximumWidthSqueezesTheText) {
    startPage(GetParam(), std::string("<html><body><script>") + kFrameJobScript + kTextWidthPage + "</script></body></html>");
    const auto columns = [this](const std::string& call) {
        const std::string answer = inFrame("extent(" + call + ")");
        const size_t dash = answer.find('-');
        return dash == std::string::npos ? std::pair{-1, -1}
                                         : std::pair{std::stoi(answer.substr(0, dash)), std::stoi(answer.substr(dash + 1))};
    };
    // Without a maximum the text runs off the canvas.
    EXPECT_EQ(columns("false, 'WWWWWW', 2, 'left'").second, 63);
    // Squeezed into 20 columns from x = 2, and around x = 32 when centred.
    const auto left = columns("false, 'WWWWWW', 2, 'left', 20");
    EXPECT_GE(left.first, 2);
    EXPECT_LE(left.second, 23);
    const auto centred = columns("false, 'WWWWWW', 32, 'center', 20");
    EXPECT_GE(centred.first, 21);
    EXPECT_LE(centred.second, 43);
    const auto stroked = columns("true, 'WWWWWW', 2, 'left', 20");
    EXPECT_GE(stroked.first, 1);
    EXPECT_LE(stroked.second, 24);
    // A text narrower than its maximum is drawn as it is; a maximum of 0 or NaN draws nothing.
    EXPECT_EQ(columns("false, 'W', 2, 'left', 50"), columns("false, 'W', 2, 'left'"));
    EXPECT_EQ(inFrame("extent(false, 'W', 2, 'left', 0)"), "none");
    EXPECT_EQ(inFrame("extent(false, 'W', 2, 'left', NaN)"), "none");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasTextWidthTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
