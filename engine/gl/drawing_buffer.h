// The drawing buffer: shows the screen canvas's texture on the primary GL context's default
// framebuffer at the end of each drawn frame, with its own program and one triangle strip; and
// the size limits a canvas's drawing buffer is checked against before GL sees the size.
#pragma once

#include "engine/gl/gl_program.h"

#include <GLES2/gl2.h>

#include <cstdint>

namespace larch {

class GLContext;

// What the GL of one context can hold. Sizes from scripts are checked against it before GL sees
// them: GL would clamp a larger viewport (leaving the record untrue) and fail larger storage with
// an error, leaving the drawing buffer without one; sizes past 2^31 do not even fit its arguments.
struct DrawingBufferLimits {
    // The smallest of GL_MAX_TEXTURE_SIZE, GL_MAX_RENDERBUFFER_SIZE and GL_MAX_VIEWPORT_DIMS.
    int64_t maxWidth = 0;
    int64_t maxHeight = 0;
    // GL_MAX_VIEWPORT_DIMS alone: GL clamps a larger viewport, which the record would not know.
    int64_t maxViewportWidth = 0;
    int64_t maxViewportHeight = 0;

    // The current GL context's limits (all 0 without one).
    static DrawingBufferLimits query();
    // A size from 0 to the maximum on each side fits. Otherwise an error naming `what` is logged.
    bool allows(int64_t width, int64_t height, const char* what) const;
};

class DrawingBuffer {
public:
    // Builds the blit program. A failure is logged and leaves no program (the builder deletes
    // what it made); draws then use program 0, which shows nothing.
    explicit DrawingBuffer(GLContext* context);
    // Releases the program, shaders and vertex buffer in the context they were made in.
    virtual ~DrawingBuffer();
    DrawingBuffer(const DrawingBuffer&) = delete;
    DrawingBuffer& operator=(const DrawingBuffer&) = delete;

    bool createProgram();
    // A compiled shader the caller owns, or 0 (the compile log is logged and the shader deleted).
    static GLuint createShader(GLenum type, const char* source);
    // The canvas texture to show, its first row the canvas's bottom one unless `rowsTopDown`;
    // bound to unit 0 at once.
    void setTexture(GLuint name, bool rowsTopDown = false);
    // The blit: the texture over the canvas's rectangle on the screen, one counted draw call.
    // Called by the GL context's frame end only.
    virtual void draw();

    GLContext* context = nullptr;
    GLuint texture = 0;
    bool topDown = false;
    GLProgram program;
    GLuint vertexBuffer = 0;
    GLint positionLocation = 0;
    GLint coordLocation = 0;
    GLint placeLocation = -1;
    // u_place holds a turned canvas's place rather than the identity.
    bool placed = false;
};

}  // namespace larch
