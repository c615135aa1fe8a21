// The controllers presented full screen over the game, the last presented on top, and the drawing
// of the top one's current frame over the game's frame. Main thread only.
#pragma once

#include "engine/gl/gl_program.h"

#include <GLES2/gl2.h>

namespace larch {

class GLContext;
class LarchAVPlayerViewController;

// The application's presented controllers (the screen has one stack of them).
void presentVideoController(LarchAVPlayerViewController& controller);
void dismissVideoController(LarchAVPlayerViewController& controller);
// The top presented controller; none when nothing is presented.
LarchAVPlayerViewController* topVideoController();

// Covers the whole screen in black after the game's frame while a controller is presented, with
// the top controller's frame aspect-fit on it once it has one, and puts back the GL state it
// touches. Its GL objects live in the context they were made in.
class VideoPresenter {
public:
    VideoPresenter() = default;
    ~VideoPresenter();
    VideoPresenter(const VideoPresenter&) = delete;
    VideoPresenter& operator=(const VideoPresenter&) = delete;

    // Answers whether it drew (the frame then has something to show): whenever one is presented.
    bool draw(GLContext& context);
    // Deletes the GL objects in the context they were made in, whatever is current.
    void releaseGL();

private:
    bool createGL(GLContext& context);

    GLNameHome objectsHome_;
    GLProgram program_;
    GLuint texture_ = 0;
    GLuint vertexBuffer_ = 0;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    unsigned long long uploadedSerial_ = 0;
};

}  // namespace larch
