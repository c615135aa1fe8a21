// The decoded sound of one path, shared by every player of that path: a static OpenAL buffer for
// up to 1 MiB of PCM, else the first three 0.1 s chunks of a stream that players continue from the
// file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace larch {

class OpenALAudioEngine;

struct AudioClip {
    enum State : int { kQueued = 0, kDecoding = 1, kReady = 2, kFailed = 3 };
    static constexpr uint32_t kNoBuffer = 0xFFFFFFFFu;
    // PCM over this many bytes streams from the file.
    static constexpr int64_t kStaticLimit = 0x100000;

    OpenALAudioEngine* engine = nullptr;
    bool notifyPosted = false;
    int state = kQueued;
    int format = 0;        // AL_FORMAT_MONO16 or AL_FORMAT_STEREO16
    int32_t sampleRate = 0;
    uint32_t buffer = kNoBuffer;
    std::array<std::vector<uint8_t>, 3> streamChunks;  // each holds the bytes actually read
    uint32_t chunkBytes = 0;
    uint32_t chunkFrames = 0;  // 0 for a static clip
    std::string path;          // the file that is decoded
    bool decodeDone = false;
    // 64 bits: a long file, or a header that lies, must not wrap into a small or negative size.
    int64_t totalBytes = 0;
    float duration = 0;
    int channels = 0;
    int64_t decodedBytes = 0;
    // Player ids; a player that is gone by the time the list is read is skipped.
    std::vector<uint64_t> playWaiters;
    std::vector<uint64_t> loadWaiters;

    bool streams() const { return chunkFrames != 0; }
    int bytesPerFrame() const { return 2 * channels; }
};

// Decodes the clip's file (main thread, the decode task). withBuffer: an OpenAL context is
// current, so a static clip is uploaded into a new buffer; without one it is decoded only.
// Leaves the clip ready or failed and decodeDone set.
void decodeAudioClip(AudioClip& clip, bool withBuffer);

}  // namespace larch
