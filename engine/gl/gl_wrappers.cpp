// The thin GL wrappers: each makes its GL call and writes what it changed into the current record.
#include "engine/gl/gl_state.h"

namespace larch {

namespace {

// Forwards calls to GL and keeps GLState::current, a CPU-side copy of GL state, in step with them.
// A recording wrapper makes its GL call first and then writes the same values into the current
// record; with no current record, GL is still called and nothing is noted. The delete wrappers put
// matching bindings back to 0, as GL does, and the draw wrappers count into drawCallCount.
// Queries, uploads, shader calls and uniforms mostly pass straight through and leave the record
// alone. glWrapperAttrib finds the entry that the three vertex attribute wrappers write to.
GLVertexAttrib* glWrapperAttrib(GLuint index) {
    GLState* state = GLState::current;
    // An index GL rejects has no entry to record into.
    if (!state || index >= state->vertexAttribs.size()) return nullptr;
    return &state->vertexAttribs[index];
}

}  // namespace

// GL_TEXTURE0 is 33984, so GL_TEXTURE3 gives index 3, while a stray 0 gives -33984 and fails the
// range test. An unsigned 32-bit subtraction would have wrapped that to a large positive number.
void GLState::activeTexture(GLenum unit) {
    glActiveTexture(unit);
    // In 64 bits: any GLenum minus GL_TEXTURE0 fits. GL refuses a unit out of range and keeps the
    // active one, and so does the record.
    const int64_t index = int64_t{unit} - int64_t{GL_TEXTURE0};
    if (current && index >= 0 && index < current->unitCount) current->activeUnit = static_cast<int>(index);
}

// The record has one target and name pair here, not one per unit: it holds the latest bind,
// whichever unit was active.
void GLState::bindTexture(GLenum target, GLuint name) {
    glBindTexture(target, name);
    if (current) {
        current->textureTarget = target;
        current->texture = name;
    }
}

// Parameters belong to the texture bound at the time, so the bind has to come first, and the
// texture stays bound afterwards. GL's default minifying filter needs mipmaps, and a texture
// without them would sample as incomplete; GL_LINEAR does not need them. ES 2 also demands edge
// clamping for sizes that are not powers of two.
void GLState::bindSmoothTexture(GLuint name) {
    bindTexture(GL_TEXTURE_2D, name);
    texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void GLState::bindBuffer(GLenum target, GLuint name) {
    glBindBuffer(target, name);
    if (!current) return;
    // Other targets reach GL but have no field in the record.
    if (target == GL_ARRAY_BUFFER) {
        current->arrayBuffer = name;
    } else if (target == GL_ELEMENT_ARRAY_BUFFER) {
        current->elementArrayBuffer = name;
    }
}

// ES 2 has the single target GL_FRAMEBUFFER, so one field without the target is enough.
void GLState::bindFramebuffer(GLenum target, GLuint name) {
    glBindFramebuffer(target, name);
    if (current) current->framebuffer = name;
}

void GLState::bindRenderbuffer(GLenum target, GLuint name) {
    glBindRenderbuffer(target, name);
    if (current) current->renderbuffer = name;
}

// Pass 0 or a successfully linked program: the name is recorded as given, without asking GL
// whether it was accepted.
void GLState::useProgram(GLuint program) {
    glUseProgram(program);
    if (current) current->program = program;
}

// Width and height must not be negative. The record keeps the box as requested, while GL may clamp
// its size to the device's maximum viewport.
void GLState::viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    glViewport(x, y, width, height);
    if (current) current->viewportBox = {x, y, width, height};
}

// The box only affects drawing and clearing while GL_SCISSOR_TEST is enabled, but it is set and
// recorded either way.
void GLState::scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    glScissor(x, y, width, height);
    if (current) current->scissorBox = {x, y, width, height};
}

void GLState::clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    glClearColor(r, g, b, a);
    if (current) current->clearColorValue = {r, g, b, a};
}

// The mask also applies to glClear, so a channel left off here keeps its old contents through a
// clear.
void GLState::colorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    glColorMask(r, g, b, a);
    if (current) current->colorMaskValue = {r, g, b, a};
}

void GLState::enable(GLenum cap) {
    glEnable(cap);
    if (current) current->recordEnable(cap);
}

void GLState::disable(GLenum cap) {
    glDisable(cap);
    if (current) current->recordDisable(cap);
}

void GLState::cullFace(GLenum mode) {
    glCullFace(mode);
    if (current) current->cullFaceMode = mode;
}

void GLState::frontFace(GLenum mode) {
    glFrontFace(mode);
    if (current) current->frontFaceMode = mode;
}

// One pair of factors serves colour and alpha alike, so four fields are written: GL_ONE with
// GL_ONE_MINUS_SRC_ALPHA leaves GL_ONE in both source fields and the other in both destination
// fields.
void GLState::blendFunc(GLenum src, GLenum dst) {
    glBlendFunc(src, dst);
    if (!current) return;
    current->blendSrcRGB = current->blendSrcAlpha = src;
    current->blendDstRGB = current->blendDstAlpha = dst;
}

// The order is source then destination for colour, then the same for alpha. All four are GLenum,
// so swapped arguments would compile unnoticed.
void GLState::blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) {
    glBlendFuncSeparate(srcRGB, dstRGB, srcAlpha, dstAlpha);
    if (!current) return;
    current->blendSrcRGB = srcRGB;
    current->blendDstRGB = dstRGB;
    current->blendSrcAlpha = srcAlpha;
    current->blendDstAlpha = dstAlpha;
}

// The mask here is applied to the values being compared; the masks for stencil writes are set by
// stencilMask and stencilMaskSeparate.
void GLState::stencilFunc(GLenum func, GLint ref, GLuint mask) {
    glStencilFunc(func, ref, mask);
    if (current) current->recordStencilFuncSeparate(GL_FRONT_AND_BACK, func, ref, mask);
}

void GLState::stencilMask(GLuint mask) {
    glStencilMask(mask);
    if (current) current->stencilWriteMaskFront = current->stencilWriteMaskBack = mask;
}

void GLState::stencilMaskSeparate(GLenum face, GLuint mask) {
    glStencilMaskSeparate(face, mask);
    if (!current) return;
    // Two independent tests rather than an else, because GL_FRONT_AND_BACK must set both fields. A
    // face GL does not know matches neither.
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) current->stencilWriteMaskFront = mask;
    if (face == GL_BACK || face == GL_FRONT_AND_BACK) current->stencilWriteMaskBack = mask;
}

void GLState::stencilOp(GLenum fail, GLenum depthFail, GLenum pass) {
    glStencilOp(fail, depthFail, pass);
    if (current) current->recordStencilOpSeparate(GL_FRONT_AND_BACK, fail, depthFail, pass);
}

void GLState::stencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum pass) {
    glStencilOpSeparate(face, fail, depthFail, pass);
    if (current) current->recordStencilOpSeparate(face, fail, depthFail, pass);
}

void GLState::enableVertexAttribArray(GLuint index) {
    glEnableVertexAttribArray(index);
    if (GLVertexAttrib* attrib = glWrapperAttrib(index)) attrib->enabled = 1;
}

void GLState::disableVertexAttribArray(GLuint index) {
    glDisableVertexAttribArray(index);
    if (GLVertexAttrib* attrib = glWrapperAttrib(index)) attrib->enabled = 0;
}

// GL ties the attribute to the buffer bound to GL_ARRAY_BUFFER at this moment, so bindBuffer must
// come first; offset is then a byte offset into that buffer. Stride 0 is recorded as 0 and means
// tightly packed: two GL_FLOAT components then advance 8 bytes per vertex.
void GLState::vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                  GLsizei stride, const void* offset) {
    glVertexAttribPointer(index, size, type, normalized, stride, offset);
    if (GLVertexAttrib* attrib = glWrapperAttrib(index)) {
        attrib->size = size;
        attrib->type = type;
        attrib->normalized = normalized;
        attrib->stride = stride;
        attrib->pointer = offset;
    }
}

void GLState::drawArrays(GLenum mode, GLint first, GLsizei count) {
    glDrawArrays(mode, first, count);
    // Counts calls, not vertices, and does so even without a current record.
    ++drawCallCount;
}

// With an element buffer bound, offset is in bytes, not indices: starting at index 6 of
// GL_UNSIGNED_SHORT data means offset 12.
void GLState::drawElements(GLenum mode, GLsizei count, GLenum type, const void* offset) {
    glDrawElements(mode, count, type, offset);
    ++drawCallCount;
}

// GL unbinds a deleted buffer from the current context. The record must follow, since GL may hand
// the same name out again and the new buffer would then look already bound.
void GLState::deleteBuffer(GLuint name) {
    glDeleteBuffers(1, &name);
    if (!current) return;
    // Each binding is tested on its own because one name may sit in both. Name 0 changes nothing:
    // GL ignores it and the fields are rewritten with 0.
    if (current->arrayBuffer == name) current->arrayBuffer = 0;
    if (current->elementArrayBuffer == name) current->elementArrayBuffer = 0;
}

// Deleting the bound framebuffer makes GL fall back to framebuffer 0, which the record mirrors.
void GLState::deleteFramebuffer(GLuint name) {
    glDeleteFramebuffers(1, &name);
    if (current && current->framebuffer == name) current->framebuffer = 0;
}

void GLState::deleteRenderbuffer(GLuint name) {
    glDeleteRenderbuffers(1, &name);
    if (current && current->renderbuffer == name) current->renderbuffer = 0;
}

// The name stays 0 if GL produces none, and GL does not hand out 0 as a buffer name. It is only
// reserved here; the buffer object comes into being at its first bind.
GLuint GLState::genBuffer() {
    GLuint name = 0;
    glGenBuffers(1, &name);
    return name;
}

GLuint GLState::genFramebuffer() {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    return name;
}

GLuint GLState::genRenderbuffer() {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    return name;
}

GLuint GLState::genTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}

void GLState::deleteTexture(GLuint name) {
    glDeleteTextures(1, &name);
    if (current && current->texture == name) current->texture = 0;
}

// Null lengths tell GL that every string ends in a NUL, so callers must not pass unterminated
// slices.
void GLState::shaderSource(GLuint shader, GLsizei count, const GLchar* const* strings) {
    glShaderSource(shader, count, strings, nullptr);
}

void GLState::readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                         GLenum type, void* data) {
    // With no destination GL is not called at all. Otherwise data must have room for the whole
    // block: 10 × 10 pixels of GL_RGBA and GL_UNSIGNED_BYTE take 400 bytes.
    if (data) glReadPixels(x, y, width, height, format, type, data);
}

namespace {

using GLActiveInfoCall = void (*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*);

// Shared by the attribute and uniform queries, which differ only in the length query and the GL
// function passed in. Sizes the name buffer from the program's longest name, lets GL fill it, then
// trims it to the length written.
bool glWrapperActiveInfo(GLuint program, GLuint index, GLenum maxLengthName, GLActiveInfoCall call,
                         GLActiveInfo& info) {
    GLint maxLength = 0;
    glGetProgramiv(program, maxLengthName, &maxLength);
    // The maximum counts the terminating NUL, so 0 means the program has no active variable of
    // this kind.
    if (maxLength <= 0) return false;
    info.name.assign(static_cast<size_t>(maxLength), '\0');
    GLsizei length = 0;
    // GL leaves its outputs alone when it rejects the call, so a size still at -1 afterwards marks
    // a bad index or program.
    GLint size = -1;
    GLenum type = 0;
    call(program, index, maxLength, &length, &size, &type, info.name.data());
    if (size < 0) {
        info.name.clear();
        return false;
    }
    // The length GL reports excludes the NUL: a 5-character name read into a 12-byte buffer is cut
    // to 5.
    info.name.resize(static_cast<size_t>(length > 0 ? length : 0));
    info.type = type;
    info.size = size;
    return true;
}

}  // namespace

bool GLState::getActiveAttrib(GLuint program, GLuint index, GLActiveInfo& info) {
    // Program 0 is answered here, before GL is asked, so it raises no GL error.
    if (program == 0) return false;
    return glWrapperActiveInfo(program, index, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, glGetActiveAttrib,
                               info);
}

// The index runs from 0 up to the number of active uniforms and is not a location;
// getUniformLocation turns the returned name into one.
bool GLState::getActiveUniform(GLuint program, GLuint index, GLActiveInfo& info) {
    return glWrapperActiveInfo(program, index, GL_ACTIVE_UNIFORM_MAX_LENGTH, glGetActiveUniform,
                               info);
}

// The log length includes the NUL while the written count does not: a log of "error" reports 6,
// allocates 6 and is trimmed to 5. No log gives an empty string.
std::string GLState::getProgramInfoLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length < 1) return {};
    std::string log(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetProgramInfoLog(program, length, &written, log.data());
    log.resize(static_cast<size_t>(written > 0 ? written : 0));
    return log;
}

std::string GLState::getShaderInfoLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length < 1) return {};
    std::string log(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(shader, length, &written, log.data());
    log.resize(static_cast<size_t>(written > 0 ? written : 0));
    return log;
}

void GLState::pixelStorei(GLenum pname, GLint param) { glPixelStorei(pname, param); }
void GLState::clear(GLbitfield mask) { glClear(mask); }
GLuint GLState::createProgram() { return glCreateProgram(); }
GLuint GLState::createShader(GLenum type) { return glCreateShader(type); }
void GLState::attachShader(GLuint program, GLuint shader) { glAttachShader(program, shader); }
// Takes effect at the next linkProgram; a program already linked keeps its locations until then.
void GLState::bindAttribLocation(GLuint program, GLuint index, const GLchar* name) {
    glBindAttribLocation(program, index, name);
}
// Success is not reported here: ask getProgramiv for GL_LINK_STATUS, and getProgramInfoLog for the
// reason.
void GLState::linkProgram(GLuint program) { glLinkProgram(program); }
void GLState::compileShader(GLuint shader) { glCompileShader(shader); }
void GLState::getProgramiv(GLuint program, GLenum pname, GLint* params) {
    glGetProgramiv(program, pname, params);
}
void GLState::getShaderiv(GLuint shader, GLenum pname, GLint* params) {
    glGetShaderiv(shader, pname, params);
}
GLint GLState::getUniformLocation(GLuint program, const GLchar* name) {
    return glGetUniformLocation(program, name);
}
void GLState::getIntegerv(GLenum pname, GLint* params) { glGetIntegerv(pname, params); }
// Reading an error also clears it, so a caller that needs the code more than once must keep it.
GLenum GLState::getError() { return glGetError(); }
void GLState::bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    glBufferData(target, size, data, usage);
}
// A program in use is only flagged for deletion and lives until another replaces it, so the
// recorded program is left as it is.
void GLState::deleteProgram(GLuint program) { glDeleteProgram(program); }
void GLState::deleteShader(GLuint shader) { glDeleteShader(shader); }
void GLState::texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                         GLsizei height, GLint border, GLenum format, GLenum type,
                         const void* pixels) {
    glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}
void GLState::texSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                            GLsizei width, GLsizei height, GLenum format, GLenum type,
                            const void* pixels) {
    glTexSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels);
}
void GLState::copyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x,
                                GLint y, GLsizei width, GLsizei height) {
    glCopyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height);
}
void GLState::texParameteri(GLenum target, GLenum pname, GLint param) {
    glTexParameteri(target, pname, param);
}
void GLState::generateMipmap(GLenum target) { glGenerateMipmap(target); }
void GLState::framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget,
                                   GLuint texture, GLint level) {
    glFramebufferTexture2D(target, attachment, textarget, texture, level);
}
void GLState::framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                      GLuint renderbuffer) {
    glFramebufferRenderbuffer(target, attachment, renderbufferTarget, renderbuffer);
}
void GLState::renderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width,
                                  GLsizei height) {
    glRenderbufferStorage(target, internalFormat, width, height);
}
// Uniforms go to the program in use, so useProgram comes first. Location -1 is silently ignored.
void GLState::uniform1i(GLint location, GLint value) { glUniform1i(location, value); }
// The count is in vectors, not floats: 3 reads 6 floats here and 12 in uniform4fv.
void GLState::uniform2fv(GLint location, GLsizei count, const GLfloat* value) {
    glUniform2fv(location, count, value);
}
void GLState::uniform4fv(GLint location, GLsizei count, const GLfloat* value) {
    glUniform4fv(location, count, value);
}
void GLState::finish() { glFinish(); }

}  // namespace larch
