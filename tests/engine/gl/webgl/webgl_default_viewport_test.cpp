// A new WebGL context's viewport and scissor box cover its drawing buffer, as in a browser, and
// stay at that first size when the canvas is resized later: drawn and read back in pixels.
#include "engine/core/stage_metrics.h"
#include "engine/gl/webgl/webgl_context.h"
#include "tests/engine/gl/webgl/webgl_test_support.h"

#include <array>
#include <cstring>
#include <string>

namespace larch {
namespace {

using webgltest::Pixel;

constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};

class WebGLDefaultViewportTest : public webgltest::WebGLTest {
protected:
    // A program filling what it draws in red, and a quad over the whole clip space.
    void prepare(WebGLRenderingContextBase& gl) {
        NativeRef<WebGLShader> vs = gl.createShader(GL_VERTEX_SHADER);
        gl.shaderSource(vs.get(), "attribute vec2 position; void main() { gl_Position = vec4(position, 0.0, 1.0); }");
        gl.compileShader(vs.get());
        NativeRef<WebGLShader> fs = gl.createShader(GL_FRAGMENT_SHADER);
        gl.shaderSource(fs.get(), "precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }");
        gl.compileShader(fs.get());
        program = gl.createProgram();
        gl.attachShader(program.get(), vs.get());
        gl.attachShader(program.get(), fs.get());
        gl.bindAttribLocation(program.get(), 0, "position");
        gl.linkProgram(program.get());
        ASSERT_TRUE(gl.getProgramParameter(program.get(), GL_LINK_STATUS).boolean());
        gl.useProgram(program.get());
        quadBuffers = quad(gl, -1, -1, 1, 1);
    }

    // Clears to blue and draws the red quad with the scissor test on.
    static void drawFrame(WebGLRenderingContextBase& gl) {
        gl.disable(GL_SCISSOR_TEST);
        gl.clearColor(0, 0, 1, 1);
        gl.clear(GL_COLOR_BUFFER_BIT);
        gl.enable(GL_SCISSOR_TEST);
        gl.drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0);
    }

    static std::array<GLint, 4> glBox(WebGLRenderingContextBase& gl, GLenum which) {
        gl.makeContextCurrent();
        std::array<GLint, 4> box{};
        glGetIntegerv(which, box.data());
        return box;
    }

    NativeRef<WebGLProgram> program;
    Quad quadBuffers;
};

TEST_F(WebGLDefaultViewportTest, ANewContextDrawsOverItsWholeDrawingBufferWithoutAViewportCall) {
    engine->mode = 1;
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(false);
    gl->setCanvasWidth(16);
    gl->setCanvasHeight(8);
    prepare(*gl.get());
    drawFrame(*gl.get());
    for (const auto& [x, y] : {std::pair{0, 0}, {15, 0}, {0, 7}, {15, 7}, {8, 4}})
        expectNear(readPixel(*gl.get(), x, y), kRed, 1, "at " + std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(glBox(*gl.get(), GL_SCISSOR_BOX), (std::array<GLint, 4>{0, 0, 16, 8}));

    // A resize before the game set its own boxes: they stay, and the draw covers the first area only.
    gl->setCanvasWidth(40);
    gl->setCanvasHeight(24);
    drawFrame(*gl.get());
    expectNear(readPixel(*gl.get(), 15, 7), kRed, 1, "inside the first size");
    expectNear(readPixel(*gl.get(), 39, 23), kBlue, 1, "beyond the first size");
    EXPECT_EQ(glBox(*gl.get(), GL_VIEWPORT), (std::array<GLint, 4>{0, 0, 16, 8}));
    EXPECT_EQ(glBox(*gl.get(), GL_SCISSOR_BOX), (std::array<GLint, 4>{0, 0, 16, 8}));
}

// The page resizes its canvas right after getContext, before any GL call: the boxes keep the size the
// context was made with, on the screen canvas and on one drawn offscreen.
TEST_F(WebGLDefaultViewportTest, AResizeBeforeTheFirstCallKeepsTheFirstSize) {
    StageMetrics::setScreen(20, 10, 2);
    StageMetrics::setCanvasWidth(20);
    StageMetrics::setCanvasHeight(10);
    for (const bool screen : {true, false}) {
        SCOPED_TRACE(screen ? "screen canvas" : "offscreen canvas");
        NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(screen);
        gl->setCanvasWidth(20);
        gl->setCanvasHeight(10);
        gl->setCanvasWidth(40);
        const ScriptValue box = gl->getParameter(GL_VIEWPORT);
        std::array<GLint, 4> answered{-9, -9, -9, -9};
        if (box.length() == 4) std::memcpy(answered.data(), box.bytes(), sizeof answered);
        EXPECT_EQ(answered, (std::array<GLint, 4>{0, 0, 20, 10}));
        EXPECT_EQ(gl->drawingBufferWidth(), 40);
        EXPECT_EQ(glBox(*gl.get(), GL_SCISSOR_BOX), (std::array<GLint, 4>{0, 0, 20, 10}));
    }
}

TEST_F(WebGLDefaultViewportTest, TheGamesOwnViewportAndScissorOutliveAResize) {
    engine->mode = 1;
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(false);
    gl->setCanvasWidth(16);
    gl->setCanvasHeight(16);
    prepare(*gl.get());
    gl->viewport(0, 0, 8, 8);
    gl->setCanvasWidth(32);
    gl->setCanvasHeight(32);
    drawFrame(*gl.get());
    expectNear(readPixel(*gl.get(), 2, 2), kRed, 1, "inside the game's viewport");
    expectNear(readPixel(*gl.get(), 12, 12), kBlue, 1, "outside the game's viewport");
    // The scissor box stays at the first size too: the game set only the viewport.
    EXPECT_EQ(glBox(*gl.get(), GL_SCISSOR_BOX), (std::array<GLint, 4>{0, 0, 16, 16}));

    gl->scissor(0, 0, 4, 4);
    gl->setCanvasWidth(20);
    drawFrame(*gl.get());
    expectNear(readPixel(*gl.get(), 1, 1), kRed, 1, "inside the game's scissor box");
    expectNear(readPixel(*gl.get(), 6, 6), kBlue, 1, "outside the game's scissor box");
    EXPECT_EQ(glBox(*gl.get(), GL_VIEWPORT), (std::array<GLint, 4>{0, 0, 8, 8}));
}

TEST_F(WebGLDefaultViewportTest, TheScreenContextsBoxesAreItsCanvasWhateverTheScreenScale) {
    // Window 200 x 300 at ratio 2 with the canvas at (5, 0): shown at scale 2, offset (10, 0).
    StageMetrics::setScreen(200, 300, 2);
    StageMetrics::setCanvasWidth(200);
    StageMetrics::setCanvasHeight(300);
    StageMetrics::setCanvasStyleLeft(5);
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(true);
    gl->setCanvasWidth(200);
    gl->setCanvasHeight(300);
    ASSERT_EQ(primary()->owner, gl.get());
    const std::array<GLint, 4> canvas{0, 0, 200, 300};
    EXPECT_EQ(glBox(*gl.get(), GL_VIEWPORT), canvas);
    EXPECT_EQ(glBox(*gl.get(), GL_SCISSOR_BOX), canvas);
}

// A box with a negative size is refused with INVALID_VALUE and changes nothing: neither the box in force
// nor the one applied again when the canvas is resized.
TEST_F(WebGLDefaultViewportTest, ARefusedViewportOrScissorBoxLeavesTheOneInForce) {
    engine->mode = 1;
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(false);
    gl->setCanvasWidth(16);
    gl->setCanvasHeight(16);
    gl->viewport(1, 2, 3, 4);
    gl->scissor(2, 3, 4, 5);
    const std::array<GLint, 4> view{1, 2, 3, 4};
    const std::array<GLint, 4> scissor{2, 3, 4, 5};
    // What a page reads back: getParameter's answer.
    const auto answered = [&gl](GLenum which) {
        const ScriptValue box = gl->getParameter(which);
        std::array<GLint, 4> values{-9, -9, -9, -9};
        if (box.length() == 4) std::memcpy(values.data(), box.bytes(), sizeof values);
        return values;
    };
    for (const auto& [width, height] : {std::pair{2, -1}, {-1, 2}, {-1, -1}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        gl->viewport(0, 0, width, height);
        EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_INVALID_VALUE));
        gl->scissor(0, 0, width, height);
        EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_INVALID_VALUE));
        EXPECT_EQ(answered(GL_VIEWPORT), view);
        EXPECT_EQ(answered(GL_SCISSOR_BOX), scissor);
    }
    gl->setCanvasWidth(20);
    EXPECT_EQ(gl->viewportRect, view);
    EXPECT_EQ(gl->scissorRect, scissor);
    EXPECT_EQ(answered(GL_VIEWPORT), view);
    EXPECT_EQ(answered(GL_SCISSOR_BOX), scissor);
}

}  // namespace
}  // namespace larch
