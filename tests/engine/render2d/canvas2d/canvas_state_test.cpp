// The canvas 2D context's own state: the matrix and its stack, lazy frames, sizes and their limits,
// skipped draws, text codes and the export refusals.
#include "engine/gl/image.h"
#include "engine/gl/image_codec.h"
#include "engine/services/fs/file_system.h"
#include "tests/engine/render2d/canvas2d/canvas2d_fixture.h"
#include "tests/support/temp_folder.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace larch::canvas2dtest {
namespace {

// Drives a canvas context through its public calls and checks the matrix, the frame flags, log
// lines and pixels read back. The cases that need a context take a fresh offscreen one from the
// fixture, so matrix and flags start from their defaults. Frames are lazy: setting state leaves
// frameBegun() false, and a draw that isn't skipped starts the frame, which must then pick up the
// matrix set before it. The export cases go on to the file system, whose static roots have to be
// set up first and reset afterwards.
TEST_F(Canvas2DTest, TranslateBeforeTheFirstDrawReachesTheFrame) {
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(8, 8);
    canvas->translate(4, 0);
    EXPECT_FALSE(canvas->frameBegun());
    // Colours are packed with red in the top byte and alpha in the lowest: 0xFF0000FF reads back
    // as 255, 0, 0, 255. The cast is needed because the value is above the int32_t maximum.
    canvas->nativeSetFillStyle(static_cast<int32_t>(0xFF0000FFu));
    canvas->fillRect(0, 0, 4, 8);
    const std::vector<uint8_t> pixels = pixelsOf(*canvas.get());
    // The rectangle covers columns 0 to 3 before the move and 4 to 7 after it, so columns 3 and 4
    // lie on either side of its edge.
    EXPECT_EQ(at(pixels, 8, 3, 3), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(at(pixels, 8, 4, 3), (Rgba{255, 0, 0, 255}));
}

TEST_F(Canvas2DTest, MatrixOperationsAndTheStack) {
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(8, 8);
    canvas->restore();  // empty stack: the matrix stays
    EXPECT_EQ(canvas->matrix(), kVGIdentity);
    canvas->translate(10, 20);
    canvas->save();
    canvas->scale(2, 3);
    // The order is a, b, c, d, tx, ty. Scaling acts inside the current matrix, so the translation
    // stays 10, 20 and isn't multiplied.
    EXPECT_EQ(canvas->matrix(), (VGTransform{2, 0, 0, 3, 10, 20}));
    canvas->rotate(static_cast<float>(M_PI / 2));
    // A quarter turn makes the first axis the old second one, (0, 3), and the second the negated
    // old first one, (-2, 0). The cosine of a rounded pi / 2 isn't exactly zero, hence the
    // tolerance.
    EXPECT_NEAR(canvas->matrix()[0], 0, 1e-6);
    EXPECT_NEAR(canvas->matrix()[1], 3, 1e-6);
    EXPECT_NEAR(canvas->matrix()[2], -2, 1e-6);
    EXPECT_NEAR(canvas->matrix()[3], 0, 1e-6);
    canvas->restore();
    EXPECT_EQ(canvas->matrix(), (VGTransform{1, 0, 0, 1, 10, 20}));
    canvas->transform(1, 0, 0, 1, 5, 5);
    // transform multiplies onto the current matrix, 10 + 5 and 20 + 5, while setTransform below
    // replaces it whole.
    EXPECT_EQ(canvas->matrix(), (VGTransform{1, 0, 0, 1, 15, 25}));
    canvas->setTransform(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(canvas->matrix(), (VGTransform{1, 2, 3, 4, 5, 6}));
}

TEST_F(Canvas2DTest, ZeroSizedDrawsAndFrames) {
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(8, 8);
    canvas->clearRect(0, 0, 0, 8);
    EXPECT_FALSE(canvas->frameBegun());
    // With font size 0 the text is skipped before a frame starts, and its width is 0.
    canvas->nativeSetFontInfo(0, false, false);
    canvas->fillText("x", 1, 1);
    EXPECT_FALSE(canvas->frameBegun());
    EXPECT_EQ(canvas->nativeGetTextWidth("x"), 0);
    // Unlike clearRect, fillRect with zero width still begins the frame and marks it dirty.
    canvas->fillRect(0, 0, 0, 8);
    EXPECT_TRUE(canvas->frameBegun());
    EXPECT_TRUE(canvas->frameDirty());
}

TEST_F(Canvas2DTest, DrawImageWithoutAnImageLogsAndEmptyImagesDrawNothing) {
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(8, 8);
    canvas->nativeDrawImage(nullptr, 0, 0);
    EXPECT_TRUE(logged("ERROR|nativeDrawImage: image is null"));
    log.clear();
    // An image without content is a quiet no-op in both overloads, whereas null is logged as an
    // error. The log was cleared above so that the earlier error doesn't count here.
    NativeRef<Image> empty = makeScriptObject<Image>();
    canvas->nativeDrawImage(empty.get(), 0, 0);
    canvas->nativeDrawImage(empty.get(), 0, 0, 4, 4);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(canvas->frameBegun());
}

TEST_F(Canvas2DTest, SizesAreClampedToTheDevice) {
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(8, 8);
    canvas->setCanvasWidth(0);
    EXPECT_EQ(canvas->canvasWidth(), 1);
    canvas->setCanvasHeight(-5);
    EXPECT_EQ(canvas->canvasHeight(), 1);
    // The limit is asked of the device, so the test doesn't depend on one fixed size.
    const int limit = canvas->getMaxTextureSize();
    // The warning prints both sizes, so the height has to be a known 8 before the width is pushed
    // over the limit.
    canvas->setCanvasHeight(8);
    canvas->setCanvasWidth(limit + 1);
    EXPECT_EQ(canvas->canvasWidth(), limit);
    EXPECT_TRUE(logged("WARNING|The size of textrue(" + std::to_string(limit + 1) + ",8) exceeds the limitted size(" +
                       std::to_string(limit) + ") of this device."));
}

TEST_F(Canvas2DTest, TextCodes) {
    // "middle" and "center" share code 3, just as "start" and "left" share 0 among the alignments.
    const std::pair<const char*, int> baselines[] = {{"alphabetic", 0}, {"top", 1},        {"hanging", 2},
                                                     {"middle", 3},     {"ideographic", 4}, {"bottom", 5},
                                                     {"center", 3}};
    for (const auto& [text, code] : baselines) EXPECT_EQ(CanvasRenderingContext2D::baselineCode(text), code) << text;
    const std::pair<const char*, int> aligns[] = {{"left", 0}, {"center", 1}, {"right", 2}, {"start", 0}};
    for (const auto& [text, code] : aligns) EXPECT_EQ(CanvasRenderingContext2D::alignCode(text), code) << text;
}

TEST_F(Canvas2DTest, TextIsMeasuredAndDrawn) {
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(64, 32);
    canvas->nativeSetFontInfo(20, false, false);
    const float narrow = canvas->nativeGetTextWidth("i");
    const float wide = canvas->nativeGetTextWidth("WWWW");
    // Only the order of the widths is checked, since exact values depend on the font.
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow);
    canvas->nativeSetFillStyle(static_cast<int32_t>(0xFFFFFFFFu));
    // With the top baseline the glyphs hang below y = 0. On the alphabetic one they would stand
    // above it, outside the canvas.
    canvas->nativeSetTextBaseline("top");
    canvas->fillText("WW", 0, 0);
    const std::vector<uint8_t> pixels = pixelsOf(*canvas.get());
    int inked = 0;
    // Starting at byte 3 in steps of 4 visits each pixel's alpha, and a pixel counts as inked when
    // it is more than half opaque.
    for (size_t i = 3; i < pixels.size(); i += 4) inked += pixels[i] > 128 ? 1 : 0;
    EXPECT_GT(inked, 20);
}

// Every canvas measures and draws with the engine's one font cache: a font made for one canvas is
// the one the next canvas gets; a family name is looked for as no file (nothing logged).
TEST_F(Canvas2DTest, CanvasesShareTheEnginesFontCache) {
    NativeRef<CanvasRenderingContext2D> first = offscreen(32, 16);
    NativeRef<CanvasRenderingContext2D> second = offscreen(32, 16);
    for (CanvasRenderingContext2D* canvas : {first.get(), second.get()}) {
        canvas->nativeSetFontPath("sans-serif");
        canvas->nativeSetFontInfo(12, false, false);
        EXPECT_GT(canvas->nativeGetTextWidth("ab"), 0);
    }
    // Stops here if there is no cache, as the next line dereferences it.
    ASSERT_TRUE(engine->fontCache);
    EXPECT_EQ(engine->fontCache->fontCount(), 1u);
    second->nativeSetFillStyle(static_cast<int32_t>(0xFFFFFFFFu));
    second->fillText("ab", 0, 10);
    // The pixels are dropped. The frame is read back here so that errors on the way are in the log
    // before it is searched.
    pixelsOf(*second.get());
    EXPECT_FALSE(loggedTag("ERROR")) << (log.empty() ? "" : log.front());
}

TEST_F(Canvas2DTest, ExportRefusesBadSizesAndFailedWrites) {
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(8, 8);
    canvas->fillRect(0, 0, 8, 8);
    // Zero and negative sizes on either side, a target far too large, and a source width whose
    // byte count, 2^30 * 8 * 4 = 2^35, doesn't fit 32 bits.
    const struct {
        int w, h, destWidth, destHeight;
    } refused[] = {{0, 8, 8, 8}, {8, -1, 8, 8}, {8, 8, 0, 8}, {8, 8, 8, -3}, {8, 8, 100000, 100000}, {1 << 30, 8, 8, 8}};
    for (const auto& r : refused) {
        log.clear();
        EXPECT_EQ(canvas->toTempFilePathSync(0, 0, r.w, r.h, r.destWidth, r.destHeight, false, 1), "");
        EXPECT_TRUE(loggedTag("ERROR")) << r.w << "x" << r.h << " to " << r.destWidth << "x" << r.destHeight;
    }
    // No temporary folder is set up here, so the write fails.
    log.clear();
    EXPECT_EQ(canvas->toTempFilePathSync(0, 0, 8, 8, 8, 8, true, 0.8f), "");
    EXPECT_TRUE(loggedTag("ERROR"));
}

TEST_F(Canvas2DTest, ExportWritesThePictureAtTheAskedSize) {
    const testing::TempFolder folder{"canvas2d"};
    ASSERT_TRUE(folder.valid());
    // The work directory comes first, because the roots are created under it.
    FileSystem::setWorkDirectory(folder.path().string());
    FileSystem::createRoots();
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(8, 4);
    canvas->nativeSetFillStyle(0x00FF00FF);
    canvas->fillRect(0, 0, 8, 4);
    const std::string scriptPath = canvas->toTempFilePathSync(0, 0, 8, 4, 16, 8, false, 1);
    ASSERT_FALSE(scriptPath.empty());
    // The export returns a path for scripts, not one on disk. Its last part is the file name,
    // which is looked up under the temporary root.
    const std::string name = scriptPath.substr(scriptPath.rfind('/') + 1);
    const std::string diskPath = FileSystem::tmpRoot() + name;
    int width = 0;
    int height = 0;
    PixelBuffer decoded = ImageCodec::decodeFromFile(diskPath.c_str(), &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(decoded.get()[1], 255);
    EXPECT_EQ(decoded.get()[3], 255);
    // The file system state is static and would otherwise carry over into later tests of the
    // process.
    FileSystem::reset();
}

}  // namespace
}  // namespace larch::canvas2dtest
