// GL entry points defined in the test program take precedence over the GL library's for every
// call made from it; each records itself and forwards to the library's function.
#include "tests/engine/gl/gl_call_log.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace larch::gltest {

namespace {

// Off until startCallLog, so the wrappers below forward GL calls from setup and teardown without
// leaving entries.
bool callLogActive = false;
// The list is built on first use, so a recorded call cannot reach it before it is constructed,
// whatever the order in which other globals are initialised.
std::vector<std::string>& callLogEntries() {
    static std::vector<std::string> entries;
    return entries;
}

// The flag is tested before glCall runs, so an inactive log costs one branch and no formatting.
void callLogRecord(const char* name, std::initializer_list<double> args) {
    if (callLogActive) callLogEntries().push_back(glCall(name, args));
}

// F has to be a function pointer type that matches the GL function's signature exactly: the cast
// from void* checks nothing, and a wrong parameter list would only show up when the pointer is
// called.
template <class F>
F callLogReal(const char* name) {
    // RTLD_NEXT starts the search after the object holding this code. A default search could find
    // the wrapper itself, which would then call itself without end.
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        // Without the library's function the wrapper has nothing to forward to, so the test
        // program stops here and names the symbol instead of jumping through a null pointer.
        std::fprintf(stderr, "the GL library has no %s\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(symbol);
}

}  // namespace

// Entries left from an earlier recording are dropped first, so calling this twice in a row
// restarts the log.
void startCallLog() {
    callLogEntries().clear();
    callLogActive = true;
}

std::vector<std::string> stopCallLog() {
    callLogActive = false;
    // callLogEntries returns a reference, so without the move the whole list would be copied. The
    // moved-from list is brought back to a known state by the clear in startCallLog.
    return std::move(callLogEntries());
}

// Gives code outside this file a way into the same list, in call order with the wrappers' own
// entries; callLogRecord is local to this file.
void recordCall(const char* name, std::initializer_list<double> args) { callLogRecord(name, args); }

// The text form of one call, usable both for entries and for the lines a test expects:
// "glBindBuffer" with 34962 and 5 gives "glBindBuffer(34962,5)", and an empty list gives "name()".
std::string glCall(const char* name, std::initializer_list<double> args) {
    std::string text = name;
    text += '(';
    bool first = true;
    for (double arg : args) {
        char buffer[32];
        // Ten significant digits print any 32-bit integer exactly, up to 4294967295. The longest
        // result, with comma, sign and exponent, stays well under 32 bytes.
        std::snprintf(buffer, sizeof buffer, "%s%.10g", first ? "" : ",", arg);
        text += buffer;
        first = false;
    }
    text += ')';
    return text;
}

}  // namespace larch::gltest

using larch::gltest::callLogReal;
using larch::gltest::callLogRecord;

extern "C" {

// The pattern of every wrapper here: the library's function is looked up once, on the first call,
// and kept in a static; the call is recorded before it is forwarded, so one that GL rejects with
// an error is logged too. C linkage keeps the name identical to the library's symbol.
void GL_APIENTRY glActiveTexture(GLenum texture) {
    static auto real = callLogReal<void (*)(GLenum)>("glActiveTexture");
    callLogRecord("glActiveTexture", {double(texture)});
    real(texture);
}

void GL_APIENTRY glBindBuffer(GLenum target, GLuint name) {
    static auto real = callLogReal<void (*)(GLenum, GLuint)>("glBindBuffer");
    callLogRecord("glBindBuffer", {double(target), double(name)});
    real(target, name);
}

void GL_APIENTRY glBindFramebuffer(GLenum target, GLuint name) {
    static auto real = callLogReal<void (*)(GLenum, GLuint)>("glBindFramebuffer");
    callLogRecord("glBindFramebuffer", {double(target), double(name)});
    real(target, name);
}

void GL_APIENTRY glBindRenderbuffer(GLenum target, GLuint name) {
    static auto real = callLogReal<void (*)(GLenum, GLuint)>("glBindRenderbuffer");
    callLogRecord("glBindRenderbuffer", {double(target), double(name)});
    real(target, name);
}

void GL_APIENTRY glBindTexture(GLenum target, GLuint name) {
    static auto real = callLogReal<void (*)(GLenum, GLuint)>("glBindTexture");
    callLogRecord("glBindTexture", {double(target), double(name)});
    real(target, name);
}

void GL_APIENTRY glUseProgram(GLuint program) {
    static auto real = callLogReal<void (*)(GLuint)>("glUseProgram");
    callLogRecord("glUseProgram", {double(program)});
    real(program);
}

void GL_APIENTRY glEnable(GLenum cap) {
    static auto real = callLogReal<void (*)(GLenum)>("glEnable");
    callLogRecord("glEnable", {double(cap)});
    real(cap);
}

void GL_APIENTRY glDisable(GLenum cap) {
    static auto real = callLogReal<void (*)(GLenum)>("glDisable");
    callLogRecord("glDisable", {double(cap)});
    real(cap);
}

void GL_APIENTRY glBlendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) {
    static auto real = callLogReal<void (*)(GLenum, GLenum, GLenum, GLenum)>("glBlendFuncSeparate");
    callLogRecord("glBlendFuncSeparate",
                  {double(srcRGB), double(dstRGB), double(srcAlpha), double(dstAlpha)});
    real(srcRGB, dstRGB, srcAlpha, dstAlpha);
}

// The mask is converted from unsigned, so all bits set is logged as 4294967295 and not as -1; ref
// keeps its sign.
void GL_APIENTRY glStencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) {
    static auto real = callLogReal<void (*)(GLenum, GLenum, GLint, GLuint)>("glStencilFuncSeparate");
    callLogRecord("glStencilFuncSeparate", {double(face), double(func), double(ref), double(mask)});
    real(face, func, ref, mask);
}

void GL_APIENTRY glStencilMaskSeparate(GLenum face, GLuint mask) {
    static auto real = callLogReal<void (*)(GLenum, GLuint)>("glStencilMaskSeparate");
    callLogRecord("glStencilMaskSeparate", {double(face), double(mask)});
    real(face, mask);
}

void GL_APIENTRY glStencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum pass) {
    static auto real = callLogReal<void (*)(GLenum, GLenum, GLenum, GLenum)>("glStencilOpSeparate");
    callLogRecord("glStencilOpSeparate", {double(face), double(fail), double(depthFail), double(pass)});
    real(face, fail, depthFail, pass);
}

void GL_APIENTRY glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    static auto real = callLogReal<void (*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glClearColor");
    // Floats widen to double without a cast, while integers need one inside braces. The widened
    // value is what gets printed: 0.1f appears as 0.1000000015.
    callLogRecord("glClearColor", {r, g, b, a});
    real(r, g, b, a);
}

void GL_APIENTRY glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    static auto real = callLogReal<void (*)(GLboolean, GLboolean, GLboolean, GLboolean)>("glColorMask");
    callLogRecord("glColorMask", {double(r), double(g), double(b), double(a)});
    real(r, g, b, a);
}

void GL_APIENTRY glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    static auto real = callLogReal<void (*)(GLint, GLint, GLsizei, GLsizei)>("glScissor");
    callLogRecord("glScissor", {double(x), double(y), double(width), double(height)});
    real(x, y, width, height);
}

// Logs the box as the caller gave it, before GL clamps an oversized width or height.
void GL_APIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    static auto real = callLogReal<void (*)(GLint, GLint, GLsizei, GLsizei)>("glViewport");
    callLogRecord("glViewport", {double(x), double(y), double(width), double(height)});
    real(x, y, width, height);
}

void GL_APIENTRY glCullFace(GLenum mode) {
    static auto real = callLogReal<void (*)(GLenum)>("glCullFace");
    callLogRecord("glCullFace", {double(mode)});
    real(mode);
}

void GL_APIENTRY glFrontFace(GLenum mode) {
    static auto real = callLogReal<void (*)(GLenum)>("glFrontFace");
    callLogRecord("glFrontFace", {double(mode)});
    real(mode);
}

void GL_APIENTRY glPixelStorei(GLenum pname, GLint param) {
    static auto real = callLogReal<void (*)(GLenum, GLint)>("glPixelStorei");
    callLogRecord("glPixelStorei", {double(pname), double(param)});
    real(pname, param);
}

void GL_APIENTRY glEnableVertexAttribArray(GLuint index) {
    static auto real = callLogReal<void (*)(GLuint)>("glEnableVertexAttribArray");
    callLogRecord("glEnableVertexAttribArray", {double(index)});
    real(index);
}

void GL_APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                       GLsizei stride, const void* pointer) {
    static auto real = callLogReal<void (*)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)>(
        "glVertexAttribPointer");
    // With a vertex buffer bound the pointer is a byte offset, so it is logged as a number: an
    // offset of 8 ends the entry with ",8)".
    callLogRecord("glVertexAttribPointer",
                  {double(index), double(size), double(type), double(normalized), double(stride),
                   double(reinterpret_cast<uintptr_t>(pointer))});
    real(index, size, type, normalized, stride, pointer);
}

void GL_APIENTRY glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                              GLenum type, void* pixels) {
    static auto real =
        callLogReal<void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels");
    // Only the rectangle is logged; format, type and the destination address are forwarded but do
    // not appear in the entry.
    callLogRecord("glReadPixels", {double(x), double(y), double(width), double(height)});
    real(x, y, width, height, format, type, pixels);
}

}  // extern "C"
