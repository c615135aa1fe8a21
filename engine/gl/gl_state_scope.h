// A scope that puts back, when it ends, the pieces of GL state that drawing code says it touches,
// in GL and in the GL state record alike. Main thread only.
//
//   {
//       GLStateScope scope(*context->state(),
//                          {GLStateScope::Blend, GLStateScope::Viewport, GLStateScope::Program,
//                           GLStateScope::ArrayBuffer, GLStateScope::Texture0},
//                          {0, 1});  // vertex attributes 0 and 1 as well
//       GLState::enable(GL_BLEND);
//       GLState::useProgram(program.name());
//       ...  // draw through the wrappers
//   }   // blend, viewport, program, array buffer, unit 0's texture and attributes 0, 1 are back
//
// Values come from the record, which must be current at both ends; what the record does not know
// (unit 0's texture when another unit is active, each attribute's buffer, a viewport or scissor
// box never set through the wrappers) is read from GL. State not named is left as the code left it.
#pragma once

#include "engine/gl/gl_state.h"

#include <GLES2/gl2.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace larch {

class GLStateScope {
public:
    enum Item : uint8_t {
        Blend,               // GL_BLEND and the four blend factors
        CullFace,            // GL_CULL_FACE, the culled face and the front face
        DepthTest,           // GL_DEPTH_TEST
        StencilTest,         // GL_STENCIL_TEST, both faces' functions, operations and write masks
        ScissorTest,         // GL_SCISSOR_TEST and the scissor box
        Viewport,
        ClearColor,
        ColorMask,
        Program,             // the program in use
        ArrayBuffer,         // GL_ARRAY_BUFFER's binding
        ElementArrayBuffer,  // GL_ELEMENT_ARRAY_BUFFER's binding
        Framebuffer,         // GL_FRAMEBUFFER's binding
        Renderbuffer,        // GL_RENDERBUFFER's binding
        ActiveTexture,       // the active texture unit
        Texture0,            // unit 0's GL_TEXTURE_2D binding, and the active unit it switches from
    };
    static constexpr int kItemCount = Texture0 + 1;

    // `state` must be the current record (else an error is logged and the scope does nothing).
    // Attributes beyond the record's table are not saved. Attributes imply ArrayBuffer: their
    // pointers are set again with the buffers they read from.
    GLStateScope(GLState& state, std::initializer_list<Item> items, std::initializer_list<GLuint> attributes = {})
        : GLStateScope(state, std::span<const Item>(items.begin(), items.size()),
                       std::span<const GLuint>(attributes.begin(), attributes.size())) {}
    // The same with lists made at run time.
    GLStateScope(GLState& state, std::span<const Item> items, std::span<const GLuint> attributes);
    // Puts the items back through the wrappers. When `state` is no longer the current record
    // nothing is sent (the calls would reach another context) and an error is logged.
    ~GLStateScope();
    GLStateScope(const GLStateScope&) = delete;
    GLStateScope& operator=(const GLStateScope&) = delete;

private:
    struct SavedAttribute {
        GLuint index = 0;
        GLVertexAttrib record;
        GLuint buffer = 0;
    };

    bool has(Item item) const { return items_.test(item); }
    void restoreAttributes() const;
    void restoreFixedFunction() const;
    void restoreBindings() const;

    GLState& state_;
    bool active_ = false;
    std::bitset<kItemCount> items_;
    std::vector<SavedAttribute> attributes_;

    std::array<uint8_t, GLState::kCapabilityCount> capabilities_{};
    std::array<GLenum, 4> blend_{};  // src RGB, dst RGB, src alpha, dst alpha
    GLenum cullFaceMode_ = GL_BACK;
    GLenum frontFaceMode_ = GL_CCW;
    struct StencilFace {
        GLenum func;
        GLint ref;
        uint32_t valueMask;
        uint32_t writeMask;
        GLenum fail;
        GLenum depthFail;
        GLenum pass;
    };
    std::array<StencilFace, 2> stencil_{};  // front, back
    std::array<GLint, 4> scissorBox_{};
    std::array<GLint, 4> viewportBox_{};
    std::array<GLfloat, 4> clearColor_{};
    std::array<uint8_t, 4> colorMask_{};
    GLuint program_ = 0;
    GLuint arrayBuffer_ = 0;
    GLuint elementArrayBuffer_ = 0;
    GLuint framebuffer_ = 0;
    GLuint renderbuffer_ = 0;
    int activeUnit_ = 0;
    GLuint unit0Texture_ = 0;
    GLenum recordTextureTarget_ = 0;
    GLuint recordTexture_ = 0;
};

}  // namespace larch
