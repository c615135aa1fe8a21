// Decoding speed of the sound decoder: a clip of 1 MiB of PCM (5.9 s of 44.1 kHz stereo), as MP3
// and as OGG, decoded to s16 through platform::AudioFile and by the ffmpeg command to s16 on the
// same files, in turns, each side decoding the clip 20 times per turn. The command's time includes
// starting a process: each turn also times the command on a 0.05 s clip of the same format, and
// the last ratio (from the medians) sets that start-up aside.
// Prints median ratios (ours / command). Skipped without ffmpeg.
#include "platform/media/audio_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kTurns = 9;
constexpr int kCopies = 20;

double elapsedMs(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Frames decoded; 0 when the file cannot be read.
size_t decodeAll(const std::string& path) {
    long error = 0;
    auto file = platform::AudioFile::open(path, error);
    if (!file || file->setClientFormat() != 0) return 0;
    std::vector<uint8_t> block(4 * 4410);
    size_t frames = 0;
    for (size_t got; (got = file->readFrames(block)) > 0;) frames += got;
    return frames;
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace

int main() {
    if (!run("ffmpeg -version > /dev/null 2>&1")) {
        std::printf("audio_decode_bench: skipped, the ffmpeg command is not available\n");
        return 0;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "larch-audio-bench";
    std::filesystem::create_directories(folder);
    const double seconds = (0x100000 / 4) / 44100.0;
    struct Format {
        const char* name;
        const char* codec;
    };
    for (const Format format : {Format{"mp3", "libmp3lame -b:a 128k"}, Format{"ogg", "libvorbis -q:a 4"}}) {
        const std::string path = (folder / (std::string("clip.") + format.name)).string();
        const std::string make = "ffmpeg -v error -y -f lavfi -i 'sine=frequency=440:sample_rate=44100:duration=" +
                                 std::to_string(seconds) + "' -ac 2 -c:a " + format.codec + " '" + path + "'";
        if (!run(make)) {
            std::printf("%s: skipped, the ffmpeg command could not make the clip\n", format.name);
            continue;
        }
        const std::string tiny = (folder / (std::string("tiny.") + format.name)).string();
        if (!run("ffmpeg -v error -y -f lavfi -i 'sine=frequency=440:sample_rate=44100:duration=0.05' -ac 2 -c:a " +
                 std::string(format.codec) + " '" + tiny + "'")) {
            std::printf("%s: skipped, the ffmpeg command could not make the clip\n", format.name);
            continue;
        }
        // One process decodes the file kCopies times (one input and output each), so that its
        // start-up is shared; the tiny clip's run measures what is left of it.
        auto decodeCommand = [](const std::string& file) {
            std::string command = "ffmpeg -v error -y";
            for (int i = 0; i < kCopies; ++i) command += " -i '" + file + "'";
            for (int i = 0; i < kCopies; ++i) command += " -map " + std::to_string(i) + ":a -f s16le /dev/null";
            return command;
        };
        std::vector<double> ratios, oursMs, theirsMs, startUpMs;
        size_t frames = 0;
        for (int turn = 0; turn < kTurns; ++turn) {
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kCopies; ++i) frames = decodeAll(path);
            const double ours = elapsedMs(start);
            start = std::chrono::steady_clock::now();
            if (!run(decodeCommand(path))) break;
            const double theirs = elapsedMs(start);
            start = std::chrono::steady_clock::now();
            if (!run(decodeCommand(tiny))) break;
            startUpMs.push_back(elapsedMs(start));
            oursMs.push_back(ours);
            theirsMs.push_back(theirs);
            ratios.push_back(ours / theirs);
        }
        if (ratios.empty() || frames == 0) {
            std::printf("%s: the clip could not be decoded\n", format.name);
            continue;
        }
        auto median = [](std::vector<double> values) {
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        std::sort(ratios.begin(), ratios.end());
        const double theirsDecoding = median(theirsMs) - median(startUpMs);
        std::printf("%s, %zu frames x %d, %zu turns: decoder / ffmpeg command = %.2f (quartiles %.2f-%.2f); "
                    "medians %.1f ms / %.1f ms, of which %.1f ms the command's start-up on a 0.05 s clip; "
                    "decoder / command without it = %.2f\n",
                    format.name, frames, kCopies, ratios.size(), ratios[ratios.size() / 2], ratios[ratios.size() / 4],
                    ratios[ratios.size() * 3 / 4], median(oursMs), median(theirsMs), median(startUpMs),
                    theirsDecoding > 0 ? median(oursMs) / theirsDecoding : 0.0);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
