// The record-against-GL comparison: every recorded field next to its glGet value.
#include "tests/engine/gl/gl_state_check.h"

#include <algorithm>
#include <cstdint>

namespace larch::gltest {
namespace {

// Compares a GLState record with what GL reports and answers one line of text for each mismatch,
// or an empty list when they agree. The queries go to the current context, so the record passed in
// must be that context's. Values that GL clamps or that the record stores in another form are
// brought to a common form first, and fields the record marks as unset are left out. The only GL
// state it changes is the active texture unit, which it sets back from the record.
GLint syncGet(GLenum pname) {
    GLint value = 0;
    glGetIntegerv(pname, &value);
    return value;
}

}  // namespace

std::vector<std::string> syncDifferences(const GLState& s, const SyncCheck& check) {
    std::vector<std::string> out;
    // Both sides are widened to 64 bits, so names, enums, booleans and pointers go through one
    // comparison. A recorded array buffer 3 against 0 in GL reads "array buffer: recorded 3, GL
    // reports 0".
    auto same = [&out](const char* what, int64_t recorded, int64_t reported) {
        if (recorded != reported) {
            out.push_back(std::string(what) + ": recorded " + std::to_string(recorded) +
                          ", GL reports " + std::to_string(reported));
        }
    };
    // The record keeps the unit's index while GL answers an enum, so unit 2 is compared as
    // GL_TEXTURE0 + 2.
    same("active texture", GL_TEXTURE0 + s.activeUnit, syncGet(GL_ACTIVE_TEXTURE));
    same("array buffer", s.arrayBuffer, syncGet(GL_ARRAY_BUFFER_BINDING));
    same("element array buffer", s.elementArrayBuffer, syncGet(GL_ELEMENT_ARRAY_BUFFER_BINDING));
    same("framebuffer", s.framebuffer, syncGet(GL_FRAMEBUFFER_BINDING));
    same("renderbuffer", s.renderbuffer, syncGet(GL_RENDERBUFFER_BINDING));
    same("program", s.program, syncGet(GL_CURRENT_PROGRAM));
    // The record has one texture and target, not one for each unit, so the caller names the unit
    // to look at. A target of 0 or a negative unit skips the comparison.
    if (s.textureTarget != 0 && check.textureUnit >= 0) {
        // GL answers texture bindings for the active unit only, so that unit has to be selected
        // first. The direct call leaves the record as it was.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(check.textureUnit));
        // Any recorded target other than GL_TEXTURE_2D is looked up as a cube map.
        same("texture", s.texture,
             syncGet(s.textureTarget == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_CUBE_MAP));
        // The unit comes from the record. If GL had a different one active, that is already
        // reported above, and GL follows the record from here on.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s.activeUnit));
    }
    const GLenum caps[] = {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_DITHER, GL_POLYGON_OFFSET_FILL,
                           GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST};
    for (GLenum cap : caps) {
        // The message carries the enum in decimal, so GL_BLEND appears as "capability 3042". The
        // temporary string lives until the call returns, which is long enough for its c_str().
        same(("capability " + std::to_string(cap)).c_str(),
             s.capabilities[static_cast<size_t>(GLState::capabilityIndex(cap))], glIsEnabled(cap));
    }
    same("blend src rgb", s.blendSrcRGB, syncGet(GL_BLEND_SRC_RGB));
    same("blend dst rgb", s.blendDstRGB, syncGet(GL_BLEND_DST_RGB));
    same("blend src alpha", s.blendSrcAlpha, syncGet(GL_BLEND_SRC_ALPHA));
    same("blend dst alpha", s.blendDstAlpha, syncGet(GL_BLEND_DST_ALPHA));

    // GL reports the reference clamped to what the bound framebuffer's stencil can hold.
    const int64_t stencilMax = (int64_t{1} << syncGet(GL_STENCIL_BITS)) - 1;
    // With 8 stencil bits the limit is 255, so a recorded 300 compares as 255 and -1 as 0. Without
    // a stencil buffer the limit is 0 and every reference compares as 0.
    auto clampRef = [stencilMax](GLint ref) { return std::clamp<int64_t>(ref, 0, stencilMax); };
    same("stencil func", s.stencilFuncFront, syncGet(GL_STENCIL_FUNC));
    same("stencil ref", clampRef(s.stencilRefFront), syncGet(GL_STENCIL_REF));
    // Only the low 8 bits of a stencil mask act on these targets; GL also reports masks clamped to
    // a signed int, and Mesa starts them at 0xFF where the record starts at all ones.
    auto stencilBits = [](uint32_t mask) { return static_cast<int64_t>(mask & 0xFFu); };
    // Masks that differ only above the low byte, such as 0x1FF and 0xFF, count as equal.
    same("stencil value mask", stencilBits(s.stencilValueMaskFront),
         stencilBits(static_cast<uint32_t>(syncGet(GL_STENCIL_VALUE_MASK))));
    same("stencil back func", s.stencilFuncBack, syncGet(GL_STENCIL_BACK_FUNC));
    same("stencil back ref", clampRef(s.stencilRefBack), syncGet(GL_STENCIL_BACK_REF));
    same("stencil back value mask", stencilBits(s.stencilValueMaskBack),
         stencilBits(static_cast<uint32_t>(syncGet(GL_STENCIL_BACK_VALUE_MASK))));
    same("stencil write mask", stencilBits(s.stencilWriteMaskFront),
         stencilBits(static_cast<uint32_t>(syncGet(GL_STENCIL_WRITEMASK))));
    same("stencil back write mask", stencilBits(s.stencilWriteMaskBack),
         stencilBits(static_cast<uint32_t>(syncGet(GL_STENCIL_BACK_WRITEMASK))));
    same("stencil fail", s.stencilFailFront, syncGet(GL_STENCIL_FAIL));
    same("stencil depth fail", s.stencilDepthFailFront, syncGet(GL_STENCIL_PASS_DEPTH_FAIL));
    same("stencil pass", s.stencilPassFront, syncGet(GL_STENCIL_PASS_DEPTH_PASS));
    same("stencil back fail", s.stencilFailBack, syncGet(GL_STENCIL_BACK_FAIL));
    same("stencil back depth fail", s.stencilDepthFailBack, syncGet(GL_STENCIL_BACK_PASS_DEPTH_FAIL));
    same("stencil back pass", s.stencilPassBack, syncGet(GL_STENCIL_BACK_PASS_DEPTH_PASS));

    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    for (int i = 0; i < 4; ++i) {
        // Scaling by 8 and cutting off the fraction lets small float differences pass: 0.2 and
        // 0.24 both become 1, while 0.5 becomes 4.
        same("clear colour x8", static_cast<int64_t>(s.clearColorValue[i] * 8), static_cast<int64_t>(clear[i] * 8));
        same("colour mask", s.colorMaskValue[i], mask[i]);
    }
    GLint box[4] = {};
    // GL rejects negative sizes, so a record with one could never match and would be reported each
    // time.
    if (s.scissorBox[2] >= 0 && s.scissorBox[3] >= 0) {
        glGetIntegerv(GL_SCISSOR_BOX, box);
        for (int i = 0; i < 4; ++i) same("scissor", s.scissorBox[i], box[i]);
    }
    if (s.viewportBox[2] >= 0 && s.viewportBox[3] >= 0) {
        glGetIntegerv(GL_VIEWPORT, box);
        for (int i = 0; i < 4; ++i) same("viewport", s.viewportBox[i], box[i]);
    }
    same("cull face", s.cullFaceMode, syncGet(GL_CULL_FACE_MODE));
    same("front face", s.frontFaceMode, syncGet(GL_FRONT_FACE));
    same("pack alignment", s.packAlignment, syncGet(GL_PACK_ALIGNMENT));
    same("unpack alignment", s.unpackAlignment, syncGet(GL_UNPACK_ALIGNMENT));

    for (int i = 0; i < s.vertexAttribCount; ++i) {
        const GLVertexAttrib& a = s.vertexAttribs[static_cast<size_t>(i)];
        // This skips the enabled flag as well, so an array that the record has as disabled and GL
        // as enabled goes unreported in this mode.
        if (check.enabledAttribsOnly && !a.enabled) continue;
        const GLuint index = static_cast<GLuint>(i);
        auto attrib = [index](GLenum pname) {
            GLint value = 0;
            glGetVertexAttribiv(index, pname, &value);
            return value;
        };
        const std::string name = "attrib " + std::to_string(i) + " ";
        same((name + "enabled").c_str(), a.enabled, attrib(GL_VERTEX_ATTRIB_ARRAY_ENABLED));
        same((name + "size").c_str(), a.size, attrib(GL_VERTEX_ATTRIB_ARRAY_SIZE));
        same((name + "type").c_str(), a.type, attrib(GL_VERTEX_ATTRIB_ARRAY_TYPE));
        same((name + "normalized").c_str(), a.normalized, attrib(GL_VERTEX_ATTRIB_ARRAY_NORMALIZED));
        same((name + "stride").c_str(), a.stride, attrib(GL_VERTEX_ATTRIB_ARRAY_STRIDE));
        void* pointer = nullptr;
        glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        // With a buffer bound, the pointer is really a byte offset into it, so both sides are
        // compared as plain integers and never followed.
        same((name + "pointer").c_str(), reinterpret_cast<intptr_t>(a.pointer), reinterpret_cast<intptr_t>(pointer));
    }
    return out;
}

}  // namespace larch::gltest
