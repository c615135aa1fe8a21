// WebGL contexts a page makes and drops are collected as any object is, with the batch recorder off
// and on: a game that draws every frame makes a hundred contexts in one frame, idle or cleared once,
// and holds them only by WeakRefs; with garbage and a gc() every frame none is left. Cleared, they
// pass the live limit, which loses the game's own screen context, and its frames draw no more.
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <ostream>
#include <string>

namespace larch::playertest {
namespace {

constexpr const char* kDroppedContextsPage = R"HTML(<html><body>
<canvas id="screen" width="64" height="48"></canvas>
<script>
var screenGL = document.getElementById('screen').getContext('webgl');
var weak = [], frames = 0, make = '', made = false;
function alive() { return weak.filter(function (w) { return w.deref() !== undefined; }).length; }
requestAnimationFrame(function frame() {
  ++frames;
  if (make && !made) {
    made = true;
    for (var i = 0; i < 100; ++i) {
      var gl = larch_native.WebGLRenderingContext.create(false);
      if (make === 'clear') gl.clear(0x4000);
      weak.push(new WeakRef(gl));
    }
    gl = null;
  }
  var garbage = [];
  for (var k = 0; k < 300000; ++k) garbage.push({ k: k });
  garbage = null;
  larch_native.gc();
  screenGL.clearColor(0, 0, frames % 2, 1);
  screenGL.clear(screenGL.COLOR_BUFFER_BIT);
  requestAnimationFrame(frame);
});
</script></body></html>)HTML";

struct DropCase {
    const char* name;
    bool batching;
    const char* make;  // "idle" or "clear"
};
void PrintTo(const DropCase& drop, std::ostream* out) { *out << drop.name; }

class WebWebGLDroppedContextsTest : public WebCanvasPageTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(WebWebGLDroppedContextsTest, ContextsHeldOnlyByWeakRefsAreCollected) {
    startPage(GetParam().batching, kDroppedContextsPage);
    // The game shows: its screen context has drawn.
    ASSERT_TRUE(framesUntil("frames >= 2"));
    js(std::string("make = '") + GetParam().make + "';");
    ASSERT_TRUE(framesUntil("made"));
    EXPECT_EQ(js("weak.length"), "100");
    EXPECT_TRUE(framesUntil("alive() === 0")) << js("alive()") << " of 100 still alive at frame " << js("frames");
}

const DropCase kDropCases[] = {
    {"IdleBatchOff", false, "idle"},
    {"IdleBatchOn", true, "idle"},
    {"ClearedBatchOff", false, "clear"},
    {"ClearedBatchOn", true, "clear"},
};

INSTANTIATE_TEST_SUITE_P(Drops, WebWebGLDroppedContextsTest, ::testing::ValuesIn(kDropCases),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larch::playertest
