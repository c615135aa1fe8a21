// The WebGL queries that answer with a script value of WebGL's shape (a number, a boolean, a typed
// array or a record), and null with WebGL's error for a query it refuses.
#include "engine/gl/gl_state.h"
#include "engine/gl/webgl/webgl_context.h"

#include <array>

namespace larch {
namespace {

// Answers script queries about GL objects and state, checking arguments before the driver is
// asked. Each query that returns a ScriptValue makes the context current first, and a refused
// argument records a GL error and gives null. Where script expects an object, the answer comes
// from the wrappers the context tracks, since the driver knows only numeric names; most plain
// values come from the driver. Program and shader queries first classify the parameter name, which
// both filters it and decides whether GL's integer becomes a boolean or a number.
ScriptValue webglNull() { return ScriptValue::fromObject(nullptr); }

// How WebGL 1 answers a shader or program query: a boolean, a number, or not at all.
enum class WebGLAnswerKind { kBoolean, kNumber, kRefused };

// Doubles as the list of accepted names: whatever falls to the default becomes INVALID_ENUM in
// getProgramParameter, before GL is asked. A new name needs a case here to get through.
WebGLAnswerKind webglProgramAnswer(GLenum pname) {
    switch (pname) {
        case GL_DELETE_STATUS:
        case GL_LINK_STATUS:
        case GL_VALIDATE_STATUS: return WebGLAnswerKind::kBoolean;
        case GL_ATTACHED_SHADERS:
        case GL_ACTIVE_ATTRIBUTES:
        case GL_ACTIVE_UNIFORMS: return WebGLAnswerKind::kNumber;
        default: return WebGLAnswerKind::kRefused;
    }
}

// Names that GL itself accepts can still be refused here: GL_INFO_LOG_LENGTH, for one, lands in
// the default.
WebGLAnswerKind webglShaderAnswer(GLenum pname) {
    switch (pname) {
        case GL_DELETE_STATUS:
        case GL_COMPILE_STATUS: return WebGLAnswerKind::kBoolean;
        case GL_SHADER_TYPE: return WebGLAnswerKind::kNumber;
        default: return WebGLAnswerKind::kRefused;
    }
}

// Callers must deal with kRefused first, because anything that is not kBoolean comes out as a
// number. A value of 1 becomes true for GL_COMPILE_STATUS but stays 1 for GL_ATTACHED_SHADERS.
ScriptValue webglAnswer(WebGLAnswerKind kind, GLint value) {
    return kind == WebGLAnswerKind::kBoolean ? ScriptValue::fromBool(value != 0) : ScriptValue::fromNumber(value);
}

}  // namespace

ScriptValue WebGLRenderingContextBase::getBufferParameter(GLenum target, GLenum pname) {
    if (!makeContextCurrent()) return webglNull();
    // Tested before the binding, so a bad name with no buffer bound reports INVALID_ENUM, not
    // INVALID_OPERATION.
    if ((target != GL_ARRAY_BUFFER && target != GL_ELEMENT_ARRAY_BUFFER) ||
        (pname != GL_BUFFER_SIZE && pname != GL_BUFFER_USAGE)) {
        recordError(GL_INVALID_ENUM);
        return webglNull();
    }
    WebGLBuffer* buffer = boundBuffer(target);
    if (!buffer) {
        recordError(GL_INVALID_OPERATION);
        return webglNull();
    }
    // The size is the wrapper's own byteLength, so code that reallocates a buffer must keep that
    // field in step. Only the usage is asked of the driver.
    if (pname == GL_BUFFER_SIZE) return ScriptValue::fromNumber(static_cast<double>(buffer->byteLength));
    GLint usage = 0;
    glGetBufferParameteriv(target, GL_BUFFER_USAGE, &usage);
    return ScriptValue::fromNumber(usage);
}

ScriptValue WebGLRenderingContextBase::getTexParameter(GLenum target, GLenum pname) {
    if (!makeContextCurrent()) return webglNull();
    // Parameters belong to a whole texture, so a single cube face such as
    // GL_TEXTURE_CUBE_MAP_POSITIVE_X is refused as a target.
    if ((target != GL_TEXTURE_2D && target != GL_TEXTURE_CUBE_MAP) ||
        (pname != GL_TEXTURE_MAG_FILTER && pname != GL_TEXTURE_MIN_FILTER && pname != GL_TEXTURE_WRAP_S &&
         pname != GL_TEXTURE_WRAP_T)) {
        recordError(GL_INVALID_ENUM);
        return webglNull();
    }
    // GL would answer for its default texture.
    if (!boundTexture(target)) {
        recordError(GL_INVALID_OPERATION);
        return webglNull();
    }
    GLint value = 0;
    // All four parameters hold enums, so the integer query loses nothing: GL_REPEAT comes back as
    // 10497.
    glGetTexParameteriv(target, pname, &value);
    return ScriptValue::fromNumber(value);
}

ScriptValue WebGLRenderingContextBase::getRenderbufferParameter(GLenum target, GLenum pname) {
    if (!makeContextCurrent()) return webglNull();
    // A wrong target is turned into GL_NONE, which matches no case, so a bad target and a bad name
    // share the default's INVALID_ENUM.
    switch (target == GL_RENDERBUFFER ? pname : GL_NONE) {
        case GL_RENDERBUFFER_WIDTH:
        case GL_RENDERBUFFER_HEIGHT:
        case GL_RENDERBUFFER_INTERNAL_FORMAT:
        case GL_RENDERBUFFER_RED_SIZE:
        case GL_RENDERBUFFER_GREEN_SIZE:
        case GL_RENDERBUFFER_BLUE_SIZE:
        case GL_RENDERBUFFER_ALPHA_SIZE:
        case GL_RENDERBUFFER_DEPTH_SIZE:
        case GL_RENDERBUFFER_STENCIL_SIZE: break;
        default: recordError(GL_INVALID_ENUM); return webglNull();
    }
    // GL would answer for its renderbuffer 0.
    if (!boundRenderbuffer || boundRenderbuffer->name == 0) {
        recordError(GL_INVALID_OPERATION);
        return webglNull();
    }
    // The driver keeps DEPTH_STENCIL storage in its own packed format.
    if (pname == GL_RENDERBUFFER_INTERNAL_FORMAT && boundRenderbuffer->internalFormat == kDepthStencil)
        return ScriptValue::fromNumber(kDepthStencil);
    // Only the format of DEPTH_STENCIL storage is answered above; its depth and stencil sizes
    // still come from the driver.
    GLint value = 0;
    glGetRenderbufferParameteriv(target, pname, &value);
    return ScriptValue::fromNumber(value);
}

// The mask starts as zeros, so without a current context all four channels read false. The order
// is red, green, blue, alpha.
std::array<bool, 4> WebGLRenderingContextBase::colorWriteMask() {
    std::array<GLboolean, 4> mask{};
    if (makeContextCurrent()) glGetBooleanv(GL_COLOR_WRITEMASK, mask.data());
    return {mask[0] != GL_FALSE, mask[1] != GL_FALSE, mask[2] != GL_FALSE, mask[3] != GL_FALSE};
}

ScriptValue WebGLRenderingContextBase::getVertexAttrib(GLuint index, GLenum pname) {
    if (!makeContextCurrent()) return webglNull();
    GLint attribs = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attribs);
    // Valid indices stop one below the limit: with 16 attributes, 15 passes and 16 is
    // INVALID_VALUE. This comes before the name is looked at, so a bad index wins over a bad name.
    if (index >= static_cast<GLuint>(attribs)) {
        recordError(GL_INVALID_VALUE);
        return webglNull();
    }
    switch (pname) {
        case GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING:
            // attribBuffers_ may be shorter than the driver's limit; a valid index past its end
            // means no buffer and gives null without an error.
            return ScriptValue::fromObject(index < attribBuffers_.size() ? attribBuffers_[index].get() : nullptr);
        case GL_VERTEX_ATTRIB_ARRAY_ENABLED:
        case GL_VERTEX_ATTRIB_ARRAY_NORMALIZED: {
            GLint value = 0;
            glGetVertexAttribiv(index, pname, &value);
            return ScriptValue::fromBool(value != 0);
        }
        case GL_VERTEX_ATTRIB_ARRAY_SIZE:
        case GL_VERTEX_ATTRIB_ARRAY_STRIDE:
        case GL_VERTEX_ATTRIB_ARRAY_TYPE: {
            GLint value = 0;
            glGetVertexAttribiv(index, pname, &value);
            return ScriptValue::fromNumber(value);
        }
        case GL_CURRENT_VERTEX_ATTRIB: {
            std::array<GLfloat, 4> values{};
            glGetVertexAttribfv(index, pname, values.data());
            // The length is in bytes: four floats make 16. This relies on std::array holding its
            // elements inline; sizeof a vector would not measure them.
            return ScriptValue::fromBuffer(kValueFloat32Buffer, values.data(), sizeof values);
        }
        default: recordError(GL_INVALID_ENUM); return webglNull();
    }
}

ScriptValue WebGLRenderingContextBase::getFramebufferAttachmentParameter(GLenum target, GLenum attachment,
                                                                         GLenum pname) {
    if (!makeContextCurrent()) return webglNull();
    if (target != GL_FRAMEBUFFER || !WebGLFramebuffer::isAttachmentPoint(attachment)) {
        recordError(GL_INVALID_ENUM);
        return webglNull();
    }
    // WebGL 1 answers only for a framebuffer of the game's own.
    WebGLFramebuffer* framebuffer = boundFramebuffer.get();
    if (!framebuffer) {
        recordError(GL_INVALID_OPERATION);
        return webglNull();
    }
    ScriptObject* object = framebuffer->attached(attachment);
    // Whatever is attached and is not a texture is reported as a renderbuffer, so another kind of
    // attachment would need its own test.
    const bool texture = object && object->as<WebGLTexture>();
    switch (pname) {
        case GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE:
            // The one name that has an answer when nothing is attached: GL_NONE, as a number.
            return ScriptValue::fromNumber(!object ? GL_NONE : texture ? GL_TEXTURE : GL_RENDERBUFFER);
        case GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME:
            if (object) return ScriptValue::fromObject(object);
            break;
        case GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL:
        case GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE:
            // A renderbuffer has no level or cube face, so it drops through to the error below the
            // switch.
            if (texture) {
                GLint value = 0;
                glGetFramebufferAttachmentParameteriv(target, attachment, pname, &value);
                return ScriptValue::fromNumber(value);
            }
            break;
        default: break;
    }
    // Every question left unanswered ends here. With nothing attached it is INVALID_OPERATION,
    // even for an unknown name; with an object attached, the name is at fault and it is
    // INVALID_ENUM.
    recordError(object ? GL_INVALID_ENUM : GL_INVALID_OPERATION);
    return webglNull();
}

ScriptValue WebGLRenderingContextBase::getProgramParameter(WebGLProgram* program, GLenum pname) {
    // The order matters: the null test must precede refuseForeign and the glName call below. A
    // null program gives null with no error recorded here.
    if (!makeContextCurrent() || !program || refuseForeign(program)) return webglNull();
    if (program->glName() == 0) {
        recordError(GL_INVALID_VALUE);
        return webglNull();
    }
    const WebGLAnswerKind kind = webglProgramAnswer(pname);
    if (kind == WebGLAnswerKind::kRefused) {
        recordError(GL_INVALID_ENUM);
        return webglNull();
    }
    // A link WebGL refused is a failed link whatever GL made of it.
    if (pname == GL_LINK_STATUS && !program->refusedLinkLog().empty()) return ScriptValue::fromBool(false);
    GLint value = 0;
    // Reached only with a nonzero name and an accepted parameter. The value starts at 0, so a
    // query that writes nothing reads as false or 0.
    GLState::getProgramiv(program->glName(), pname, &value);
    return webglAnswer(kind, value);
}

ScriptValue WebGLRenderingContextBase::getShaderParameter(WebGLShader* shader, GLenum pname) {
    if (!makeContextCurrent() || !shader || refuseForeign(shader)) return webglNull();
    if (shader->glName() == 0) {
        recordError(GL_INVALID_VALUE);
        return webglNull();
    }
    // Classified after the name check, so a shader without a GL name gives INVALID_VALUE whatever
    // was asked.
    const WebGLAnswerKind kind = webglShaderAnswer(pname);
    if (kind == WebGLAnswerKind::kRefused) {
        recordError(GL_INVALID_ENUM);
        return webglNull();
    }
    GLint value = 0;
    GLState::getShaderiv(shader->glName(), pname, &value);
    return webglAnswer(kind, value);
}

ScriptValue WebGLRenderingContextBase::getAttachedShaders(WebGLProgram* program) {
    if (!makeContextCurrent() || !program || refuseForeign(program)) return webglNull();
    if (program->glName() == 0) {
        recordError(GL_INVALID_VALUE);
        return webglNull();
    }
    // One slot for each shader stage, filled without gaps: with only a fragment shader, it takes
    // slot 0 and the count is 1. With neither attached the result is an array of length 0, not
    // null.
    std::array<ScriptObject*, 2> shaders{};
    uint32_t count = 0;
    if (WebGLShader* shader = program->vertexShader()) shaders[count++] = shader;
    if (WebGLShader* shader = program->fragmentShader()) shaders[count++] = shader;
    return ScriptValue::fromObjectArray(shaders.data(), count);
}

std::optional<std::string> WebGLRenderingContextBase::getShaderSource(WebGLShader* shader) {
    if (!makeContextCurrent() || !shader || refuseForeign(shader)) return std::nullopt;
    if (shader->glName() == 0) {
        recordError(GL_INVALID_VALUE);
        return std::nullopt;
    }
    // Taken from the wrapper, not read back from GL. An empty source is still a value, distinct
    // from the nullopt of a refused call.
    return shader->source;
}

}  // namespace larch
