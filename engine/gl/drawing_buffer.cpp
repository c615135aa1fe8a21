// The drawing buffer's blit program, its one-time GL state and the per-frame blit of the screen
// canvas texture, every recorded call kept in step with the current GL state record.
#include "engine/gl/drawing_buffer.h"

#include "engine/core/logger.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"

#include <cstring>

namespace larch {
namespace {

constexpr char kDrawingBufferVertexSource[] =
    "attribute vec4 a_position; attribute vec2 a_coord; varying vec2 v_coord; void main() { gl_Position = "
    "a_position; v_coord = a_coord; }";
constexpr char kDrawingBufferFragmentSource[] =
    "precision mediump float; varying vec2 v_coord; uniform sampler2D texture; void main() { gl_FragColor = "
    "texture2D(texture, v_coord); }";

// x, y, u, v per vertex; the first texture row lands at the bottom of the viewport.
constexpr GLfloat kDrawingBufferQuad[16] = {
    -1, 1, 0, 1,   //
    -1, -1, 0, 0,  //
    1, 1, 1, 1,    //
    1, -1, 1, 0,   //
};
constexpr GLsizei kDrawingBufferStride = 4 * sizeof(GLfloat);
const void* const kDrawingBufferCoordOffset = reinterpret_cast<const void*>(2 * sizeof(GLfloat));

// The canvas's size on the screen in backing pixels.
int drawingBufferScreenSize(int canvasSize, float scale) {
    return static_cast<int>(static_cast<float>(canvasSize) * scale);
}

}  // namespace

DrawingBuffer::DrawingBuffer(GLContext* glContext) : context(glContext) { createProgram(); }

DrawingBuffer::~DrawingBuffer() {
    if (!context || !context->eaglContext) return;
    // The names live in the context's share group; whatever is current is put back afterwards.
    platform::GLCurrentScope scope(*context->eaglContext);
    if (!scope.ok()) return;
    if (program != 0) glDeleteProgram(program);
    if (vertexShader != 0) glDeleteShader(vertexShader);
    if (fragmentShader != 0) glDeleteShader(fragmentShader);
    if (vertexBuffer != 0) {
        glDeleteBuffers(1, &vertexBuffer);
        // Deleting a bound buffer unbinds it in this context.
        if (context->glState && context->glState->arrayBuffer == vertexBuffer) context->glState->arrayBuffer = 0;
    }
}

GLuint DrawingBuffer::createShader(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    if (shader == 0) return 0;
    const GLint length = static_cast<GLint>(std::strlen(source));
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == 1) return shader;
    char log[200] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    LARCH_LOGW("DrawingBuffer::createShader fail: %s", log);
    glDeleteShader(shader);
    return 0;
}

bool DrawingBuffer::createProgram() {
    if (!context) return false;
    context->makeCurrent();
    vertexShader = createShader(GL_VERTEX_SHADER, kDrawingBufferVertexSource);
    if (vertexShader == 0) {
        LARCH_LOGE("DrawingBuffer create GL_VERTEX_SHADER failed");
        return false;
    }
    fragmentShader = createShader(GL_FRAGMENT_SHADER, kDrawingBufferFragmentSource);
    if (fragmentShader == 0) {
        LARCH_LOGE("DrawingBuffer create GL_FRAGMENT_SHADER failed");
        return false;
    }
    program = glCreateProgram();
    if (program == 0) {
        LARCH_LOGE("DrawingBuffer create program failed");
        return false;
    }
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != 1) {
        LARCH_LOGE("DrawingBuffer linkProgram failed");
        return false;
    }

    vertexBuffer = GLState::genBuffer();
    positionLocation = glGetAttribLocation(program, "a_position");
    coordLocation = glGetAttribLocation(program, "a_coord");
    GLState::bindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof kDrawingBufferQuad, kDrawingBufferQuad, GL_STATIC_DRAW);

    GLState::clearColor(0, 0, 0, 0);
    GLState::enable(GL_CULL_FACE);
    GLState::cullFace(GL_BACK);
    GLState::disable(GL_DEPTH_TEST);
    GLState::disable(GL_SCISSOR_TEST);
    GLState::disable(GL_STENCIL_TEST);
    GLState::disable(GL_BLEND);
    GLState::viewport(0, 0, StageMetrics::getCanvasWidth(), StageMetrics::getCanvasHeight());
    GLState::useProgram(program);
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

void DrawingBuffer::setTexture(GLuint name) {
    if (!context) return;
    context->makeCurrent();
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    texture = name;
    GLState::activeTexture(GL_TEXTURE0);
    GLState::bindTexture(GL_TEXTURE_2D, name);
}

void DrawingBuffer::draw() {
    if (!context) return;
    context->makeCurrent();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, context->getDefaultFramebuffer());
    // Where the canvas is shown: its origin and its size mapped to backing pixels, as a game's own
    // drawing to the screen is mapped.
    GLState::viewport(static_cast<int>(StageMetrics::getOffsetX()), static_cast<int>(StageMetrics::getOffsetY()),
                      drawingBufferScreenSize(StageMetrics::getCanvasWidth(), StageMetrics::getScaleX()),
                      drawingBufferScreenSize(StageMetrics::getCanvasHeight(), StageMetrics::getScaleY()));
    // The sampler reads unit 0, whichever unit was left active.
    GLState::activeTexture(GL_TEXTURE0);
    GLState::bindTexture(GL_TEXTURE_2D, texture);
    GLState::bindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    GLState::useProgram(program);
    GLState::vertexAttribPointer(static_cast<GLuint>(positionLocation), 2, GL_FLOAT, GL_FALSE, kDrawingBufferStride,
                                 nullptr);
    GLState::vertexAttribPointer(static_cast<GLuint>(coordLocation), 2, GL_FLOAT, GL_FALSE, kDrawingBufferStride,
                                 kDrawingBufferCoordOffset);
    glClear(GL_COLOR_BUFFER_BIT);
    GLState::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace larch
