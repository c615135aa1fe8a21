// Uniforms: locations as records of the program's current link, the uniform calls that check a
// location against the program in use, and getUniform, which reads a value back in the shape WebGL
// gives it.
#include "engine/gl/gl_state.h"
#include "engine/gl/webgl/webgl_context.h"

#include <cstdint>
#include <optional>
#include <string>

namespace larch {

// Looks uniform locations up, writes uniforms into the program in use and reads their values back.
// The scalar setters go through uniformTarget; the array and matrix setters go through
// uniformArrayTarget, which asks uniformTarget first and then turns the data's length into a
// count. Both answer with an empty optional when nothing may be written, so a glUniform call runs
// only for a location of currentProgram. getUniform names its program itself and so does not
// depend on currentProgram; the two type helpers at the end tell it how many values to expect and
// which array to fill.
NativeRef<WebGLUniformLocation> WebGLRenderingContextBase::getUniformLocation(WebGLProgram* program,
                                                                            std::string_view name) {
    if (!makeContextCurrent() || !program || refuseForeign(program)) return {};
    WebGLUniformLocation* location = program->uniformLocation(name, lastUniformLocationId_);
    if (!location) return {};
    // adopt takes over a reference that already exists, so one is added first. Without it the
    // returned handle would give back a reference it never held.
    location->addPlainRef();
    return NativeRef<WebGLUniformLocation>::adopt(location);
}

// Finds a location by its id in the program in use. Id 0 stands for no location and returns null
// without an error; any other id that the current program does not know, or that comes while no
// program is in use, records GL_INVALID_OPERATION.
WebGLUniformLocation* WebGLRenderingContextBase::uniformLocationInUse(uint32_t id) {
    if (id == 0 || !makeContextCurrent()) return nullptr;
    WebGLUniformLocation* location = currentProgram ? currentProgram->uniformLocationWithId(id) : nullptr;
    if (!location) recordError(GL_INVALID_OPERATION);
    return location;
}

// The gate in front of the uniform writes: an empty result means the caller must not call GL. A
// null location is silent, as WebGL has it, because a shader compiler may drop an unused uniform
// and scripts still set it.
std::optional<GLint> WebGLRenderingContextBase::uniformTarget(const WebGLUniformLocation* location) {
    if (!location || !makeContextCurrent()) return std::nullopt;
    // A GL location is only a number and glUniform writes to whichever program is in use, so a
    // location of another program could hit an unrelated uniform with the same number.
    if (!currentProgram || location->program() != currentProgram.get()) {
        recordError(GL_INVALID_OPERATION);
        return std::nullopt;
    }
    return location->glLocation();
}

// The condition tests the optional, not the number in it, so location 0, which is valid in GL, is
// still written. The other scalar setters rely on this too.
void WebGLRenderingContextBase::uniform1f(WebGLUniformLocation* location, GLfloat x) {
    if (const std::optional<GLint> at = uniformTarget(location)) glUniform1f(*at, x);
}
void WebGLRenderingContextBase::uniform2f(WebGLUniformLocation* location, GLfloat x, GLfloat y) {
    if (const std::optional<GLint> at = uniformTarget(location)) glUniform2f(*at, x, y);
}
void WebGLRenderingContextBase::uniform3f(WebGLUniformLocation* location, GLfloat x, GLfloat y, GLfloat z) {
    if (const std::optional<GLint> at = uniformTarget(location)) glUniform3f(*at, x, y, z);
}
void WebGLRenderingContextBase::uniform4f(WebGLUniformLocation* location, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    if (const std::optional<GLint> at = uniformTarget(location)) glUniform4f(*at, x, y, z, w);
}
// Samplers are set through this call as well; x is then the index of the texture unit.
void WebGLRenderingContextBase::uniform1i(WebGLUniformLocation* location, GLint x) {
    if (const std::optional<GLint> at = uniformTarget(location)) glUniform1i(*at, x);
}
void WebGLRenderingContextBase::uniform2i(WebGLUniformLocation* location, GLint x, GLint y) {
    if (const std::optional<GLint> at = uniformTarget(location)) glUniform2i(*at, x, y);
}
void WebGLRenderingContextBase::uniform3i(WebGLUniformLocation* location, GLint x, GLint y, GLint z) {
    if (const std::optional<GLint> at = uniformTarget(location)) glUniform3i(*at, x, y, z);
}
void WebGLRenderingContextBase::uniform4i(WebGLUniformLocation* location, GLint x, GLint y, GLint z, GLint w) {
    if (const std::optional<GLint> at = uniformTarget(location)) glUniform4i(*at, x, y, z, w);
}

// Turns a flat array into a location and a count of whole items, perItem values each. With perItem
// 3, 12 values give a count of 4, while 10 values leave a remainder of 1 and record
// GL_INVALID_VALUE.
std::optional<WebGLRenderingContextBase::UniformWrite> WebGLRenderingContextBase::uniformArrayTarget(
    const WebGLUniformLocation* location, size_t length, size_t perItem, GLboolean transpose) {
    // The location is checked before the data, so a null location with a ragged array records no
    // error at all.
    const std::optional<GLint> at = uniformTarget(location);
    if (!at) return std::nullopt;
    // WebGL 1 has no transposed matrices; GL would take an empty or ragged array as fewer vectors.
    if (transpose != GL_FALSE || length == 0 || length % perItem != 0 || length / perItem > INT32_MAX) {
        recordError(GL_INVALID_VALUE);
        return std::nullopt;
    }
    return UniformWrite{*at, static_cast<GLsizei>(length / perItem)};
}

// The perItem passed here has to match the size in the GL function's name, since GL reads count
// times that many values from the pointer: 8 floats are a count of 8 here, 4 in uniform2fv and 2
// in uniform4fv.
void WebGLRenderingContextBase::uniform1fv(WebGLUniformLocation* location, std::span<const GLfloat> data) {
    if (const auto to = uniformArrayTarget(location, data.size(), 1)) glUniform1fv(to->location, to->count, data.data());
}
void WebGLRenderingContextBase::uniform2fv(WebGLUniformLocation* location, std::span<const GLfloat> data) {
    if (const auto to = uniformArrayTarget(location, data.size(), 2)) glUniform2fv(to->location, to->count, data.data());
}
void WebGLRenderingContextBase::uniform3fv(WebGLUniformLocation* location, std::span<const GLfloat> data) {
    if (const auto to = uniformArrayTarget(location, data.size(), 3)) glUniform3fv(to->location, to->count, data.data());
}
void WebGLRenderingContextBase::uniform4fv(WebGLUniformLocation* location, std::span<const GLfloat> data) {
    if (const auto to = uniformArrayTarget(location, data.size(), 4)) glUniform4fv(to->location, to->count, data.data());
}
void WebGLRenderingContextBase::uniform1iv(WebGLUniformLocation* location, std::span<const GLint> data) {
    if (const auto to = uniformArrayTarget(location, data.size(), 1)) glUniform1iv(to->location, to->count, data.data());
}
void WebGLRenderingContextBase::uniform2iv(WebGLUniformLocation* location, std::span<const GLint> data) {
    if (const auto to = uniformArrayTarget(location, data.size(), 2)) glUniform2iv(to->location, to->count, data.data());
}
void WebGLRenderingContextBase::uniform3iv(WebGLUniformLocation* location, std::span<const GLint> data) {
    if (const auto to = uniformArrayTarget(location, data.size(), 3)) glUniform3iv(to->location, to->count, data.data());
}
void WebGLRenderingContextBase::uniform4iv(WebGLUniformLocation* location, std::span<const GLint> data) {
    if (const auto to = uniformArrayTarget(location, data.size(), 4)) glUniform4iv(to->location, to->count, data.data());
}
void WebGLRenderingContextBase::uniformMatrix2fv(WebGLUniformLocation* location, GLboolean transpose,
                                                 std::span<const GLfloat> data) {
    // A 2x2 matrix is 4 floats, so 16 floats are 4 matrices. GL gets a literal GL_FALSE because
    // uniformArrayTarget has already refused any other transpose.
    if (const auto to = uniformArrayTarget(location, data.size(), 4, transpose))
        glUniformMatrix2fv(to->location, to->count, GL_FALSE, data.data());
}
void WebGLRenderingContextBase::uniformMatrix3fv(WebGLUniformLocation* location, GLboolean transpose,
                                                 std::span<const GLfloat> data) {
    // Nine floats a matrix: 18 floats are a count of 2, and 16 floats, though whole for 2x2
    // matrices, are refused.
    if (const auto to = uniformArrayTarget(location, data.size(), 9, transpose))
        glUniformMatrix3fv(to->location, to->count, GL_FALSE, data.data());
}
void WebGLRenderingContextBase::uniformMatrix4fv(WebGLUniformLocation* location, GLboolean transpose,
                                                 std::span<const GLfloat> data) {
    if (const auto to = uniformArrayTarget(location, data.size(), 16, transpose))
        glUniformMatrix4fv(to->location, to->count, GL_FALSE, data.data());
}


// Each refusal returns the value as it was constructed, with type and count not filled in. Only a
// mismatched location or a program without a GL name records an error in this body; null arguments
// do not.
WebGLUniformValue WebGLRenderingContextBase::getUniform(WebGLProgram* program, WebGLUniformLocation* location) {
    WebGLUniformValue value;
    if (!makeContextCurrent() || !program || !location || refuseForeign(program)) return value;
    // The location has to come from the program passed in, which need not be the one in use. Name
    // 0 is no program object in GL, so it is stopped before the queries.
    if (location->program() != program || program->glName() == 0) {
        recordError(GL_INVALID_OPERATION);
        return value;
    }
    const GLenum type = location->type();
    const int count = webglUniformValueCount(type);
    // A type without a known size stops here, before GL writes a number of values that nobody has
    // checked.
    if (count == 0) return value;
    // Ints, bools and samplers share the integer query. GL writes as many values as the type has,
    // up to 16 floats for a mat4 and 4 integers for a vec4, so the arrays in WebGLUniformValue
    // need at least that room.
    if (webglUniformIsFloat(type)) glGetUniformfv(program->glName(), location->glLocation(), value.floats.data());
    else glGetUniformiv(program->glName(), location->glLocation(), value.ints.data());
    value.type = type;
    value.count = count;
    return value;
}

// Counts single values, not columns: a mat3 is 9. A vec4 and a mat2 both give 4, so the count
// alone does not tell the shape and getUniform returns the type beside it. Zero marks a type that
// getUniform does not read.
int webglUniformValueCount(GLenum type) {
    switch (type) {
        case GL_FLOAT:
        case GL_INT:
        case GL_BOOL:
        case GL_SAMPLER_2D:
        case GL_SAMPLER_CUBE: return 1;
        case GL_FLOAT_VEC2:
        case GL_INT_VEC2:
        case GL_BOOL_VEC2: return 2;
        case GL_FLOAT_VEC3:
        case GL_INT_VEC3:
        case GL_BOOL_VEC3: return 3;
        case GL_FLOAT_VEC4:
        case GL_INT_VEC4:
        case GL_BOOL_VEC4:
        case GL_FLOAT_MAT2: return 4;
        case GL_FLOAT_MAT3: return 9;
        case GL_FLOAT_MAT4: return 16;
        default: return 0;
    }
}

// Has to agree with webglUniformValueCount: a float type added there but not here would be queried
// as integers and land in the ints array.
bool webglUniformIsFloat(GLenum type) {
    switch (type) {
        case GL_FLOAT:
        case GL_FLOAT_VEC2:
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC4:
        case GL_FLOAT_MAT2:
        case GL_FLOAT_MAT3:
        case GL_FLOAT_MAT4: return true;
        default: return false;
    }
}

}  // namespace larch
