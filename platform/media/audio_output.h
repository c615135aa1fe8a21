// Which output openal-soft plays to: the one the environment names, else the null output when no
// sound device or sound server is reachable, so that opening a device on a machine without sound
// never probes sound libraries that print a screen of errors on the way.
#pragma once

namespace platform {

// Once per process, before the first OpenAL device opens (openal-soft reads its drivers then);
// later calls do nothing. ALSOFT_DRIVERS or ALSOFT_CONF in the environment keep their choice.
void chooseAudioOutput();

// Whether sound can play here: an ALSA playback device, an OSS device, a PulseAudio or PipeWire
// server, or an ALSA configuration of the machine's or the user's (which may name devices of its own).
bool soundOutputReachable();

}  // namespace platform
