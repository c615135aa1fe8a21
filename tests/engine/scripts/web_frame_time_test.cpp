// A frame's time on the player's virtual clock against performance.now(), which runs on with the
// real time a busy frame spends.
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <string>

namespace larch::playertest {
namespace {

class WebFrameTimeTest : public WebCanvasPageTest {};

// A frame that times its own work (30 ms of it) reads now() ahead of the virtual clock; the next
// frame's time is never before that reading, and now() never before its frame's time, as in a
// browser.
TEST_F(WebFrameTimeTest, AFrameTimeIsNeverBeforeANowReadInAnEarlierFrame) {
    startPage(false, "<html><body><script>\n"
                     "var frames = 0, last = 0, behind = [];\n"
                     "requestAnimationFrame(function frame(ts) {\n"
                     "  var start = performance.now();\n"
                     "  if (ts < last) behind.push(frames + ': ' + (ts - last).toFixed(2) + ' after an earlier now()');\n"
                     "  if (start < ts) behind.push(frames + ': now() ' + (start - ts).toFixed(2) + ' before its frame');\n"
                     "  var end = Date.now() + 30; while (Date.now() < end) {}\n"
                     "  last = performance.now();\n"
                     "  frames++; requestAnimationFrame(frame);\n"
                     "});\n</script></body></html>");
    ASSERT_TRUE(framesUntil("frames >= 5"));
    EXPECT_EQ(js("behind.join('; ')"), "");
}

// Every third frame busy, each reading now() ahead of the virtual clock: each frame's time still
// moves on from the last, so a game's 1000 / (ts - last) stays finite.
TEST_F(WebFrameTimeTest, FramesAfterANowReadAheadStillMoveOn) {
    startPage(false, "<html><body><script>\n"
                     "var frames = 0, last = -1, still = [];\n"
                     "requestAnimationFrame(function frame(ts) {\n"
                     "  if (last >= 0 && !(ts > last)) still.push(frames + ': ' + ts.toFixed(2));\n"
                     "  last = ts;\n"
                     "  var end = Date.now() + (frames % 3 === 1 ? 40 : 0); while (Date.now() < end) {}\n"
                     "  performance.now();\n"
                     "  frames++; requestAnimationFrame(frame);\n"
                     "});\n</script></body></html>");
    ASSERT_TRUE(framesUntil("frames >= 8"));
    EXPECT_EQ(js("still.join('; ')"), "");
}

}  // namespace
}  // namespace larch::playertest
