// The context's owner of its audio engine; forwards the frame update, pause and resume to it.
#pragma once

#include "engine/core/audio_engine.h"

#include <functional>
#include <memory>

namespace larch {

class NativeContext;

class MediaSystem {
public:
    // How the engine is made; the player's context passes the media services' maker.
    using EngineFactory = std::function<std::unique_ptr<AudioEngine>(NativeContext*)>;

    MediaSystem(NativeContext* context, EngineFactory createEngine);
    ~MediaSystem();
    MediaSystem(const MediaSystem&) = delete;
    MediaSystem& operator=(const MediaSystem&) = delete;

    // Creates the audio engine when there is none; true when one exists afterwards.
    bool init();
    void update(float dt);
    void pause();
    void resume();

    AudioEngine* audio() const { return audio_.get(); }
    NativeContext* context() const { return context_; }

private:
    NativeContext* context_;
    EngineFactory createEngine_;
    std::unique_ptr<AudioEngine> audio_;
};

}  // namespace larch
