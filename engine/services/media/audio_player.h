// One playback of the audio engine, owned by a script audio object: takes a pooled OpenAL source to
// play a shared clip, or streams a long clip from its file on a thread of its own.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace larch {

class AudioPlayer;
class OpenALAudioEngine;
struct AudioClip;

// Receives a player's notifications on the main thread: 0 loaded, 1 ended, 2 failed to load,
// 3 time update (streams only).
class AudioPlayerOwner {
public:
    virtual void onAudioNotification(AudioPlayer* player, int code) = 0;

protected:
    ~AudioPlayerOwner() = default;
};

class AudioPlayer {
public:
    AudioPlayer(OpenALAudioEngine* engine, AudioPlayerOwner* owner, uint64_t id);
    // Stops (joining a stream's thread), gives the source back and leaves the engine.
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Keeps the path, links the clip of the path (decoded once per engine) and clears stopped.
    // The result comes later as notification 0 or 2.
    void load(const std::string& path);
    // resume: started again by the engine after a suspension.
    void play(bool resume);
    // keepPlaying: stays in the engine's playing set to be restarted at resume.
    void pause(bool keepPlaying);
    void stop();
    // False when not started, when t lies beyond a static clip (the offset goes to its end), or
    // when OpenAL refuses the offset.
    bool setCurrentTime(float t);
    float getCurrentTime();
    // True (once) when the started source has stopped by itself; true without a source.
    bool checkEnded();
    void releaseSource();
    // The gain follows at once when a source plays.
    void setVolume(float volume);
    float volume() const { return volume_; }
    // The clip's duration while linked to it (0 until decoded), else 0.
    float duration() const;

    uint64_t id() const { return id_; }
    AudioPlayerOwner* owner() const { return owner_; }
    const std::string& path() const { return path_; }
    bool started() const { return started_; }
    bool streaming() const { return streaming_; }
    bool hasSource() const { return source_ != 0; }
    bool stopped() const { return stopped_; }
    bool markedForResume() const { return markedForResume_; }

    // Engine side.
    void startSource();
    void setMarkedForResume(bool marked) { markedForResume_ = marked; }
    void setClip(AudioClip* clip) { clip_ = clip; }
    AudioClip* clip() const { return clip_; }
    void engineGone() { engine_ = nullptr; }
    bool hasStreamThread() const { return streamThread_.joinable(); }
    // Tests: while held, the stream's thread cannot refill the source, as on a busy machine.
    std::unique_lock<std::mutex> holdStream() { return std::unique_lock(mutex_); }

private:
    // Starts the stream's thread at startFrame (0: at currentTime, after a seek).
    void startStreamThread(uint32_t startFrame);
    void streamLoop(uint32_t startFrame);

    OpenALAudioEngine* engine_;
    AudioPlayerOwner* owner_;
    const uint64_t id_;
    AudioClip* clip_ = nullptr;
    float volume_ = 1.0f;
    std::atomic<bool> stopped_{true};
    bool started_ = false;
    bool markedForResume_ = false;
    uint32_t source_ = 0;
    std::atomic<float> currentTime_{0};
    bool streaming_ = false;
    std::array<uint32_t, 3> streamBuffers_{};
    std::thread streamThread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> seekPending_{false};
    std::atomic<bool> threadExited_{false};
    std::string path_;
};

}  // namespace larch
