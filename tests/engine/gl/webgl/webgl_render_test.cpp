// Rendering through the WebGL context into an off-screen drawing-buffer texture, read back in
// pixels: a textured, blended quad, the unpack flags (flip and premultiply) on pixel data and
// images, and the image uploads through the texture registry.
#include "engine/core/async_task_system.h"
#include "engine/gl/image.h"
#include "engine/gl/image_system.h"
#include "engine/gl/webgl/webgl_context.h"
#include "tests/engine/gl/gl_call_log.h"
#include "tests/engine/gl/webgl/webgl_call_log.h"
#include "tests/engine/gl/image_test_fixtures.h"
#include "tests/engine/gl/webgl/webgl_test_support.h"
#include "tests/support/async_barrier.h"

#include <chrono>
#include <thread>
#include <vector>

namespace larch {
namespace {

using webgltest::Pixel;
using webgltest::WebGLTest;

constexpr Pixel kRenderBlue{0, 0, 255, 255};

class WebGLRenderTest : public WebGLTest {
protected:
    // A 64 × 64 off-screen context cleared to blue, with the textured program in use and sampling
    // unit 0 at full tint.
    NativeRef<WebGLRenderingContext> prepared() {
        NativeRef<WebGLRenderingContext> gl = offscreenContext(64, 64);
        gl->clearColor(0, 0, 1, 1);
        gl->clear(GL_COLOR_BUFFER_BIT);
        program = texturedProgram(*gl.get());
        gl->useProgram(program.get());
        gl->uniform1i(gl->getUniformLocation(program.get(), "sampler").get(), 0);
        gl->uniform4f(gl->getUniformLocation(program.get(), "tint").get(), 1, 1, 1, 1);
        return gl;
    }

    // A new texture bound on unit 0, sampled nearest.
    NativeRef<WebGLTexture> boundTexture(WebGLRenderingContextBase& gl) {
        NativeRef<WebGLTexture> texture = gl.createTexture();
        gl.activeTexture(GL_TEXTURE0);
        gl.bindTexture(GL_TEXTURE_2D, texture.get());
        nearest(gl);
        return texture;
    }

    // Fills the whole canvas with the bound texture.
    void drawFullQuad(WebGLRenderingContextBase& gl) {
        Quad q = quad(gl, -1, -1, 1, 1);
        gl.drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0);
    }
    // The same without indices, as sprite batches draw.
    void drawFullQuadArrays(WebGLRenderingContextBase& gl) {
        Quad q = quad(gl, -1, -1, 1, 1);
        gl.drawArrays(GL_TRIANGLE_FAN, 0, 4);
    }

    NativeRef<WebGLProgram> program;
};

TEST_F(WebGLRenderTest, TexturedBlendedQuadLandsInTheDrawingBufferTexture) {
    NativeRef<WebGLRenderingContext> gl = prepared();
    ASSERT_TRUE(gl->ownsGLContext());
    ASSERT_TRUE(gl->drawingBufferTexture);

    // Rows bottom to top: red, green; white, yellow at half alpha.
    NativeRef<WebGLTexture> texture = boundTexture(*gl.get());
    std::vector<uint8_t> texels = {255, 0, 0, 255, 0, 255, 0, 255, 255, 255, 255, 255, 255, 255, 0, 128};
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, std::span(texels), kElementUint8);
    gl->enable(GL_BLEND);
    gl->blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Quad q = quad(*gl.get(), -0.5f, -0.5f, 0.5f, 0.5f);
    drawCallCount = 0;
    gl->drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0);
    EXPECT_EQ(drawCallCount, 1u);
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(primary()->drawn);

    const struct {
        int x, y;
        Pixel colour;
    } points[] = {
        {4, 4, kRenderBlue},        {60, 60, kRenderBlue},          {24, 24, {255, 0, 0, 255}},
        {40, 24, {0, 255, 0, 255}}, {24, 40, {255, 255, 255, 255}}, {40, 40, {128, 128, 127, 191}},
    };
    for (const auto& point : points)
        expectNear(readPixel(*gl.get(), point.x, point.y), point.colour, 2,
                   "at " + std::to_string(point.x) + "," + std::to_string(point.y));

    // The picture is in the texture itself: read from it through the primary context.
    primary()->makeCurrent();
    GLuint reader = 0;
    glGenFramebuffers(1, &reader);
    glBindFramebuffer(GL_FRAMEBUFFER, reader);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl->drawingBufferTexture->name, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    uint8_t rgba[4] = {};
    glReadPixels(40, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    expectNear({rgba[0], rgba[1], rgba[2], rgba[3]}, {0, 255, 0, 255}, 2, "through the primary context");
    glBindFramebuffer(GL_FRAMEBUFFER, primary()->state()->framebuffer);
    glDeleteFramebuffers(1, &reader);
}

TEST_F(WebGLRenderTest, FlipYReversesTheUploadButNotTheCallersRows) {
    NativeRef<WebGLRenderingContext> gl = prepared();
    NativeRef<WebGLTexture> texture = boundTexture(*gl.get());
    const std::vector<uint8_t> red = {255, 0, 0, 255}, green = {0, 255, 0, 255};

    // Rows of 3 RGB pixels (9 bytes, unpadded at the page's alignment of 1), bottom row red.
    std::vector<uint8_t> rows;
    for (const auto* colour : {&red, &red, &red, &green, &green, &green})
        rows.insert(rows.end(), colour->begin(), colour->begin() + 3);
    gl->pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->pixelStorei(WebGLRenderingContextBase::kUnpackFlipY, 1);
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGB, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, std::span(rows), kElementUint8);
    EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.begin() + 3),
              std::vector<uint8_t>(red.begin(), red.begin() + 3));
    drawFullQuad(*gl.get());
    expectNear(readPixel(*gl.get(), 32, 8), {0, 255, 0, 255}, 1, "bottom after flip");
    expectNear(readPixel(*gl.get(), 32, 56), {255, 0, 0, 255}, 1, "top after flip");

    // Off again: the rows go up as the caller has them.
    gl->pixelStorei(WebGLRenderingContextBase::kUnpackFlipY, 0);
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGB, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, std::span(rows), kElementUint8);
    drawFullQuad(*gl.get());
    expectNear(readPixel(*gl.get(), 32, 8), {255, 0, 0, 255}, 1, "bottom without flip");
    gl->pixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

TEST_F(WebGLRenderTest, PremultiplyAlphaChangesOnlyFourComponentBytes) {
    NativeRef<WebGLRenderingContext> gl = prepared();
    NativeRef<WebGLTexture> texture = boundTexture(*gl.get());
    gl->pixelStorei(WebGLRenderingContextBase::kUnpackPremultiplyAlpha, 1);

    std::vector<uint8_t> rgba = {200, 100, 50, 127};
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, std::span(rgba), kElementUint8);
    EXPECT_EQ(rgba, (std::vector<uint8_t>{200, 100, 50, 127}));
    drawFullQuad(*gl.get());
    expectNear(readPixel(*gl.get(), 32, 32), {100, 50, 25, 127}, 1, "premultiplied RGBA");

    std::vector<uint8_t> rgb = {200, 100, 50};
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, std::span(rgb), kElementUint8);
    EXPECT_EQ(rgb, (std::vector<uint8_t>{200, 100, 50}));
    drawFullQuad(*gl.get());
    expectNear(readPixel(*gl.get(), 32, 32), {200, 100, 50, 255}, 1, "RGB unchanged");
}

TEST_F(WebGLRenderTest, AnAttributeKeepsReadingItsBufferAfterTheScriptLetsGo) {
    NativeRef<WebGLRenderingContext> gl = prepared();
    NativeRef<WebGLTexture> texture = boundTexture(*gl.get());
    std::vector<uint8_t> red = {255, 0, 0, 255};
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, std::span(red), kElementUint8);
    {
        Quad q = quad(*gl.get(), -1, -1, 1, 1);
        NativeRef<WebGLBuffer> other = gl->createBuffer();
        gl->bindBuffer(GL_ARRAY_BUFFER, other.get());
    }
    // Only the attributes read the vertex buffer now: deleting it would leave GL a client pointer.
    gl->drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0);
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_NO_ERROR));
    expectNear(readPixel(*gl.get(), 32, 32), {255, 0, 0, 255}, 0, "drawn from the held buffer");
}

class WebGLImageRenderTest : public WebGLRenderTest {
protected:
    void SetUp() override {
        WebGLRenderTest::SetUp();
        engine->tasks = std::make_unique<AsyncTaskSystem>(engine.get());
        ASSERT_TRUE(engine->tasks->start());
        engine->imageSystem = makeSystem<ImageSystem>();
    }

    // A 4 × 4 picture (top half red, bottom half green, as a file shows it) loaded from a file
    // through the asynchronous loader.
    NativeRef<Image> loadedImage() {
        const uint8_t colours[4][4] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}};
        const std::string path = (folder.path() / "halves.png").string();
        imagetest::writeFile(path, imagetest::writePng(imagetest::quadrants(4, 4, 4, colours), 4, 4, 4));
        NativeRef<Image> image = makeScriptObject<Image>();
        image->loadByPath(path);
        EXPECT_TRUE(testing::pumpUntil(*engine->tasks, [&] { return image->complete(); }));
        return image;
    }

    testing::TempFolder folder{"image"};
};

TEST_F(WebGLImageRenderTest, ImagesGoThroughTheRegistryWithTheUnpackFlags) {
    NativeRef<WebGLRenderingContext> gl = prepared();
    NativeRef<Image> image = loadedImage();
    NativeRef<WebGLTexture> texture = boundTexture(*gl.get());

    // Without a flip the file's first (top) row lands at v = 0, the bottom of the canvas.
    gl->texImage2DWithImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, image.get());
    EXPECT_EQ(texture->width, 4);
    EXPECT_EQ(texture->sourcePath, image->getSourcePath());
    EXPECT_TRUE(texture->droppable);
    drawFullQuad(*gl.get());
    expectNear(readPixel(*gl.get(), 32, 8), {255, 0, 0, 255}, 1, "bottom without flip");

    gl->pixelStorei(WebGLRenderingContextBase::kUnpackFlipY, 1);
    gl->texImage2DWithImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, image.get());
    EXPECT_TRUE(texture->flipY);
    drawFullQuad(*gl.get());
    expectNear(readPixel(*gl.get(), 32, 8), {0, 255, 0, 255}, 1, "bottom with flip");
    expectNear(readPixel(*gl.get(), 32, 56), {255, 0, 0, 255}, 1, "top with flip");

    // A sub-image at the decoded size, into a larger texture.
    gl->pixelStorei(WebGLRenderingContextBase::kUnpackFlipY, 0);
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, {}, kElementUint8);
    const std::vector<uint8_t> white(8 * 4 * 4, 255);
    gl->texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 8, 4, GL_RGBA, GL_UNSIGNED_BYTE, std::span(white), kElementUint8);
    gl->texSubImage2DWithImage(GL_TEXTURE_2D, 0, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.get());
    drawFullQuad(*gl.get());
    expectNear(readPixel(*gl.get(), 16, 8), {255, 255, 255, 255}, 1, "left half untouched");
    expectNear(readPixel(*gl.get(), 48, 8), {255, 0, 0, 255}, 1, "right half from the image");
}

// Under memory pressure the registry keeps what is drawn, whichever draw call drew it, and a
// dropped picture drawn again is back by the next frame, not at the next memory warning.
TEST_F(WebGLImageRenderTest, ASpriteDrawnWithDrawArraysKeepsItsPictureUnderMemoryPressure) {
    NativeRef<WebGLRenderingContext> gl = prepared();
    NativeRef<Image> image = loadedImage();
    NativeRef<WebGLTexture> sprite = boundTexture(*gl.get());
    gl->texImage2DWithImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, image.get());
    NativeRef<WebGLTexture> idle = boundTexture(*gl.get());
    gl->texImage2DWithImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, image.get());
    gl->bindTexture(GL_TEXTURE_2D, sprite.get());
    drawFullQuadArrays(*gl.get());

    ImageCache& cache = *engine->imageCache;
    cache.setLowMemory(true);  // the frame that hears of the warning
    EXPECT_FALSE(sprite->placeholder);
    EXPECT_TRUE(idle->placeholder);
    drawFullQuadArrays(*gl.get());
    expectNear(readPixel(*gl.get(), 32, 8), {255, 0, 0, 255}, 1, "the drawn sprite");

    // The texture nobody drew is drawn now: the next frame brings its picture back.
    gl->bindTexture(GL_TEXTURE_2D, idle.get());
    drawFullQuadArrays(*gl.get());
    cache.setLowMemory(true);  // the next frame, memory still low
    EXPECT_FALSE(idle->placeholder);
    drawFullQuadArrays(*gl.get());
    expectNear(readPixel(*gl.get(), 32, 8), {255, 0, 0, 255}, 1, "the sprite drawn again");
}

// One-channel and grey+alpha uploads take the picture's alpha and red, as a browser's, not a grey
// mixed from its colours: an alpha mask shipped as RGBA must stay transparent where the picture is.
TEST_F(WebGLImageRenderTest, AlphaAndLuminanceUploadsTakeThePicturesAlphaAndRed) {
    NativeRef<WebGLRenderingContext> gl = prepared();
    // Top half (200, 40, 10, 128), bottom half (30, 90, 250, 0), as the file shows it.
    const uint8_t colours[4][4] = {{200, 40, 10, 128}, {200, 40, 10, 128}, {30, 90, 250, 0}, {30, 90, 250, 0}};
    const std::string path = (folder.path() / "mask.png").string();
    imagetest::writeFile(path, imagetest::writePng(imagetest::quadrants(4, 4, 4, colours), 4, 4, 4));
    NativeRef<Image> image = makeScriptObject<Image>();
    image->loadByPath(path);
    ASSERT_TRUE(testing::pumpUntil(*engine->tasks, [&] { return image->complete(); }));
    NativeRef<WebGLTexture> texture = boundTexture(*gl.get());

    struct Case {
        GLenum format;
        Pixel top;     // the file's first row, drawn at the canvas's bottom
        Pixel bottom;
    };
    const Case cases[] = {
        {GL_ALPHA, {0, 0, 0, 128}, {0, 0, 0, 0}},
        {GL_LUMINANCE, {200, 200, 200, 255}, {30, 30, 30, 255}},
        {GL_LUMINANCE_ALPHA, {200, 200, 200, 128}, {30, 30, 30, 0}},
    };
    for (const Case& c : cases) {
        const std::string name = "format " + std::to_string(c.format);
        gl->texImage2DWithImage(GL_TEXTURE_2D, 0, c.format, c.format, GL_UNSIGNED_BYTE, image.get());
        gl->clearColor(0, 0, 1, 1);
        gl->clear(GL_COLOR_BUFFER_BIT);
        drawFullQuad(*gl.get());
        expectNear(readPixel(*gl.get(), 32, 8), c.top, 1, name + " texImage2D, file's top");
        expectNear(readPixel(*gl.get(), 32, 56), c.bottom, 1, name + " texImage2D, file's bottom");

        // The same picture over a texture of that format, through texSubImage2D.
        const std::vector<uint8_t> zeros(4 * 4 * 2, 0);
        gl->texImage2D(GL_TEXTURE_2D, 0, c.format, 4, 4, 0, c.format, GL_UNSIGNED_BYTE, std::span(zeros),
                       kElementUint8);
        gl->texSubImage2DWithImage(GL_TEXTURE_2D, 0, 0, 0, c.format, GL_UNSIGNED_BYTE, image.get());
        gl->clear(GL_COLOR_BUFFER_BIT);
        drawFullQuad(*gl.get());
        expectNear(readPixel(*gl.get(), 32, 8), c.top, 1, name + " texSubImage2D, file's top");
        expectNear(readPixel(*gl.get(), 32, 56), c.bottom, 1, name + " texSubImage2D, file's bottom");
    }
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(WebGLImageRenderTest, AnUnfinishedImageGivesOneZeroPixelAndMismatchesAreRefused) {
    NativeRef<WebGLRenderingContext> gl = prepared();
    NativeRef<WebGLTexture> texture = boundTexture(*gl.get());
    testing::LogCapture log(LOG_DEBUG);

    NativeRef<Image> pending = makeScriptObject<Image>();
    webgltest::startCallLog();
    gl->texImage2DWithImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGB, GL_UNSIGNED_BYTE, pending.get());
    gl->texImage2DWithImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(webgltest::stopCallLog(),
              (std::vector<std::string>{
                  gltest::glCall("glTexImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, 1}),
                  gltest::glCall("glTexImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, 1})}));
    EXPECT_TRUE(log.empty());
    drawFullQuad(*gl.get());
    expectNear(readPixel(*gl.get(), 32, 32), {0, 0, 0, 0}, 0, "zero pixel");

    NativeRef<Image> image = loadedImage();
    log.clear();
    webgltest::startCallLog();
    gl->texImage2DWithImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGB, GL_UNSIGNED_BYTE, image.get());
    gl->texImage2DWithImage(GL_TEXTURE_2D, 0, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_4_4_4_4, image.get());
    EXPECT_TRUE(webgltest::stopCallLog().empty());
    EXPECT_TRUE(log.has("ERROR", "texImage2D: format must be the same as internalformat"));
    EXPECT_TRUE(log.has("ERROR", "texImage2D: type must be matched with format"));
}

// FLOAT pixels are refused until the page asks for OES_texture_float, leaving the texture as it was:
// pixel data with INVALID_ENUM, an image with the type error.
TEST_F(WebGLImageRenderTest, FloatUploadsWaitForTheFloatExtension) {
    NativeRef<WebGLRenderingContext> gl = prepared();
    NativeRef<Image> image = loadedImage();
    NativeRef<WebGLTexture> texture = boundTexture(*gl.get());
    const std::vector<uint8_t> grey(4, 5);
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, std::span(grey), kElementUint8);
    const float halves[4] = {1, 0.5f, 0.25f, 1};
    const auto floatBytes = std::as_bytes(std::span(halves));
    const std::span pixels(reinterpret_cast<const uint8_t*>(floatBytes.data()), floatBytes.size());
    testing::LogCapture log(LOG_DEBUG);

    webgltest::startCallLog();
    gl->texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, pixels, kElementFloat32);
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_INVALID_ENUM));
    gl->texImage2DWithImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_FLOAT, image.get());
    EXPECT_TRUE(log.has("ERROR", "texImage2D: type must be matched with format"));
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_FLOAT, pixels, kElementFloat32);
    EXPECT_TRUE(webgltest::stopCallLog().empty());
    while (gl->getError() != GL_NO_ERROR) {
    }
    drawFullQuad(*gl.get());
    expectNear(readPixel(*gl.get(), 32, 32), {5, 5, 5, 5}, 0, "texture as it was");

    ASSERT_NE(gl->getExtension("OES_texture_float").object(), nullptr);
    webgltest::startCallLog();
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_FLOAT, pixels, kElementFloat32);
    gl->texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, pixels, kElementFloat32);
    EXPECT_EQ(webgltest::stopCallLog(),
              (std::vector<std::string>{
                  gltest::glCall("glGetIntegerv", {GL_UNPACK_ALIGNMENT}),
                  gltest::glCall("glTexImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_FLOAT, 1}),
                  gltest::glCall("glGetIntegerv", {GL_UNPACK_ALIGNMENT}),
                  gltest::glCall("glTexSubImage2D", {GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, 1})}));
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace larch
