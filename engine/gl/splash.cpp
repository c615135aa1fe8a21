// The splash logo's clock and alpha curve, its GL objects, and its draw over the screen with the
// GL state it touches put back afterwards.
#include "engine/gl/splash.h"

#include "engine/core/logger.h"
#include "engine/core/options.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/gl_state_scope.h"
#include "engine/gl/image_codec.h"

#include <array>
#include <utility>

namespace larch {
namespace {

// Fades a logo in and out over the default framebuffer, driven by a clock and a separate fade
// value. Each update advances both and then draws, building the GL objects on the first draw or
// after a release, with a zero texture name as the sign that they are missing. Finishing starts
// the fade from full, and a resume may replay it in the corner. Once the splash has ended, update
// stops drawing and shows the game's picture again if the centred logo had cleared it.
constexpr char kSplashVertexSource[] =
    "attribute vec4 a_position; attribute vec2 a_coord; varying vec2 v_coord; void main() { gl_Position = "
    "a_position; v_coord = a_coord; }";
// Alpha scales all four channels, as the premultiplied blend needs: at 0.5 an opaque texel adds
// half its colour and keeps half of the screen's.
constexpr char kSplashFragmentSource[] =
    "precision mediump float; varying vec2 v_coord; uniform sampler2D texture; uniform float u_alpha; void main() { "
    "gl_FragColor = texture2D(texture, v_coord) * u_alpha; }";
// A vertex is x, y, u, v: 16 bytes, with the texture coordinate at byte 8.
constexpr GLsizei kSplashStride = 4 * sizeof(GLfloat);
const void* const kSplashCoordOffset = reinterpret_cast<const void*>(2 * sizeof(GLfloat));
// Attribute locations bound before the link.
constexpr GLuint kSplashPositionIndex = 0;
constexpr GLuint kSplashCoordIndex = 1;

// Tests that would hide the logo or clip its clear; off while it draws.
constexpr std::array<GLenum, 4> kSplashHidingTests = {GL_CULL_FACE, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST};

}  // namespace

// Without Show the clock stays at -1, which update takes as already over.
LarchSplash::LarchSplash() : flags_(Options::getInt("larch.logo", 0)) {
    if (has(SplashFlag::Show)) time_ = 0.0f;
}

LarchSplash::~LarchSplash() { releaseGL(); }

// A call before the 2 second mark leaves the logo at full until then, since update lowers the fade
// only from there on. Calling it again restarts the fade.
void LarchSplash::finish() {
    fade_ = 1.0f;
    finished_ = true;
}

void LarchSplash::pause() { paused_ = true; }

// Restarts only after a pause. A time of 5 lies past the fade-in, so the alpha follows fade_ down
// from 1 over about a second; -1, -1 is the bottom-left corner in clip space.
void LarchSplash::resume() {
    if (!has(SplashFlag::KeepAfterEnd)) {
        releaseGL();
        return;
    }
    if (!paused_) return;
    fade_ = 1.0f;
    time_ = 5.0f;
    centered_ = false;
    paused_ = false;
    quad_.x = -1.0f;
    quad_.y = -1.0f;
}

// Zeroing the names makes the next drawLogo build everything anew. The home is cleared last
// because the deletions go through it.
void LarchSplash::releaseGL() {
    objectsHome_.deleteName(GLNameKind::Texture, std::exchange(texture_, 0));
    objectsHome_.deleteName(GLNameKind::Buffer, std::exchange(vertexBuffer_, 0));
    program_.reset();
    objectsHome_ = {};
}

// Rises with the clock during the first second (0.25 at 0.25 s), holds 1 up to 2 s, then follows
// fade_.
float LarchSplash::currentAlpha() const {
    if (time_ <= 1.0f) return time_;
    if (time_ <= 2.0f) return 1.0f;
    return fade_;
}

bool LarchSplash::update(GLContext* context, float dt) {
    // The fade alone cannot tell the end, as it starts at 0; finish must have been called too.
    const bool done = time_ < 0.0f || (fade_ <= 0.0f && finished_);
    if (flags_ == 0 || done) {
        if (!has(SplashFlag::KeepAfterEnd)) releaseGL();
        // The exchange lets the game's picture be restored once, not on every later frame.
        return std::exchange(clearedGame_, false) && context && context->showScreenCanvas();
    }
    // Tested before the clock moves: a step of 0.2 from 1.9 reaches 2.1 with the fade intact, and
    // the next step takes the first 0.2 off.
    if (time_ >= 2.0f) fade_ -= dt;
    time_ += dt;
    if (!context) return false;
    // In the corner the logo lies over the game's picture, which a frame the game did not draw
    // lacks.
    if (!centered_ && !context->drawn) context->showScreenCanvas();
    drawLogo(context);
    // Stays set when a resume moves the logo to the corner, until the end of the splash consumes
    // it.
    clearedGame_ = clearedGame_ || centered_;
    return true;
}

void LarchSplash::drawLogo(GLContext* context) {
    context->makeCurrent();
    // Has to come before createGL, whose texture binding must be undone as well.
    GLStateScope scope(*context->state(),
                       {GLStateScope::Blend, GLStateScope::CullFace, GLStateScope::DepthTest, GLStateScope::StencilTest,
                        GLStateScope::ScissorTest, GLStateScope::Viewport, GLStateScope::ClearColor,
                        GLStateScope::Program, GLStateScope::ArrayBuffer, GLStateScope::Framebuffer,
                        GLStateScope::Texture0},
                       {kSplashPositionIndex, kSplashCoordIndex});
    // The sampler reads unit 0, whichever unit the game left active.
    GLState::activeTexture(GL_TEXTURE0);
    if (texture_ == 0) {
        createGL();
        // createGL centres the quad, so a rebuild during a corner showing has to move it back.
        if (!centered_) quad_.x = quad_.y = -1.0f;
    }

    GLState::bindFramebuffer(GL_FRAMEBUFFER, context->getDefaultFramebuffer());
    GLState::viewport(0, 0, StageMetrics::getBackingWidth(), StageMetrics::getBackingHeight());
    for (GLenum test : kSplashHidingTests) GLState::disable(test);
    if (centered_) {
        GLState::clearColor(0, 0, 0, 0);
        GLState::clear(GL_COLOR_BUFFER_BIT);
    }
    // The logo is premultiplied.
    GLState::enable(GL_BLEND);
    GLState::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const GLfloat x0 = quad_.x;
    const GLfloat y0 = quad_.y;
    const GLfloat w = quad_.width;
    const GLfloat h = quad_.height;
    // Strip order: bottom-left, top-left, bottom-right, top-right. The bottom edge has v = 1, so
    // the first uploaded row appears at the top.
    const GLfloat vertices[16] = {x0, y0, 0, 1, x0, y0 + h, 0, 0, x0 + w, y0, 1, 1, x0 + w, y0 + h, 1, 0};
    GLState::bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    GLState::bufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    GLState::bindTexture(GL_TEXTURE_2D, texture_);
    GLState::useProgram(program_.name());
    if (positionLocation_ >= 0 && coordLocation_ >= 0) {
        const auto position = static_cast<GLuint>(positionLocation_);
        const auto coord = static_cast<GLuint>(coordLocation_);
        GLState::enableVertexAttribArray(position);
        GLState::enableVertexAttribArray(coord);
        GLState::vertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, kSplashStride, nullptr);
        GLState::vertexAttribPointer(coord, 2, GL_FLOAT, GL_FALSE, kSplashStride, kSplashCoordOffset);
        glUniform1f(alphaLocation_, currentAlpha());
        // Not one of the game's draw calls: not counted.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
}

void LarchSplash::createGL() {
    // Noted before any object is made, so that even a failed build can be released in the right
    // context.
    objectsHome_ = GLNameHome::current();
    texture_ = GLState::genTexture();
    GLState::bindSmoothTexture(texture_);
    int width = 0;
    int height = 0;
    PixelBuffer pixels = ImageCodec::decodeFromMemory(logoPng(), &width, &height, GL_UNSIGNED_BYTE, 4, true, false);
    if (pixels) {
        imageWidth_ = width;
        imageHeight_ = height;
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
        pixels.reset();
    } else {
        // On the first build imageWidth_ is then still 0, which gives the quad no size below.
        LARCH_LOGE("LarchSplash decode logo failed");
    }

    program_ = GLProgramBuilder("LarchSplash")
                   .vertex(kSplashVertexSource)
                   .fragment(kSplashFragmentSource)
                   .attribute(kSplashPositionIndex, "a_position")
                   .attribute(kSplashCoordIndex, "a_coord")
                   .build();
    // The texture name is already set here, so drawLogo does not retry a failed build each frame.
    if (!program_) return;

    vertexBuffer_ = GLState::genBuffer();
    positionLocation_ = program_.attribute("a_position");
    coordLocation_ = program_.attribute("a_coord");
    alphaLocation_ = program_.uniform("u_alpha");

    // 30% of the shorter side wide, the picture's aspect kept in pixels.
    const auto sw = static_cast<float>(StageMetrics::getBackingWidth());
    const auto sh = static_cast<float>(StageMetrics::getBackingHeight());
    if (sw > 0 && sh > 0 && imageWidth_ > 0) {
        // Clip space is 2 wide, so 0.6 covers 30%. At 1920 x 1080 the width is 0.6 * 1080 / 1920 =
        // 0.3375, or 324 pixels; a square picture gets height 0.3375 * 1920 / 1080 = 0.6, also 324
        // pixels.
        quad_.width = sw >= sh ? 0.6f * sh / sw : 0.6f;
        quad_.height = quad_.width * (static_cast<float>(imageHeight_) / static_cast<float>(imageWidth_)) * (sw / sh);
    } else {
        quad_.width = quad_.height = 0.0f;
    }
    quad_.x = -0.5f * quad_.width;
    quad_.y = -0.5f * quad_.height;
}

}  // namespace larch
