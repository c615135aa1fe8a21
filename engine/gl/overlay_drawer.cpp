// The overlay's texture, its upload on change and its quad over the game's frame.
#include "engine/gl/overlay_drawer.h"

#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/gl_state_scope.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

namespace larch {
namespace {

constexpr char kOverlayVertexSource[] =
    "attribute vec2 a_position; attribute vec2 a_coord; varying vec2 v_coord;"
    "void main() { gl_Position = vec4(a_position, 0.0, 1.0); v_coord = a_coord; }";
constexpr char kOverlayFragmentSource[] =
    "precision mediump float; varying vec2 v_coord; uniform sampler2D u_texture;"
    "void main() { gl_FragColor = texture2D(u_texture, v_coord); }";
constexpr GLuint kPositionIndex = 0;
constexpr GLuint kCoordIndex = 1;
constexpr GLsizei kStride = 4 * sizeof(GLfloat);
const void* const kCoordOffset = reinterpret_cast<const void*>(2 * sizeof(GLfloat));

// Tests that would hide or clip the quad; off while it draws.
constexpr std::array<GLenum, 4> kHidingTests = {GL_CULL_FACE, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST};

}  // namespace

void OverlayDrawer::draw(GLContext& context, const Picture& picture, const Placement& placement, int framebufferWidth,
                         int framebufferHeight) {
    if (picture.width <= 0 || picture.height <= 0 || framebufferWidth <= 0 || framebufferHeight <= 0) return;
    if (!(placement.frame.size.width > 0) || !(placement.frame.size.height > 0) || !(placement.v1 > placement.v0) || !(placement.u1 > placement.u0))
        return;
    if (picture.rgba.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4) return;
    context.makeCurrent();
    if (!context.state()) return;
    GLStateScope scope(*context.state(),
                       {GLStateScope::Blend, GLStateScope::CullFace, GLStateScope::DepthTest, GLStateScope::StencilTest,
                        GLStateScope::ScissorTest, GLStateScope::Viewport, GLStateScope::ColorMask,
                        GLStateScope::Program, GLStateScope::ArrayBuffer, GLStateScope::Framebuffer,
                        GLStateScope::Texture0},
                       {kPositionIndex, kCoordIndex});
    // The sampler reads unit 0, whichever unit the game left active.
    GLState::activeTexture(GL_TEXTURE0);
    if (objectsHome_.context() != &context) {
        releaseGL();
        createGL(context);
    }
    // A program that did not build is not tried again in the same context (its log says why).
    if (!program_) return;
    GLState::bindTexture(GL_TEXTURE_2D, texture_);
    if (!uploaded_ || picture.version != uploadedVersion_) upload(picture);
    // Texels that land one on one on pixels are read as they are: far cheaper than filtering
    // them on a software rasteriser, and exact.
    const auto oneToOne = [](float pixels, float texels) { return std::abs(pixels - texels) < 0.01f; };
    const bool exact = oneToOne(placement.frame.size.width, (placement.u1 - placement.u0) * static_cast<float>(picture.width)) &&
                       oneToOne(placement.frame.size.height, (placement.v1 - placement.v0) * static_cast<float>(picture.height));
    const GLint filter = exact ? GL_NEAREST : GL_LINEAR;
    if (filter != filter_) {
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        filter_ = filter;
    }

    GLState::bindFramebuffer(GL_FRAMEBUFFER, context.getDefaultFramebuffer());
    GLState::viewport(0, 0, framebufferWidth, framebufferHeight);
    for (GLenum test : kHidingTests) GLState::disable(test);
    GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLState::enable(GL_BLEND);
    // Straight alpha over the game; the screen's alpha gathers coverage.
    GLState::blendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The record keeps no blend equation: GL's own is read, and put back after the draw.
    GLint equationRGB = GL_FUNC_ADD;
    GLint equationAlpha = GL_FUNC_ADD;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equationRGB);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &equationAlpha);
    const bool addingEquation = equationRGB == GL_FUNC_ADD && equationAlpha == GL_FUNC_ADD;
    if (!addingEquation) glBlendEquation(GL_FUNC_ADD);

    const auto clipX = [framebufferWidth](float x) { return x / static_cast<float>(framebufferWidth) * 2 - 1; };
    const auto clipY = [framebufferHeight](float y) { return 1 - y / static_cast<float>(framebufferHeight) * 2; };
    // Three pieces of the placement (in picture units), the middle one the picture's larger
    // opaque band of rows or columns, written without blending: half the cost on a software
    // rasteriser, which also drops what the game drew in the tiles it covers whole.
    struct Piece {
        float u0, v0, u1, v1;
    };
    const float uSpan = placement.u1 - placement.u0, vSpan = placement.v1 - placement.v0;
    const bool byColumns = static_cast<long>(picture.opaqueColumns) * picture.height >
                           static_cast<long>(picture.opaqueRows) * picture.width;
    const auto band = [](int first, int count, int side, float low, float high) {
        const float from = std::clamp(static_cast<float>(first) / static_cast<float>(side), low, high);
        return std::array<float, 4>{low, from, std::clamp(static_cast<float>(first + count) / static_cast<float>(side), from, high), high};
    };
    std::array<Piece, 3> pieces{};
    if (byColumns) {
        const auto u = band(picture.opaqueLeft, picture.opaqueColumns, picture.width, placement.u0, placement.u1);
        for (size_t i = 0; i < 3; ++i) pieces[i] = {u[i], placement.v0, u[i + 1], placement.v1};
    } else {
        const auto v = band(picture.opaqueTop, picture.opaqueRows, picture.height, placement.v0, placement.v1);
        for (size_t i = 0; i < 3; ++i) pieces[i] = {placement.u0, v[i], placement.u1, v[i + 1]};
    }
    std::array<GLfloat, 48> vertices{};
    for (size_t i = 0; i < 3; ++i) {
        const Piece& p = pieces[i];
        const GLfloat left = clipX(placement.frame.origin.x + (p.u0 - placement.u0) / uSpan * placement.frame.size.width);
        const GLfloat right = clipX(placement.frame.origin.x + (p.u1 - placement.u0) / uSpan * placement.frame.size.width);
        const GLfloat top = clipY(placement.frame.origin.y + (p.v0 - placement.v0) / vSpan * placement.frame.size.height);
        const GLfloat bottom = clipY(placement.frame.origin.y + (p.v1 - placement.v0) / vSpan * placement.frame.size.height);
        // The picture's top row is at the top of the screen.
        const GLfloat quad[16] = {left, bottom, p.u0, p.v1, left, top, p.u0, p.v0, right, bottom, p.u1, p.v1, right, top, p.u1, p.v0};
        std::copy(std::begin(quad), std::end(quad), vertices.begin() + static_cast<ptrdiff_t>(i * 16));
    }
    GLState::bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    GLState::bufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices.data(), GL_STREAM_DRAW);
    GLState::useProgram(program_.name());
    GLState::enableVertexAttribArray(kPositionIndex);
    GLState::enableVertexAttribArray(kCoordIndex);
    GLState::vertexAttribPointer(kPositionIndex, 2, GL_FLOAT, GL_FALSE, kStride, nullptr);
    GLState::vertexAttribPointer(kCoordIndex, 2, GL_FLOAT, GL_FALSE, kStride, kCoordOffset);
    // Not the game's draw calls: not counted.
    for (size_t i = 0; i < 3; ++i) {
        if (!(pieces[i].u1 > pieces[i].u0) || !(pieces[i].v1 > pieces[i].v0)) continue;
        if (i == 1) GLState::disable(GL_BLEND);
        if (i == 2) GLState::enable(GL_BLEND);
        glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(i * 4), 4);
    }
    if (!addingEquation)
        glBlendEquationSeparate(static_cast<GLenum>(equationRGB), static_cast<GLenum>(equationAlpha));
    ++draws_;
}

void OverlayDrawer::createGL(GLContext& context) {
    objectsHome_ = GLNameHome(context);
    program_ = GLProgramBuilder("Overlay")
                   .vertex(kOverlayVertexSource)
                   .fragment(kOverlayFragmentSource)
                   .attribute(kPositionIndex, "a_position")
                   .attribute(kCoordIndex, "a_coord")
                   .build();
    if (!program_) return;
    texture_ = GLState::genTexture();
    vertexBuffer_ = GLState::genBuffer();
    GLState::bindSmoothTexture(texture_);
    filter_ = GL_LINEAR;
    textureWidth_ = textureHeight_ = 0;
    uploaded_ = false;
}

void OverlayDrawer::upload(const Picture& picture) {
    // Rows of RGBA bytes are whole words: an alignment of 4 reads them as they are.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    if (alignment != 4) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const size_t rowBytes = static_cast<size_t>(picture.width) * 4;
    const bool sameSize = picture.width == textureWidth_ && picture.height == textureHeight_;
    if (!sameSize) {
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                            picture.rgba.data());
        textureWidth_ = picture.width;
        textureHeight_ = picture.height;
        lastUploadTexels_ = static_cast<long>(picture.width) * picture.height;
    } else if (uploaded_ && picture.changedSince != 0 && picture.changedSince == uploadedVersion_) {
        // The texture holds the version the boxes are counted from: only they are written.
        lastUploadTexels_ = 0;
        const platform::ui::PixelBox whole{0, 0, picture.width, picture.height};
        for (const platform::ui::PixelBox& changed : picture.changed) {
            const platform::ui::PixelBox box = changed.intersected(whole);
            if (box.empty()) continue;
            const uint8_t* first = picture.rgba.data() + static_cast<size_t>(box.y0) * rowBytes + static_cast<size_t>(box.x0) * 4;
            // GL ES 2 reads rows as long as the box: a narrower box is copied into rows of its own.
            const size_t boxBytes = static_cast<size_t>(box.width()) * 4;
            if (box.width() != picture.width) {
                boxRows_.resize(boxBytes * static_cast<size_t>(box.height()));
                for (int y = 0; y < box.height(); y++)
                    std::copy_n(first + static_cast<size_t>(y) * rowBytes, boxBytes, boxRows_.data() + static_cast<size_t>(y) * boxBytes);
                first = boxRows_.data();
            }
            GLState::texSubImage2D(GL_TEXTURE_2D, 0, box.x0, box.y0, box.width(), box.height(), GL_RGBA, GL_UNSIGNED_BYTE, first);
            lastUploadTexels_ += box.area();
        }
    } else {
        GLState::texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                               picture.rgba.data());
        lastUploadTexels_ = static_cast<long>(picture.width) * picture.height;
    }
    if (alignment != 4) glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    uploadedVersion_ = picture.version;
    uploaded_ = true;
    ++uploads_;
}

void OverlayDrawer::releaseGL() {
    objectsHome_.deleteName(GLNameKind::Texture, std::exchange(texture_, 0));
    objectsHome_.deleteName(GLNameKind::Buffer, std::exchange(vertexBuffer_, 0));
    program_.reset();
    textureWidth_ = textureHeight_ = 0;
    uploaded_ = false;
    objectsHome_ = {};
}

}  // namespace larch
