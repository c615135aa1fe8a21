// The interface of the audio engine that the media system drives: created once per context, paused
// and resumed with the application, updated every frame. Implemented by the media services above.
#pragma once

#include <cstddef>

namespace larch {

// Players are made by the media services' engine itself (the script audio object asks it), so
// this interface holds what the context calls.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    // Stops output while the application is in the background; resume undoes it.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Once per frame with the frame delta in seconds: reports ended sounds, runs queued tasks.
    virtual void update(float dt) = 0;
    // An estimate of the engine's memory in bytes.
    virtual size_t getMemorySize() const { return 0; }
    // An audio-session interruption began (true) or ended (false).
    virtual void onInterruption(bool /*began*/) {}
};

}  // namespace larch
