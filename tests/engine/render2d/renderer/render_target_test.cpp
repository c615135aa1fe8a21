// Render targets: the active buffer behind binding id 0, a size given before init, and targets
// released at the end of the frame while bitmap data still show their texture.
#include "tests/engine/render2d/renderer/renderer_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace larch::nrtest {
namespace {

// Draws into render targets and reads back both them and the screen to pin down which buffer a
// binding means, which size counts and how long a target's texture lives. An active buffer takes
// the screen's place for binding id 0 and supplies the height that scissor boxes are flipped by;
// clearing it brings the root size back. A size set before init is kept for init to apply. A
// target scheduled for release still serves the frame being recorded and disappears in endFrame,
// while a bitmap data that showed it keeps the texture.
TEST_F(RendererTest, BindingZeroWithAnActiveBufferDrawsIntoItAndScissorsByItsHeight) {
    RenderBufferRecord* target = renderer->createRenderTarget();
    ASSERT_NE(target, nullptr);
    // Resizes the target at once, unlike the recorded resize command, so its size can be checked
    // before the frame ends.
    renderer->setActiveBuffer(target->id, 16, 8);
    EXPECT_EQ(target->width, 16);
    EXPECT_EQ(target->height, 8);
    EXPECT_EQ(renderer->viewHeight(), 8);
    const int32_t white = whiteBitmap();
    renderer->commands.writeBindTarget(0, 0, 0);
    renderer->clear();
    // With the target's height of 8 the box starts at 8 − 4 = 4 in GL's upward rows. Flipped by
    // the screen's 32 it would start at 28, outside the target, and nothing would be drawn.
    renderer->commands.writeScissor(0, -4, 16, 4);  // the target's top half
    addQuad({0, 0, 16, 8, {0, 255, 0, 255}});
    renderer->commands.writeDrawBitmap(white, 0, 2);
    renderer->commands.writeScissorOff();
    EXPECT_TRUE(renderer->endFrame());

    std::vector<uint8_t> pixels(16 * 8 * 4);
    // Reads the buffer that endFrame left bound, so it has to come before at(), which binds the
    // screen.
    renderer->getPixels(0, 0, 16, 8, pixels);
    // Byte offset of x = 4 in a row counted from the top: row(1) is 6 × 64 + 16 = 400.
    const auto row = [&](int yTop) { return static_cast<size_t>(7 - yTop) * 16 * 4 + 4 * 4; };
    EXPECT_EQ((Rgba{pixels[row(1)], pixels[row(1) + 1], pixels[row(1) + 2], pixels[row(1) + 3]}), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ((Rgba{pixels[row(6)], pixels[row(6) + 1], pixels[row(6) + 2], pixels[row(6) + 3]}), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(at(4, 1), (Rgba{0, 0, 0, 0}));  // the screen was not drawn

    // Back to the screen: id 0 without an active buffer uses the root size.
    renderer->setActiveBuffer(0, 0, 0);
    EXPECT_EQ(renderer->viewWidth(), kScreen);
}

using RendererInitTest = gltest::GLStateTest;

// Uses the plain GL fixture because the renderer fixture would already have called init. The
// renderer is declared after the GL state and is therefore destroyed before it.
TEST_F(RendererInitTest, ASizeGivenBeforeInitIsAppliedByIt) {
    auto state = makeState();
    OpenGLRenderer renderer;
    testing::LogCapture log;
    renderer.resize(40, 20);
    EXPECT_TRUE(log.has("ERROR", "OpenGLRenderer::resize: gl context is null"));
    ASSERT_TRUE(renderer.init());
    EXPECT_EQ(renderer.viewWidth(), 40);
    EXPECT_EQ(renderer.viewHeight(), 20);
}

TEST_F(RendererTest, ReleasedTargetGoesAtFrameEndAndItsBitmapKeepsTheTexture) {
    RenderBufferRecord* target = renderer->createRenderTarget();
    ASSERT_NE(target, nullptr);
    // The id is copied because the record behind target is gone once endFrame has released it.
    const int32_t targetId = target->id;
    const int32_t white = whiteBitmap();
    BitmapDataRef shown = list.createBitmapData();
    shown->record->sourceKind = static_cast<int32_t>(BitmapSourceKind::kRenderBuffer);
    shown->record->sourceId = targetId;

    renderer->commands.writeResizeTarget(targetId, 8, 8);
    renderer->commands.writeBindTarget(targetId, 8, 8);
    renderer->clear();
    addQuad({0, 0, 8, 8, {255, 0, 255, 255}});
    renderer->commands.writeDrawBitmap(white, 0, 2);
    renderer->commands.writeBindTarget(0, 0, 0);
    addQuad({0, 0, 8, 8});
    renderer->commands.writeDrawBitmap(shown->record->id, 1, 2);
    // Scheduled before the stream runs, although the stream still draws into the target and from
    // it. The release therefore has to wait until the commands are done.
    list.scheduleRenderTargetRelease(targetId);
    EXPECT_TRUE(renderer->endFrame());
    EXPECT_EQ(renderer->findRenderTarget(targetId), nullptr);

    renderer->beginFrame();
    // Wipes the first frame's picture, so magenta at (20, 20) can come only from the new draw,
    // made when the target's id no longer finds anything.
    renderer->clear();
    addQuad({16, 16, 8, 8});
    renderer->commands.writeDrawBitmap(shown->record->id, 1, 2);
    EXPECT_TRUE(renderer->endFrame());
    EXPECT_EQ(at(20, 20), (Rgba{255, 0, 255, 255}));
}

}  // namespace
}  // namespace larch::nrtest
