// The drawing buffer: its blit state in the GL state record, the canvas texture on the screen at
// the canvas's place and size, one counted draw call per blit, shader failures, replacement.
#include "engine/gl/drawing_buffer.h"

#include "tests/engine/gl/gl_screen_fixture.h"
#include "tests/engine/gl/gl_state_check.h"
#include "tests/engine/gl/webgl/webgl_call_log.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace larch::gltest {
namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kNone{0, 0, 0, 0};

class DrawingBufferTest : public GLScreenTest {
protected:
    // The canvas: the window's size in points, drawn 1:1 unless a case says otherwise.
    void setCanvas(int width, int height) {
        StageMetrics::setCanvasWidth(width);
        StageMetrics::setCanvasHeight(height);
    }

    // A 2 x 2 canvas texture: first row red, green; second row blue, white; sampled nearest.
    GLuint makeCanvasTexture() {
        const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        const GLuint name = GLState::genTexture();
        GLState::bindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return name;
    }

    // A frame in which the owner drew: the GL context's frame end blits.
    void drawnFrame() {
        gl->owner = &owner;
        gl->drawn = true;
        gl->presentFrame();
    }

    static std::array<GLint, 4> glViewport() {
        std::array<GLint, 4> box{};
        glGetIntegerv(GL_VIEWPORT, box.data());
        return box;
    }

    GLContextOwner owner;
};

TEST_F(DrawingBufferTest, ConstructionLeavesTheBlitStateInTheRecordAndInGL) {
    makeScreen(16, 8);
    setCanvas(16, 8);
    GLState::enable(GL_BLEND);
    GLState::enable(GL_SCISSOR_TEST);
    GLState::clearColor(1, 1, 1, 1);
    const GLuint offscreen = GLState::genFramebuffer();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, offscreen);

    DrawingBuffer buffer(gl.get());
    ASSERT_NE(buffer.program.name(), 0u);
    ASSERT_NE(buffer.vertexBuffer, 0u);
    EXPECT_EQ(buffer.context, gl.get());
    EXPECT_EQ(buffer.texture, 0u);

    const GLState& record = *gl->state();
    EXPECT_EQ(GLState::current, &record);
    auto capability = [&record](GLenum cap) { return record.capabilities[GLState::capabilityIndex(cap)]; };
    EXPECT_EQ(capability(GL_BLEND), 0);
    EXPECT_EQ(capability(GL_CULL_FACE), 1);
    EXPECT_EQ(record.cullFaceMode, static_cast<GLenum>(GL_BACK));
    EXPECT_EQ(capability(GL_DEPTH_TEST), 0);
    EXPECT_EQ(capability(GL_SCISSOR_TEST), 0);
    EXPECT_EQ(capability(GL_STENCIL_TEST), 0);
    EXPECT_EQ(record.clearColorValue, (std::array<GLfloat, 4>{0, 0, 0, 0}));
    EXPECT_EQ(record.framebuffer, gl->getDefaultFramebuffer());
    EXPECT_EQ(record.viewportBox, (std::array<GLint, 4>{0, 0, 16, 8}));
    EXPECT_EQ(record.program, buffer.program.name());
    EXPECT_EQ(record.arrayBuffer, buffer.vertexBuffer);
    for (GLint location : {buffer.positionLocation, buffer.coordLocation}) {
        ASSERT_GE(location, 0);
        const GLVertexAttrib& attrib = record.vertexAttribs[static_cast<size_t>(location)];
        EXPECT_EQ(attrib.enabled, 1);
        EXPECT_EQ(attrib.size, 2);
        EXPECT_EQ(attrib.stride, 16);
    }
    EXPECT_EQ(record.vertexAttribs[static_cast<size_t>(buffer.positionLocation)].pointer, nullptr);
    EXPECT_EQ(record.vertexAttribs[static_cast<size_t>(buffer.coordLocation)].pointer,
              reinterpret_cast<const void*>(8));

    // GL agrees with the record.
    GLint value = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
    EXPECT_EQ(static_cast<GLuint>(value), gl->getDefaultFramebuffer());
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(static_cast<GLuint>(value), buffer.program.name());
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteFramebuffers(1, &offscreen);
}

TEST_F(DrawingBufferTest, BlitShowsTheCanvasWithItsFirstRowAtTheBottom) {
    makeScreen(8, 8);
    setCanvas(8, 8);
    const GLuint canvas = makeCanvasTexture();
    gl->createDrawingBuffer(canvas);
    ASSERT_TRUE(gl->drawingBuffer);
    EXPECT_EQ(gl->drawingBuffer->texture, canvas);
    EXPECT_EQ(gl->state()->texture, canvas);
    EXPECT_EQ(gl->state()->activeUnit, 0);
    fillScreen(1, 1, 0, 1);

    // A game left another unit active and something else bound: the canvas is still what shows.
    GLState::activeTexture(GL_TEXTURE3);
    GLState::bindTexture(GL_TEXTURE_2D, 0);
    drawnFrame();

    EXPECT_EQ(pixel(1, 1), kRed);
    EXPECT_EQ(pixel(6, 1), kGreen);
    EXPECT_EQ(pixel(1, 6), kBlue);
    EXPECT_EQ(pixel(6, 6), kWhite);
    EXPECT_EQ(gl->state()->viewportBox, (std::array<GLint, 4>{0, 0, 8, 8}));
    EXPECT_EQ(gl->state()->framebuffer, gl->getDefaultFramebuffer());
    EXPECT_EQ(gl->state()->activeUnit, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteTextures(1, &canvas);
}

struct BlitPlacement {
    const char* name;
    int windowWidth, windowHeight;
    float ratio;
    int canvasWidth, canvasHeight;
    int styleLeft, styleWidth, styleHeight;
    float translateX;
    std::array<GLint, 4> viewport;
};

// The canvas lands at its origin in backing pixels (truncated) with its size mapped by the scale.
TEST_F(DrawingBufferTest, BlitPlacesTheCanvasAtItsOriginAndScale) {
    const BlitPlacement cases[] = {
        {"one to one", 32, 16, 1.0f, 32, 16, 0, 32, 16, 0.0f, {0, 0, 32, 16}},
        // A canvas shorter than the screen sits at its top, as a page shows it; GL counts rows
        // from the bottom.
        {"origin 12.7 truncated", 32, 16, 1.0f, 8, 8, 0, 8, 8, 12.7f, {12, 8, 8, 8}},
        {"retina, styled half size", 16, 8, 2.0f, 8, 4, 4, 8, 4, 0.0f, {8, 8, 16, 8}},
    };
    for (const BlitPlacement& c : cases) {
        SCOPED_TRACE(c.name);
        makeScreen(c.windowWidth, c.windowHeight, c.ratio);
        setCanvas(c.canvasWidth, c.canvasHeight);
        StageMetrics::setCanvasStyleLeft(c.styleLeft);
        StageMetrics::setCanvasStyleWidth(c.styleWidth);
        StageMetrics::setCanvasStyleHeight(c.styleHeight);
        if (c.translateX != 0.0f) StageMetrics::setCanvasStyleTransform(1, 0, 0, 1, c.translateX, 0);
        const GLuint canvas = makeCanvasTexture();
        gl->createDrawingBuffer(canvas);
        fillScreen(1, 1, 0, 1);
        drawnFrame();

        EXPECT_EQ(gl->state()->viewportBox, c.viewport);
        EXPECT_EQ(glViewport(), c.viewport);
        const auto [x, y, width, height] = c.viewport;
        EXPECT_EQ(pixel(x, y), kRed);
        EXPECT_EQ(pixel(x + width - 1, y), kGreen);
        EXPECT_EQ(pixel(x, y + height - 1), kBlue);
        EXPECT_EQ(pixel(x + width - 1, y + height - 1), kWhite);
        // The rest of the screen is cleared with the clear colour of the blit state.
        if (x > 0) {
            EXPECT_EQ(pixel(x - 1, y), kNone);
        }
        if (x + width < StageMetrics::getBackingWidth()) {
            EXPECT_EQ(pixel(x + width, y), kNone);
        }
        glDeleteTextures(1, &canvas);
        gl.reset();
        StageMetrics::reset(nullptr);
    }
}

struct TurnedBlit {
    const char* name;
    bool rowsTopDown;
    std::array<float, 4> linear;  // a, b, c, d in CSS's order
    // The box's quarters on the screen: top left, top right, bottom left, bottom right.
    std::array<Rgba, 4> quarters;
};

// A page's turn about the box's centre: the canvas turned over the whole backing, as a browser
// shows it, the screen outside it cleared, then the plain blit again once the turn is gone. The
// canvas as shown unturned: blue, white over red, green (a drawing buffer's rows bottom up), or
// red, green over blue, white (rows top down).
TEST_F(DrawingBufferTest, ATurnedCanvasIsDrawnTurnedAboutItsCentre) {
    const TurnedBlit cases[] = {
        {"rotate(90deg)", false, {0, 1, -1, 0}, {kRed, kBlue, kGreen, kWhite}},
        {"rotate(-90deg)", false, {0, -1, 1, 0}, {kWhite, kGreen, kBlue, kRed}},
        {"rotate(90deg), rows top down", true, {0, 1, -1, 0}, {kBlue, kRed, kWhite, kGreen}},
        // scaleX(-1) rotate(90deg) turns the quad over: it must still face front.
        {"mirrored across the diagonal", false, {0, 1, 1, 0}, {kBlue, kRed, kWhite, kGreen}},
    };
    for (const TurnedBlit& c : cases) {
        SCOPED_TRACE(c.name);
        makeScreen(8, 8);
        setCanvas(2, 2);
        StageMetrics::setCanvasCssLeft(2);
        StageMetrics::setCanvasCssTop(2);
        StageMetrics::setCanvasCssWidth(4);
        StageMetrics::setCanvasCssHeight(4);
        StageMetrics::setCanvasTransformOrigin(0, 0.5, 0, 0.5);
        const auto [a, b, cc, d] = c.linear;
        StageMetrics::setCanvasCssTransform(a, b, cc, d, 0, 0, 0, 0, 0, 0);
        const GLuint canvas = makeCanvasTexture();
        gl->createDrawingBuffer(canvas, c.rowsTopDown);
        fillScreen(1, 1, 0, 1);
        drawnFrame();

        EXPECT_EQ(gl->state()->viewportBox, (std::array<GLint, 4>{0, 0, 8, 8}));
        EXPECT_EQ(glViewport(), gl->state()->viewportBox);
        // GL's rows count up: the box spans rows and columns 2 to 5.
        EXPECT_EQ(pixel(3, 5), c.quarters[0]);
        EXPECT_EQ(pixel(4, 5), c.quarters[1]);
        EXPECT_EQ(pixel(2, 2), c.quarters[2]);
        EXPECT_EQ(pixel(5, 2), c.quarters[3]);
        EXPECT_EQ(pixel(1, 1), kNone);
        EXPECT_EQ(pixel(6, 6), kNone);

        StageMetrics::setCanvasCssTransform(1, 0, 0, 1, 0, 0, 0, 0, 0, 0);
        drawnFrame();
        EXPECT_EQ(gl->state()->viewportBox, (std::array<GLint, 4>{2, 2, 4, 4}));
        EXPECT_EQ(pixel(2, 5), c.rowsTopDown ? kRed : kBlue);
        EXPECT_EQ(pixel(5, 2), c.rowsTopDown ? kWhite : kGreen);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glDeleteTextures(1, &canvas);
        gl.reset();
        StageMetrics::reset(nullptr);
    }
}

TEST_F(DrawingBufferTest, EachDrawnFrameCountsItsBlitAsOneDrawCall) {
    makeScreen(8, 8);
    setCanvas(8, 8);
    const GLuint canvas = makeCanvasTexture();
    gl->createDrawingBuffer(canvas);
    DrawingBuffer& buffer = *gl->drawingBuffer;

    drawCallCount = 0;
    buffer.draw();
    EXPECT_EQ(drawCallCount, 1u);

    // The game draws three times (empty draws, counted all the same), then the frame ends with the blit.
    drawCallCount = 0;
    for (int i = 0; i < 3; ++i) GLState::drawArrays(GL_TRIANGLES, 0, 0);
    drawnFrame();
    EXPECT_EQ(lastFrameDrawCalls, 4u);
    EXPECT_EQ(drawCallCount, 0u);

    // A frame that drew nothing keeps the screen, the count and the last frame's count.
    fillScreen(1, 1, 0, 1);
    GLState::drawArrays(GL_TRIANGLES, 0, 0);
    gl->drawn = false;
    gl->presentFrame();
    EXPECT_EQ(drawCallCount, 1u);
    EXPECT_EQ(lastFrameDrawCalls, 4u);
    EXPECT_EQ(pixel(1, 1), (Rgba{255, 255, 0, 255}));

    drawnFrame();
    EXPECT_EQ(lastFrameDrawCalls, 2u);
    EXPECT_EQ(pixel(1, 1), kRed);
    glDeleteTextures(1, &canvas);
}

TEST_F(DrawingBufferTest, ShaderThatFailsToCompileIsLoggedShortAndDeleted) {
    makeScreen(8, 8);
    std::string source = "void main() {";
    for (int i = 0; i < 40; ++i) source += " undeclared" + std::to_string(i) + " = 1.0;";
    source += " }";
    EXPECT_EQ(DrawingBuffer::createShader(GL_FRAGMENT_SHADER, source.c_str()), 0u);

    const std::string prefix = "WARNING|DrawingBuffer::createShader fail: ";
    const std::string* line = nullptr;
    for (const std::string& entry : logLines)
        if (entry.rfind(prefix, 0) == 0) line = &entry;
    ASSERT_NE(line, nullptr);
    const size_t logLength = line->size() - prefix.size();
    EXPECT_GT(logLength, 20u);
    EXPECT_LE(logLength, 200u);
    // The screen's share group had no shader before: the one made for the attempt is gone too.
    for (GLuint name = 1; name < 64; ++name) EXPECT_FALSE(glIsShader(name)) << name;
}

TEST_F(DrawingBufferTest, NewScreenCanvasReplacesTheDrawingBufferAndReleasesItsNames) {
    makeScreen(8, 8);
    setCanvas(8, 8);
    const GLuint first = makeCanvasTexture();
    gl->createDrawingBuffer(first);
    ASSERT_TRUE(glIsProgram(gl->drawingBuffer->program.name()));

    const uint8_t texel[] = {0, 0, 255, 255};
    const GLuint second = GLState::genTexture();
    GLState::bindTexture(GL_TEXTURE_2D, second);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->createDrawingBuffer(second);
    // Only the new drawing buffer's program, shaders and vertex buffer are left in the share group.
    const DrawingBuffer& now = *gl->drawingBuffer;
    EXPECT_EQ(now.texture, second);
    for (GLuint name = 1; name < 64; ++name) {
        EXPECT_EQ(glIsProgram(name), name == now.program.name()) << name;
        EXPECT_EQ(glIsShader(name), name == now.program.vertexShader() || name == now.program.fragmentShader()) << name;
        EXPECT_EQ(glIsBuffer(name), name == now.vertexBuffer) << name;
    }

    drawnFrame();
    EXPECT_EQ(pixel(3, 3), kBlue);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteTextures(1, &first);
    glDeleteTextures(1, &second);
}

struct OversizedBuffer {
    const char* name;
    int64_t width, height;
};

// Sizes come from scripts: anything GL cannot hold is refused before a GL call, and the size
// already given stays, in the context and in GL.
TEST_F(DrawingBufferTest, OversizedDrawingBufferIsRefusedBeforeGLAndKeepsItsSize) {
    makeScreen(8, 8);
    GLContext offscreen(gl.get());
    offscreen.makeCurrent();
    ASSERT_TRUE(offscreen.setSize(64, 32));
    ASSERT_TRUE(offscreen.attachStencilBuffer(64, 32));

    const DrawingBufferLimits& limits = offscreen.drawingBufferLimits;
    GLint textureSize = 0;
    GLint renderbufferSize = 0;
    std::array<GLint, 2> viewportDims{};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSize);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSize);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewportDims.data());
    EXPECT_EQ(limits.maxWidth, std::min({textureSize, renderbufferSize, viewportDims[0]}));
    EXPECT_EQ(limits.maxHeight, std::min({textureSize, renderbufferSize, viewportDims[1]}));
    ASSERT_GT(limits.maxWidth, 64);

    auto storedSize = [&offscreen] {
        std::array<GLint, 2> size{};
        glBindRenderbuffer(GL_RENDERBUFFER, offscreen.getStencilRenderbuffer());
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &size[0]);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &size[1]);
        glBindRenderbuffer(GL_RENDERBUFFER, offscreen.state()->renderbuffer);
        return size;
    };
    const OversizedBuffer cases[] = {
        {"one past the width", limits.maxWidth + 1, 32},
        {"one past the height", 64, limits.maxHeight + 1},
        {"2^25 wide", int64_t{1} << 25, 1},
        {"2^25 square", int64_t{1} << 25, int64_t{1} << 25},
        {"beyond 32 bits", int64_t{1} << 40, 32},
        {"negative width", -1, 32},
        {"most negative height", 64, INT64_MIN},
    };
    for (const OversizedBuffer& c : cases) {
        SCOPED_TRACE(c.name);
        logLines.clear();
        webgltest::startCallLog();
        EXPECT_FALSE(offscreen.setSize(c.width, c.height));
        EXPECT_FALSE(offscreen.attachStencilBuffer(c.width, c.height));
        const std::vector<std::string> calls = webgltest::stopCallLog();
        EXPECT_TRUE(calls.empty()) << ::testing::PrintToString(calls);
        EXPECT_EQ(offscreen.width, 64);
        EXPECT_EQ(offscreen.height, 32);
        EXPECT_EQ(storedSize(), (std::array<GLint, 2>{64, 32}));
        const std::string expected = "ERROR|GLContext::setSize: a drawing buffer of " + std::to_string(c.width) +
                                     " x " + std::to_string(c.height) + " is beyond this GL's";
        EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(),
                                [&expected](const std::string& line) { return line.rfind(expected, 0) == 0; }))
            << ::testing::PrintToString(logLines);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // The limit itself fits.
    EXPECT_TRUE(offscreen.setSize(limits.maxWidth, 1));
    EXPECT_TRUE(offscreen.attachStencilBuffer(limits.maxWidth, 1));
    EXPECT_EQ(storedSize(), (std::array<GLint, 2>{static_cast<GLint>(limits.maxWidth), 1}));
    EXPECT_EQ(offscreen.state()->viewportBox, (std::array<GLint, 4>{0, 0, static_cast<GLint>(limits.maxWidth), 1}));
    EXPECT_EQ(glViewport(), offscreen.state()->viewportBox);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    gl->makeCurrent();
}

// A canvas styled far beyond the screen by a script: the blit's viewport is what GL holds (GL
// clamps a larger one), so the record stays true.
TEST_F(DrawingBufferTest, BlitViewportOfAHugeCanvasStyleIsWhatGLHolds) {
    makeScreen(8, 8);
    setCanvas(8, 8);
    const GLuint canvas = makeCanvasTexture();
    gl->createDrawingBuffer(canvas);
    // Scaled 2^27 times and moved 10^12 pixels right and up.
    const auto scale = static_cast<float>(1 << 27);
    StageMetrics::setCanvasStyleTransform(scale, 0, 0, scale, 1e12f, -1e12f);
    drawnFrame();
    const std::array<GLint, 4> box = glViewport();
    EXPECT_EQ(gl->state()->viewportBox, box);
    const auto maxWidth = static_cast<GLint>(gl->drawingBufferLimits.maxViewportWidth);
    const auto maxHeight = static_cast<GLint>(gl->drawingBufferLimits.maxViewportHeight);
    EXPECT_EQ(box, (std::array<GLint, 4>{2 * maxWidth, 2 * maxHeight, maxWidth, maxHeight}));
    std::vector<std::string> differences = syncDifferences(*gl->state(), {0, false});
    // The drawing buffer sets the unpack alignment without recording it, by design.
    std::erase_if(differences, [](const std::string& line) { return line.rfind("unpack alignment", 0) == 0; });
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteTextures(1, &canvas);
}

}  // namespace
}  // namespace larch::gltest
