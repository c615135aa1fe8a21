// The splash logo: a PNG compiled into the program, faded in over the first frames of a game and
// out once the game has drawn, on the primary GL context's default framebuffer.
#pragma once

#include "engine/gl/gl_program.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <span>

namespace larch {

class GLContext;

// The bits of the option "larch.logo".
enum class SplashFlag : int {
    // Shows the logo (and starts its clock).
    Show = 1,
    // Keeps the GL objects after the end and shows the logo in the corner again after each resume.
    KeepAfterEnd = 2,
};

class LarchSplash {
public:
    // The logo quad in clip coordinates; x, y is its bottom-left corner.
    struct Quad {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };

    // Reads the option "larch.logo" (see SplashFlag).
    LarchSplash();
    ~LarchSplash();
    LarchSplash(const LarchSplash&) = delete;
    LarchSplash& operator=(const LarchSplash&) = delete;

    // Once per frame, after the screen canvas was shown and before the frame is presented. GL
    // state is put back as it was, so the context's state record stays true. Answers whether it
    // changed the screen, so that the frame must be presented though the game drew nothing: the
    // logo was drawn, or the game's picture, which the centred logo had cleared, is back.
    bool update(GLContext* context, float dt);
    // The game drew its first frame: the logo fades out from full alpha.
    void finish();
    void pause();
    void resume();
    void releaseGL();
    void createGL();

    // The logo's PNG bytes.
    static std::span<const uint8_t> logoPng();
    // The alpha the logo is drawn with at the splash's current time.
    float currentAlpha() const;

    bool has(SplashFlag flag) const { return (flags_ & static_cast<int>(flag)) != 0; }
    // Seconds since the splash started; negative: off.
    float time() const { return time_; }
    // Centred on a cleared screen, or (after a resume under KeepAfterEnd) in the corner over the game.
    bool centered() const { return centered_; }
    const Quad& quad() const { return quad_; }
    int imageWidth() const { return imageWidth_; }
    int imageHeight() const { return imageHeight_; }
    GLuint texture() const { return texture_; }
    GLuint program() const { return program_.name(); }
    GLuint vertexShader() const { return program_.vertexShader(); }
    GLuint fragmentShader() const { return program_.fragmentShader(); }
    GLuint vertexBuffer() const { return vertexBuffer_; }
    GLint positionLocation() const { return positionLocation_; }
    GLint coordLocation() const { return coordLocation_; }

private:
    void drawLogo(GLContext* context);

    int flags_ = 0;
    bool finished_ = false;
    bool centered_ = true;
    // The centred logo cleared the screen: the game's picture is to be shown again at the end.
    bool clearedGame_ = false;
    bool paused_ = false;
    float fade_ = 0.0f;
    float time_ = -1.0f;
    GLuint texture_ = 0;
    int imageWidth_ = 0;
    int imageHeight_ = 0;
    GLProgram program_;
    GLuint vertexBuffer_ = 0;
    GLint positionLocation_ = -1;
    GLint coordLocation_ = -1;
    GLint alphaLocation_ = -1;
    Quad quad_;
    // The GL context the objects were made in, where they are deleted.
    GLNameHome objectsHome_;
};

}  // namespace larch
