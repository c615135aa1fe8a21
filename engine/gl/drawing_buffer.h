// The drawing buffer: shows the screen canvas's texture on the primary GL context's default
// framebuffer at the end of each drawn frame, with its own program and one triangle strip.
#pragma once

#include <GLES2/gl2.h>

namespace larch {

class GLContext;

class DrawingBuffer {
public:
    // Builds the blit program. A failure is logged and leaves the names made so far (0 for the
    // rest); draws then use them as they are.
    explicit DrawingBuffer(GLContext* context);
    // Releases the program, shaders and vertex buffer in the context's share group.
    virtual ~DrawingBuffer();
    DrawingBuffer(const DrawingBuffer&) = delete;
    DrawingBuffer& operator=(const DrawingBuffer&) = delete;

    bool createProgram();
    // A compiled shader, or 0 (the compile log is logged and the shader deleted).
    static GLuint createShader(GLenum type, const char* source);
    // The canvas texture to show; bound to unit 0 at once.
    void setTexture(GLuint name);
    // The blit: the texture over the canvas's rectangle on the screen, one counted draw call.
    // Called by the GL context's frame end only.
    virtual void draw();

    GLContext* context = nullptr;
    GLuint texture = 0;
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    GLuint vertexBuffer = 0;
    GLint positionLocation = 0;
    GLint coordLocation = 0;
};

}  // namespace larch
