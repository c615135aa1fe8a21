// The audio engine over OpenAL: one per context, a pool of 24 sources, decoded clips cached by
// path, per-frame end reports and a task queue that other threads post to.
#pragma once

#include "engine/core/audio_engine.h"
#include "engine/services/media/audio_clip.h"
#include "engine/services/media/audio_session_handler.h"
#include "platform/media/audio_session.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace larch {

class AudioPlayer;
class AudioPlayerOwner;
class NativeContext;

class OpenALAudioEngine final : public AudioEngine {
public:
    static constexpr int kSourceCount = 24;

    // Opens the default device; without one the engine still makes players and decodes clips,
    // and play does nothing.
    explicit OpenALAudioEngine(NativeContext* context);
    ~OpenALAudioEngine() override;
    OpenALAudioEngine(const OpenALAudioEngine&) = delete;
    OpenALAudioEngine& operator=(const OpenALAudioEngine&) = delete;

    // A new stopped player without clip or source, whose notifications go to owner.
    std::unique_ptr<AudioPlayer> createPlayer(AudioPlayerOwner* owner);
    void suspend() override;
    void resume() override;
    void update(float dt) override;
    size_t getMemorySize() const override;
    void onInterruption(bool began) override;

    // The clip of the path (queued for decoding on first use); the player waits to hear that it
    // has loaded.
    AudioClip* loadClip(const std::string& path, AudioPlayer* player);
    // Any thread; runs on the main thread at the end of the next update, in posting order.
    void post(std::function<void()> task);

    AudioSessionHandler& sessionHandler() { return sessionHandler_; }
    bool hasDevice() const { return alContext_ != nullptr; }
    bool suspended() const { return suspended_; }
    int sourceCount() const { return sourceCount_; }
    int freeSourceCount() const;
    size_t playerCount() const { return allPlayers_.size(); }
    size_t playingCount() const { return playingSet_.size(); }
    // The clip cached under the path as the player gave it; null when none.
    const AudioClip* findClip(const std::string& path) const;

    // Player side.
    uint32_t takeSource();
    void giveBackSource(uint32_t source);
    AudioClip* clipForPath(const std::string& path);
    AudioPlayer* playerById(uint64_t id) const;
    void addPlaying(AudioPlayer* player);
    void removePlaying(AudioPlayer* player);
    void removePlayer(AudioPlayer* player);
    // Queues the clip's loaded task unless one is queued.
    void postLoaded(AudioClip& clip);
    // Queues a notification of the player's owner; nothing when the player is gone by then.
    void postNotification(uint64_t playerId, int code);

private:
    struct SourceSlot {
        uint32_t name = 0;
        bool inUse = false;
    };
    void runLoaded(AudioClip& clip);
    void activateSession();
    void runTasks();

    NativeContext* context_;
    bool suspended_ = false;
    bool playersWereActive_ = false;
    std::map<uint64_t, AudioPlayer*> allPlayers_;
    std::set<uint64_t> playingSet_;  // by id: creation order
    uint64_t nextPlayerId_ = 1;
    std::mutex taskMutex_;
    std::vector<std::function<void()>> tasks_;
    bool sourceZeroSetAside_ = false;
    int sourceCount_ = 0;
    std::array<SourceSlot, kSourceCount> sources_{};
    std::unordered_map<std::string, AudioClip> clips_;
    platform::AudioSession session_;
    AudioSessionHandler sessionHandler_;
    ALCdevice_struct* device_ = nullptr;
    ALCcontext_struct* alContext_ = nullptr;
};

// The media system's maker: a new engine for the context, owned by the caller.
std::unique_ptr<AudioEngine> createAudioEngine(NativeContext* context);

}  // namespace larch
