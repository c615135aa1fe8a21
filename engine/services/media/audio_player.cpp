// A player's playback on its pooled source: play, pause, stop, seeking, end detection.
#include "engine/services/media/audio_player.h"

#include "engine/core/logger.h"
#include "engine/services/media/audio_clip.h"
#include "engine/services/media/openal_audio_engine.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

namespace larch {
namespace {

void removeId(std::vector<uint64_t>& ids, uint64_t id) { std::erase(ids, id); }

}  // namespace

AudioPlayer::AudioPlayer(OpenALAudioEngine* engine, AudioPlayerOwner* owner, uint64_t id)
    : engine_(engine), owner_(owner), id_(id) {}

// The stop comes first because it joins the stream thread and detaches the buffers from the
// source. OpenAL refuses to delete buffers that are still attached, and the source must be idle
// before it returns to the pool.
AudioPlayer::~AudioPlayer() {
    stop();
    if (source_ && engine_) engine_->giveBackSource(source_);
    source_ = 0;
    if (streaming_ && engine_) alDeleteBuffers(3, streamBuffers_.data());
    if (engine_) engine_->removePlayer(this);
}

void AudioPlayer::load(const std::string& path) {
    // Kept apart from the clip because stop() drops the clip; play() then finds it again by this
    // path.
    path_ = path;
    clip_ = engine_ ? engine_->loadClip(path, this) : nullptr;
    stopped_ = false;
}

float AudioPlayer::duration() const { return clip_ ? clip_->duration : 0; }

void AudioPlayer::setVolume(float volume) {
    volume_ = volume;
    if (started_ && source_) alSourcef(source_, AL_GAIN, volume);
}

void AudioPlayer::play(bool resume) {
    if (!engine_ || !engine_->hasDevice()) return;
    // While suspended no context is current to ask.
    if (!engine_->suspended()) {
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) LARCH_LOGE("Audio:play. Error code : %x.", error);
    }
    markedForResume_ = engine_->suspended();
    stopped_ = false;
    // While suspended, the player is only marked and listed as playing; no source is taken and no
    // OpenAL call is made.
    if (engine_->suspended()) {
        engine_->addPlaying(this);
        return;
    }
    if (!source_) {
        // Every source busy: this sound stays silent and nothing tells the script.
        source_ = engine_->takeSource();
        if (!source_) return;
    }
    if (!clip_) {
        clip_ = engine_->clipForPath(path_);
        if (!clip_) return;
    }
    if (clip_->state == AudioClip::kReady) {
        startSource();
    } else {
        // The player waits by id for the decode to finish. The search keeps a second play() during
        // decoding from listing it twice.
        if (std::find(clip_->playWaiters.begin(), clip_->playWaiters.end(), id_) == clip_->playWaiters.end())
            clip_->playWaiters.push_back(id_);
        // A clip that has already failed will not finish decoding again, so the notification is
        // posted here for the new waiter, unless one is already on its way.
        if (clip_->state == AudioClip::kFailed && !clip_->notifyPosted) engine_->postLoaded(*clip_);
        if (clip_->state > AudioClip::kFailed) LARCH_LOGE("Audio:PlayCB Invalid state: %d", clip_->state);
    }
    // pause(true) leaves the player in the playing list, so a resume does not add it again.
    if (!resume) engine_->addPlaying(this);
    else setCurrentTime(currentTime_);
}

void AudioPlayer::startSource() {
    if (!clip_ || clip_->state != AudioClip::kReady) {
        LARCH_LOGE("alBuffer isn't ready for playing!");
        return;
    }
    if (!source_) return;
    // A stream started again without a stop in between: its old thread goes first.
    if (streamThread_.joinable()) {
        {
            // The flag changes under the mutex so that a thread about to wait on wake_ cannot miss
            // the notification that follows.
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
        streamThread_.join();
        // Cleared only after the join; otherwise the old thread could miss its order to end, and
        // the new one would find the flag already set.
        stopped_ = false;
        alSourceStop(source_);
    }
    // Detaches whatever the source held before. This also empties a stream's queue, which lets the
    // buffers be refilled below and the source change between static and streaming use.
    alSourcei(source_, AL_BUFFER, 0);
    alSourcef(source_, AL_PITCH, 1.0f);
    alSourcef(source_, AL_GAIN, volume_);
    alSourcei(source_, AL_LOOPING, AL_FALSE);
    bool prefilled = false;
    if (clip_->streams()) {
        alGetError();
        // The three buffers are made once per player and reused by later starts, until the
        // destructor deletes them.
        if (!streaming_) alGenBuffers(3, streamBuffers_.data());
        streaming_ = true;
        // The clip's chunks hold the beginning of the file, so they are of use only when no seek
        // is waiting. Otherwise the queue starts empty and the stream thread is started with 0.
        if (!seekPending_) {
            if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
                LARCH_LOGE("Audio:alGenBuffers error code:%x", error);
                return;
            }
            for (size_t i = 0; i < 3; ++i) {
                const std::vector<uint8_t>& chunk = clip_->streamChunks[i];
                alBufferData(streamBuffers_[i], clip_->format, chunk.data(), static_cast<ALsizei>(chunk.size()),
                             clip_->sampleRate);
            }
            prefilled = true;
        }
    }
    {
        std::lock_guard lock(mutex_);
        if (clip_->streams()) {
            if (prefilled) {
                alSourceQueueBuffers(source_, 3, streamBuffers_.data());
                // Three full chunks are already queued; at 44100 Hz that is 3 * 4410 = 13230
                // frames, or 0.3 s.
                startStreamThread(3 * clip_->chunkFrames);
                alSourcePlay(source_);
            } else {
                ALint state = 0;
                alGetSourcei(source_, AL_SOURCE_STATE, &state);
                // Rewinding turns a stopped source into an initial one, a state that checkEnded
                // does not take for the end of the sound.
                if (state == AL_STOPPED) alSourceRewind(source_);
                startStreamThread(0);
            }
        } else {
            alSourcei(source_, AL_BUFFER, static_cast<ALint>(clip_->buffer));
            // Reads and clears the request in one step, so a seek made before the start is applied
            // once.
            if (seekPending_.exchange(false)) {
                const float t = currentTime_;
                if (t > clip_->duration) {
                    LARCH_LOGE("Audio:time > duration, time:%.2f", t);
                    return;
                }
                alGetError();
                // Set after the buffer is attached and before the play call: OpenAL keeps the
                // offset of a source that is not playing and begins there.
                alSourcef(source_, AL_SEC_OFFSET, t);
                if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
                    LARCH_LOGE("Audio:Set AL_SEC_OFFSET error code:%x", error);
                    return;
                }
            }
            alSourcePlay(source_);
        }
    }
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) LARCH_LOGE("Audio:alSourcePlay error code:%x", error);
    else started_ = true;
}

bool AudioPlayer::setCurrentTime(float t) {
    // Negative times and changes within 1e-7 s leave the stored position alone and request no
    // seek.
    if (t >= 0 && std::fabs(t - currentTime_.load()) > 1e-7f) {
        currentTime_ = t;
        seekPending_ = true;
    }
    // Not started yet: the stored time and the pending flag wait for startSource.
    if (!started_) return false;
    // A stream cannot be moved by a source offset, since only a few chunks are queued; the request
    // is left in seekPending_.
    if (streaming_ || !source_ || !clip_) return true;
    if (t >= clip_->duration) {
        if (t > clip_->duration) LARCH_LOGE("Audio:AP time > duration, time:%.2f", t);
        // OpenAL refuses an offset of the whole length; its last frame is the end it can take,
        // from where the source plays out at once and is reported ended.
        alGetError();
        ALint bytes = 0;
        alGetBufferi(static_cast<ALuint>(clip_->buffer), AL_SIZE, &bytes);
        // One second of 16-bit mono at 44100 Hz is 88200 bytes or 44100 frames, so the offset
        // becomes 44099. The guards avoid a division by zero and an offset of -1 for an empty
        // buffer.
        const int64_t frames = clip_->bytesPerFrame() > 0 ? bytes / clip_->bytesPerFrame() : 0;
        alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(std::max<int64_t>(frames - 1, 0)));
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
            LARCH_LOGE("Audio:AP Set AL_SAMPLE_OFFSET error code:%x", error);
        }
        return false;
    }
    alGetError();
    alSourcef(source_, AL_SEC_OFFSET, t);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        LARCH_LOGE("Audio:AP Set AL_SEC_OFFSET error code:%x", error);
        return false;
    }
    return true;
}

float AudioPlayer::getCurrentTime() {
    // Only a static source knows its position in the whole sound. A stream's offset is relative to
    // its queue, so currentTime_ is returned for it.
    if (started_ && !streaming_ && source_) {
        alGetError();
        ALfloat offset = 0;
        alGetSourcef(source_, AL_SEC_OFFSET, &offset);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
            LARCH_LOGE("Audio:AP Get AL_SEC_OFFSET error code:%x", error);
            return currentTime_;
        }
        return offset;
    }
    return currentTime_;
}

bool AudioPlayer::checkEnded() {
    // A player without a source has nothing left to play and counts as ended.
    if (!source_) return true;
    if (started_) {
        ALint state = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        // A stream's source also stops when it plays out its queue before the stream's thread
        // refills it; the sound has ended only once that thread has read the last of the file.
        const bool streamRunning = streamThread_.joinable() && !threadExited_;
        if (state == AL_STOPPED && !streamRunning) {
            // Clearing the flag makes one end count once: while the source is kept, the next call
            // returns false. A player still waiting for its clip is not started either, and so is
            // not taken for ended.
            started_ = false;
            currentTime_ = 0;
            return true;
        }
    }
    return false;
}

void AudioPlayer::stop() {
    // Makes a repeated stop harmless; load() and play() clear the flag again.
    if (stopped_) return;
    currentTime_ = 0;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
    // The thread is gone before the source is touched here; a time it wrote meanwhile is undone.
    if (streamThread_.joinable()) {
        streamThread_.join();
        currentTime_ = 0;
    }
    if (source_ && engine_) {
        // The order matters: OpenAL rejects a change of AL_BUFFER on a source that is playing or
        // paused. The source stays with the player until releaseSource or the destructor gives it
        // back.
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
    }
    if (clip_) {
        // Without this, a decode finishing later would still find the stopped player among those
        // waiting to play.
        removeId(clip_->playWaiters, id_);
        removeId(clip_->loadWaiters, id_);
    }
    clip_ = nullptr;
    started_ = false;
}

void AudioPlayer::releaseSource() {
    if (!source_) return;
    if (engine_) {
        alGetError();
        alSourcei(source_, AL_LOOPING, AL_FALSE);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR)
            LARCH_LOGE("Audio:audio id = %p, error = %x", static_cast<void*>(this), error);
    }
    // Stops before giving the source back, so the pool gets it silent, without buffers and with no
    // stream thread still using it.
    stop();
    if (engine_) engine_->giveBackSource(source_);
    source_ = 0;
}

void AudioPlayer::pause(bool keepPlaying) {
    markedForResume_ = keepPlaying;
    if (!source_ || !clip_ || !clip_->decodeDone) return;
    currentTime_ = getCurrentTime();
    // The stop inside sets currentTime back to 0.
    releaseSource();
    if (!keepPlaying && engine_) engine_->removePlaying(this);
}

}  // namespace larch
