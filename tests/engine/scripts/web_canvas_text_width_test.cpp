// A page's fillText and strokeText with a maximum width squeeze the text into it, and measureText
// tells the boxes of the ink and of the font, as a browser does, batching on and off.
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <array>
#include <cstdio>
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

// measureText's boxes for a font, text, textAlign and textBaseline: actualBoundingBoxLeft, Right,
// Ascent, Descent, fontBoundingBoxAscent, Descent, each within a pixel of a browser's with the same
// faces (the values below are its answers).
struct MetricsCase {
    const char* font;
    const char* text;
    const char* align;
    const char* baseline;
    std::array<double, 6> expected;
};

constexpr MetricsCase kMetricsCases[] = {
    {"20px Arial", "Hg", "start", "alphabetic", {-1, 24.44, 14, 4, 18, 4}},
    {"20px Arial", "Hg", "center", "alphabetic", {11.78, 11.66, 14, 4, 18, 4}},
    {"20px Arial", "Hg", "right", "alphabetic", {24.57, -1.12, 14, 4, 18, 4}},
    {"20px Arial", "Hg", "left", "top", {-1, 24.44, -1.52, 19.52, 2.48, 19.52}},
    {"20px Arial", "Hg", "left", "middle", {-1, 24.44, 8.48, 9.52, 12.48, 9.52}},
    {"20px Arial", "Hg", "left", "bottom", {-1, 24.44, 18.48, -0.48, 22.48, -0.48}},
    {"20px Arial", "Hg", "left", "hanging", {-1, 24.44, -0.4, 18.4, 3.6, 18.4}},
    {"20px Arial", "Hg", "left", "ideographic", {-1, 24.44, 18, 0, 22, 0}},
    {"30px serif", "fly", "left", "alphabetic", {0, 33.33, 21, 6, 27, 6}},
    {"12px monospace", "Ab", "end", "alphabetic", {14.45, -0.22, 10, 0, 11, 3}},
    {"bold 16px sans-serif", "Wq", "left", "alphabetic", {0, 24.10, 12, 3, 14, 3}},
    {"40px Arial", " ", "left", "alphabetic", {0, 0, 0, 0, 36, 8}},
    {"20px Arial", "", "left", "alphabetic", {0, 0, 0, 0, 18, 4}},
};

TEST_P(WebCanvasTextWidthTest, MeasureTextTellsTheInkAndFontBoxesAsABrowser) {
    startPage(GetParam(), std::string("<html><body><script>") + kFrameJobScript + kTextWidthPage + "</script></body></html>");
    for (const MetricsCase& c : kMetricsCases) {
        const std::string what = std::string(c.font) + " '" + c.text + "' " + c.align + " " + c.baseline;
        const std::string answer = inFrame(
            std::string("(ctx.font = '") + c.font + "', ctx.textAlign = '" + c.align + "', ctx.textBaseline = '" +
            c.baseline + "', (function (m) { return [m.actualBoundingBoxLeft, m.actualBoundingBoxRight, "
                         "m.actualBoundingBoxAscent, m.actualBoundingBoxDescent, m.fontBoundingBoxAscent, "
                         "m.fontBoundingBoxDescent].join(' '); })(ctx.measureText('" + c.text + "')))");
        std::array<double, 6> seen{};
        ASSERT_EQ(std::sscanf(answer.c_str(), "%lf %lf %lf %lf %lf %lf", &seen[0], &seen[1], &seen[2], &seen[3],
                              &seen[4], &seen[5]),
                  6)
            << what << ": " << answer;
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.expected[i], 1.0) << what << " value " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasTextWidthTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
