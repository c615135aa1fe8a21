// The drawing buffer's blit program, its one-time GL state and the per-frame blit of the screen
// canvas texture, every recorded call kept in step with the current GL state record.
#include "engine/gl/drawing_buffer.h"

#include "engine/core/logger.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace larch {
namespace {

// u_place turns the quad onto the screen for a turned canvas; it is the identity otherwise.
constexpr char kDrawingBufferVertexSource[] =
    "attribute vec4 a_position; attribute vec2 a_coord; uniform mat3 u_place; varying vec2 v_coord; void main() { "
    "gl_Position = vec4((u_place * vec3(a_position.xy, 1.0)).xy, 0.0, 1.0); v_coord = a_coord; }";
constexpr char kDrawingBufferFragmentSource[] =
    "precision mediump float; varying vec2 v_coord; uniform sampler2D texture; void main() { gl_FragColor = "
    "texture2D(texture, v_coord); }";

// x, y, u, v per vertex: a strip whose first texture row lands at the bottom of the viewport (a
// drawing buffer's, rows bottom up), then one whose first row lands at the top (rows top down),
// then both again with each row's columns mirrored. A mirrored column order turns rows about.
constexpr GLfloat kDrawingBufferQuad[64] = {
    -1, 1, 0, 1,   //
    -1, -1, 0, 0,  //
    1, 1, 1, 1,    //
    1, -1, 1, 0,   //
    -1, 1, 0, 0,   //
    -1, -1, 0, 1,  //
    1, 1, 1, 0,    //
    1, -1, 1, 1,   //
    -1, 1, 1, 1,   //
    -1, -1, 1, 0,  //
    1, 1, 0, 1,    //
    1, -1, 0, 0,   //
    -1, 1, 1, 0,   //
    -1, -1, 1, 1,  //
    1, 1, 0, 0,    //
    1, -1, 0, 1,   //
};
constexpr GLsizei kDrawingBufferStride = 4 * sizeof(GLfloat);
const void* const kDrawingBufferCoordOffset = reinterpret_cast<const void*>(2 * sizeof(GLfloat));

constexpr GLfloat kDrawingBufferIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Attribute locations bound before the link.
constexpr GLuint kDrawingBufferPositionIndex = 0;
constexpr GLuint kDrawingBufferCoordIndex = 1;

// A viewport span in backing pixels from canvas units: 64-bit, truncated, and clamped to what GL
// accepts so that the record holds what GL will report.
GLint drawingBufferSpan(double value, int64_t maximum) {
    if (!(value > 0)) return 0;
    const double clamped = std::min(value, static_cast<double>(std::max<int64_t>(maximum, 0)));
    return static_cast<GLint>(static_cast<int64_t>(clamped));
}

// A viewport origin, truncated towards zero. GL keeps the origin as a float, so a large one would
// not read back as sent; beyond twice the largest span a viewport shows nothing on screen either
// way, so the origin is held there.
GLint drawingBufferOrigin(double value, int64_t maximumSpan) {
    if (std::isnan(value)) return 0;
    const auto bound = static_cast<double>(2 * std::max<int64_t>(maximumSpan, 0));
    return static_cast<GLint>(static_cast<int64_t>(std::clamp(value, -bound, bound)));
}

// The quad's place for a turned canvas, its viewport the whole backing: the strip's positions
// (the canvas box from -1 to 1, its top row at 1) through the canvas's placement to the screen,
// as a column-major mat3. `mirrored` is set where the placement turns the quad over: the matrix
// then mirrors the positions back, so that the quad faces front, and the mirrored strip's
// coordinates put each texel where it belongs.
std::array<GLfloat, 9> drawingBufferPlace(bool& mirrored) {
    const std::array<double, 6> p = StageMetrics::getCanvasPlacement();
    const double canvasWidth = StageMetrics::getCanvasWidth();
    const double canvasHeight = StageMetrics::getCanvasHeight();
    const double backingWidth = StageMetrics::getBackingWidth();
    const double backingHeight = StageMetrics::getBackingHeight();
    auto screen = [&](double x, double y) {
        const double cx = (x + 1) / 2 * canvasWidth;
        const double cy = (1 - y) / 2 * canvasHeight;
        return std::array<double, 2>{2 * (p[0] * cx + p[2] * cy + p[4]) / backingWidth - 1,
                                     1 - 2 * (p[1] * cx + p[3] * cy + p[5]) / backingHeight};
    };
    const std::array<double, 2> origin = screen(0, 0);
    const std::array<double, 2> right = screen(1, 0);
    const std::array<double, 2> up = screen(0, 1);
    std::array<double, 2> ex = {right[0] - origin[0], right[1] - origin[1]};
    const std::array<double, 2> ey = {up[0] - origin[0], up[1] - origin[1]};
    mirrored = ex[0] * ey[1] - ex[1] * ey[0] < 0;
    if (mirrored) ex = {-ex[0], -ex[1]};
    std::array<GLfloat, 9> place{};
    const double values[9] = {ex[0], ex[1], 0, ey[0], ey[1], 0, origin[0], origin[1], 1};
    for (size_t i = 0; i < place.size(); ++i) {
        // Far off the screen is as good as beyond it, and keeps the float finite.
        place[i] = std::isfinite(values[i]) ? static_cast<GLfloat>(std::clamp(values[i], -1e6, 1e6)) : 0;
    }
    return place;
}

}  // namespace

DrawingBufferLimits DrawingBufferLimits::query() {
    GLint textureSize = 0;
    GLint renderbufferSize = 0;
    std::array<GLint, 2> viewportDims{0, 0};
    GLState::getIntegerv(GL_MAX_TEXTURE_SIZE, &textureSize);
    GLState::getIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSize);
    GLState::getIntegerv(GL_MAX_VIEWPORT_DIMS, viewportDims.data());
    DrawingBufferLimits limits;
    limits.maxViewportWidth = std::max(viewportDims[0], 0);
    limits.maxViewportHeight = std::max(viewportDims[1], 0);
    const int64_t storage = std::max(std::min(textureSize, renderbufferSize), 0);
    limits.maxWidth = std::min(storage, limits.maxViewportWidth);
    limits.maxHeight = std::min(storage, limits.maxViewportHeight);
    return limits;
}

bool DrawingBufferLimits::allows(int64_t width, int64_t height, const char* what) const {
    if (width >= 0 && height >= 0 && width <= maxWidth && height <= maxHeight) return true;
    LARCH_LOGE("%s: a drawing buffer of %lld x %lld is beyond this GL's %lld x %lld; the size stays as it was", what,
               static_cast<long long>(width), static_cast<long long>(height), static_cast<long long>(maxWidth),
               static_cast<long long>(maxHeight));
    return false;
}

DrawingBuffer::DrawingBuffer(GLContext* glContext) : context(glContext) { createProgram(); }

DrawingBuffer::~DrawingBuffer() {
    // The program goes by itself, like the buffer in the context both were made in.
    if (context) GLNameHome(*context).deleteName(GLNameKind::Buffer, vertexBuffer);
}

GLuint DrawingBuffer::createShader(GLenum type, const char* source) {
    return GLProgramBuilder::compile("DrawingBuffer", type, source, nullptr).release();
}

bool DrawingBuffer::createProgram() {
    if (!context) return false;
    context->makeCurrent();
    program = GLProgramBuilder("DrawingBuffer")
                  .vertex(kDrawingBufferVertexSource)
                  .fragment(kDrawingBufferFragmentSource)
                  .attribute(kDrawingBufferPositionIndex, "a_position")
                  .attribute(kDrawingBufferCoordIndex, "a_coord")
                  .build();
    if (!program) return false;

    if (vertexBuffer == 0) vertexBuffer = GLState::genBuffer();
    positionLocation = program.attribute("a_position");
    coordLocation = program.attribute("a_coord");
    GLState::bindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    GLState::bufferData(GL_ARRAY_BUFFER, sizeof kDrawingBufferQuad, kDrawingBufferQuad, GL_STATIC_DRAW);

    const DrawingBufferLimits& limits = context->drawingBufferLimits;
    GLState::clearColor(0, 0, 0, 0);
    GLState::enable(GL_CULL_FACE);
    GLState::cullFace(GL_BACK);
    GLState::disable(GL_DEPTH_TEST);
    GLState::disable(GL_SCISSOR_TEST);
    GLState::disable(GL_STENCIL_TEST);
    GLState::disable(GL_BLEND);
    GLState::viewport(0, 0, drawingBufferSpan(StageMetrics::getCanvasWidth(), limits.maxViewportWidth),
                      drawingBufferSpan(StageMetrics::getCanvasHeight(), limits.maxViewportHeight));
    GLState::useProgram(program.name());
    placeLocation = program.uniform("u_place");
    glUniformMatrix3fv(placeLocation, 1, GL_FALSE, kDrawingBufferIdentity);
    placed = false;
    GLState::enableVertexAttribArray(static_cast<GLuint>(positionLocation));
    GLState::enableVertexAttribArray(static_cast<GLuint>(coordLocation));
    GLState::vertexAttribPointer(static_cast<GLuint>(positionLocation), 2, GL_FLOAT, GL_FALSE, kDrawingBufferStride,
                                 nullptr);
    GLState::vertexAttribPointer(static_cast<GLuint>(coordLocation), 2, GL_FLOAT, GL_FALSE, kDrawingBufferStride,
                                 kDrawingBufferCoordOffset);

    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    context->makeCurrent();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, context->getDefaultFramebuffer());
    return true;
}

void DrawingBuffer::setTexture(GLuint name, bool rowsTopDown) {
    if (!context) return;
    context->makeCurrent();
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    texture = name;
    topDown = rowsTopDown;
    GLState::activeTexture(GL_TEXTURE0);
    GLState::bindTexture(GL_TEXTURE_2D, name);
}

void DrawingBuffer::draw() {
    if (!context) return;
    context->makeCurrent();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, context->getDefaultFramebuffer());
    // Where the canvas is shown: its origin and its size mapped to backing pixels, as a game's own
    // drawing to the screen is mapped (the product in float, as there); a turned canvas over the
    // whole backing, its quad placed by the shader.
    const DrawingBufferLimits& limits = context->drawingBufferLimits;
    const bool turned = StageMetrics::isCanvasTurned();
    if (turned) {
        GLState::viewport(0, 0, drawingBufferSpan(StageMetrics::getBackingWidth(), limits.maxViewportWidth),
                          drawingBufferSpan(StageMetrics::getBackingHeight(), limits.maxViewportHeight));
    } else {
        const float width = static_cast<float>(StageMetrics::getCanvasWidth()) * StageMetrics::getScaleX();
        const float height = static_cast<float>(StageMetrics::getCanvasHeight()) * StageMetrics::getScaleY();
        GLState::viewport(
            drawingBufferOrigin(StageMetrics::nearWholePixel(StageMetrics::getOffsetX()), limits.maxViewportWidth),
            drawingBufferOrigin(StageMetrics::nearWholePixel(StageMetrics::getGLOffsetY()), limits.maxViewportHeight),
            drawingBufferSpan(StageMetrics::nearWholePixel(width), limits.maxViewportWidth),
            drawingBufferSpan(StageMetrics::nearWholePixel(height), limits.maxViewportHeight));
    }
    // The sampler reads unit 0, whichever unit was left active.
    GLState::activeTexture(GL_TEXTURE0);
    GLState::bindTexture(GL_TEXTURE_2D, texture);
    GLState::bindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    GLState::useProgram(program.name());
    GLState::vertexAttribPointer(static_cast<GLuint>(positionLocation), 2, GL_FLOAT, GL_FALSE, kDrawingBufferStride,
                                 nullptr);
    GLState::vertexAttribPointer(static_cast<GLuint>(coordLocation), 2, GL_FLOAT, GL_FALSE, kDrawingBufferStride,
                                 kDrawingBufferCoordOffset);
    GLState::clear(GL_COLOR_BUFFER_BIT);
    // A mirrored transform shows the picture turned about within its box, as a browser shows it.
    bool mirroredX = StageMetrics::isCanvasMirroredX();
    bool rowsDown = topDown != StageMetrics::isCanvasMirroredY();
    if (turned) {
        const std::array<GLfloat, 9> place = drawingBufferPlace(mirroredX);
        rowsDown = topDown;
        glUniformMatrix3fv(placeLocation, 1, GL_FALSE, place.data());
        placed = true;
    } else if (placed) {
        glUniformMatrix3fv(placeLocation, 1, GL_FALSE, kDrawingBufferIdentity);
        placed = false;
    }
    const GLint strip = (rowsDown ? 1 : 0) + (mirroredX ? 2 : 0);
    GLState::drawArrays(GL_TRIANGLE_STRIP, strip * 4, 4);
}

}  // namespace larch
