// Support for tests of the audio engine: OpenAL's wave backend set up once per process to write
// one file in a folder of that process, a recording player owner, and frame pumping with a bound.
#pragma once

#include "engine/services/media/audio_player.h"
#include "engine/services/media/openal_audio_engine.h"
#include "tests/platform/media/wav_files.h"
#include "tests/support/pump.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace larch::testing {

inline constexpr int kOutputRate = 44100;

// The wave backend's output file (and the wave backend chosen, whatever the caller's environment
// says). The configuration is read when OpenAL starts in the process, so wave_output_setup.cpp
// writes it before any test runs; every device opened later rewrites the same file.
inline const std::string& waveOutputPath() {
    static TempFolder folder("audio-out");
    static const std::string path = [] {
        const std::string out = folder.file("out.wav");
        const std::string conf = folder.file("alsoft.conf");
        std::ofstream(conf) << "[general]\ndrivers = wave\nfrequency = " << kOutputRate
                            << "\nsample-type = int16\nchannels = stereo\ndither = false\n"
                               "output-limiter = false\n[wave]\nfile = "
                            << out << "\n";
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        return out;
    }();
    return path;
}

struct RecordingOwner final : AudioPlayerOwner {
    void onAudioNotification(AudioPlayer* player, int code) override {
        codes.push_back(code);
        if (code == 3 && player) timesAtUpdate.push_back(player->getCurrentTime());
    }
    size_t count(int code) const { return static_cast<size_t>(std::count(codes.begin(), codes.end(), code)); }
    std::vector<int> codes;
    std::vector<float> timesAtUpdate;
};

// Frames of about 5 ms until done() or the bound (OpenAL plays in real time); done() afterwards.
inline bool pumpFrames(AudioEngine& engine, const std::function<bool()>& done,
                       std::chrono::milliseconds bound = kPumpTimeout) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done() && std::chrono::steady_clock::now() < end) {
        engine.update(0.005f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// The two updates after a load: the decode, then the loaded notifications.
inline void decodeAndNotify(AudioEngine& engine) {
    engine.update(0);
    engine.update(0);
}

}  // namespace larch::testing
