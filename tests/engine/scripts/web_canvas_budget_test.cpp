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
// only, when given) whose centre pixel is not their tint. dropped(count, size, copy) makes `count`
// canvases of size x size filled red and lets them go, each exported or, with `copy`, drawn into a
// second one let go too; it answers how many got no context or read back other than red.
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
function dropped(count, size, copy) {
  var failed = 0;
  for (var i = 0; i < count; i++) {
    var a = document.createElement('canvas');
    a.width = size; a.height = size;
    var s = a.getContext('2d');
    if (!s) { failed++; continue; }
    s.fillStyle = '#ff0000';
    s.fillRect(0, 0, size, size);
    if (copy) {
      var b = document.createElement('canvas');
      b.width = size; b.height = size;
      var t = b.getContext('2d');
      if (!t) { failed++; continue; }
      t.drawImage(a, 0, 0);
      s = t;
    } else {
      a.toDataURL();
    }
    if (s.getImageData(size >> 1, size >> 1, 1, 1).data[0] !== 255) failed++;
  }
  return failed;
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

// Canvases made and let go frame after frame, nothing kept, hold the budget many times over until
// they are collected: each new one gets its context and its picture all the same.
TEST_F(WebCanvasBudgetTest, CanvasesDroppedEveryFrameLeaveRoomForTheNext) {
    startPage(false, tintsPage());
    ASSERT_EQ(runFrames(2), 2);
    for (int frame = 0; frame < 6; ++frame) EXPECT_EQ(inFrame("dropped(10, 1024, false)"), "0") << frame;
    for (int frame = 0; frame < 4; ++frame) EXPECT_EQ(inFrame("dropped(5, 2048, true)"), "0") << frame;
}

// A page that keeps the budget full and asks for more: once a collection has found nothing to give
// back, the next waits until the page may have dropped enough since, not for the next frame; what
// is kept stays kept.
TEST_F(WebCanvasBudgetTest, RefusalsWhileFullDoNotCollectEveryFrame) {
    startPage(false, tintsPage());
    ASSERT_EQ(runFrames(2), 2);
    js("var heap = []; for (var i = 0; i < 1000000; i++) heap.push({ i: i });");
    const int made = std::stoi(inFrame("make(100, 1024, 1024)"));
    ASSERT_LT(made, 100);
    const ArrayBufferBudget& arrays = engine().arrayBuffers();
    const size_t before = arrays.collections();
    for (int frame = 0; frame < 8; ++frame) EXPECT_EQ(inFrame("dropped(20, 1024, false)"), "20") << frame;
    EXPECT_LE(arrays.collections() - before, 1u);
    EXPECT_EQ(inFrame("wrong(16)"), "0");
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
