// The null output chosen where nothing can play sound.
#include "platform/media/audio_output.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

namespace platform {
namespace {

// Decides from marks on the file system and in the environment whether sound can play, and forces
// openal-soft's null output when it cannot. chooseAudioOutput looks first for a choice already in
// the environment and only then asks soundOutputReachable, which stops at its first hit. The
// search opens no device, and a path whose lookup fails counts as absent.
bool pathExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

// ALSA names playback devices /dev/snd/pcmC<card>D<device>p.
bool alsaPlaybackPresent() {
    std::error_code error;
    for (std::filesystem::directory_iterator it("/dev/snd", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // pcmC0D0p matches; a name ending in c, such as pcmC0D0c, is a capture device and does not
        // count.
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
    }
    return false;
}

// An empty variable counts as unset.
const char* environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

bool soundOutputReachable() {
    if (alsaPlaybackPresent() || pathExists("/dev/dsp") || environmentValue("PULSE_SERVER")) return true;
    if (const char* runtime = environmentValue("XDG_RUNTIME_DIR")) {
        const std::string folder = runtime;
        if (pathExists(folder + "/pulse/native") || pathExists(folder + "/pipewire-0")) return true;
    }
    if (pathExists("/etc/asound.conf")) return true;
    const char* home = environmentValue("HOME");
    return home && pathExists(std::string(home) + "/.asoundrc");
}

void chooseAudioOutput() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (environmentValue("ALSOFT_DRIVERS") || environmentValue("ALSOFT_CONF")) return;
        if (!soundOutputReachable()) ::setenv("ALSOFT_DRIVERS", "null", 0);
    });
}

}  // namespace platform
