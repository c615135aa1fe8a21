// Turns the audio session's interruption events and the application's return to the foreground
// into the engine's onInterruption calls. An interruption that ends while the application is in
// the background is held until it becomes active.
#pragma once

namespace larch {

class AudioEngine;

class AudioSessionHandler {
public:
    static constexpr int kInterruptionEnded = 0;
    static constexpr int kInterruptionBegan = 1;

    explicit AudioSessionHandler(AudioEngine* engine) : engine_(engine) {}

    // The session's interruption notification, with its type (1 began, 0 ended).
    void handleInterruption(int type);
    // The application's did-become-active notification.
    void handleDidBecomeActive();
    // Whether the application is active, as the host reports it; true until told otherwise.
    void setApplicationActive(bool active) { applicationActive_ = active; }
    // No more calls reach the engine.
    void destroy() { engine_ = nullptr; }
    bool deferredEnd() const { return deferredEnd_; }

private:
    AudioEngine* engine_;
    bool deferredEnd_ = false;
    bool applicationActive_ = true;
};

}  // namespace larch
