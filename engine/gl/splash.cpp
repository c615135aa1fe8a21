// The splash logo's clock and alpha curve, its GL objects, and its draw over the screen with the
// GL state it touches put back afterwards.
#include "engine/gl/splash.h"

#include "engine/core/logger.h"
#include "engine/core/options.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/drawing_buffer.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/image_codec.h"

#include <array>

namespace larch {
namespace {

constexpr char kSplashVertexSource[] =
    "attribute vec4 a_position; attribute vec2 a_coord; varying vec2 v_coord; void main() { gl_Position = "
    "a_position; v_coord = a_coord; }";
constexpr char kSplashFragmentSource[] =
    "precision mediump float; varying vec2 v_coord; uniform sampler2D texture; uniform float u_alpha; void main() { "
    "gl_FragColor = texture2D(texture, v_coord) * u_alpha; }";
constexpr GLsizei kSplashStride = 4 * sizeof(GLfloat);
const void* const kSplashCoordOffset = reinterpret_cast<const void*>(2 * sizeof(GLfloat));

// Tests that would hide the logo or clip its clear; off while it draws.
constexpr std::array<GLenum, 4> kSplashHidingTests = {GL_CULL_FACE, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST};

// One vertex attribute as GL and the record had it, with the buffer its pointer reads from.
struct SplashSavedAttrib {
    GLint location = -1;
    GLVertexAttrib record;
    GLint buffer = 0;
};

SplashSavedAttrib splashSaveAttrib(const GLState& state, GLint location) {
    SplashSavedAttrib saved;
    if (location < 0 || static_cast<size_t>(location) >= state.vertexAttribs.size()) return saved;
    saved.location = location;
    saved.record = state.vertexAttribs[static_cast<size_t>(location)];
    glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &saved.buffer);
    return saved;
}

// The pointer goes back with the buffer it read from, so the game's attribute setup survives.
void splashRestoreAttrib(const SplashSavedAttrib& saved) {
    if (saved.location < 0) return;
    const auto index = static_cast<GLuint>(saved.location);
    const GLVertexAttrib& record = saved.record;
    GLState::bindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(saved.buffer));
    GLState::vertexAttribPointer(index, record.size, record.type, record.normalized, record.stride, record.pointer);
    if (!record.enabled) GLState::disableVertexAttribArray(index);
}

}  // namespace

LarchSplash::LarchSplash() : flags(Options::getInt("larch.logo", 0)) {
    if (flags & 1) time = 0.0f;
}

LarchSplash::~LarchSplash() { releaseGL(); }

void LarchSplash::finish() {
    fade = 1.0f;
    finished = 1;
}

void LarchSplash::pause() { paused = 1; }

void LarchSplash::resume() {
    if (!(flags & 2)) {
        releaseGL();
        return;
    }
    if (!paused) return;
    fade = 1.0f;
    time = 5.0f;
    centered = 0;
    paused = 0;
    quadX = -1.0f;
    quadY = -1.0f;
}

void LarchSplash::releaseGL() {
    // Only the context the objects were made in may delete them: the same names can mean other
    // objects elsewhere. Otherwise they go with their share group.
    GLContext* owner = GLContext::current() == objectsContext_ ? objectsContext_ : nullptr;
    const bool deletable = owner && owner->eaglContext && owner->eaglContext->isCurrent();
    if (texture != 0 && deletable) glDeleteTextures(1, &texture);
    if (program != 0 && deletable) glDeleteProgram(program);
    if (vertexShader != 0 && deletable) glDeleteShader(vertexShader);
    if (fragmentShader != 0 && deletable) glDeleteShader(fragmentShader);
    if (vertexBuffer != 0 && deletable) {
        glDeleteBuffers(1, &vertexBuffer);
        if (owner->glState && owner->glState->arrayBuffer == vertexBuffer) owner->glState->arrayBuffer = 0;
    }
    texture = program = vertexShader = fragmentShader = vertexBuffer = 0;
    objectsContext_ = nullptr;
}

GLuint LarchSplash::createShader(GLenum type, const char* source) { return DrawingBuffer::createShader(type, source); }

float LarchSplash::currentAlpha() const {
    if (time <= 1.0f) return time;
    if (time <= 2.0f) return 1.0f;
    return fade;
}

void LarchSplash::update(GLContext* context, float dt) {
    const bool done = time < 0.0f || (fade <= 0.0f && finished);
    if (flags == 0 || (done && !(flags & 2))) {
        if (context && context == objectsContext_) context->makeCurrent();
        releaseGL();
        return;
    }
    if (done) return;
    if (time >= 2.0f) fade -= dt;
    time += dt;
    if (context) drawLogo(context);
}

void LarchSplash::drawLogo(GLContext* context) {
    context->makeCurrent();
    const GLState& state = *context->state();
    const GLuint savedArrayBuffer = state.arrayBuffer;
    const GLuint savedFramebuffer = state.framebuffer;
    const GLenum savedTextureTarget = state.textureTarget;
    const GLuint savedTexture = state.texture;
    const GLuint savedProgram = state.program;
    const int savedUnit = state.activeUnit;
    const std::array<GLint, 4> savedViewport = state.viewportBox;
    const std::array<GLfloat, 4> savedClearColor = state.clearColorValue;
    const bool savedBlend = state.capabilities[static_cast<size_t>(GLState::capabilityIndex(GL_BLEND))];
    const std::array<GLenum, 4> savedBlendFunc = {state.blendSrcRGB, state.blendDstRGB, state.blendSrcAlpha,
                                                  state.blendDstAlpha};
    std::array<bool, kSplashHidingTests.size()> savedTests{};
    for (size_t i = 0; i < kSplashHidingTests.size(); ++i)
        savedTests[i] = state.capabilities[static_cast<size_t>(GLState::capabilityIndex(kSplashHidingTests[i]))];
    // The sampler reads unit 0, whichever unit the game left active.
    GLint savedUnit0Texture = 0;
    GLState::activeTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &savedUnit0Texture);

    if (texture == 0) {
        createGL();
        if (!centered) quadX = quadY = -1.0f;
    } else {
        GLState::bindTexture(GL_TEXTURE_2D, texture);
    }
    const SplashSavedAttrib savedPosition = splashSaveAttrib(state, positionLocation);
    const SplashSavedAttrib savedCoord = splashSaveAttrib(state, coordLocation);

    GLState::bindFramebuffer(GL_FRAMEBUFFER, context->getDefaultFramebuffer());
    GLState::viewport(0, 0, StageMetrics::getBackingWidth(), StageMetrics::getBackingHeight());
    for (GLenum test : kSplashHidingTests) GLState::disable(test);
    if (centered) {
        GLState::clearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The logo is premultiplied.
    GLState::enable(GL_BLEND);
    GLState::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const GLfloat x0 = quadX;
    const GLfloat y0 = quadY;
    const GLfloat w = quadWidth;
    const GLfloat h = quadHeight;
    const GLfloat vertices[16] = {x0, y0, 0, 1, x0, y0 + h, 0, 0, x0 + w, y0, 1, 1, x0 + w, y0 + h, 1, 0};
    GLState::bindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    GLState::bindTexture(GL_TEXTURE_2D, texture);
    GLState::useProgram(program);
    if (positionLocation >= 0 && coordLocation >= 0) {
        const auto position = static_cast<GLuint>(positionLocation);
        const auto coord = static_cast<GLuint>(coordLocation);
        GLState::enableVertexAttribArray(position);
        GLState::enableVertexAttribArray(coord);
        GLState::vertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, kSplashStride, nullptr);
        GLState::vertexAttribPointer(coord, 2, GL_FLOAT, GL_FALSE, kSplashStride, kSplashCoordOffset);
        glUniform1f(alphaLocation, currentAlpha());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    GLState::useProgram(savedProgram);
    splashRestoreAttrib(savedPosition);
    splashRestoreAttrib(savedCoord);
    GLState::bindBuffer(GL_ARRAY_BUFFER, savedArrayBuffer);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, savedFramebuffer);
    if (savedViewport[2] >= 1 && savedViewport[3] >= 1)
        GLState::viewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    GLState::bindTexture(GL_TEXTURE_2D, static_cast<GLuint>(savedUnit0Texture));
    GLState::activeTexture(GL_TEXTURE0 + static_cast<GLenum>(savedUnit));
    GLState* record = context->state();
    record->textureTarget = savedTextureTarget;
    record->texture = savedTexture;
    if (centered) GLState::clearColor(savedClearColor[0], savedClearColor[1], savedClearColor[2], savedClearColor[3]);
    GLState::blendFuncSeparate(savedBlendFunc[0], savedBlendFunc[1], savedBlendFunc[2], savedBlendFunc[3]);
    if (!savedBlend) GLState::disable(GL_BLEND);
    for (size_t i = 0; i < kSplashHidingTests.size(); ++i)
        if (savedTests[i]) GLState::enable(kSplashHidingTests[i]);
}

void LarchSplash::createGL() {
    GLContext* context = GLContext::current();
    objectsContext_ = context;
    texture = GLState::genTexture();
    GLState::bindTexture(GL_TEXTURE_2D, texture);
    int width = 0;
    int height = 0;
    PixelBuffer pixels = ImageCodec::decodeFromMemory(logoPng(), &width, &height, GL_UNSIGNED_BYTE, 4, true, false);
    if (pixels) {
        imageWidth = width;
        imageHeight = height;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
        pixels.reset();
    } else {
        LARCH_LOGE("LarchSplash decode logo failed");
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    vertexShader = createShader(GL_VERTEX_SHADER, kSplashVertexSource);
    if (vertexShader == 0) {
        LARCH_LOGE("LarchSplash create GL_VERTEX_SHADER failed");
        return;
    }
    fragmentShader = createShader(GL_FRAGMENT_SHADER, kSplashFragmentSource);
    if (fragmentShader == 0) {
        LARCH_LOGE("LarchSplash create GL_FRAGMENT_SHADER failed");
        return;
    }
    program = glCreateProgram();
    if (program == 0) {
        LARCH_LOGE("LarchSplash create program failed");
        return;
    }
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != 1) {
        LARCH_LOGE("LarchSplash linkProgram failed");
        return;
    }

    vertexBuffer = GLState::genBuffer();
    positionLocation = glGetAttribLocation(program, "a_position");
    coordLocation = glGetAttribLocation(program, "a_coord");
    alphaLocation = glGetUniformLocation(program, "u_alpha");

    // 30% of the shorter side wide, the picture's aspect kept in pixels.
    const auto sw = static_cast<float>(StageMetrics::getBackingWidth());
    const auto sh = static_cast<float>(StageMetrics::getBackingHeight());
    if (sw > 0 && sh > 0 && imageWidth > 0) {
        quadWidth = sw >= sh ? 0.6f * sh / sw : 0.6f;
        quadHeight = quadWidth * (static_cast<float>(imageHeight) / static_cast<float>(imageWidth)) * (sw / sh);
    } else {
        quadWidth = quadHeight = 0.0f;
    }
    quadX = -0.5f * quadWidth;
    quadY = -0.5f * quadHeight;
}

}  // namespace larch
