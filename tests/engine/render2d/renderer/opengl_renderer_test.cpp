// The renderer executing streams written by the command buffer's writers, checked by pixels.
#include "engine/render2d/renderer/opengl_renderer.h"
#include "tests/engine/render2d/renderer/renderer_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace larch::nrtest {
namespace {

// Records quads and drawing commands into the renderer, lets endFrame run them on a real GL
// context and compares what GL then holds with values worked out beforehand. addQuad appends
// vertices and indices, and the draw or stencil command written next consumes them, so a quad has
// to come before its command. Expected colours are premultiplied and pixel positions count from
// the top left. The stream names bitmaps, filters and targets by id, so these have to stay alive
// until endFrame has run. The cases go from plain quads through targets, masks, filters and state
// restoring to compressed pictures.
constexpr Rgba kClear{0, 0, 0, 0};

// The quad spans 4 to 12 on both axes with the far edge excluded, so (11, 11) is its last pixel.
// The points (2, 6) and (6, 13) lie just past its left and bottom edges and would catch a shifted
// or flipped projection.
TEST_F(RendererTest, ColouredQuadCoversItsRectangleOnly) {
    const int32_t white = whiteBitmap();
    renderer->clear();
    addQuad({4, 4, 8, 8, {255, 0, 0, 255}});
    renderer->commands.writeDrawBitmap(white, 0, 2);
    renderer->endFrame();
    EXPECT_EQ(at(6, 6), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(11, 11), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(2, 6), kClear);
    EXPECT_EQ(at(6, 13), kClear);
}

TEST_F(RendererTest, TexturedQuadIsTintedAndFaded) {
    // Two texels, white and blue; the tint is yellow at half alpha, premultiplied.
    const int32_t bitmap = bitmapOf(2, 1, {255, 255, 255, 255, 0, 0, 255, 255});
    renderer->clear();
    // Stretched over 16 pixels, each texel is 8 wide with its centre at x 4 or 12. The samples at
    // 2 and 13 lie outside both centres, away from the blend between them. White times the tint
    // gives (128, 128, 0, 128); blue times it gives (0, 0, 0, 128), as the tint has no blue.
    addQuad({0, 0, 16, 16, {128, 128, 0, 128}});
    renderer->commands.writeDrawBitmap(bitmap, 0, 2);
    renderer->endFrame();
    EXPECT_TRUE(near(at(2, 8), Rgba{128, 128, 0, 128})) << at(2, 8)[0];
    EXPECT_TRUE(near(at(13, 8), Rgba{0, 0, 0, 128})) << at(13, 8)[2];
}

struct BlendCase {
    int32_t mode;
    Rgba expected;
};

class RendererBlendTest : public RendererTest, public ::testing::WithParamInterface<BlendCase> {};

// Source is (128, 0, 0, 128), destination (0, 0, 255, 255). Source-over keeps 255 × (1 − 128/255)
// = 127 of the blue, additive adds the channels and clamps alpha at 255, erase scales the
// destination by 127/255 and destination-in by 128/255.
TEST_P(RendererBlendTest, HalfRedOverOpaqueBlue) {
    const int32_t white = whiteBitmap();
    renderer->clear();
    addQuad({0, 0, 16, 16, {0, 0, 255, 255}});
    renderer->commands.writeDrawBitmap(white, 0, 2);
    // The mode is written between the two draws because it acts on the commands after it. Written
    // earlier, it would also change how the blue background gets onto the cleared screen.
    renderer->commands.writeBlendMode(GetParam().mode);
    addQuad({0, 0, 16, 16, {128, 0, 0, 128}});
    renderer->commands.writeDrawBitmap(white, 0, 2);
    renderer->endFrame();
    const Rgba got = at(8, 8);
    EXPECT_TRUE(near(got, GetParam().expected)) << got[0] << "," << got[1] << "," << got[2] << "," << got[3];
}

INSTANTIATE_TEST_SUITE_P(Modes, RendererBlendTest,
                         ::testing::Values(BlendCase{0, {128, 0, 127, 255}},  // source-over
                                           BlendCase{1, {128, 0, 255, 255}},  // additive
                                           BlendCase{2, {0, 0, 127, 127}},    // erase
                                           BlendCase{3, {0, 0, 128, 128}},    // destination-in
                                           BlendCase{7, {128, 0, 127, 255}}),  // unknown: source-over stays
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

// Fills an 8 × 8 target with green, then shows it on the screen in two ways: directly by target
// id, and through a bitmap data whose source is that target. Both happen in one stream, so the
// target's drawing has to be finished before it is sampled.
TEST_F(RendererTest, RenderTargetDrawnThenShownAsTextureAndAsBitmapData) {
    RenderBufferRecord* target = renderer->createRenderTarget();
    ASSERT_NE(target, nullptr);
    const int32_t white = whiteBitmap();
    BitmapDataRef shown = list.createBitmapData();
    shown->record->sourceKind = static_cast<int32_t>(BitmapSourceKind::kRenderBuffer);
    shown->record->sourceId = target->id;

    renderer->commands.writeResizeTarget(target->id, 8, 8);
    renderer->commands.writeBindTarget(target->id, 8, 8);
    renderer->clear();
    addQuad({0, 0, 8, 8, {0, 255, 0, 255}});
    renderer->commands.writeDrawBitmap(white, 0, 2);
    // Leaves the target before its texture is used; GL gives undefined results when a texture is
    // sampled while it is also the framebuffer being drawn to. With no active buffer set, id 0
    // means the screen.
    renderer->commands.writeBindTarget(0, 0, 0);
    renderer->clear();
    addQuad({0, 0, 8, 8});
    renderer->commands.writeDrawTarget(target->id);
    // Half-alpha white turns the target's opaque green into (0, 128, 0, 128), which shows that the
    // tint also applies to a target's texture. The point (12, 12) lies in the gap between the two
    // quads.
    addQuad({16, 16, 8, 8, {128, 128, 128, 128}});
    renderer->commands.writeDrawBitmap(shown->record->id, 1, 2);
    renderer->endFrame();

    EXPECT_EQ(target->width, 8);
    EXPECT_EQ(at(4, 4), (Rgba{0, 255, 0, 255}));
    EXPECT_TRUE(near(at(20, 20), Rgba{0, 128, 0, 128}));
    EXPECT_EQ(at(12, 12), kClear);
}

TEST_F(RendererTest, ResizingATargetToNothingMakesItThreeByThree) {
    RenderBufferRecord* target = renderer->createRenderTarget();
    ASSERT_NE(target, nullptr);
    // The resize is a recorded command, so the new size is read after endFrame. A texture of size
    // zero cannot make a complete framebuffer in GL, hence the raised size.
    renderer->commands.writeResizeTarget(target->id, 0, 0);
    renderer->endFrame();
    EXPECT_EQ(target->width, 3);
    EXPECT_EQ(target->height, 3);
}

// Blue is drawn over the whole 16 × 16 target but may survive only where the mask (4 to 12 on both
// axes) and the scissor (rows 0 to 8) overlap: x 4 to 12, y 4 to 8. Each pixel checked outside
// that area fails one or both of the conditions.
TEST_F(RendererTest, ScissorAndStencilMaskActInsideTheTarget) {
    RenderBufferRecord* target = renderer->createRenderTarget();
    ASSERT_NE(target, nullptr);
    const int32_t white = whiteBitmap();
    renderer->commands.writeResizeTarget(target->id, 16, 16);
    renderer->commands.writeBindTarget(target->id, 16, 16);
    renderer->commands.writeStencilOn();
    renderer->commands.writeClearBuffers(1, 1, 1);
    addQuad({4, 4, 8, 8});  // the mask rectangle
    // Takes the quad added just before it as the mask shape. It comes after the stencil is
    // switched on and the buffers are cleared, so that the mask starts from a known stencil value.
    renderer->commands.writePushStencil(0);
    // The y value is the negated lower edge counted from the top: −8 with height 8 means rows 0 to
    // 8. In GL's upward coordinates that is 16 − 8 = 8, the start of the upper half.
    renderer->commands.writeScissor(0, -8, 16, 8);  // the top half
    addQuad({0, 0, 16, 16, {0, 0, 255, 255}});
    renderer->commands.writeDrawBitmap(white, 0, 2);
    renderer->commands.writeScissorOff();
    // Popping needs the mask's rectangle again, so the same quad is added a second time. The
    // scissor is already off here, otherwise the rectangle would be cut to its upper half.
    addQuad({4, 4, 8, 8});
    renderer->commands.writePopStencil(0);
    renderer->commands.writeStencilOff();
    renderer->endFrame();

    std::vector<uint8_t> pixels(16 * 16 * 4);
    renderer->getPixels(0, 0, 16, 16, pixels);  // from the target still bound by the stream
    const auto pixel = [&](int x, int yTop) {
        // GL returns rows from the bottom up, so the row is mirrored: pixel(6, 6) reads row 9 and
        // byte (9 × 16 + 6) × 4 = 600.
        const size_t i = (static_cast<size_t>(15 - yTop) * 16 + static_cast<size_t>(x)) * 4;
        return Rgba{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    };
    EXPECT_EQ(pixel(6, 6), (Rgba{0, 0, 255, 255}));  // inside mask and scissor
    EXPECT_EQ(pixel(6, 10), kClear);                 // inside the mask, below the scissor
    EXPECT_EQ(pixel(2, 6), kClear);                  // inside the scissor, outside the mask
    EXPECT_EQ(pixel(14, 2), kClear);
    // The mask rectangle itself wrote no colour, and the GL stencil test is off again for others.
    EXPECT_EQ(pixel(6, 11), kClear);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// Both filters are of the same custom kind and differ in their shader texts, so a program cache
// keyed by kind alone would draw the second quad in red.
TEST_F(RendererTest, CustomFiltersWithDifferentTextsDrawWithTheirOwnPrograms) {
    const int32_t white = whiteBitmap();
    // Maps pixels to clip space. For the 32-pixel screen the quads land correctly when
    // projectionVector is (16, −16): x 0 gives −1 and x 32 gives 1, while y 0 gives 1, the top
    // edge.
    constexpr const char* kVertex = R"(#version 100
attribute vec2 aVertexPosition;
uniform vec2 projectionVector;
void main() { gl_Position = vec4(aVertexPosition / projectionVector + vec2(-1.0, 1.0), 0.0, 1.0); }
)";
    FilterRecord* red = list.createFilter();
    red->kind = static_cast<int32_t>(FilterKind::kCustom);
    red->setShaders(kVertex, "#version 100\nprecision mediump float;\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n", "");
    FilterRecord* tinted = list.createFilter();
    tinted->kind = static_cast<int32_t>(FilterKind::kCustom);
    tinted->setShaders(kVertex, "#version 100\nprecision mediump float;\nuniform vec4 tint;\nvoid main() { gl_FragColor = tint; }\n",
                       "tint ");
    // A count followed by that many floats: 4, then tint = (0, 0, 1, 1), opaque blue. The block
    // belongs to the one name given with the shaders.
    const float data[] = {4, 0, 0, 1, 1};
    tinted->setUniformData(data);

    renderer->clear();
    addQuad({0, 0, 8, 8});
    renderer->commands.writeDrawBitmapFiltered(white, 2, red->id);
    addQuad({16, 0, 8, 8});
    renderer->commands.writeDrawBitmapFiltered(white, 2, tinted->id);
    renderer->endFrame();

    EXPECT_EQ(at(4, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(20, 4), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(renderer->programs().size(), 2u);
    // Filters are released after endFrame because the recorded draws look them up by id when the
    // stream runs.
    list.releaseFilterById(red->id);
    list.releaseFilterById(tinted->id);
}

TEST_F(RendererTest, ColorTransformFilterMapsColours) {
    const int32_t white = whiteBitmap();
    FilterRecord* swap = list.createFilter();
    swap->kind = static_cast<int32_t>(FilterKind::kColorTransform);
    // Names are separated by spaces and pair up in order with the data blocks: 16 floats for
    // matrix, then 4 for colorAdd, which with the two counts makes 22 values.
    swap->parseUniformNames("matrix colorAdd ");
    // Row vector times matrix: red out of green, green out of red, blue dropped, alpha kept.
    const float data[] = {16, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 4, 0, 0, 0, 0};
    swap->setUniformData(data);
    renderer->clear();
    // The cyan tint also reveals the order of work. Magenta tinted first would be blue, which the
    // matrix drops, leaving black; transformed first it becomes green, and the tint lets that
    // through.
    addQuad({0, 0, 8, 8, {0, 255, 255, 255}});
    // Magenta through the transform is green; the cyan tint keeps the green.
    renderer->commands.writeDrawBitmapFiltered(bitmapOf(1, 1, {255, 0, 255, 255}), 2, swap->id);
    // An unfiltered draw after the filtered one has to come out white, so the colour transform
    // must not carry over to the next command.
    addQuad({16, 0, 8, 8});
    renderer->commands.writeDrawBitmap(white, 0, 2);
    renderer->endFrame();
    EXPECT_EQ(at(4, 4), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(at(20, 4), (Rgba{255, 255, 255, 255}));
    list.releaseFilterById(swap->id);
}

TEST_F(RendererTest, GetPixelsWithAShortArrayDoesNothing) {
    const int32_t white = whiteBitmap();
    renderer->clear();
    addQuad({0, 0, 32, 32, {10, 20, 30, 255}});
    renderer->commands.writeDrawBitmap(white, 0, 2);
    renderer->endFrame();

    // One byte less than the 64 that a 4 × 4 RGBA box needs. The 0xAB filling makes even a partial
    // write visible, since each byte must still hold it afterwards.
    std::vector<uint8_t> shortArray(4 * 4 * 4 - 1, 0xAB);
    renderer->getPixels(0, 0, 4, 4, shortArray);
    EXPECT_EQ(std::count(shortArray.begin(), shortArray.end(), 0xAB), static_cast<long>(shortArray.size()));
    // A box whose byte count overflows 32 bits is refused the same way.
    renderer->getPixels(0, 0, 1 << 16, 1 << 16, shortArray);
    // 65536 × 65536 × 4 is 2 to the power 34, which wraps to 0 in 32 bits. A wrapped size would
    // seem to fit the 63-byte array.
    EXPECT_EQ(std::count(shortArray.begin(), shortArray.end(), 0xAB), static_cast<long>(shortArray.size()));

    std::vector<uint8_t> exact(4 * 4 * 4, 0xAB);
    renderer->getPixels(0, 0, 4, 4, exact);
    EXPECT_EQ((Rgba{exact[0], exact[1], exact[2], exact[3]}), (Rgba{10, 20, 30, 255}));
}

// SetUp has already called beginFrame, so the state that must come back is the one set here in
// mid-frame, not the one the frame started with. The checks ask GL itself for the values.
TEST_F(RendererTest, StateOfOthersIsPutBack) {
    GLState::enable(GL_DEPTH_TEST);
    GLState::blendFunc(GL_SRC_ALPHA, GL_ZERO);
    GLState::clearColor(0.5f, 0.5f, 0.5f, 1);
    const int32_t white = whiteBitmap();
    renderer->clear();
    addQuad({0, 0, 8, 8});
    renderer->commands.writeDrawBitmap(white, 0, 2);
    renderer->endFrame();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    GLint framebuffer = 0;
    // Read before at() is called, because at() binds the screen framebuffer itself and would hide
    // a wrong binding left by endFrame.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(static_cast<GLuint>(framebuffer), screen);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.5f);
    EXPECT_EQ(at(4, 4), (Rgba{255, 255, 255, 255}));
}

TEST_F(RendererTest, MeshFrameUsesExplicitIndicesThenQuadPatternComesBack) {
    const int32_t white = whiteBitmap();
    // Makes this frame draw with the recorded indices instead of the fixed quad pattern. Dropping
    // three of the six indices then matters: 0, 1, 2 remain and the triangle 0, 2, 3 is gone.
    renderer->commands.setIndexMode();
    renderer->clear();
    addQuad({0, 0, 8, 8, {0, 255, 0, 255}});
    // Only the first triangle of the quad (top-left, top-right, bottom-right).
    renderer->indexWrite -= 3;
    // The last argument counts triangles, so it is 1 to match the three indices left. The triangle
    // lies above the quad's diagonal: (6, 1) is inside it and (1, 6) is not.
    renderer->commands.writeDrawBitmap(white, 0, 1);
    renderer->endFrame();
    EXPECT_EQ(at(6, 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(at(1, 6), kClear);

    // The next frame does not ask for index mode. Blue at (1, 6) needs the quad's second triangle,
    // so it proves that both are drawn again.
    renderer->beginFrame();
    renderer->clear();
    addQuad({0, 0, 8, 8, {0, 0, 255, 255}});
    renderer->commands.writeDrawBitmap(white, 0, 2);
    renderer->endFrame();
    EXPECT_EQ(at(1, 6), (Rgba{0, 0, 255, 255}));
}

}  // namespace
}  // namespace larch::nrtest

namespace larch::nrtest {
namespace {

constexpr GLenum kEtc1 = 0x8D64;       // OES_compressed_ETC1_RGB8_texture
constexpr GLenum kPvrtcRgb4 = 0x8C00;  // not in Mesa

// One 4 × 4 ETC1 block of a single colour: red 15, green and blue 0 in individual mode, table 0,
// every pixel modified by +2.
const std::vector<uint8_t> kRedEtc1Block = {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Makes a new bitmap data that refers to a stored picture by id; calling it twice with one id
// gives two bitmap data competing for the same picture. The handle put into keep holds the bitmap
// data after this function returns, so the returned id can still be found when the stream runs.
int32_t customBitmap(DisplayList& list, int32_t customId, std::vector<BitmapDataRef>& keep) {
    BitmapDataRef handle = list.createBitmapData();
    handle->record->sourceKind = static_cast<int32_t>(BitmapSourceKind::kCustomImage);
    handle->record->sourceId = customId;
    keep.push_back(handle);
    return handle->record->id;
}

TEST_F(RendererTest, CustomImageIsUploadedCompressedAndUsedUp) {
    const int32_t custom = renderer->addCustomImageData(kRedEtc1Block, 4, 4, 1, kEtc1);
    ASSERT_GT(custom, 0);
    const int32_t bitmap = customBitmap(list, custom, bitmaps);
    const int32_t again = customBitmap(list, custom, bitmaps);
    renderer->clear();
    addQuad({0, 0, 8, 8});
    renderer->commands.writeDrawBitmap(bitmap, 2, 2);
    addQuad({16, 0, 8, 8});
    renderer->commands.writeDrawBitmap(again, 2, 2);
    // Capturing starts just before endFrame, because the pictures are looked up and uploaded while
    // the stream runs, not when the draws are written.
    testing::LogCapture log;
    EXPECT_TRUE(renderer->endFrame());
    EXPECT_TRUE(near(at(4, 4), Rgba{255, 2, 2, 255}, 3)) << at(4, 4)[1];
    // The first bitmap data used the picture up; the second finds nothing and draws nothing.
    EXPECT_EQ(renderer->customImages().live(), 0u);
    EXPECT_TRUE(log.has("WARN", "deleteCustomImage cannot find pvr Image id = "));
    EXPECT_EQ(at(20, 4), kClear);
}

// The picture is accepted when added, since 8 × 8 pixels at 4 bits are exactly 32 bytes; the
// format fails later, at upload. That failure must skip the draw call yet let endFrame succeed.
TEST_F(RendererTest, CustomImageOfAFormatGLLacksDrawsNothing) {
    const int32_t custom = renderer->addCustomImageData(std::vector<uint8_t>(32, 0x55), 8, 8, 1, kPvrtcRgb4);
    ASSERT_GT(custom, 0);
    const int32_t bitmap = customBitmap(list, custom, bitmaps);
    renderer->clear();
    addQuad({0, 0, 8, 8});
    renderer->commands.writeDrawBitmap(bitmap, 2, 2);
    testing::LogCapture log;
    const unsigned drawsBefore = drawCallCount;
    EXPECT_TRUE(renderer->endFrame());
    EXPECT_EQ(drawCallCount, drawsBefore);
    EXPECT_TRUE(log.has("ERROR", "GL error"));
    EXPECT_EQ(at(4, 4), kClear);
    // GL keeps an error flag until it is read, so one left behind here would be blamed on a later,
    // unrelated call.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Eight bytes at 4 × 4 with a fourth argument of 1 are accepted elsewhere in these tests. Each
// call here departs from that in one argument, and the final count shows that a refused picture
// leaves nothing stored.
TEST_F(RendererTest, CustomImagesOutsideTheLimitsAreRefused) {
    const std::vector<uint8_t> bytes(8, 0);
    EXPECT_EQ(renderer->addCustomImageData({}, 4, 4, 1, kEtc1), -1);
    EXPECT_EQ(renderer->addCustomImageData(bytes, 0, 4, 1, kEtc1), -1);
    EXPECT_EQ(renderer->addCustomImageData(bytes, 4, 1 << 20, 1, kEtc1), -1);
    EXPECT_EQ(renderer->addCustomImageData(bytes, 4, 4, 0, kEtc1), -1);
    EXPECT_EQ(renderer->addCustomImageData(bytes, 4, 4, 17, kEtc1), -1);
    EXPECT_EQ(renderer->customImages().live(), 0u);
}

}  // namespace
}  // namespace larch::nrtest
