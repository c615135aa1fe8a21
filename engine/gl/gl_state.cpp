// The GL state record: defaults, switching between records, the diff sent to GL, texture slots.
#include "engine/gl/gl_state.h"

#include <algorithm>
#include <cstring>

namespace larch {

// Mirrors in plain fields what GL has been told, so that swapping one context's record for another
// costs only the calls that matter. Wrappers and WebGL code write the fields of the record that
// the static `current` points to; makeCurrent moves that pointer and can first have applyDiff
// replay the new record over the old. A separate table holds counted texture objects per unit, and
// only the setUnitTexture and forgetTexture paths here change it. The record methods below touch
// fields alone, so the matching GL call is up to their caller.
unsigned drawCallCount = 0;
unsigned lastFrameDrawCalls = 0;

namespace {

// Position is meaning here: entry i names the flag in capabilities[i], so the two orders must
// change together. GL_DITHER sits at index 3, which is why the fourth default in `capabilities` is
// 1, as dithering starts out enabled in GL.
constexpr GLenum kGLStateCapabilities[GLState::kCapabilityCount] = {
    GL_BLEND,           GL_CULL_FACE,   GL_DEPTH_TEST,   GL_DITHER,      GL_POLYGON_OFFSET_FILL,
    GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST};

}  // namespace

// If the query writes nothing, `units` stays 0 and the table is empty, so setUnitTexture then
// records nothing and unitTexture answers null.
GLState::GLState() {
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    unitCount = units > 0 ? units : 0;
    unitTextures.resize(static_cast<size_t>(unitCount));
}

// `current` is a bare pointer that owns nothing, so it would dangle once this record is gone.
// Another record that is current is left alone.
GLState::~GLState() {
    if (current == this) current = nullptr;
}

void GLState::initVertexAttribs() {
    GLint count = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    vertexAttribCount = count > 0 ? count : 0;
    // assign replaces every entry, so calling this again drops whatever attributes were recorded
    // and starts from the defaults.
    vertexAttribs.assign(static_cast<size_t>(vertexAttribCount), GLVertexAttrib{});
}

// Without `apply`, or when either side is null, only the pointer moves and GL hears nothing.
// Passing null therefore detaches the record without resetting GL.
void GLState::makeCurrent(GLState* state, bool apply) {
    if (state == current) return;
    if (apply && current && state) applyDiff(*state, *current);
    current = state;
}

void GLState::applyDiff(const GLState& next, const GLState& old) {
    // The unit has to be selected before the glBindTexture below, which acts on whichever unit is
    // active.
    if (next.activeUnit != old.activeUnit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(next.activeUnit));
    }

    // Bindings and the program are sent without comparing them to `old`. Texture is the exception:
    // a target of 0 means no bind has been recorded, and 0 is not a target GL accepts.
    glBindBuffer(GL_ARRAY_BUFFER, next.arrayBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, next.elementArrayBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, next.framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, next.renderbuffer);
    if (next.textureTarget != 0) glBindTexture(next.textureTarget, next.texture);
    glUseProgram(next.program);

    for (int i = 0; i < kCapabilityCount; ++i) {
        if (next.capabilities[i] == old.capabilities[i]) continue;
        if (next.capabilities[i]) {
            glEnable(kGLStateCapabilities[i]);
        } else {
            glDisable(kGLStateCapabilities[i]);
        }
    }

    // One GL call sets all four factors, so a change in any of them sends the whole group.
    if (next.blendSrcRGB != old.blendSrcRGB || next.blendDstRGB != old.blendDstRGB ||
        next.blendSrcAlpha != old.blendSrcAlpha || next.blendDstAlpha != old.blendDstAlpha) {
        glBlendFuncSeparate(next.blendSrcRGB, next.blendDstRGB, next.blendSrcAlpha,
                            next.blendDstAlpha);
    }

    // Front and back are compared apart, so a change to one face costs one call. Function,
    // reference and value mask travel together because GL takes them together.
    if (next.stencilFuncFront != old.stencilFuncFront ||
        next.stencilRefFront != old.stencilRefFront ||
        next.stencilValueMaskFront != old.stencilValueMaskFront) {
        glStencilFuncSeparate(GL_FRONT, next.stencilFuncFront, next.stencilRefFront,
                              next.stencilValueMaskFront);
    }
    if (next.stencilFuncBack != old.stencilFuncBack || next.stencilRefBack != old.stencilRefBack ||
        next.stencilValueMaskBack != old.stencilValueMaskBack) {
        glStencilFuncSeparate(GL_BACK, next.stencilFuncBack, next.stencilRefBack,
                              next.stencilValueMaskBack);
    }

    if (next.stencilWriteMaskFront != old.stencilWriteMaskFront) {
        glStencilMaskSeparate(GL_FRONT, next.stencilWriteMaskFront);
    }
    if (next.stencilWriteMaskBack != old.stencilWriteMaskBack) {
        glStencilMaskSeparate(GL_BACK, next.stencilWriteMaskBack);
    }

    if (next.stencilFailFront != old.stencilFailFront ||
        next.stencilDepthFailFront != old.stencilDepthFailFront ||
        next.stencilPassFront != old.stencilPassFront) {
        glStencilOpSeparate(GL_FRONT, next.stencilFailFront, next.stencilDepthFailFront,
                            next.stencilPassFront);
    }
    if (next.stencilFailBack != old.stencilFailBack ||
        next.stencilDepthFailBack != old.stencilDepthFailBack ||
        next.stencilPassBack != old.stencilPassBack) {
        glStencilOpSeparate(GL_BACK, next.stencilFailBack, next.stencilDepthFailBack,
                            next.stencilPassBack);
    }

    // Bitwise, so that a NaN or a signed zero set on purpose still counts as a change.
    if (std::memcmp(next.clearColorValue.data(), old.clearColorValue.data(),
                    sizeof next.clearColorValue) != 0) {
        glClearColor(next.clearColorValue[0], next.clearColorValue[1], next.clearColorValue[2],
                     next.clearColorValue[3]);
    }
    if (next.colorMaskValue != old.colorMaskValue) {
        glColorMask(next.colorMaskValue[0], next.colorMaskValue[1], next.colorMaskValue[2],
                    next.colorMaskValue[3]);
    }

    // Always re-sent when known: the old record may not describe what GL holds for these.
    if (next.scissorBox[2] >= 0 && next.scissorBox[3] >= 0) {
        glScissor(next.scissorBox[0], next.scissorBox[1], next.scissorBox[2], next.scissorBox[3]);
    }
    if (next.viewportBox[2] >= 0 && next.viewportBox[3] >= 0) {
        glViewport(next.viewportBox[0], next.viewportBox[1], next.viewportBox[2],
                   next.viewportBox[3]);
    }

    if (next.cullFaceMode != old.cullFaceMode) glCullFace(next.cullFaceMode);
    if (next.frontFaceMode != old.frontFaceMode) glFrontFace(next.frontFaceMode);
    if (next.packAlignment != old.packAlignment) glPixelStorei(GL_PACK_ALIGNMENT, next.packAlignment);
    if (next.unpackAlignment != old.unpackAlignment) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, next.unpackAlignment);
    }

    // Both the count and the table are public fields, so the smaller one bounds the loop. Before
    // initVertexAttribs both are empty and nothing is sent.
    const int attribCount = std::min(next.vertexAttribCount, static_cast<int>(next.vertexAttribs.size()));
    for (int i = 0; i < attribCount; ++i) {
        const GLVertexAttrib& attrib = next.vertexAttribs[static_cast<size_t>(i)];
        if (!attrib.enabled) continue;
        glEnableVertexAttribArray(static_cast<GLuint>(i));
        glVertexAttribPointer(static_cast<GLuint>(i), attrib.size, attrib.type, attrib.normalized,
                              attrib.stride, attrib.pointer);
    }
}

// A linear search over nine entries: GL_DEPTH_TEST gives 2. Callers must test for -1 before
// indexing.
int GLState::capabilityIndex(GLenum cap) {
    for (int i = 0; i < kCapabilityCount; ++i) {
        if (kGLStateCapabilities[i] == cap) return i;
    }
    return -1;
}

// Results index the inner array of unitTextures, so they must stay below kUnitSlotCount. Single
// cube faces such as GL_TEXTURE_CUBE_MAP_POSITIVE_X are not bind targets and give -1.
int GLState::unitSlotIndex(GLenum target) {
    switch (target) {
        case GL_TEXTURE_2D: return 0;
        case GL_TEXTURE_CUBE_MAP: return 1;
        case kTexture3D: return 2;
        case kTexture2DArray: return 3;
        default: return -1;
    }
}

// Only the object table changes here: `texture` and `textureTarget`, which hold the GL name of the
// last bind, are separate. With unit 2 active, a cube map lands in unitTextures[2][1].
void GLState::setUnitTexture(GLenum target, ScriptObject* texture) {
    const int slot = unitSlotIndex(target);
    // A unit outside the table is one GL refused to select; there is nothing to record it in.
    if (slot < 0 || activeUnit < 0 || activeUnit >= static_cast<int>(unitTextures.size())) return;
    unitTextures[static_cast<size_t>(activeUnit)][static_cast<size_t>(slot)].reset(texture);
}

// One texture can sit in several units, so the search doesn't stop at the first match. Should a
// reset drop the last reference, the remaining passes still only compare the address and never
// read through it.
void GLState::forgetTexture(ScriptObject* texture) {
    if (!texture) return;
    static constexpr int kForgetOrder[kUnitSlotCount] = {0, 2, 3, 1};
    for (auto& unit : unitTextures) {
        for (int slot : kForgetOrder) {
            if (unit[static_cast<size_t>(slot)].get() == texture) {
                unit[static_cast<size_t>(slot)].reset(nullptr);
            }
        }
    }
}

// Null means an empty slot, an unrecorded target or a unit out of range alike; callers can't tell
// these apart.
ScriptObject* GLState::unitTexture(int unit, GLenum target) const {
    const int slot = unitSlotIndex(target);
    if (slot < 0 || unit < 0 || unit >= static_cast<int>(unitTextures.size())) return nullptr;
    return unitTextures[static_cast<size_t>(unit)][static_cast<size_t>(slot)].get();
}

// Capabilities outside the table are ignored, so makeCurrent won't carry them from one context to
// another.
void GLState::recordEnable(GLenum cap) {
    const int index = capabilityIndex(cap);
    if (index >= 0) capabilities[static_cast<size_t>(index)] = 1;
}

void GLState::recordDisable(GLenum cap) {
    const int index = capabilityIndex(cap);
    if (index >= 0) capabilities[static_cast<size_t>(index)] = 0;
}

// GL_FRONT_AND_BACK passes both tests and writes both halves; any other unknown face passes
// neither and leaves the record as it was.
void GLState::recordStencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) {
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) {
        stencilFuncFront = func;
        stencilRefFront = ref;
        stencilValueMaskFront = mask;
    }
    if (face == GL_BACK || face == GL_FRONT_AND_BACK) {
        stencilFuncBack = func;
        stencilRefBack = ref;
        stencilValueMaskBack = mask;
    }
}

void GLState::recordStencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum pass) {
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) {
        stencilFailFront = fail;
        stencilDepthFailFront = depthFail;
        stencilPassFront = pass;
    }
    if (face == GL_BACK || face == GL_FRONT_AND_BACK) {
        stencilFailBack = fail;
        stencilDepthFailBack = depthFail;
        stencilPassBack = pass;
    }
}

// Nothing is sent to GL here. The state is kept by reference and must outlive the guard.
GLFramebufferGuard::GLFramebufferGuard(const GLState& contextState,
                                       std::function<void()> applyViewportForced)
    : contextState_(contextState), applyViewportForced_(std::move(applyViewportForced)) {}

GLFramebufferGuard::~GLFramebufferGuard() {
    // Read now rather than at construction, so a framebuffer recorded in the context's state
    // during the guard's life is the one bound.
    const GLuint framebuffer = contextState_.framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The current record may belong to a different state than contextState_, so it is told about
    // the bind too.
    if (GLState::current) GLState::current->framebuffer = framebuffer;
    // Runs after the bind, so the callback sees the restored framebuffer both in GL and in the
    // record. An empty function is skipped.
    if (applyViewportForced_) applyViewportForced_();
}

}  // namespace larch
