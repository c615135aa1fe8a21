// The GL state scope: what it saves from the record (and from GL where the record cannot say), and
// the wrapped calls that put it back.
#include "engine/gl/gl_state_scope.h"

#include "engine/core/logger.h"

namespace larch {
namespace {

// Saves GL state on construction and replays it through the GLState wrappers on destruction, so
// that GL and the record agree again afterwards. Most values are copied from the record; scopeGet
// and scopeBox ask GL for those the record can't supply. The destructor restores attributes first,
// then bindings, then fixed-function state, because re-pointing an attribute disturbs the array
// buffer binding. Both ends depend on the same record being current, since the wrappers write to
// whichever record that is.
GLint scopeGet(GLenum pname) {
    GLint value = 0;
    glGetIntegerv(pname, &value);
    return value;
}

// A box the record has never had set (negative size) is taken from GL.
std::array<GLint, 4> scopeBox(const std::array<GLint, 4>& recorded, GLenum pname) {
    // A recorded size of 0 counts as known; only the negative default falls through to the query.
    if (recorded[2] >= 0 && recorded[3] >= 0) return recorded;
    std::array<GLint, 4> box{};
    glGetIntegerv(pname, box.data());
    return box;
}

void scopeSetCapability(GLenum cap, bool on) {
    if (on) {
        GLState::enable(cap);
    } else {
        GLState::disable(cap);
    }
}

}  // namespace

// active_ is settled once, here. A scope built on a record that isn't current stays inert even if
// that record becomes current later.
GLStateScope::GLStateScope(GLState& state, std::span<const Item> items, std::span<const GLuint> attributes)
    : state_(state), active_(GLState::current == &state) {
    if (!active_) {
        LARCH_LOGE("GLStateScope: the state record is not current; nothing will be put back");
        return;
    }
    // std::bitset::set throws for an index past its end, so a value of 15 or more from a list made
    // at run time is dropped. Repeated items just set the same bit again.
    for (Item item : items)
        if (item < kItemCount) items_.set(item);
    // Plain fields are copied whether or not their item was asked for; only the GL queries further
    // down depend on the items, and the restore steps test them again.
    capabilities_ = state.capabilities;
    // Stored in the argument order of blendFuncSeparate, which differs from the order in which the
    // record declares these fields.
    blend_ = {state.blendSrcRGB, state.blendDstRGB, state.blendSrcAlpha, state.blendDstAlpha};
    cullFaceMode_ = state.cullFaceMode;
    frontFaceMode_ = state.frontFaceMode;
    // Filled by position, so the order must match StencilFace: func, ref, valueMask, writeMask,
    // fail, depthFail, pass.
    stencil_[0] = {state.stencilFuncFront,      state.stencilRefFront,  state.stencilValueMaskFront,
                   state.stencilWriteMaskFront, state.stencilFailFront, state.stencilDepthFailFront,
                   state.stencilPassFront};
    stencil_[1] = {state.stencilFuncBack,      state.stencilRefBack,  state.stencilValueMaskBack,
                   state.stencilWriteMaskBack, state.stencilFailBack, state.stencilDepthFailBack,
                   state.stencilPassBack};
    if (has(ScissorTest)) scissorBox_ = scopeBox(state.scissorBox, GL_SCISSOR_BOX);
    if (has(Viewport)) viewportBox_ = scopeBox(state.viewportBox, GL_VIEWPORT);
    clearColor_ = state.clearColorValue;
    colorMask_ = state.colorMaskValue;
    program_ = state.program;
    arrayBuffer_ = state.arrayBuffer;
    elementArrayBuffer_ = state.elementArrayBuffer;
    framebuffer_ = state.framebuffer;
    renderbuffer_ = state.renderbuffer;
    activeUnit_ = state.activeUnit;
    recordTextureTarget_ = state.textureTarget;
    recordTexture_ = state.texture;
    // The detour uses raw glActiveTexture, so the record's activeUnit never changes. With unit 3
    // active, GL goes to unit 0, is read, and returns to unit 3.
    if (has(Texture0)) {
        // The record holds the last bind on the active unit only; unit 0's binding is GL's to tell.
        if (activeUnit_ != 0) glActiveTexture(GL_TEXTURE0);
        unit0Texture_ = static_cast<GLuint>(scopeGet(GL_TEXTURE_BINDING_2D));
        if (activeUnit_ != 0) glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(activeUnit_));
    }
    attributes_.reserve(attributes.size());
    for (GLuint index : attributes) {
        // An index past the table has no recorded size, type or pointer to put back. If
        // initVertexAttribs hasn't run, the table is empty and every index is skipped.
        if (index >= state.vertexAttribs.size()) continue;
        GLint buffer = 0;
        // The record keeps no buffer per attribute, and arrayBuffer may have moved on since the
        // pointer was set, so GL is asked which buffer this attribute reads.
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        attributes_.push_back({index, state.vertexAttribs[index], static_cast<GLuint>(buffer)});
    }
}

GLStateScope::~GLStateScope() {
    if (!active_) return;
    if (GLState::current != &state_) {
        LARCH_LOGE("GLStateScope: the state record is no longer current; GL state not put back");
        return;
    }
    // Attributes go first: each one binds its own buffer to GL_ARRAY_BUFFER, and restoreBindings
    // then puts the saved binding back over the last of them.
    restoreAttributes();
    restoreBindings();
    restoreFixedFunction();
}

void GLStateScope::restoreAttributes() const {
    for (const SavedAttribute& saved : attributes_) {
        const GLVertexAttrib& record = saved.record;
        // glVertexAttribPointer captures the buffer bound at the time of the call, so the bind
        // must come before it. With buffer 0 the pointer is a client memory address.
        GLState::bindBuffer(GL_ARRAY_BUFFER, saved.buffer);
        GLState::vertexAttribPointer(saved.index, record.size, record.type, record.normalized, record.stride,
                                     record.pointer);
        if (record.enabled) {
            GLState::enableVertexAttribArray(saved.index);
        } else {
            GLState::disableVertexAttribArray(saved.index);
        }
    }
}

void GLStateScope::restoreBindings() const {
    // Saved attributes force this even when ArrayBuffer wasn't named, because restoring them
    // changed the binding.
    if (has(ArrayBuffer) || !attributes_.empty()) GLState::bindBuffer(GL_ARRAY_BUFFER, arrayBuffer_);
    if (has(ElementArrayBuffer)) GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementArrayBuffer_);
    if (has(Program)) GLState::useProgram(program_);
    if (has(Framebuffer)) GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (has(Renderbuffer)) GLState::bindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
    if (has(Texture0)) {
        // Say unit 3 was active with cube map 9 as the last bind, and unit 0 held texture 5. Unit
        // 0 gets 5 back, which makes the record say 2D and 5; the next two lines return it to cube
        // map and 9, and the last step selects unit 3.
        GLState::activeTexture(GL_TEXTURE0);
        GLState::bindTexture(GL_TEXTURE_2D, unit0Texture_);
        // The record's last bind is put back as it was: it describes the unit made active again.
        state_.textureTarget = recordTextureTarget_;
        state_.texture = recordTexture_;
    }
    // Must come last, as the Texture0 step leaves unit 0 selected.
    if (has(Texture0) || has(ActiveTexture)) GLState::activeTexture(GL_TEXTURE0 + static_cast<GLenum>(activeUnit_));
}

void GLStateScope::restoreFixedFunction() const {
    // Only for capabilities the record knows: an index of -1 would become a huge size_t and read
    // outside the array. GL_SCISSOR_TEST, for one, reads entry 7.
    const auto was = [this](GLenum cap) {
        return capabilities_[static_cast<size_t>(GLState::capabilityIndex(cap))] != 0;
    };
    if (has(Blend)) {
        scopeSetCapability(GL_BLEND, was(GL_BLEND));
        GLState::blendFuncSeparate(blend_[0], blend_[1], blend_[2], blend_[3]);
    }
    if (has(CullFace)) {
        scopeSetCapability(GL_CULL_FACE, was(GL_CULL_FACE));
        GLState::cullFace(cullFaceMode_);
        GLState::frontFace(frontFaceMode_);
    }
    if (has(DepthTest)) scopeSetCapability(GL_DEPTH_TEST, was(GL_DEPTH_TEST));
    if (has(StencilTest)) {
        scopeSetCapability(GL_STENCIL_TEST, was(GL_STENCIL_TEST));
        const GLenum faces[] = {GL_FRONT, GL_BACK};
        // The order of `faces` matches stencil_: 0 is front, 1 is back.
        for (size_t i = 0; i < stencil_.size(); ++i) {
            const StencilFace& face = stencil_[i];
            // No wrapper takes a face for the function; the record is written as one would.
            glStencilFuncSeparate(faces[i], face.func, face.ref, face.valueMask);
            state_.recordStencilFuncSeparate(faces[i], face.func, face.ref, face.valueMask);
            GLState::stencilOpSeparate(faces[i], face.fail, face.depthFail, face.pass);
            GLState::stencilMaskSeparate(faces[i], face.writeMask);
        }
    }
    if (has(ScissorTest)) {
        scopeSetCapability(GL_SCISSOR_TEST, was(GL_SCISSOR_TEST));
        // If the box was unknown at the start, the value read from GL is now recorded, so the
        // record leaves the scope knowing it. The viewport below works the same way.
        GLState::scissor(scissorBox_[0], scissorBox_[1], scissorBox_[2], scissorBox_[3]);
    }
    if (has(Viewport)) GLState::viewport(viewportBox_[0], viewportBox_[1], viewportBox_[2], viewportBox_[3]);
    if (has(ClearColor)) GLState::clearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
    if (has(ColorMask)) GLState::colorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
}

}  // namespace larch
