// More GL entry points for the call log, for the WebGL operations' tables: each records itself
// (pixel pointers as 1 when given, 0 when not) and forwards to the GL library's function.
#include "tests/engine/gl/webgl/webgl_call_log.h"

#include "tests/engine/gl/gl_call_log.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace {

// The GL functions defined here take the place of the library's functions of the same names within
// the test program. Each one finds the real function on its first call, keeps the pointer in a
// static, notes the call and then forwards its arguments unchanged, so drawing still happens. Two
// records are kept: entries in the shared call log, written while the flag set by startCallLog is
// on, and the latest delete per function, noted whether or not a log is running. A test brackets
// its work with startCallLog and stopCallLog, or asks lastDelete afterwards.
template <class F>
F webglCallLogReal(const char* name) {
    // RTLD_NEXT searches the objects after the one holding this code. A search in the default
    // order could find the wrapper itself, which would then call itself without end.
    void* symbol = dlsym(RTLD_NEXT, name);
    // Stops with the missing name on stderr, since the wrapper would otherwise call through a null
    // pointer.
    if (!symbol) {
        std::fprintf(stderr, "the GL library has no %s\n", name);
        std::abort();
    }
    // The cast checks nothing, so the type each wrapper passes as F has to match the GL function's
    // real signature.
    return reinterpret_cast<F>(symbol);
}

// Log entries are numbers, and an address differs from run to run; whether a pointer was given is
// the part a test can compare.
double webglGiven(const void* pointer) { return pointer ? 1 : 0; }

// A static inside the function is built on first use, so a delete made during another file's
// static initialisation still finds a live map. std::less<> lets lastDelete search with a
// string_view without building a string.
std::map<std::string, larch::webgltest::GLDeleteCall, std::less<>>& webglDeleteCalls() {
    static std::map<std::string, larch::webgltest::GLDeleteCall, std::less<>> calls;
    return calls;
}

// Keeps the first name of a batch and the binding at this moment, before the call is forwarded. A
// later call of the same function replaces the note: deleting textures {7, 9} and then {4} leaves
// 4.
void webglNoteDelete(const char* function, GLsizei count, const GLuint* names) {
    // The count is tested before names[0] is read, so an empty delete touches no array and leaves
    // the earlier note standing.
    if (count > 0) webglDeleteCalls()[function] = {names[0], ::platform::GLCurrentBinding::capture()};
}

// Separate from the shared log's own state: a test that starts the log through gltest alone gets
// no entries from the wrappers in this file.
bool webglCallLogExtended = false;

void webglRecord(const char* name, std::initializer_list<double> args) {
    if (webglCallLogExtended) larch::gltest::recordCall(name, args);
}

}  // namespace

// Does not clear the delete notes, so lastDelete may still answer with a delete made before this
// start.
void larch::webgltest::startCallLog() {
    webglCallLogExtended = true;
    // The gltest qualifier matters: a bare startCallLog here would name this very function and
    // recurse.
    gltest::startCallLog();
}

std::vector<std::string> larch::webgltest::stopCallLog() {
    // Turned off again so that later tests using the shared log alone don't receive these extra
    // entries.
    webglCallLogExtended = false;
    return gltest::stopCallLog();
}

// The function is given by its full GL name, such as "glDeleteTextures". A function with no noted
// delete yields a default GLDeleteCall, so a missing note is not an error.
larch::webgltest::GLDeleteCall larch::webgltest::lastDelete(std::string_view function) {
    const auto found = webglDeleteCalls().find(function);
    return found == webglDeleteCalls().end() ? GLDeleteCall{} : found->second;
}

extern "C" {

void GL_APIENTRY glAttachShader(GLuint program, GLuint shader) {
    // The lookup runs once, on the first call, and the static pointer serves the calls after it.
    static auto real = webglCallLogReal<void (*)(GLuint, GLuint)>("glAttachShader");
    // The double() casts are required: braces refuse an implicit conversion from an integer
    // variable to double. A 32-bit name or enum survives it exactly.
    webglRecord("glAttachShader", {double(program), double(shader)});
    real(program, shader);
}

void GL_APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    static auto real = webglCallLogReal<void (*)(GLenum, GLsizeiptr, const void*, GLenum)>("glBufferData");
    // The third value is 1 or 0 for data, which tells an upload from a call that merely reserves
    // storage.
    webglRecord("glBufferData", {double(target), double(size), webglGiven(data), double(usage)});
    real(target, size, data, usage);
}

void GL_APIENTRY glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    static auto real = webglCallLogReal<void (*)(GLenum, GLintptr, GLsizeiptr, const void*)>("glBufferSubData");
    // Neither the bytes nor their pointer is entered, so two uploads of the same range with
    // different contents look alike in the log.
    webglRecord("glBufferSubData", {double(target), double(offset), double(size)});
    real(target, offset, size, data);
}

void GL_APIENTRY glCompressedTexImage2D(GLenum target, GLint level, GLenum format, GLsizei width, GLsizei height,
                                        GLint border, GLsizei imageSize, const void* data) {
    static auto real =
        webglCallLogReal<void (*)(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*)>(
            "glCompressedTexImage2D");
    // Ends with imageSize; the data pointer is forwarded but has no place in the entry.
    webglRecord("glCompressedTexImage2D", {double(target), double(level), double(format), double(width),
                                           double(height), double(border), double(imageSize)});
    real(target, level, format, width, height, border, imageSize, data);
}

void GL_APIENTRY glCompressedTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                                           GLsizei height, GLenum format, GLsizei imageSize, const void* data) {
    static auto real =
        webglCallLogReal<void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLsizei, const void*)>(
            "glCompressedTexSubImage2D");
    webglRecord("glCompressedTexSubImage2D", {double(target), double(level), double(xoffset), double(yoffset),
                                              double(width), double(height), double(format), double(imageSize)});
    real(target, level, xoffset, yoffset, width, height, format, imageSize, data);
}

void GL_APIENTRY glCopyTexImage2D(GLenum target, GLint level, GLenum format, GLint x, GLint y, GLsizei width,
                                  GLsizei height, GLint border) {
    static auto real =
        webglCallLogReal<void (*)(GLenum, GLint, GLenum, GLint, GLint, GLsizei, GLsizei, GLint)>("glCopyTexImage2D");
    webglRecord("glCopyTexImage2D", {double(target), double(level), double(format), double(x), double(y),
                                     double(width), double(height), double(border)});
    real(target, level, format, x, y, width, height, border);
}

void GL_APIENTRY glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                                     GLsizei width, GLsizei height) {
    static auto real =
        webglCallLogReal<void (*)(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei)>("glCopyTexSubImage2D");
    // Entries follow GL's argument order: the offsets into the texture come before x and y, the
    // corner read in the framebuffer.
    webglRecord("glCopyTexSubImage2D", {double(target), double(level), double(xoffset), double(yoffset), double(x),
                                        double(y), double(width), double(height)});
    real(target, level, xoffset, yoffset, x, y, width, height);
}

void GL_APIENTRY glDeleteFramebuffers(GLsizei count, const GLuint* names) {
    static auto real = webglCallLogReal<void (*)(GLsizei, const GLuint*)>("glDeleteFramebuffers");
    // Noted ahead of the forward, and outside the flag, so the binding is known even when no log
    // is running.
    webglNoteDelete("glDeleteFramebuffers", count, names);
    // One entry per name, although GL receives a single call: deleting {3, 4} logs two entries,
    // and a count of 0 logs none yet is still forwarded.
    for (GLsizei i = 0; i < count; ++i) webglRecord("glDeleteFramebuffers", {double(names[i])});
    real(count, names);
}

void GL_APIENTRY glDeleteTextures(GLsizei count, const GLuint* names) {
    static auto real = webglCallLogReal<void (*)(GLsizei, const GLuint*)>("glDeleteTextures");
    webglNoteDelete("glDeleteTextures", count, names);
    // Split by name as for framebuffers, so a test can look for one texture without knowing how
    // deletes were batched.
    for (GLsizei i = 0; i < count; ++i) webglRecord("glDeleteTextures", {double(names[i])});
    real(count, names);
}

// Deletes noted for where they happen, not entered in the call log.
void GL_APIENTRY glDeleteBuffers(GLsizei count, const GLuint* names) {
    static auto real = webglCallLogReal<void (*)(GLsizei, const GLuint*)>("glDeleteBuffers");
    webglNoteDelete("glDeleteBuffers", count, names);
    real(count, names);
}

void GL_APIENTRY glDeleteRenderbuffers(GLsizei count, const GLuint* names) {
    static auto real = webglCallLogReal<void (*)(GLsizei, const GLuint*)>("glDeleteRenderbuffers");
    webglNoteDelete("glDeleteRenderbuffers", count, names);
    real(count, names);
}

void GL_APIENTRY glDeleteProgram(GLuint name) {
    static auto real = webglCallLogReal<void (*)(GLuint)>("glDeleteProgram");
    // The single name is passed as an array of one. The address of the parameter is good enough
    // because the note copies the value before returning.
    webglNoteDelete("glDeleteProgram", 1, &name);
    real(name);
}

void GL_APIENTRY glDeleteShader(GLuint name) {
    static auto real = webglCallLogReal<void (*)(GLuint)>("glDeleteShader");
    webglNoteDelete("glDeleteShader", 1, &name);
    real(name);
}

void GL_APIENTRY glClear(GLbitfield mask) {
    static auto real = webglCallLogReal<void (*)(GLbitfield)>("glClear");
    webglRecord("glClear", {double(mask)});
    real(mask);
}

void GL_APIENTRY glGenerateMipmap(GLenum target) {
    static auto real = webglCallLogReal<void (*)(GLenum)>("glGenerateMipmap");
    webglRecord("glGenerateMipmap", {double(target)});
    real(target);
}

void GL_APIENTRY glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture,
                                        GLint level) {
    static auto real = webglCallLogReal<void (*)(GLenum, GLenum, GLenum, GLuint, GLint)>("glFramebufferTexture2D");
    // A texture of 0 in the fourth place records a detach, since GL takes name 0 as no texture.
    webglRecord("glFramebufferTexture2D",
                {double(target), double(attachment), double(textarget), double(texture), double(level)});
    real(target, attachment, textarget, texture, level);
}

void GL_APIENTRY glFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffertarget,
                                           GLuint renderbuffer) {
    static auto real = webglCallLogReal<void (*)(GLenum, GLenum, GLenum, GLuint)>("glFramebufferRenderbuffer");
    webglRecord("glFramebufferRenderbuffer",
                {double(target), double(attachment), double(renderbuffertarget), double(renderbuffer)});
    real(target, attachment, renderbuffertarget, renderbuffer);
}

void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static auto real = webglCallLogReal<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    webglRecord("glDrawArrays", {double(mode), double(first), double(count)});
    real(mode, first, count);
}

void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset) {
    static auto real = webglCallLogReal<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    // With an index buffer bound the pointer argument is really a byte offset, so its value is
    // logged rather than 1 or 0. An offset of 12 is logged as 12, which with 16-bit indices starts
    // at the seventh.
    webglRecord("glDrawElements",
                {double(mode), double(count), double(type), double(reinterpret_cast<uintptr_t>(offset))});
    real(mode, count, type, offset);
}

void GL_APIENTRY glFlush() {
    static auto real = webglCallLogReal<void (*)()>("glFlush");
    // An empty list still makes an entry, with the name alone.
    webglRecord("glFlush", {});
    real();
}

void GL_APIENTRY glGetIntegerv(GLenum pname, GLint* values) {
    static auto real = webglCallLogReal<void (*)(GLenum, GLint*)>("glGetIntegerv");
    // Logs which value was asked for; the answer can't be entered here because GL fills values
    // during the forwarded call.
    webglRecord("glGetIntegerv", {double(pname)});
    real(pname, values);
}

void GL_APIENTRY glHint(GLenum target, GLenum mode) {
    static auto real = webglCallLogReal<void (*)(GLenum, GLenum)>("glHint");
    webglRecord("glHint", {double(target), double(mode)});
    real(target, mode);
}

void GL_APIENTRY glRenderbufferStorage(GLenum target, GLenum format, GLsizei width, GLsizei height) {
    static auto real = webglCallLogReal<void (*)(GLenum, GLenum, GLsizei, GLsizei)>("glRenderbufferStorage");
    webglRecord("glRenderbufferStorage", {double(target), double(format), double(width), double(height)});
    real(target, format, width, height);
}

void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                              GLint border, GLenum format, GLenum type, const void* pixels) {
    static auto real =
        webglCallLogReal<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
            "glTexImage2D");
    // internalFormat and format are logged separately, in GL's order. The ninth value is 0 when
    // pixels is null, that is when storage is made without contents.
    webglRecord("glTexImage2D", {double(target), double(level), double(internalFormat), double(width), double(height),
                                 double(border), double(format), double(type), webglGiven(pixels)});
    real(target, level, internalFormat, width, height, border, format, type, pixels);
}

void GL_APIENTRY glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                                 GLsizei height, GLenum format, GLenum type, const void* pixels) {
    static auto real =
        webglCallLogReal<void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>(
            "glTexSubImage2D");
    // Here a last value of 0 means a null pixel pointer reached GL, which a test can check without
    // comparing addresses.
    webglRecord("glTexSubImage2D", {double(target), double(level), double(xoffset), double(yoffset), double(width),
                                    double(height), double(format), double(type), webglGiven(pixels)});
    real(target, level, xoffset, yoffset, width, height, format, type, pixels);
}

void GL_APIENTRY glUniform3fv(GLint location, GLsizei count, const GLfloat* values) {
    static auto real = webglCallLogReal<void (*)(GLint, GLsizei, const GLfloat*)>("glUniform3fv");
    // count is in vectors, not floats: a count of 2 stands for six floats in values, none of which
    // are logged.
    webglRecord("glUniform3fv", {double(location), double(count)});
    real(location, count, values);
}

void GL_APIENTRY glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values) {
    static auto real = webglCallLogReal<void (*)(GLint, GLsizei, GLboolean, const GLfloat*)>("glUniformMatrix4fv");
    // transpose is entered as a number, so GL_FALSE shows as 0; the matrices themselves, 16 floats
    // each, are left out.
    webglRecord("glUniformMatrix4fv", {double(location), double(count), double(transpose)});
    real(location, count, transpose, values);
}

void GL_APIENTRY glVertexAttrib3fv(GLuint index, const GLfloat* values) {
    static auto real = webglCallLogReal<void (*)(GLuint, const GLfloat*)>("glVertexAttrib3fv");
    // There is no count to log, as the call takes exactly three floats; the entry tells which
    // attribute was set, not to what.
    webglRecord("glVertexAttrib3fv", {double(index)});
    real(index, values);
}

}  // extern "C"
