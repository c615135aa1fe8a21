// Test helpers for sound: writing 16-bit WAV files with exact frame counts, reading the output file
// of OpenAL's wave backend, and measuring tones (Goertzel) and sounding spans.
#pragma once

#include "tests/support/source_root.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace larch::testing {

struct WavData {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

inline void putLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// sample(frame, channel) gives each value.
inline bool writeWav(const std::string& path, int rate, int channels, size_t frames,
                     const std::function<int16_t(size_t, int)>& sample) {
    std::string out = "RIFF";
    const uint32_t dataBytes = static_cast<uint32_t>(frames * static_cast<size_t>(channels) * 2);
    putLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLE(out, 16, 4);
    putLE(out, 1, 2);
    putLE(out, static_cast<uint32_t>(channels), 2);
    putLE(out, static_cast<uint32_t>(rate), 4);
    putLE(out, static_cast<uint32_t>(rate * channels * 2), 4);
    putLE(out, static_cast<uint32_t>(channels * 2), 2);
    putLE(out, 16, 2);
    out += "data";
    putLE(out, dataBytes, 4);
    out.reserve(out.size() + dataBytes);
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) putLE(out, static_cast<uint16_t>(sample(f, c)), 2);
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

inline int16_t toneSample(double frequency, int rate, size_t frame, double amplitude = 0.5) {
    return static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2 * M_PI * frequency * frame / rate)));
}

// A tone on every channel.
inline bool writeToneWav(const std::string& path, int rate, int channels, size_t frames, double frequency,
                         double amplitude = 0.5) {
    return writeWav(path, rate, channels, frames,
                    [&](size_t f, int) { return toneSample(frequency, rate, f, amplitude); });
}

// A PCM WAV file's format and samples (16-bit only); rate 0 when it is not one.
inline WavData readWav(const std::string& path) {
    WavData wav;
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v = 0;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return wav;
    int bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        size_t size = u32(at + 4);
        const size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            wav.channels = u16(body + 2);
            wav.rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
        } else if (id == "data") {
            // The wave backend may leave the size unfinished: take what is there.
            size = std::min(size, bytes.size() - body);
            wav.samples.resize(size / 2);
            std::memcpy(wav.samples.data(), bytes.data() + body, wav.samples.size() * 2);
            break;
        }
        at = body + size + (size & 1);
    }
    if (bits != 16) wav = {};
    return wav;
}

// One channel of the frames [from, to).
inline std::vector<double> channelOf(const WavData& wav, int channel, size_t from = 0, size_t to = SIZE_MAX) {
    std::vector<double> out;
    to = std::min(to, wav.frames());
    for (size_t f = from; f < to; ++f) out.push_back(wav.samples[f * static_cast<size_t>(wav.channels) + channel]);
    return out;
}

// The signal's power at the frequency (Goertzel), normalised by its length.
inline double goertzel(const std::vector<double>& signal, int rate, double frequency) {
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
    double s1 = 0, s2 = 0;
    for (double x : signal) {
        const double s = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return signal.empty() ? 0 : power / (static_cast<double>(signal.size()) * signal.size());
}

inline double peakOf(const std::vector<double>& signal) {
    double peak = 0;
    for (double x : signal) peak = std::max(peak, std::fabs(x));
    return peak;
}

// Frames in 10 ms windows whose peak exceeds the threshold, counted in whole windows.
inline size_t soundingFrames(const WavData& wav, double threshold = 200) {
    const size_t window = static_cast<size_t>(wav.rate / 100);
    size_t sounding = 0;
    for (size_t start = 0; window && start + window <= wav.frames(); start += window) {
        double peak = 0;
        for (size_t f = start; f < start + window; ++f)
            for (int c = 0; c < wav.channels; ++c)
                peak = std::max(peak, std::fabs(double(wav.samples[f * static_cast<size_t>(wav.channels) + c])));
        if (peak > threshold) sounding += window;
    }
    return sounding;
}

// The first and one past the last frame whose value exceeds the threshold; {0, 0} when none does.
inline std::pair<size_t, size_t> soundingSpan(const WavData& wav, double threshold = 200) {
    size_t first = SIZE_MAX, last = 0;
    for (size_t f = 0; f < wav.frames(); ++f)
        for (int c = 0; c < wav.channels; ++c)
            if (std::fabs(double(wav.samples[f * static_cast<size_t>(wav.channels) + c])) > threshold) {
                first = std::min(first, f);
                last = f + 1;
            }
    return first == SIZE_MAX ? std::pair<size_t, size_t>{0, 0} : std::pair<size_t, size_t>{first, last};
}

// Committed fixtures of the media tests.
inline std::filesystem::path mediaFixture(const std::string& name) {
    return sourceRoot() / "tests/platform/media/fixtures" / name;
}

}  // namespace larch::testing
