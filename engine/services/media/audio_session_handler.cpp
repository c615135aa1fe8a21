// The session handler's two notifications.
#include "engine/services/media/audio_session_handler.h"

#include "engine/core/audio_engine.h"

namespace larch {

void AudioSessionHandler::handleInterruption(int type) {
    if (!engine_) return;
    if (type == kInterruptionBegan) {
        // A new interruption drops an end still held from the one before; otherwise the next
        // activation would report an end while this interruption is still running.
        deferredEnd_ = false;
        engine_->onInterruption(true);
    } else if (type == kInterruptionEnded) {
        if (applicationActive_) engine_->onInterruption(false);
        else deferredEnd_ = true;
    }
}

void AudioSessionHandler::handleDidBecomeActive() {
    applicationActive_ = true;
    if (!engine_ || !deferredEnd_) return;
    // Cleared before the call, so a held end is delivered once.
    deferredEnd_ = false;
    engine_->onInterruption(false);
}

}  // namespace larch
