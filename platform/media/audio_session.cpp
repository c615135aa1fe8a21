// The audio session stand-in: nothing to negotiate on Linux.
#include "platform/media/audio_session.h"

namespace platform {

bool AudioSession::setCategoryAmbient(std::string& error) {
    error.clear();
    return true;
}

bool AudioSession::setActive(bool active, std::string& error) {
    error.clear();
    active_ = active;
    return true;
}

}  // namespace platform
