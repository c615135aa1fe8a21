// The stack of presented video controllers and the aspect-fit draw of the top one's frame.
#include "engine/services/video/video_presentation.h"

#include "engine/core/stage_metrics.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/gl_state_scope.h"
#include "engine/services/video/video_view_holder.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace larch {
namespace {

// Keeps the presented video controllers in a stack and paints the newest frame of the top one over
// the game. Controllers enter and leave through present and dismiss; the stack holds bare
// pointers, so a controller must be dismissed before it is gone, as its destructor does. A draw
// clears the screen to black, asks the top controller for its frame, uploads it if its serial
// changed, and draws it as one textured quad. The presenter makes its GL objects when it first has
// a frame to show and lets them go when it is given another context.
std::vector<LarchAVPlayerViewController*>& presentedControllers() {
    static std::vector<LarchAVPlayerViewController*> stack;
    return stack;
}

constexpr char kVideoVertexSource[] =
    "attribute vec2 a_position; attribute vec2 a_coord; varying vec2 v_coord; void main() { gl_Position = "
    "vec4(a_position, 0.0, 1.0); v_coord = a_coord; }";
constexpr char kVideoFragmentSource[] =
    "precision mediump float; varying vec2 v_coord; uniform sampler2D u_texture; void main() { gl_FragColor = "
    "texture2D(u_texture, v_coord); }";
constexpr GLuint kVideoPositionIndex = 0;
constexpr GLuint kVideoCoordIndex = 1;
// Each vertex is x, y, u, v: 16 bytes, with the texture coordinates starting at byte 8.
constexpr GLsizei kVideoStride = 4 * sizeof(GLfloat);
const void* const kVideoCoordOffset = reinterpret_cast<const void*>(2 * sizeof(GLfloat));
// Each of these, left on by the game, could cut away or blend the quad; the scissor would also
// limit the clear.
constexpr std::array<GLenum, 5> kVideoHidingTests = {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_STENCIL_TEST,
                                                    GL_SCISSOR_TEST};

}  // namespace

void presentVideoController(LarchAVPlayerViewController& controller) {
    // Removing first keeps a controller in the stack only once: presenting A again over A, B gives
    // B, A.
    dismissVideoController(controller);
    presentedControllers().push_back(&controller);
}

void dismissVideoController(LarchAVPlayerViewController& controller) {
    std::erase(presentedControllers(), &controller);
}

LarchAVPlayerViewController* topVideoController() {
    const auto& stack = presentedControllers();
    return stack.empty() ? nullptr : stack.back();
}

VideoPresenter::~VideoPresenter() { releaseGL(); }

void VideoPresenter::releaseGL() {
    // Exchanging with 0 leaves a second call no names to delete, and texture_ at 0 makes the next
    // draw with a frame create the objects again.
    objectsHome_.deleteName(GLNameKind::Texture, std::exchange(texture_, 0));
    objectsHome_.deleteName(GLNameKind::Buffer, std::exchange(vertexBuffer_, 0));
    program_.reset();
    textureWidth_ = textureHeight_ = 0;
    uploadedSerial_ = 0;
    // Cleared last, since the deletions above go through it.
    objectsHome_ = {};
}

bool VideoPresenter::createGL(GLContext& context) {
    objectsHome_ = GLNameHome(context);
    program_ = GLProgramBuilder("VideoPresenter")
                   .vertex(kVideoVertexSource)
                   .fragment(kVideoFragmentSource)
                   .attribute(kVideoPositionIndex, "a_position")
                   .attribute(kVideoCoordIndex, "a_coord")
                   .build();
    // texture_ is still 0 here, so the next draw with a frame tries again.
    if (!program_) return false;
    texture_ = GLState::genTexture();
    GLState::bindSmoothTexture(texture_);
    vertexBuffer_ = GLState::genBuffer();
    return true;
}

bool VideoPresenter::draw(GLContext& context) {
    LarchAVPlayerViewController* controller = topVideoController();
    if (!controller || !context.state()) return false;
    const int screenWidth = StageMetrics::getBackingWidth();
    const int screenHeight = StageMetrics::getBackingHeight();
    if (screenWidth <= 0 || screenHeight <= 0) return false;

    context.makeCurrent();
    // The objects belong to the context that made them; a change of context drops them before the
    // scope below records any state.
    if (objectsHome_.context() != &context) releaseGL();
    GLStateScope scope(*context.state(),
                       {GLStateScope::Blend, GLStateScope::CullFace, GLStateScope::DepthTest, GLStateScope::StencilTest,
                        GLStateScope::ScissorTest, GLStateScope::Viewport, GLStateScope::ColorMask,
                        GLStateScope::ClearColor, GLStateScope::Program, GLStateScope::ArrayBuffer,
                        GLStateScope::Framebuffer, GLStateScope::Texture0},
                       {kVideoPositionIndex, kVideoCoordIndex});
    GLState::bindFramebuffer(GL_FRAMEBUFFER, context.getDefaultFramebuffer());
    GLState::viewport(0, 0, screenWidth, screenHeight);
    for (GLenum test : kVideoHidingTests) GLState::disable(test);
    GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The video is the whole screen: black where its frame does not reach, and before it has one.
    GLState::clearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const platform::VideoFrame* frame = controller->currentFrame();
    // Still true, because the black screen has been drawn.
    if (!frame || frame->width <= 0 || frame->height <= 0) return true;

    GLState::activeTexture(GL_TEXTURE0);
    if (texture_ == 0 && !createGL(context)) return true;
    GLState::bindTexture(GL_TEXTURE_2D, texture_);
    if (frame->serial != uploadedSerial_) {
        const GLint alignment = context.state()->unpackAlignment;
        // The upload takes rows as tightly packed. With an alignment of 8 left by the game, a
        // frame 3 pixels wide, 12 bytes a row, would be read at 16 bytes a row. The scope above
        // does not list this setting, so it is put back by hand.
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // New storage is made only when the size changes; otherwise the pixels are replaced in
        // place.
        if (frame->width != textureWidth_ || frame->height != textureHeight_) {
            GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame->width, frame->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                frame->rgba.data());
            textureWidth_ = frame->width;
            textureHeight_ = frame->height;
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame->width, frame->height, GL_RGBA, GL_UNSIGNED_BYTE,
                            frame->rgba.data());
        }
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        uploadedSerial_ = frame->serial;
    }

    // Aspect fit: the whole frame shows, centred, on the black.
    const float frameAspect = static_cast<float>(frame->width) / static_cast<float>(frame->height);
    const float screenAspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    // Clip space runs from -1 to 1, so w and h are half sizes. A 2000x1000 frame on a 1000x1000
    // screen has aspects 2 and 1: w = 1 and h = 1 / 2 = 0.5, leaving black bands above and below.
    const float w = frameAspect > screenAspect ? 1.0f : frameAspect / screenAspect;
    const float h = frameAspect > screenAspect ? screenAspect / frameAspect : 1.0f;
    // Rows are stored from the top: the top row takes texture coordinate 0 at the quad's top.
    const GLfloat vertices[16] = {-w, -h, 0, 1, -w, h, 0, 0, w, -h, 1, 1, w, h, 1, 0};

    GLState::bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    GLState::bufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
    GLState::useProgram(program_.name());
    GLState::enableVertexAttribArray(kVideoPositionIndex);
    GLState::enableVertexAttribArray(kVideoCoordIndex);
    GLState::vertexAttribPointer(kVideoPositionIndex, 2, GL_FLOAT, GL_FALSE, kVideoStride, nullptr);
    GLState::vertexAttribPointer(kVideoCoordIndex, 2, GL_FLOAT, GL_FALSE, kVideoStride, kVideoCoordOffset);
    glUniform1i(program_.uniform("u_texture"), 0);
    // Not one of the game's draw calls: not counted.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return true;
}

}  // namespace larch
