// Media system forwarding.
#include "engine/core/media_system.h"

#include <utility>

namespace larch {

// Holds at most one audio engine, made by the factory in init; while there is none, update, pause
// and resume do nothing.
MediaSystem::MediaSystem(NativeContext* context, EngineFactory createEngine)
    : context_(context), createEngine_(std::move(createEngine)) {}

MediaSystem::~MediaSystem() { audio_.reset(); }

bool MediaSystem::init() {
    // A factory that returns null leaves audio_ empty, so a later init tries again.
    if (!audio_ && createEngine_) audio_ = createEngine_(context_);
    return audio_ != nullptr;
}

void MediaSystem::update(float dt) {
    if (audio_) audio_->update(dt);
}

void MediaSystem::pause() {
    if (audio_) audio_->suspend();
}

void MediaSystem::resume() {
    if (audio_) audio_->resume();
}

}  // namespace larch
