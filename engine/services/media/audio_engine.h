// The context's audio engine as the media system drives it: created once per context, paused
// and resumed with the application, updated every frame.
#pragma once

#include <memory>

namespace larch {

class NativeContext;

class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    // Stops output while the application is in the background; resume undoes it.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Once per frame with the frame delta in seconds.
    virtual void update(float dt) = 0;

    // A new engine for the context, owned by the caller; never null.
    static std::unique_ptr<AudioEngine> create(NativeContext* context);
};

}  // namespace larch
