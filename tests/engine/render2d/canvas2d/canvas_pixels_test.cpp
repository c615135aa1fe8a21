// The canvas 2D context drawing on real GL: exact fill colours, clearing, images under a matrix,
// pixel round trips, the PNG data URL and a canvas copied into a WebGL texture.
#include "engine/core/base64.h"
#include "engine/gl/image.h"
#include "engine/gl/image_codec.h"
#include "engine/gl/webgl/webgl_context.h"
#include "tests/engine/render2d/canvas2d/canvas2d_fixture.h"

#include <bit>
#include <cstring>
#include <random>

namespace larch::canvas2dtest {
namespace {

// Draws on small off-screen canvases and compares the bytes read back, in most tests at pixels on
// both sides of an edge so that a shift of one pixel shows. Canvases are made by offscreen() and
// read by pixelsOf(), whose rows start at the top of the canvas. Colours are passed as 0xRRGGBBAA
// in a signed 32-bit integer, hence the casts where red is 0x80 or more. Two helpers make input:
// the words of a linear gradient, and a repeatable opaque noise picture for the tests that compare
// whole images.
TEST_F(Canvas2DTest, FillRectGivesExactColoursAtCanvasRows) {
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(8, 8);
    canvas->nativeSetFillStyle(static_cast<int32_t>(0xFF0000FFu));
    canvas->fillRect(0, 0, 8, 4);
    canvas->nativeSetFillStyle(0x00FF00FF);
    canvas->fillRect(0, 4, 4, 4);
    canvas->nativeSetFillStyle(0x0000FFFF);
    canvas->fillRect(4, 4, 4, 4);
    const std::vector<uint8_t> pixels = pixelsOf(*canvas.get());
    // Row 0 of the read is canvas row 0.
    EXPECT_EQ(at(pixels, 8, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(pixels, 8, 7, 3), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(pixels, 8, 0, 4), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(at(pixels, 8, 3, 7), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(at(pixels, 8, 4, 4), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(pixels, 8, 7, 7), (Rgba{0, 0, 255, 255}));
}

// Words of a linear gradient: x0, y0, x1, y1 as float bits, then offset and colour pairs.
std::vector<uint8_t> linearGradient(float x0, float y0, float x1, float y1, uint32_t from, uint32_t to) {
    const float geometry[] = {x0, y0, x1, y1};
    std::vector<uint32_t> words;
    for (float v : geometry) words.push_back(std::bit_cast<uint32_t>(v));
    // Two stops, at offsets 0 and 1. With the four coordinates this makes eight words, or 32
    // bytes.
    words.insert(words.end(), {std::bit_cast<uint32_t>(0.0f), from, std::bit_cast<uint32_t>(1.0f), to});
    std::vector<uint8_t> bytes(words.size() * 4);
    // Copies the words in the machine's own byte order, so the reader must take them as native
    // 32-bit values.
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

TEST_F(Canvas2DTest, LinearGradientsRunInTheirDirection) {
    // Across, down and along the diagonal of a 16 × 16 canvas. In each case the near pixel's
    // centre lies 1/32 of the way along the line and the far one's 31/32, so red should be about
    // 247 and then 8. The limits of 200 and 55 leave room for interpolation and rounding.
    const struct {
        float x1, y1;
        int nearX, nearY, farX, farY;
    } cases[] = {{16, 0, 0, 3, 15, 3}, {0, 16, 3, 0, 3, 15}, {16, 16, 0, 0, 15, 15}};
    for (const auto& c : cases) {
        NativeRef<CanvasRenderingContext2D> canvas = offscreen(16, 16);
        canvas->nativeSetFillGradient(0, linearGradient(0, 0, c.x1, c.y1, 0xFF0000FFu, 0x0000FFFFu));
        canvas->fillRect(0, 0, 16, 16);
        const std::vector<uint8_t> pixels = pixelsOf(*canvas.get());
        const Rgba near = at(pixels, 16, c.nearX, c.nearY);
        const Rgba far = at(pixels, 16, c.farX, c.farY);
        EXPECT_GT(near[0], 200) << c.x1 << "," << c.y1;
        EXPECT_LT(near[2], 55) << c.x1 << "," << c.y1;
        EXPECT_LT(far[0], 55) << c.x1 << "," << c.y1;
        EXPECT_GT(far[2], 200) << c.x1 << "," << c.y1;
    }
}

TEST_F(Canvas2DTest, ClearRectIsTransparentWhateverTheStyle) {
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(8, 8);
    canvas->nativeSetFillStyle(0x00FF00FF);
    canvas->fillRect(0, 0, 8, 8);
    // A half-transparent red and a global alpha of 0.5 are both set to show that neither reaches
    // the clear: blended in, they would leave some green behind.
    canvas->nativeSetFillStyle(static_cast<int32_t>(0xFF000080u));
    canvas->nativeSetGlobalAlpha(0.5f);
    // Covers columns and rows 2 to 5. The checks take its two opposite corners and the pixels
    // diagonally just outside them.
    canvas->clearRect(2, 2, 4, 4);
    const std::vector<uint8_t> pixels = pixelsOf(*canvas.get());
    EXPECT_EQ(at(pixels, 8, 2, 2), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(at(pixels, 8, 5, 5), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(at(pixels, 8, 1, 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(at(pixels, 8, 6, 6), (Rgba{0, 255, 0, 255}));
}

TEST_F(Canvas2DTest, DrawImageFollowsTheMatrix) {
    const std::vector<uint8_t> blue{0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    // Encodes the four blue pixels as a PNG and strips the data URL down to the file's bytes, the
    // form loadFromMemory is given.
    const std::string png = Base64::decode(
        ImageCodec::extractDataUrlPayload(ImageCodec::encodePngDataUrl(blue, 2, 2, false, 2, 2)));
    NativeRef<Image> image = makeScriptObject<Image>();
    ASSERT_TRUE(image->loadFromMemory(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size())));
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(8, 8);
    canvas->translate(4, 0);
    // The scale acts inside the earlier translation: x becomes 4 + 2x, so the 2 × 2 image covers
    // columns 4 to 7 and rows 0 to 3. In the other order it would start at column 8, outside the
    // canvas.
    canvas->scale(2, 2);
    canvas->nativeDrawImage(image.get(), 0, 0);
    const std::vector<uint8_t> pixels = pixelsOf(*canvas.get());
    EXPECT_EQ(at(pixels, 8, 4, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(pixels, 8, 7, 3), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(pixels, 8, 3, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(at(pixels, 8, 4, 4), (Rgba{0, 0, 0, 0}));
}

std::vector<uint8_t> opaquePattern(int width, int height) {
    // A fixed seed, with a generator whose sequence the C++ standard defines, gives the same
    // picture on every run and for every call of the same size.
    std::mt19937 random(7);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // Each fourth byte, the alpha, is 255. Opaque colours lose nothing if they are multiplied by
    // alpha and divided again, so exact comparison is fair.
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(random());
    return pixels;
}

TEST_F(Canvas2DTest, PutAndGetImageDataRoundTripByteExact) {
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(16, 8);
    const std::vector<uint8_t> pattern = opaquePattern(16, 8);
    // The width differs from the height and the noise has no symmetry, so swapped sizes or flipped
    // rows could not go unnoticed.
    canvas->nativePutImageData(pattern, 16, 8, 0, 0, 0, 0, 16, 8);
    EXPECT_EQ(pixelsOf(*canvas.get()), pattern);
}

// A put's dirty rectangle as a browser takes it: the part of the image data it names, cut to the
// image data (a negative size spans the other way), drawn where it lies in the image data put at
// (dx, dy); the rest of the canvas keeps its pixels.
TEST_F(Canvas2DTest, DirtyRectanglesPutTheirPartInItsPlace) {
    // The image data is 4 × 4 and put at (2, 1). In the third case, 3 with size -2 spans 1 to 3,
    // which lands on canvas columns 3 and 4 and rows 2 and 3. In the fourth, -1 to 1 is cut to 0
    // to 1, a single pixel at (2, 1). In the fifth, 2 to 11 is cut to 2 to 4, columns 4 and 5. The
    // last three keep nothing: one starts past the image's edge, one has no width, and one spans
    // -2 to 0.
    const struct {
        int dirtyX, dirtyY, dirtyWidth, dirtyHeight;
        int left, top, right, bottom;  // the canvas pixels put, right and bottom excluded; all 0: none
    } cases[] = {
        {0, 0, 4, 4, 2, 1, 6, 5},
        {1, 2, 2, 1, 3, 3, 5, 4},
        {3, 3, -2, -2, 3, 2, 5, 4},
        {-1, -1, 2, 2, 2, 1, 3, 2},
        {2, 0, 9, 1, 4, 1, 6, 2},
        {4, 0, 2, 2, 0, 0, 0, 0},
        {0, 0, 0, 4, 0, 0, 0, 0},
        {0, 0, -2, 4, 0, 0, 0, 0},
    };
    const std::vector<uint8_t> image = opaquePattern(4, 4);
    for (const auto& c : cases) {
        // A new canvas for each case, so pixels outside the put part must still be transparent.
        NativeRef<CanvasRenderingContext2D> canvas = offscreen(8, 8);
        canvas->nativePutImageData(image, 4, 4, 2, 1, c.dirtyX, c.dirtyY, c.dirtyWidth, c.dirtyHeight);
        const std::vector<uint8_t> pixels = pixelsOf(*canvas.get());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // With all four bounds 0 this is false for every pixel, which is how the cases
                // that draw nothing are written.
                const bool put = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                // Subtracts where the image data was put, not the dirty corner: in the second case
                // canvas pixel (3, 3) shows image pixel (1, 2).
                const Rgba expected = put ? at(image, 4, x - 2, y - 1) : Rgba{0, 0, 0, 0};
                EXPECT_EQ(at(pixels, 8, x, y), expected)
                    << "dirty " << c.dirtyX << "," << c.dirtyY << "," << c.dirtyWidth << "," << c.dirtyHeight
                    << " at " << x << "," << y;
            }
    }
}

TEST_F(Canvas2DTest, ShortArraysAreRefused) {
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(4, 4);
    canvas->nativeSetFillStyle(0x00FF00FF);
    canvas->fillRect(0, 0, 4, 4);
    // Put: one byte short draws nothing.
    const std::vector<uint8_t> red(4 * 4 * 4 - 1, 255);
    // The data is 63 bytes where 64 are needed. All of them are 255, so anything drawn would
    // replace the green checked at the end.
    canvas->nativePutImageData(red, 4, 4, 0, 0, 0, 0, 4, 4);
    // Get: a buffer short of w × h × 4 is left untouched, also for sizes whose 32-bit product wraps.
    std::vector<uint8_t> small(4 * 4 * 4 - 1, 7);
    canvas->nativeGetImageData(0, 0, 4, 4, small);
    EXPECT_EQ(small, std::vector<uint8_t>(small.size(), 7));
    std::vector<uint8_t> tiny(16, 7);
    // 65536 × 65536 × 4 is 2 to the power 34, which is 0 in 32 bits, and a 16-byte buffer would
    // then seem large enough.
    canvas->nativeGetImageData(0, 0, 65536, 65536, tiny);
    // Here the product is positive, -2 × -2 × 4 = 16, exactly the buffer's size, so the signs have
    // to be checked before the product.
    canvas->nativeGetImageData(0, 0, -2, -2, tiny);
    EXPECT_EQ(tiny, std::vector<uint8_t>(16, 7));
    EXPECT_EQ(at(pixelsOf(*canvas.get()), 4, 1, 1), (Rgba{0, 255, 0, 255}));
}

TEST_F(Canvas2DTest, EachOffscreenCanvasReadsItsOwnPixels) {
    // Both draw through the one shared GL context and its framebuffer.
    NativeRef<CanvasRenderingContext2D> red = offscreen(4, 4);
    NativeRef<CanvasRenderingContext2D> blue = offscreen(4, 4);
    red->nativeSetFillStyle(static_cast<int32_t>(0xFF0000FFu));
    red->fillRect(0, 0, 4, 4);
    // Reads red before blue has drawn anything, then again after blue was drawn and read. The last
    // read would give blue if it took whatever the shared framebuffer held last.
    EXPECT_EQ(at(pixelsOf(*red.get()), 4, 1, 1), (Rgba{255, 0, 0, 255}));
    blue->nativeSetFillStyle(0x0000FFFF);
    blue->fillRect(0, 0, 4, 4);
    EXPECT_EQ(at(pixelsOf(*blue.get()), 4, 1, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(pixelsOf(*red.get()), 4, 1, 1), (Rgba{255, 0, 0, 255}));
}

TEST_F(Canvas2DTest, DataUrlDecodesToTheSamePixels) {
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(16, 8);
    canvas->nativePutImageData(opaquePattern(16, 8), 16, 8, 0, 0, 0, 0, 16, 8);
    // The expected bytes are the canvas's own pixels, so this test judges the encoding alone and
    // leaves the put to the round-trip test.
    const std::vector<uint8_t> expected = pixelsOf(*canvas.get());
    const std::string url = canvas->toDataURL();
    ASSERT_TRUE(url.starts_with("data:image/png;base64,"));
    const std::string png = Base64::decode(ImageCodec::extractDataUrlPayload(url));
    int width = 0;
    int height = 0;
    PixelBuffer decoded = ImageCodec::decodeFromMemory(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()), &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_TRUE(decoded);
    // The size checks are fatal because the comparison below reads expected.size() bytes, 16 × 8 ×
    // 4 = 512, from the decoded buffer, which must be at least that long.
    ASSERT_EQ(width, 16);
    ASSERT_EQ(height, 8);
    EXPECT_EQ(std::vector<uint8_t>(decoded.get(), decoded.get() + expected.size()), expected);
}

TEST_F(Canvas2DTest, OffscreenCanvasCopiesIntoAWebGLTexture) {
    engine->mode = 1;
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(false);
    ASSERT_TRUE(gl->makeContextCurrent());
    NativeRef<WebGLTexture> texture = gl->createTexture();
    // The canvas copies into the texture bound at the time, so this binding chooses where the
    // picture goes.
    gl->bindTexture(GL_TEXTURE_2D, texture.get());

    NativeRef<CanvasRenderingContext2D> canvas = offscreen(8, 4);
    canvas->nativeSetFillStyle(static_cast<int32_t>(0xFF8000FFu));
    canvas->fillRect(0, 0, 4, 4);
    canvas->nativeSetFillStyle(0x0080FFFF);
    canvas->fillRect(4, 0, 4, 4);
    // The canvas drew in between, so the WebGL context is made current again before the copy; its
    // bound texture is the one to be filled.
    gl->makeContextCurrent();
    canvas->copyTexImage2DToCurrentTexture(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE);

    // Read through a WebGL framebuffer holding the texture.
    NativeRef<WebGLFramebuffer> framebuffer = gl->createFramebuffer();
    gl->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    gl->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.get(), 0);
    // Reading from an incomplete framebuffer is a GL error and leaves the buffer unwritten, so the
    // test stops here rather than compare zeros.
    ASSERT_EQ(gl->checkFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    std::vector<uint8_t> pixels(8 * 4 * 4);
    // A plain GL read, without the row handling of pixelsOf(). The two halves differ by column
    // alone, so the checks hold whichever row comes first.
    glReadPixels(0, 0, 8, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(at(pixels, 8, 1, 1), (Rgba{255, 128, 0, 255}));
    EXPECT_EQ(at(pixels, 8, 6, 2), (Rgba{0, 128, 255, 255}));
}

}  // namespace
}  // namespace larch::canvas2dtest
