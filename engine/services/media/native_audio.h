// The model of the script class NativeAudio: one sound of a game, owning at most one player of the
// context's audio engine, keeping the state scripts see and calling the named methods of the
// script's callback object as that state changes. Main thread only.
#pragma once

#include "engine/core/script/script_callback_hold.h"
#include "engine/core/script/script_object.h"
#include "engine/services/media/audio_player.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <memory>
#include <string>

namespace larch {

class NativeContext;

class NativeAudio final : public ScriptObject, public AudioPlayerOwner {
public:
    static const ScriptTypeTag kTypeTag;
    // Set by the binding when it registers the class.
    static inline JSClassRef scriptClass = nullptr;

    // The callback methods, by notification index.
    enum Callback : int {
        kCanplay = 0, kEnd = 1, kError = 2, kTimeUpdate = 3, kPlay = 4,
        kPause = 5, kStop = 6, kWaiting = 7, kSeeking = 8, kSeeked = 9,
    };
    static const char* callbackName(int index);

    // The context whose media system's engine makes the players; may be null (nothing plays).
    explicit NativeAudio(NativeContext* context);
    ~NativeAudio() override;
    void createWrapper(JSContextRef ctx) override;

    void load(const std::string& src);
    void play();
    void pause();
    void stop();
    void destroy();
    void onLoadError();
    // A non-object (null) clears it.
    void setCallbackObject(ScriptObject* object);
    void onSetTimeCallback(bool on);

    float duration() const;
    float currentTime() const;
    void setCurrentTime(float t);
    float volume() const;
    void setVolume(float volume);
    bool autoplay() const { return autoplay_; }
    void setAutoplay(bool on) { autoplay_ = on; }
    bool loop() const { return loop_; }
    void setLoop(bool on) { loop_ = on; }
    bool paused() const { return !playing_; }
    int32_t buffered() const { return 0; }

    void onAudioNotification(AudioPlayer* player, int code) override;

    // For tests and the engine's owner checks.
    AudioPlayer* player() const { return player_.get(); }
    int32_t loadState() const { return loadState_; }
    float pendingTime() const { return pendingTime_; }

private:
    void call(int index);
    void handleNotification(int code);
    void internalStart();
    std::string playablePath(const std::string& src) const;

    NativeContext* context_;
    // The script's callback object, held while set.
    std::unique_ptr<ScriptCallbackHold> callbackObject_;
    std::unique_ptr<AudioPlayer> player_;
    bool playWhenLoaded_ = false;
    bool autoplay_ = false;
    bool loop_ = false;
    bool playing_ = false;
    int32_t loadState_ = 0;
    float pendingTime_ = 0;
    float pendingVolume_ = -1.0f;
    int32_t timeCallbackCount_ = 0;
};

}  // namespace larch
