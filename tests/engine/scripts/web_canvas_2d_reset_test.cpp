// A size set on a 2D canvas (canvas.width = canvas.width, or any other) resets the context's whole
// state as a browser resets it, with the batch recorder off and on: styles, transform, compositing,
// text settings, the saved states and the clip; and a page that clears by a size set and clips
// on every frame without save() holds one clip, not one more each frame.
#include "engine/render2d/canvas2d/canvas_rendering_context_2d.h"
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <string>

namespace larch::playertest {
namespace {

class WebCanvas2DResetTest : public WebCanvasPageTest, public ::testing::WithParamInterface<bool> {
protected:
    // A page whose off-screen 64 x 48 canvas `c` has the context `ctx`, and the frame loop of inFrame.
    void startResetPage() {
        startPage(GetParam(), std::string("<html><body><script>") + kFrameJobScript + R"JS(
var c = document.createElement('canvas'); c.width = 64; c.height = 48;
var ctx = c.getContext('2d');
function colour(x, y) { return ctx.getImageData(x, y, 1, 1).data.join(' '); }
function state() {
  return [ctx.fillStyle, ctx.strokeStyle, ctx.lineWidth, ctx.lineCap, ctx.lineJoin, ctx.miterLimit, ctx.globalAlpha,
          ctx.globalCompositeOperation, ctx.font, ctx.textAlign, ctx.textBaseline,
          ctx.getLineDash().join(' ')].join('|');
}
// Every part of the state set away from its start, a transform and a clip inside a save().
function setEverything() {
  ctx.fillStyle = 'rgba(0,255,0,0.5)'; ctx.strokeStyle = '#f00'; ctx.lineWidth = 9; ctx.lineCap = 'round';
  ctx.lineJoin = 'bevel'; ctx.miterLimit = 3; ctx.globalAlpha = 0.5; ctx.globalCompositeOperation = 'lighter';
  ctx.font = 'bold 30px serif'; ctx.textAlign = 'center'; ctx.textBaseline = 'top'; ctx.setLineDash([4, 2]);
  ctx.translate(20, 10); ctx.scale(2, 2); ctx.save(); ctx.beginPath(); ctx.rect(0, 0, 4, 4); ctx.clip();
}
// The leftmost column with ink, -1 for none.
function firstInked() {
  var d = ctx.getImageData(0, 0, 64, 48).data;
  for (var x = 0; x < 64; x++) for (var y = 0; y < 48; y++) if (d[(y * 64 + x) * 4 + 3]) return x;
  return -1;
}
</script></body></html>)JS");
    }
};

// Read back as a new context reads it.
TEST_P(WebCanvas2DResetTest, ASizeSetResetsWhatTheContextReadsBack) {
    startResetPage();
    const std::string fresh = js("state()");
    EXPECT_EQ(fresh, "#000000|#000000|1|butt|miter|10|1|source-over|10px sans-serif|start|alphabetic|");
    for (const char* sizeSet : {"c.width = c.width", "c.height = 48", "c.width = 32"})
        EXPECT_EQ(inFrame(std::string("(setEverything(), ") + sizeSet + ", state())"), fresh) << sizeSet;
}

// What is drawn after the size set is drawn as by a new context: opaque black, untransformed,
// unclipped, a line one pixel wide.
TEST_P(WebCanvas2DResetTest, WhatIsDrawnAfterASizeSetIsDrawnWithTheStateOfANewContext) {
    startResetPage();
    for (const char* sizeSet : {"c.width = c.width", "c.height = c.height"})
        EXPECT_EQ(inFrame(std::string("(setEverything(), ") + sizeSet +
                          ", ctx.fillRect(0, 0, 8, 8), ctx.beginPath(), ctx.moveTo(0, 40.5), ctx.lineTo(64, 40.5),"
                          " ctx.stroke(), [colour(4, 4), colour(30, 20), colour(30, 40), colour(30, 42)].join())"),
                  "0 0 0 255,0 0 0 0,0 0 0 255,0 0 0 0")
            << sizeSet;
}

// The saved states go with the size set: a restore after it has nothing to bring back.
TEST_P(WebCanvas2DResetTest, ASizeSetDropsTheSavedStates) {
    startResetPage();
    EXPECT_EQ(inFrame("(ctx.fillStyle = '#00ff00', ctx.save(), ctx.save(), ctx.fillStyle = '#ff0000', c.width = 64,"
                      " ctx.fillStyle = '#0000ff', ctx.restore(), ctx.restore(), ctx.fillRect(50, 0, 8, 8),"
                      " ctx.fillStyle + ' ' + colour(54, 4))"),
              "#0000ff 0 0 255 255");
}

// Text after a size set: the font and alignment of a new context (left-aligned at x).
TEST_P(WebCanvas2DResetTest, TextAfterASizeSetIsAlignedAndSizedAsByANewContext) {
    startResetPage();
    EXPECT_EQ(inFrame("(setEverything(), ctx.setTransform(1, 0, 0, 1, 0, 0), c.height = 48,"
                      " ctx.fillText('MMMM', 20, 30),"
                      " [ctx.font, firstInked() >= 20 && firstInked() <= 22].join())"),
              "10px sans-serif,true");
}

// The page clears its 750 x 1334 screen canvas by a width set and clips each frame to a square
// that moves, without save() and restore(), as browsers allow: every frame fills its own square
// (long after the squares stopped overlapping) and nothing beside it, and the clips in force stay
// one however many frames have run.
TEST_P(WebCanvas2DResetTest, APageClearingByAWidthSetAndClippingEachFrameHoldsOneClip) {
    startPage(GetParam(), R"HTML(<html><body><script>
var frames = 0, reads = [];
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  canvas.width = 750; canvas.height = 1334;
  var ctx = canvas.getContext('2d');
  requestAnimationFrame(function draw() {
    canvas.width = canvas.width;
    var x = (frames * 7) % 700;
    ctx.beginPath(); ctx.rect(x, 100, 50, 50); ctx.clip();
    ctx.fillStyle = '#f00'; ctx.fillRect(0, 0, 750, 1334);
    frames++;
    if (frames % 10 === 0)
      reads.push(frames + ': ' + ctx.getImageData(x + 25, 125, 1, 1).data.join(' ') + ', ' +
                 ctx.getImageData(x + 25, 200, 1, 1).data.join(' '));
    requestAnimationFrame(draw);
  });
});
</script></body></html>)HTML");
    const auto clipsInForce = [this]() -> size_t {
        GLContext* gl = context().glContext.get();
        auto* canvas = gl ? dynamic_cast<CanvasRenderingContext2D*>(gl->owner) : nullptr;
        EXPECT_NE(canvas, nullptr);
        return canvas ? canvas->clipsInForce() : 0;
    };
    ASSERT_TRUE(framesUntil("frames >= 10"));
    const size_t early = clipsInForce();
    ASSERT_TRUE(framesUntil("frames >= 60"));
    const size_t late = clipsInForce();
    EXPECT_EQ(early, 1u);
    EXPECT_EQ(late, 1u);
    EXPECT_EQ(js("reads.slice(0, 6).join('; ')"),
              "10: 255 0 0 255, 0 0 0 0; 20: 255 0 0 255, 0 0 0 0; 30: 255 0 0 255, 0 0 0 0; "
              "40: 255 0 0 255, 0 0 0 0; 50: 255 0 0 255, 0 0 0 0; 60: 255 0 0 255, 0 0 0 0");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvas2DResetTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
