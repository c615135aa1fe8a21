// Stand-in: no audio output exists yet, so the player's contexts get an engine whose operations
// do nothing. Sounds stay silent; a one-time INFO line says so.
#include "engine/services/media/audio_engine_standin.h"

#include "engine/core/logger.h"

#include <atomic>

namespace larch {
namespace {

class SilentAudioEngine final : public AudioEngine {
public:
    void suspend() override {}
    void resume() override {}
    void update(float) override {}
};

std::atomic<bool> gSilentAudioAnnounced{false};

}  // namespace

std::unique_ptr<AudioEngine> createStandinAudioEngine(NativeContext*) {
    if (!gSilentAudioAnnounced.exchange(true)) {
        LARCH_LOGI("audio not available: the audio engine is a stand-in that plays nothing");
    }
    return std::make_unique<SilentAudioEngine>();
}

}  // namespace larch
