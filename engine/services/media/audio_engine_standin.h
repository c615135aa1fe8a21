// The audio engine the player's contexts use until a real output exists: it plays nothing.
#pragma once

#include "engine/core/audio_engine.h"

#include <memory>

namespace larch {

class NativeContext;

// A new silent engine for the context, owned by the caller; never null. The first one made in the
// process logs an INFO line saying that sounds stay silent.
std::unique_ptr<AudioEngine> createStandinAudioEngine(NativeContext* context);

}  // namespace larch
