// The audio engine: device and source pool, clip cache, per-frame update, suspension and
// interruptions.
#include "engine/services/media/openal_audio_engine.h"

#include "engine/core/external_interface.h"
#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/platform_files.h"
#include "engine/services/media/audio_player.h"
#include "platform/media/audio_output.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <utility>

namespace larch {

OpenALAudioEngine::OpenALAudioEngine(NativeContext* context) : context_(context), sessionHandler_(this) {
    platform::chooseAudioOutput();
    device_ = alcOpenDevice(nullptr);
    if (!device_) return;
    activateSession();
    alContext_ = alcCreateContext(device_, nullptr);
    if (!alContext_) return;
    alcMakeContextCurrent(alContext_);
    // Reading the error also clears it, so the first check in the loop sees only what alGenSources
    // raised.
    alGetError();
    int made = 0;
    // A source named 0 would read as "no source": it is set aside and the slot generated again.
    for (int attempts = 0; made < kSourceCount && attempts < 2 * kSourceCount; ++attempts) {
        ALuint name = 0;
        alGenSources(1, &name);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
            LARCH_LOGE("Audio:alGenSources FAILED! error = %x.", error);
            break;
        }
        if (name == 0) {
            sourceZeroSetAside_ = true;
            continue;
        }
        // made counts usable sources only, so the slots from 0 to made - 1 have no gaps. If
        // generation fails after 20 sources, the engine runs with a pool of 20.
        sources_[made++] = {name, false};
    }
    sourceCount_ = made;
    ALuint probe = 0;
    alGenBuffers(1, &probe);
    alDeleteBuffers(1, &probe);
}

OpenALAudioEngine::~OpenALAudioEngine() {
    // A suspended engine has no current context; the players' sources are let go in it.
    if (alContext_) alcMakeContextCurrent(alContext_);
    for (const auto& [id, player] : allPlayers_) {
        if (!player->checkEnded()) player->pause(false);
        // A stream whose source has stopped may still have its thread: it goes before the engine.
        else if (player->hasStreamThread()) player->stop();
        // The engine holds plain pointers to players that their owners keep and that may outlive
        // it; after this they no longer have an engine to call.
        player->engineGone();
    }
    if (alContext_) {
        alcProcessContext(alContext_);
        if (sourceZeroSetAside_) {
            const ALuint zero = 0;
            alDeleteSources(1, &zero);
        }
        // Sources go before the clips' buffers, because OpenAL refuses to delete a buffer still
        // attached to a source.
        for (int i = 0; i < sourceCount_; ++i) alDeleteSources(1, &sources_[i].name);
        for (auto& [path, clip] : clips_) {
            if (clip.buffer != AudioClip::kNoBuffer) alDeleteBuffers(1, &clip.buffer);
        }
        clips_.clear();
        allPlayers_.clear();
        playingSet_.clear();
        // The context is released as current before it is destroyed, and the device is closed only
        // after its context is gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(alContext_);
    }
    if (device_) alcCloseDevice(device_);
    sessionHandler_.destroy();
}

// A session failure is logged and does not stop the caller. resume() runs this again before it
// makes the context current.
void OpenALAudioEngine::activateSession() {
    std::string error;
    if (!session_.setCategoryAmbient(error)) LARCH_LOGE("Audio:setCategory %s", error.c_str());
    if (!session_.setActive(true, error)) LARCH_LOGE("Audio:setActive %s", error.c_str());
}

// The caller owns the player; allPlayers_ only finds it by id. Ids count up and are not handed out
// twice, so a queued task for a deleted player finds nothing instead of a newer player.
std::unique_ptr<AudioPlayer> OpenALAudioEngine::createPlayer(AudioPlayerOwner* owner) {
    const uint64_t id = nextPlayerId_++;
    auto player = std::make_unique<AudioPlayer>(this, owner, id);
    allPlayers_[id] = player.get();
    return player;
}

// A formula, not a measurement: two players give 384 + 2 * 248 = 880. Decoded clips are not
// counted.
size_t OpenALAudioEngine::getMemorySize() const { return 384 + 248 * allPlayers_.size(); }

int OpenALAudioEngine::freeSourceCount() const {
    int free = 0;
    for (int i = 0; i < sourceCount_; ++i) free += sources_[i].inUse ? 0 : 1;
    return free;
}

const AudioClip* OpenALAudioEngine::findClip(const std::string& path) const {
    const auto it = clips_.find(path);
    return it == clips_.end() ? nullptr : &it->second;
}

AudioClip* OpenALAudioEngine::clipForPath(const std::string& path) {
    const auto it = clips_.find(path);
    return it == clips_.end() ? nullptr : &it->second;
}

AudioPlayer* OpenALAudioEngine::playerById(uint64_t id) const {
    const auto it = allPlayers_.find(id);
    return it == allPlayers_.end() ? nullptr : it->second;
}

// Takes the first free slot, or returns 0 when every source is in use; this is why the pool must
// not contain a source named 0.
uint32_t OpenALAudioEngine::takeSource() {
    for (int i = 0; i < sourceCount_; ++i) {
        if (!sources_[i].inUse) {
            sources_[i].inUse = true;
            return sources_[i].name;
        }
    }
    return 0;
}

void OpenALAudioEngine::giveBackSource(uint32_t source) {
    for (int i = 0; i < sourceCount_; ++i)
        if (sources_[i].name == source) sources_[i].inUse = false;
}

void OpenALAudioEngine::addPlaying(AudioPlayer* player) { playingSet_.insert(player->id()); }
void OpenALAudioEngine::removePlaying(AudioPlayer* player) { playingSet_.erase(player->id()); }

void OpenALAudioEngine::removePlayer(AudioPlayer* player) {
    allPlayers_.erase(player->id());
    playingSet_.erase(player->id());
}

// Stream threads call this too, so the queue is locked, but only for the insertion.
void OpenALAudioEngine::post(std::function<void()> task) {
    std::lock_guard lock(taskMutex_);
    tasks_.push_back(std::move(task));
}

// The task carries the id, not the pointer, because the player may be destroyed before the task
// runs.
void OpenALAudioEngine::postNotification(uint64_t playerId, int code) {
    post([this, playerId, code] {
        AudioPlayer* player = playerById(playerId);
        if (player && player->owner()) player->owner()->onAudioNotification(player, code);
    });
}

// Merges requests: if three players load a ready clip before the queue runs, one runLoaded()
// answers all three.
void OpenALAudioEngine::postLoaded(AudioClip& clip) {
    if (clip.notifyPosted) return;
    clip.notifyPosted = true;
    post([this, &clip] { runLoaded(clip); });
}

AudioClip* OpenALAudioEngine::loadClip(const std::string& path, AudioPlayer* player) {
    // The key is the path as given, so a relative path and its absolute form make two clips.
    auto [it, inserted] = clips_.try_emplace(path);
    AudioClip& clip = it->second;
    if (inserted) {
        clip.engine = this;
        clip.path = IOSPlatform::isAbsolutePath(path) ? path : IOSPlatform::getBundleResourcePath() + "/" + path;
        // Decoding waits for runTasks(). The notification it posts lands in the following batch,
        // so a new clip is announced at least one batch after it was decoded.
        post([this, &clip] {
            decodeAudioClip(clip, alContext_ != nullptr);
            postLoaded(clip);
        });
    }
    clip.loadWaiters.push_back(player->id());
    // A clip that is already decoded or failed is still answered through the queue, so the owner
    // is not called back from inside its own load().
    if (clip.state == AudioClip::kReady || clip.state == AudioClip::kFailed) postLoaded(clip);
    else if (clip.state > AudioClip::kFailed) LARCH_LOGE("Audio:LoadCB Invalid state: %d", clip.state);
    return &clip;
}

void OpenALAudioEngine::runLoaded(AudioClip& clip) {
    // Cleared before any callback, so a load() made by one can post the next notification.
    clip.notifyPosted = false;
    if (clip.state != AudioClip::kReady && clip.state != AudioClip::kFailed) {
        LARCH_LOGE("Audio:LoadCB Invalid state: %d", clip.state);
        return;
    }
    const bool ready = clip.state == AudioClip::kReady;
    // Both waiter lists are moved out before they are walked, since the calls below may add to
    // them; new entries wait for the next run. Waiting plays of a failed clip are dropped.
    const std::vector<uint64_t> playWaiters = std::exchange(clip.playWaiters, {});
    if (ready) {
        for (uint64_t id : playWaiters)
            if (AudioPlayer* player = playerById(id)) player->startSource();
    }
    const std::vector<uint64_t> loadWaiters = std::exchange(clip.loadWaiters, {});
    for (uint64_t id : loadWaiters) {
        // Looked up at each step, because an earlier owner's callback may have destroyed this
        // player.
        AudioPlayer* player = playerById(id);
        if (player && player->owner()) player->owner()->onAudioNotification(player, ready ? 0 : 2);
    }
}

void OpenALAudioEngine::update(float) {
    // Walks a copy, because the loop erases from the set.
    const std::vector<uint64_t> playing(playingSet_.begin(), playingSet_.end());
    for (uint64_t id : playing) {
        AudioPlayer* player = playerById(id);
        if (!player || !playingSet_.contains(id)) continue;
        // A player paused by suspend() is kept even if its source has stopped, so that resume()
        // can still find it in the set.
        if (player->checkEnded() && !player->markedForResume()) {
            // The notification runs in runTasks() below, after the source is free and the id
            // erased. A looping sound restarted from its end callback can therefore take that
            // source and enter the set again.
            postNotification(id, 1);
            player->releaseSource();
            playingSet_.erase(id);
        }
    }
    runTasks();
}

void OpenALAudioEngine::runTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(taskMutex_);
        // The batch is taken under the lock and run without it, because tasks call post()
        // themselves. What they post waits for the next call.
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
}

void OpenALAudioEngine::suspend() {
    suspended_ = true;
    const std::vector<uint64_t> playing(playingSet_.begin(), playingSet_.end());
    for (uint64_t id : playing) {
        // pause(true) leaves the id in the playing set for resume(), and it runs while the context
        // is still current, as the player's OpenAL calls need.
        if (AudioPlayer* player = playerById(id)) player->pause(true);
    }
    if (!playing.empty()) playersWereActive_ = true;
    if (alContext_) {
        alcSuspendContext(alContext_);
        alcMakeContextCurrent(nullptr);
    }
}

void OpenALAudioEngine::resume() {
    suspended_ = false;
    if (alContext_) {
        activateSession();
        // The context must be current and processing before play(true) below restarts any source.
        alcMakeContextCurrent(alContext_);
        alcProcessContext(alContext_);
    }
    if (context_ && context_->mode == 1) {
        playersWereActive_ = false;
        return;
    }
    const std::vector<uint64_t> playing(playingSet_.begin(), playingSet_.end());
    for (uint64_t id : playing) {
        AudioPlayer* player = playerById(id);
        if (player && player->markedForResume()) player->play(true);
    }
}

void OpenALAudioEngine::onInterruption(bool began) {
    if (began) {
        // A second beginning while suspended does nothing, so the players are not paused again and
        // no second event is sent.
        if (suspended_) return;
        suspend();
        if (playersWereActive_) ExternalInterface::sendGlobalEvent("AudioInterruptionBegin", nullptr);
        return;
    }
    // Read before resume(), which clears the flag when the context's mode is 1; the end event
    // would otherwise be lost there.
    const bool wereActive = playersWereActive_;
    if (!suspended_) resume();
    if (wereActive) ExternalInterface::sendGlobalEvent("AudioInterruptionEnd", nullptr);
}

std::unique_ptr<AudioEngine> createAudioEngine(NativeContext* context) {
    return std::make_unique<OpenALAudioEngine>(context);
}

}  // namespace larch
