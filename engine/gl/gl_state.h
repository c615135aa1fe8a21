// The shadow of the OpenGL ES 2.0 state each GL context sets, the thin GL wrappers that keep the
// current shadow in step, and the process-wide draw-call counters. Main thread only.
#pragma once

#include "engine/core/script/script_object.h"

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace larch {

// Draw calls issued in the frame being built, and the count of the last frame that drew.
extern unsigned drawCallCount;
extern unsigned lastFrameDrawCalls;

struct GLVertexAttrib {
    uint8_t enabled = 0;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    uint8_t normalized = 0;
    GLsizei stride = 0;
    const void* pointer = nullptr;  // buffer offset, or client memory when no buffer is bound
};

struct GLActiveInfo {
    std::string name;
    GLenum type = 0;
    GLint size = 0;
};

class GLState {
public:
    static constexpr int kCapabilityCount = 9;
    // Slots per unit: GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_3D, GL_TEXTURE_2D_ARRAY.
    static constexpr int kUnitSlotCount = 4;
    static constexpr GLenum kTexture3D = 0x806F;
    static constexpr GLenum kTexture2DArray = 0x8C1A;

    static inline GLState* current = nullptr;

    // Needs a current GL context (reads the number of texture units).
    GLState();
    // A state that is still current stops being current.
    ~GLState();
    GLState(const GLState&) = delete;
    GLState& operator=(const GLState&) = delete;

    // Sizes the attribute table to GL_MAX_VERTEX_ATTRIBS; once the context's framebuffer exists.
    void initVertexAttribs();

    // Makes `state` current; with `apply`, first sends GL what differs from the current one.
    static void makeCurrent(GLState* state, bool apply);
    // The GL calls that turn the GL state described by `old` into the one described by `next`.
    static void applyDiff(const GLState& next, const GLState& old);

    // Index of a recorded capability in `capabilities`, or -1 for one that is not recorded.
    static int capabilityIndex(GLenum cap);
    // Slot of a texture target in a unit, or -1.
    static int unitSlotIndex(GLenum target);

    // The per-unit slots hold WebGL texture records by their script-object base, counted.
    // The active unit's slot for `target` takes a reference to `texture` (may be null); another
    // target changes nothing.
    void setUnitTexture(GLenum target, ScriptObject* texture);
    // Every slot of every unit that holds `texture` lets go of it.
    void forgetTexture(ScriptObject* texture);
    ScriptObject* unitTexture(int unit, GLenum target) const;

    void recordEnable(GLenum cap);
    void recordDisable(GLenum cap);
    void recordStencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask);
    void recordStencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum pass);

    // Wrappers: each calls the GL function of the same name and records into `current`.
    static void activeTexture(GLenum unit);
    static void bindTexture(GLenum target, GLuint name);
    // Binds `name` to the active unit's TEXTURE_2D with linear filtering and edge clamping, the
    // sampling of every texture the engine draws itself.
    static void bindSmoothTexture(GLuint name);
    static void bindBuffer(GLenum target, GLuint name);
    static void bindFramebuffer(GLenum target, GLuint name);
    static void bindRenderbuffer(GLenum target, GLuint name);
    static void useProgram(GLuint program);
    static void viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    static void scissor(GLint x, GLint y, GLsizei width, GLsizei height);
    static void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
    static void colorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a);
    static void enable(GLenum cap);
    static void disable(GLenum cap);
    static void cullFace(GLenum mode);
    static void frontFace(GLenum mode);
    static void blendFunc(GLenum src, GLenum dst);
    static void blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha);
    static void stencilFunc(GLenum func, GLint ref, GLuint mask);
    static void stencilMask(GLuint mask);
    static void stencilMaskSeparate(GLenum face, GLuint mask);
    static void stencilOp(GLenum fail, GLenum depthFail, GLenum pass);
    static void stencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum pass);
    static void enableVertexAttribArray(GLuint index);
    static void disableVertexAttribArray(GLuint index);
    static void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                    GLsizei stride, const void* offset);
    static void drawArrays(GLenum mode, GLint first, GLsizei count);
    static void drawElements(GLenum mode, GLsizei count, GLenum type, const void* offset);
    // The deletes of a bound name clear that binding in the record, as GL clears it in the current
    // context (a program in use stays in use, in GL and in the record).
    static void deleteBuffer(GLuint name);
    static void deleteFramebuffer(GLuint name);
    static void deleteRenderbuffer(GLuint name);

    static GLuint genBuffer();
    static GLuint genFramebuffer();
    static GLuint genRenderbuffer();
    static GLuint genTexture();
    static void deleteTexture(GLuint name);
    // Strings are NUL-terminated (no length array is passed).
    static void shaderSource(GLuint shader, GLsizei count, const GLchar* const* strings);
    // No GL call when `data` is null.
    static void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                           GLenum type, void* data);
    static bool getActiveAttrib(GLuint program, GLuint index, GLActiveInfo& info);
    static bool getActiveUniform(GLuint program, GLuint index, GLActiveInfo& info);
    static std::string getProgramInfoLog(GLuint program);
    static std::string getShaderInfoLog(GLuint shader);

    static void pixelStorei(GLenum pname, GLint param);
    static void clear(GLbitfield mask);
    static GLuint createProgram();
    static GLuint createShader(GLenum type);
    static void attachShader(GLuint program, GLuint shader);
    static void bindAttribLocation(GLuint program, GLuint index, const GLchar* name);
    static void linkProgram(GLuint program);
    static void compileShader(GLuint shader);
    static void getProgramiv(GLuint program, GLenum pname, GLint* params);
    static void getShaderiv(GLuint shader, GLenum pname, GLint* params);
    static GLint getUniformLocation(GLuint program, const GLchar* name);
    static void getIntegerv(GLenum pname, GLint* params);
    static GLenum getError();
    static void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
    static void deleteProgram(GLuint program);
    static void deleteShader(GLuint shader);
    static void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                           GLsizei height, GLint border, GLenum format, GLenum type,
                           const void* pixels);
    static void texSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                              GLsizei width, GLsizei height, GLenum format, GLenum type,
                              const void* pixels);
    static void copyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                  GLint x, GLint y, GLsizei width, GLsizei height);
    static void texParameteri(GLenum target, GLenum pname, GLint param);
    static void generateMipmap(GLenum target);
    static void framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget,
                                     GLuint texture, GLint level);
    static void framebufferRenderbuffer(GLenum target, GLenum attachment,
                                        GLenum renderbufferTarget, GLuint renderbuffer);
    static void renderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width,
                                    GLsizei height);
    static void uniform1i(GLint location, GLint value);
    static void uniform2fv(GLint location, GLsizei count, const GLfloat* value);
    static void uniform4fv(GLint location, GLsizei count, const GLfloat* value);
    static void finish();

    // The record. WebGL operations write it directly. The five fields whose names the wrappers
    // take carry a suffix: clearColorValue, colorMaskValue, viewportBox, cullFaceMode, frontFaceMode.
    int activeUnit = 0;
    GLuint arrayBuffer = 0;
    GLuint elementArrayBuffer = 0;
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    GLenum textureTarget = 0;
    GLuint texture = 0;
    GLuint program = 0;
    // In the order GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_DITHER, GL_POLYGON_OFFSET_FILL,
    // GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST.
    std::array<uint8_t, kCapabilityCount> capabilities{0, 0, 0, 1, 0, 0, 0, 0, 0};
    GLenum blendSrcRGB = GL_ONE;
    GLenum blendSrcAlpha = GL_ONE;
    GLenum blendDstRGB = GL_ZERO;
    GLenum blendDstAlpha = GL_ZERO;
    GLenum stencilFuncFront = GL_ALWAYS;
    GLenum stencilFuncBack = GL_ALWAYS;
    GLint stencilRefFront = 0;
    GLint stencilRefBack = 0;
    uint32_t stencilValueMaskFront = 0xFFFFFFFFu;
    uint32_t stencilValueMaskBack = 0xFFFFFFFFu;
    uint32_t stencilWriteMaskFront = 0xFFFFFFFFu;
    uint32_t stencilWriteMaskBack = 0xFFFFFFFFu;
    GLenum stencilFailFront = GL_KEEP;
    GLenum stencilFailBack = GL_KEEP;
    GLenum stencilDepthFailFront = GL_KEEP;
    GLenum stencilDepthFailBack = GL_KEEP;
    GLenum stencilPassFront = GL_KEEP;
    GLenum stencilPassBack = GL_KEEP;
    std::array<GLfloat, 4> clearColorValue{0, 0, 0, 0};
    std::array<uint8_t, 4> colorMaskValue{1, 1, 1, 1};
    // A negative width or height: not known yet.
    std::array<GLint, 4> scissorBox{0, 0, -1, -1};
    std::array<GLint, 4> viewportBox{0, 0, -1, -1};
    int vertexAttribCount = 0;
    std::vector<GLVertexAttrib> vertexAttribs;
    GLenum cullFaceMode = GL_BACK;
    GLenum frontFaceMode = GL_CCW;
    int packAlignment = 4;
    int unpackAlignment = 4;
    uint8_t unpackFlipY = 0;
    int unitCount = 0;
    std::vector<std::array<PlainRef<ScriptObject>, kUnitSlotCount>> unitTextures;
};

// Ends by binding the framebuffer recorded in a GL context's state, recording it as the current
// state's framebuffer and having the context send its viewport and scissor again (forced).
class GLFramebufferGuard {
public:
    GLFramebufferGuard(const GLState& contextState, std::function<void()> applyViewportForced);
    ~GLFramebufferGuard();
    GLFramebufferGuard(const GLFramebufferGuard&) = delete;
    GLFramebufferGuard& operator=(const GLFramebufferGuard&) = delete;

private:
    const GLState& contextState_;
    std::function<void()> applyViewportForced_;
};

}  // namespace larch
