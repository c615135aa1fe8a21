// The splash logo: a PNG compiled into the program, faded in over the first frames of a game and
// out once the game has drawn, on the primary GL context's default framebuffer.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <span>

namespace larch {

class GLContext;

class LarchSplash {
public:
    // Reads the option "larch.logo": bit 0 shows the logo (and starts its clock), bit 1 keeps the
    // GL objects after the end and shows the logo in the corner again after each resume.
    LarchSplash();
    ~LarchSplash();
    LarchSplash(const LarchSplash&) = delete;
    LarchSplash& operator=(const LarchSplash&) = delete;

    // Once per frame, after the screen canvas was shown and before the frame is presented. GL
    // state is put back as it was, so the context's state record stays true.
    void update(GLContext* context, float dt);
    // The game drew its first frame: the logo fades out from full alpha.
    void finish();
    void pause();
    void resume();
    void releaseGL();
    void createGL();
    // As the drawing buffer's (same log text).
    static GLuint createShader(GLenum type, const char* source);

    // The logo's PNG bytes.
    static std::span<const uint8_t> logoPng();
    // The alpha the logo is drawn with at the splash's current time.
    float currentAlpha() const;

    int flags = 0;
    uint8_t finished = 0;
    uint8_t centered = 1;
    uint8_t paused = 0;
    float fade = 0.0f;
    float time = -1.0f;
    GLuint texture = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    GLuint vertexBuffer = 0;
    GLint positionLocation = -1;
    GLint coordLocation = -1;
    GLint alphaLocation = -1;
    float quadWidth = 0.0f;
    float quadHeight = 0.0f;
    float quadX = 0.0f;
    float quadY = 0.0f;

private:
    void drawLogo(GLContext* context);

    // The GL context the objects were made in; they are deleted only while it is current.
    GLContext* objectsContext_ = nullptr;
};

}  // namespace larch
