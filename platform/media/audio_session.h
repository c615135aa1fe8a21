// The shared audio session: its category and activation. Linux has no session to negotiate, so
// both succeed; interruptions are events the host or a test raises on the engine.
#pragma once

#include <string>

namespace platform {

class AudioSession {
public:
    // "ambient": mixes with other sound and follows the silent switch. False with a description
    // of the error in `error` when refused.
    bool setCategoryAmbient(std::string& error);
    bool setActive(bool active, std::string& error);
    bool active() const { return active_; }

private:
    bool active_ = false;
};

}  // namespace platform
