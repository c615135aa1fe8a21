// What 2D canvases may hold together: a page that keeps thousands of small canvases (one per tint,
// as canvas frameworks keep them) gets a context for every one, and one that makes a thousand
// canvases of a screen's size is refused long before they hold gigabytes.
#include "tests/engine/scripts/hostile_arguments_sweep.h"
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <string>

namespace larch::playertest {
namespace {

// make(count, width, height) keeps `count` canvases of the size, each filled with a tint of its
// own; it answers how many got a context. wrong(first) counts the kept canvases (the first ones
// only, when given) whose centre pixel is not their tint.
constexpr const char* kTintsScript = R"JS(
var kept = [];
function tint(i) { return [i % 256, (i >> 8) % 256, 255 - i % 256]; }
function make(count, width, height) {
  var made = 0;
  for (var i = 0; i < count; i++) {
    var canvas = document.createElement('canvas');
    canvas.width = width; canvas.height = height;
    var s = canvas.getContext('2d');
    if (!s) continue;
    var t = tint(kept.length);
    s.save();
    s.fillStyle = 'rgb(' + t.join(',') + ')';
    s.fillRect(0, 0, width, height);
    s.restore();
    kept.push(s);
    made++;
  }
  return made;
}
function wrong(first) {
  var count = 0;
  kept.slice(0, first || kept.length).forEach(function (s, i) {
    var d = s.getImageData(s.canvas.width >> 1, s.canvas.height >> 1, 1, 1).data;
    if (Array.prototype.slice.call(d, 0, 3).join() !== tint(i).join()) count++;
  });
  return count;
}
)JS";

std::string tintsPage() { return std::string("<html><body><script>") + kFrameJobScript + kTintsScript + "</script></body></html>"; }

using WebCanvasBudgetTest = WebCanvasPageTest;

TEST_F(WebCanvasBudgetTest, ThousandsOfSmallCanvasesAllGetAContextAndKeepTheirPicture) {
    startPage(false, tintsPage());
    ASSERT_EQ(runFrames(2), 2);
    EXPECT_EQ(inFrame("make(3000, 32, 32)"), "3000");
    ASSERT_EQ(runFrames(2), 2);
    EXPECT_EQ(inFrame("wrong()"), "0");
    // And one more after they have all been read.
    EXPECT_EQ(inFrame("make(1, 32, 32)"), "1");
}

TEST_F(WebCanvasBudgetTest, AThousandScreenSizedCanvasesAreRefusedBeforeTheyHoldGigabytes) {
    startPage(false, tintsPage());
    ASSERT_EQ(runFrames(2), 2);
    // The engine's GL contexts and programs are made before the peak starts.
    inFrame("make(1, 32, 32)");
    resetResidentPeak();
    const size_t before = residentBytes("VmRSS");
    const int made = std::stoi(inFrame("make(1000, 1920, 1080)"));
    ASSERT_EQ(runFrames(2), 2);
    // What the budget holds for: at 8 MiB a picture, the first sixteen at least.
    EXPECT_EQ(inFrame("wrong(16)"), "0");
    const size_t peak = residentBytes("VmHWM");
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 1000);
    EXPECT_LT(peak, before + (size_t{512} << 20)) << "before " << before << " peak " << peak << " made " << made;
}

// Contexts made by a call from outside the engine's frames (the test's own calls are such) size
// their canvases by the driver's limit all the same, though no GL context is current then.
TEST_F(WebCanvasBudgetTest, CanvasesMadeOutsideAFrameKeepTheirSize) {
    startPage(false, tintsPage());
    ASSERT_EQ(runFrames(2), 2);
    js("var outside = [0, 1].map(function () { return document.createElement('canvas').getContext('2d'); });"
       "outside.forEach(function (s, i) { s.canvas.width = 300; s.canvas.height = 150; });");
    EXPECT_EQ(inFrame("outside.map(function (s, i) {"
                      "  s.fillStyle = i ? '#00ff00' : '#ff0000'; s.fillRect(0, 0, 300, 150);"
                      "  return Array.prototype.slice.call(s.getImageData(299, 149, 1, 1).data).join();"
                      "}).join(' ')"),
              "255,0,0,255 0,255,0,255");
}

}  // namespace
}  // namespace larch::playertest
