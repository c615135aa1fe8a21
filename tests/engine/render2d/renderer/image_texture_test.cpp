// Bitmap data of the image kind: the picture is found in the engine context's image system,
// decoded premultiplied and uploaded once on first draw.
#include "engine/core/native_context.h"
#include "engine/gl/image.h"
#include "engine/gl/image_system.h"
#include "engine/gl/webgl/webgl_budget.h"
#include "platform/gles/gles.h"
#include "tests/engine/render2d/renderer/renderer_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace larch::nrtest {
namespace {

// Draws bitmap data whose source is an image id and checks the resulting pixels, texture and
// warnings. The fixture adds an engine context with an image system to the base renderer test and
// hands that system to the renderer. Each test fills in a bitmap record, queues a quad and a draw
// command, and ends the frame, at which point the picture is looked up. The engine owns the image
// system, so it has to be there for as long as the renderer is.
class RendererImageTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // A fatal failure in the base only leaves the base's SetUp, so it is checked before the
        // renderer is used.
        if (HasFatalFailure()) return;
        engine = std::make_unique<NativeContext>();
        engine->imageSystem = makeSystem<ImageSystem>();
        renderer->setImageSystem(engine->imageSystem.get());
    }
    // Undoes the setup from the user down to the owner: bitmap handles, then the renderer, then
    // the engine whose image system the renderer was given by plain pointer.
    void TearDown() override {
        bitmaps.clear();
        renderer.reset();
        engine.reset();
        RendererTest::TearDown();
    }
    std::unique_ptr<NativeContext> engine;
};

TEST_F(RendererImageTest, PictureFileIsDecodedPremultipliedAndDrawn) {
    testing::TempFolder folder("nr-image");
    ASSERT_FALSE(folder.path().empty());
    // 2 × 1: opaque green, then white at half alpha.
    const platform::GLFrame picture{2, 1, {0, 255, 0, 255, 255, 255, 255, 128}};
    const std::string path = (folder.path() / "picture.png").string();
    ASSERT_TRUE(platform::writePng(path, picture));
    NativeRef<Image> image = makeScriptObject<Image>();
    ASSERT_TRUE(image->loadFromFile(path));

    BitmapDataRef handle = list.createBitmapData();
    handle->record->sourceKind = static_cast<int32_t>(BitmapSourceKind::kImage);
    handle->record->sourceId = static_cast<int32_t>(image->imageId());
    // Keeps a handle on the record until TearDown.
    bitmaps.push_back(handle);
    renderer->clear();
    addQuad({0, 0, 16, 16});
    renderer->commands.writeDrawBitmap(handle->record->id, 0, 2);
    EXPECT_TRUE(renderer->endFrame());
    // Two texels across 16 pixels have their centres at 4 and 12. Samples at 2 and 13 lie outside
    // these, so blending between the texels doesn't touch them.
    EXPECT_EQ(at(2, 8), (Rgba{0, 255, 0, 255}));
    // White at alpha 128 premultiplies to 255 × 128 / 255 = 128 in each colour; unmultiplied it
    // would read 255.
    EXPECT_TRUE(near(at(13, 8), Rgba{128, 128, 128, 128})) << at(13, 8)[0];
    EXPECT_NE(rendererTextureName(handle->record->texture), 0u);
}

// The picture counts in the engine's texture budget: past it the bitmap is left out, with a
// warning, and drawn once there is room.
TEST_F(RendererImageTest, APictureTheTextureBudgetCannotHoldIsLeftOutUntilThereIsRoom) {
    testing::TempFolder folder("nr-image");
    ASSERT_FALSE(folder.path().empty());
    // Opaque white in all 16 bytes, which premultiplying leaves unchanged.
    const platform::GLFrame picture{2, 2, std::vector<uint8_t>(16, 255)};
    const std::string path = (folder.path() / "picture.png").string();
    ASSERT_TRUE(platform::writePng(path, picture));
    NativeRef<Image> image = makeScriptObject<Image>();
    ASSERT_TRUE(image->loadFromFile(path));
    const std::shared_ptr<WebGLBudget> budget = WebGLBudget::of(engine.get());
    // The limit equals what is already held, so not one more byte fits.
    budget->setByteLimit(budget->heldBytes());

    BitmapDataRef handle = list.createBitmapData();
    handle->record->sourceKind = static_cast<int32_t>(BitmapSourceKind::kImage);
    handle->record->sourceId = static_cast<int32_t>(image->imageId());
    bitmaps.push_back(handle);
    // Both frames use the same record untouched, so the second can succeed only if the renderer
    // tries the refused picture again.
    const auto drawFrame = [&] {
        renderer->beginFrame();
        renderer->clear();
        addQuad({0, 0, 16, 16});
        renderer->commands.writeDrawBitmap(handle->record->id, 0, 2);
        // A refused picture doesn't fail the frame.
        EXPECT_TRUE(renderer->endFrame());
    };
    {
        testing::LogCapture log;
        drawFrame();
        EXPECT_TRUE(log.has("WARN", "a bitmap's image of 2 x 2 would pass what the engine's textures may hold"));
    }
    EXPECT_EQ(at(8, 8), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(rendererTextureName(handle->record->texture), 0u);

    // Room for exactly 2 × 2 × 4 = 16 bytes.
    budget->setByteLimit(budget->heldBytes() + 16);
    drawFrame();
    EXPECT_EQ(at(8, 8), (Rgba{255, 255, 255, 255}));
    // Held bytes meeting the limit shows that the picture is charged at its exact size, and once.
    EXPECT_EQ(budget->heldBytes(), budget->byteLimit());
}

TEST_F(RendererImageTest, AnImageIdThatNamesNothingDrawsNothing) {
    BitmapDataRef handle = list.createBitmapData();
    handle->record->sourceKind = static_cast<int32_t>(BitmapSourceKind::kImage);
    // No image is made in this test, so the id finds nothing in the new image system.
    handle->record->sourceId = 4242;
    bitmaps.push_back(handle);
    renderer->clear();
    addQuad({0, 0, 16, 16});
    renderer->commands.writeDrawBitmap(handle->record->id, 0, 2);
    // Capture starts after the command is queued, so the warning it finds comes from ending the
    // frame.
    testing::LogCapture log;
    EXPECT_TRUE(renderer->endFrame());
    EXPECT_TRUE(log.has("WARN", "getTexture id="));
    EXPECT_EQ(at(2, 8), (Rgba{0, 0, 0, 0}));
}

}  // namespace
}  // namespace larch::nrtest
