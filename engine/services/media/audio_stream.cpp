// The streaming thread of a player on a long clip: reads the file again from where the clip's
// three chunks end (or from a seek), refills each processed buffer with the next 0.1 s, and reports
// the time to the owner through the engine's task queue.
#include "engine/core/logger.h"
#include "engine/services/media/audio_clip.h"
#include "engine/services/media/audio_player.h"
#include "engine/services/media/openal_audio_engine.h"
#include "platform/media/audio_file.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace larch {

void AudioPlayer::startStreamThread(uint32_t startFrame) {
    threadExited_ = false;
    streamThread_ = std::thread([this, startFrame] { streamLoop(startFrame); });
}

void AudioPlayer::streamLoop(uint32_t startFrame) {
    Logger::currentThreadNumber();
    OpenALAudioEngine* const engine = engine_;
    const AudioClip& clip = *clip_;
    const ALuint source = source_;
    struct ExitMark {
        std::atomic<bool>& flag;
        ~ExitMark() { flag = true; }
    } exitMark{threadExited_};

    long error = 0;
    std::unique_ptr<platform::AudioFile> file = platform::AudioFile::open(clip.path, error);
    if (file && (error = file->setClientFormat()) != 0) file.reset();
    if (!file) {
        LARCH_LOGE("Audio:AP Open FAILED, Error = %ld", error);
        return;
    }
    const size_t bytesPerFrame = static_cast<size_t>(clip.bytesPerFrame());
    const double rate = clip.sampleRate;
    std::vector<uint8_t> block(clip.chunkBytes);
    auto upload = [&](ALuint buffer, size_t frames) {
        alBufferData(buffer, clip.format, block.data(), static_cast<ALsizei>(frames * bytesPerFrame), clip.sampleRate);
    };

    if (startFrame != 0) {
        file->seekToFrame(startFrame);
    } else {
        seekPending_ = false;
        const float t = currentTime_;
        if (t >= clip.duration || rate * (clip.duration - t) <= 3) {
            currentTime_ = 0;
            return;
        }
        file->seekToFrame(static_cast<int64_t>(rate * t));
        const auto n = std::min<uint32_t>(clip.chunkFrames, static_cast<uint32_t>(rate * (clip.duration - t) / 3));
        for (ALuint buffer : streamBuffers_) {
            const size_t frames = file->readFrames(std::span<uint8_t>(block.data(), n * bytesPerFrame));
            upload(buffer, frames);
        }
        alSourceQueueBuffers(source, 3, streamBuffers_.data());
        alSourcePlay(source);
    }

    float lastReported = 0;
    bool ended = false;
    // Fills one processed buffer with what comes next and queues it again; false at the end.
    auto refill = [&](ALuint buffer) {
        if (seekPending_.exchange(false)) {
            const float t = currentTime_;
            if (t >= clip.duration) {
                currentTime_ = 0;
                return false;
            }
            file->seekToFrame(static_cast<int64_t>(rate * t));
        } else {
            const float t = std::min(currentTime_.load() + 0.1f, clip.duration);
            currentTime_ = t;
            if (std::fabs(t - lastReported) > 0.3f) {
                lastReported = t;
                engine->postNotification(id_, 3);
            }
        }
        const size_t frames = file->readFrames(block);
        if (frames == 0) return false;
        upload(buffer, frames);
        alSourceQueueBuffers(source, 1, &buffer);
        return true;
    };
    for (;;) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING || state == AL_STOPPED) {
            ALint processed = 0;
            alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
            bool queued = false;
            for (; processed > 0; --processed) {
                ALuint buffer = 0;
                alSourceUnqueueBuffers(source, 1, &buffer);
                if (ended) continue;
                ended = !refill(buffer);
                queued = queued || !ended;
            }
            // A source that played out its queue while this thread could not run (a busy
            // machine) has stopped: it plays on from what was queued now instead of ending early.
            if (state == AL_STOPPED && queued) alSourcePlay(source);
        }
        std::unique_lock lock(mutex_);
        if (stopped_ || ended) break;
        wake_.wait_for(lock, std::chrono::milliseconds(75), [this] { return stopped_.load(); });
    }
    // Without more data the source plays out what is queued and stops; the update reports the end.
}

}  // namespace larch
