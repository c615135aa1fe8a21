// Decoding a clip through the audio-file converter: static clips are read whole and copied into
// one OpenAL buffer (openal-soft has no static-buffer extension), long ones keep three chunks.
#include "engine/services/media/audio_clip.h"

#include "engine/core/logger.h"
#include "platform/media/audio_file.h"

#include <AL/al.h>

#include <algorithm>
#include <memory>

namespace larch {
namespace {

bool decodeStreamChunks(AudioClip& clip, platform::AudioFile& file) {
    // A tenth of a second of audio: 44100 Hz gives 4410 frames, which is 17640 bytes in stereo at
    // 4 bytes per frame.
    clip.chunkFrames = static_cast<uint32_t>(clip.sampleRate * 0.1);
    // Rates below 10 Hz truncate to 0 frames, a value that AudioClip::streams() would read as a
    // static clip.
    if (clip.chunkFrames == 0) return false;
    clip.chunkBytes = static_cast<uint32_t>(clip.bytesPerFrame()) * clip.chunkFrames;
    for (std::vector<uint8_t>& chunk : clip.streamChunks) {
        chunk.assign(clip.chunkBytes, 0);
        const size_t frames = file.readFrames(chunk);
        // Cuts the chunk to what was really read, so a file ending early leaves short or empty
        // chunks instead of trailing silence.
        chunk.resize(frames * static_cast<size_t>(clip.bytesPerFrame()));
    }
    // A file that states a length but yields no audio cannot be played.
    if (clip.streamChunks[0].empty()) return false;
    clip.state = AudioClip::kReady;
    return true;
}

bool decodeStatic(AudioClip& clip, platform::AudioFile& file, bool withBuffer) {
    // The length may be an estimate: the read stops at the real end (the rest stays silent) and
    // never writes past the block.
    std::vector<uint8_t> pcm(static_cast<size_t>(clip.totalBytes), 0);
    ALuint buffer = 0;
    if (withBuffer) {
        // Clears an error left by earlier calls, so that the check below speaks only of
        // alGenBuffers.
        alGetError();
        alGenBuffers(1, &buffer);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
            LARCH_LOGE("Audio:Attaching audio to buffer FAILED: %x", error);
            return false;
        }
        // Stored at once, before anything else can fail, because decodeAudioClip deletes the
        // buffer of a failed clip through this field.
        clip.buffer = buffer;
    }
    const size_t bytesPerFrame = static_cast<size_t>(clip.bytesPerFrame());
    // Reads go in steps of 0.3 s: at 44100 Hz stereo that is 13230 frames or 52920 bytes, so a
    // clip of the full 1 MiB takes 20 reads. The minimum of one frame keeps the step from being 0
    // at very low rates.
    const size_t readBytes = std::max<size_t>(1, static_cast<size_t>(clip.sampleRate * 0.1 * 3)) * bytesPerFrame;
    size_t filled = 0;
    while (filled < pcm.size()) {
        const size_t want = std::min(readBytes, pcm.size() - filled);
        const size_t frames = file.readFrames(std::span<uint8_t>(pcm.data() + filled, want));
        filled += frames * bytesPerFrame;
        // A short read means there is no more to get; without this exit a read of 0 frames would
        // repeat forever.
        if (frames * bytesPerFrame < want) break;
    }
    clip.decodedBytes = static_cast<int64_t>(filled);
    if (filled == 0) return false;
    if (withBuffer) {
        // Uploads the whole block including any silent tail, so the buffer's length agrees with
        // the duration taken from the stated frame count. decodedBytes keeps the real amount.
        alBufferData(clip.buffer, clip.format, pcm.data(), static_cast<ALsizei>(pcm.size()), clip.sampleRate);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
            LARCH_LOGE("Audio:Attaching audio to buffer FAILED: %x", error);
            return false;
        }
    }
    clip.state = AudioClip::kReady;
    return true;
}

// Reports failure only by leaving the state at kDecoding, so each early return needs no cleanup;
// decodeAudioClip turns anything but kReady into kFailed.
void decode(AudioClip& clip, bool withBuffer) {
    long error = 0;
    std::unique_ptr<platform::AudioFile> file = platform::AudioFile::open(clip.path, error);
    if (!file) {
        LARCH_LOGE("Audio:AC Open FAILED, Error = %ld", error);
        return;
    }
    const platform::AudioFileFormat format = file->fileFormat();
    // Only the 16-bit mono and stereo OpenAL formats are used below, so more channels have no
    // format to go into.
    if (format.channels > 2) {
        LARCH_LOGE("Audio:Unsupported Format, channel count is greater than stereo");
        return;
    }
    if ((error = file->setClientFormat()) != 0) {
        LARCH_LOGE("Audio:SetProperty FAILED, Error = %ld", error);
        return;
    }
    const int64_t frames = file->lengthFrames();
    if (frames <= 0) {
        LARCH_LOGE("Audio:GetProperty(FileLengthFrames) FAILED, Error = %ld", static_cast<long>(frames));
        return;
    }
    // Must be set before the next line, since bytesPerFrame() is computed from it.
    clip.channels = format.channels;
    clip.totalBytes = frames * clip.bytesPerFrame();
    clip.format = format.channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    clip.sampleRate = static_cast<int32_t>(format.sampleRate);
    clip.duration = static_cast<float>(static_cast<double>(frames) / format.sampleRate);
    // At 44100 Hz stereo, 1 MiB is about 5.9 s. A clip of exactly the limit is still static.
    if (clip.totalBytes > AudioClip::kStaticLimit) decodeStreamChunks(clip, *file);
    else decodeStatic(clip, *file, withBuffer);
}

}  // namespace

void decodeAudioClip(AudioClip& clip, bool withBuffer) {
    clip.decodeDone = false;
    clip.state = AudioClip::kDecoding;
    decode(clip, withBuffer);
    if (clip.state != AudioClip::kReady) {
        clip.state = AudioClip::kFailed;
        // Covers a failure after the buffer was made, such as a file without audio or a refused
        // upload. Resetting the field keeps the deleted name from being used again.
        if (clip.buffer != AudioClip::kNoBuffer) {
            alDeleteBuffers(1, &clip.buffer);
            clip.buffer = AudioClip::kNoBuffer;
        }
    }
    // Set last, and on failure too: it says that decoding is over, not that it succeeded.
    clip.decodeDone = true;
}

}  // namespace larch
