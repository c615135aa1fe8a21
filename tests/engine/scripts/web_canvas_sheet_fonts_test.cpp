// Canvas fonts in em, rem and percent on a page whose <style> sheet sets font sizes: each is of the
// sizes the sheet's rules and the style attributes give the root and the canvas's ancestors, as a
// browser cascades them (the expected texts are a browser's).
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <string>

namespace larch::playertest {
namespace {

constexpr const char* kSheetPage = R"HTML(<html><head><style>
html { font-size: 62.5% } body { font-size: 14px } .big { font-size: 2em } #c3 { font-size: 9px }
/* a { font-size: 1px } */ @media print { canvas { font-size: 3px } }
div.k > canvas { font-size: 11px !important } #c5 { font-size: 40px } .a.b { font-size: 13px }
[data-x] { font-size: 17px } .pp { font-size: 150% } canvas:hover { font-size: 1px }
</style></head><body>
<canvas id="c1"></canvas><div class="big"><canvas id="c2"></canvas></div><canvas id="c3"></canvas>
<div style="font-size:1.5rem"><canvas id="c4"></canvas></div><div class="k"><canvas id="c5"></canvas></div>
<canvas class="a b" id="c6"></canvas><canvas data-x="1" id="c7"></canvas><div class="pp"><canvas id="c8"></canvas></div>
<canvas id="c9" style="font-size:12px" class="a b"></canvas>
<div style="font-size:calc(1rem + 4px)"><canvas id="c10"></canvas></div><div style="font-size:0"><canvas id="c11"></canvas></div>
<div style="font-size:1e6px"><canvas id="c12"></canvas></div>
<script>
var ready = false;
window.addEventListener('load', function () { ready = true; });
function sized(id, font) {
  var c = id ? document.getElementById(id).getContext('2d') : document.createElement('canvas').getContext('2d');
  c.font = '10px sans-serif';
  c.font = font;
  return c.font;
}
</script></body></html>)HTML";

class WebCanvasSheetFontsTest : public WebCanvasPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WebCanvasSheetFontsTest, FontSizesFollowTheSheetsRulesAsABrowserCascadesThem) {
    startPage(GetParam(), kSheetPage);
    ASSERT_TRUE(framesUntil("ready"));
    struct Case {
        const char* canvas;  // its id; empty for a canvas outside the page
        const char* font;
        const char* expected;
    };
    const Case cases[] = {
        {"c1", "1em Arial", "14px Arial"},
        {"c1", "2rem Arial", "20px Arial"},
        {"c1", "bold 1.2rem serif", "bold 12px serif"},
        {"c1", "larger Arial", "16.8px Arial"},
        {"c2", "1em Arial", "28px Arial"},
        {"c2", "100% Arial", "28px Arial"},
        {"c3", "1em Arial", "9px Arial"},
        {"c4", "1em Arial", "15px Arial"},
        {"c5", "1em Arial", "11px Arial"},
        {"c6", "1em Arial", "13px Arial"},
        {"c7", "1em Arial", "17px Arial"},
        {"c8", "1em Arial", "21px Arial"},
        {"c9", "1em Arial", "12px Arial"},
        {"c10", "1em Arial", "14px Arial"},
        {"c10", "calc(1em + 1rem) Arial", "24px Arial"},
        {"c11", "1em Arial", "0px Arial"},
        {"c12", "1em Arial", "10000px Arial"},
        {"", "2rem Arial", "20px Arial"},
        {"", "1em Arial", "10px Arial"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(js(std::string("sized('") + c.canvas + "', '" + c.font + "')"), c.expected)
            << c.canvas << " " << c.font;
    }
    // A style attribute written later is above the sheet's rules.
    EXPECT_EQ(js("document.body.style.fontSize = '20px', sized('c1', '1em Arial')"), "20px Arial");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasSheetFontsTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
