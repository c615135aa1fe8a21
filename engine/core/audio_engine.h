// The interface of the audio engine that the media system drives: created once per context, paused
// and resumed with the application, updated every frame. Implemented by the media services above.
#pragma once

namespace larch {

class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    // Stops output while the application is in the background; resume undoes it.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Once per frame with the frame delta in seconds.
    virtual void update(float dt) = 0;
};

}  // namespace larch
