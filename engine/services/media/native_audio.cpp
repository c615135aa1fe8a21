// NativeAudio: the script-visible state of one sound over its audio player.
#include "engine/services/media/native_audio.h"

#include "engine/core/media_system.h"
#include "engine/core/native_context.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/media/openal_audio_engine.h"
#include "engine/services/network/network.h"
#include "engine/services/network/resource_locator.h"

namespace larch {

const ScriptTypeTag NativeAudio::kTypeTag{"NativeAudio", &ScriptObject::kTypeTag};

const char* NativeAudio::callbackName(int index) {
    static constexpr const char* kNames[] = {"onCanplay", "onEnd",   "onError",   "onTimeUpdate", "onPlay",
                                             "onPause",   "onStop",  "onWaiting", "onSeeking",    "onSeeked"};
    return index >= 0 && index < 10 ? kNames[index] : nullptr;
}

NativeAudio::NativeAudio(NativeContext* context) : ScriptObject(kTypeTag), context_(context) {}

NativeAudio::~NativeAudio() { player_.reset(); }

void NativeAudio::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

void NativeAudio::call(int index) {
    // The callback may clear or replace the object; it is held for the length of the call.
    if (!callbackObject_) return;
    ObjectRef<ScriptObject> target(callbackObject_->get());
    ScriptObject::invoke(target.get(), kValueUndefined, callbackName(index));
}

std::string NativeAudio::playablePath(const std::string& src) const {
    if (!context_ || context_->mode != 2 || !context_->network) return src;
    ResourceLocator* locator = context_->network->resourceLocator();
    if (!locator) return src;
    ResourceLocation location;
    locator->resolve(src, location);
    if (location.status == ResourceLocation::kPackage) return FileSystem::extractPackageFile(src);
    return src;
}

void NativeAudio::load(const std::string& src) {
    player_.reset();
    playWhenLoaded_ = false;
    playing_ = false;
    loadState_ = 0;
    auto* engine = context_ && context_->mediaSystem
                       ? dynamic_cast<OpenALAudioEngine*>(context_->mediaSystem->audio())
                       : nullptr;
    if (!engine) return;
    player_ = engine->createPlayer(this);
    // What the script set before there was a player reads back, and plays, from the new one.
    if (pendingVolume_ >= 0) player_->setVolume(pendingVolume_);
    if (pendingTime_ > 0) player_->setCurrentTime(pendingTime_);
    player_->load(playablePath(src));
}

void NativeAudio::play() {
    if (playing_ || loadState_ == 3) return;
    if (loadState_ != 2) {
        call(kWaiting);
        playWhenLoaded_ = true;
        return;
    }
    call(kPlay);
    playing_ = true;
    if (player_) player_->setCurrentTime(pendingTime_);
    if (pendingTime_ > 0) pendingTime_ = 0;
    if (pendingVolume_ >= 0 && player_) player_->setVolume(pendingVolume_);
    if (player_) player_->play(false);
}

void NativeAudio::internalStart() {
    if (playing_) return;
    playing_ = true;
    if (!player_) return;
    player_->setCurrentTime(pendingTime_);
    player_->play(false);
}

void NativeAudio::pause() {
    if (!playing_) return;
    playing_ = false;
    playWhenLoaded_ = false;
    if (player_) {
        pendingTime_ = player_->getCurrentTime();
        player_->pause(false);
    } else {
        pendingTime_ = 0;
    }
    call(kPause);
}

void NativeAudio::stop() {
    if (!playing_) return;
    playing_ = false;
    playWhenLoaded_ = false;
    if (player_ && !player_->checkEnded()) player_->pause(false);
    call(kStop);
    setCurrentTime(0);
    pendingTime_ = 0;
    handleNotification(0);
}

void NativeAudio::destroy() {
    if (!player_) return;
    callbackObject_.reset();
    player_.reset();
}

void NativeAudio::onLoadError() {
    // A source that failed leaves nothing to play: the clip loaded before it stops with it.
    player_.reset();
    playing_ = false;
    playWhenLoaded_ = false;
    pendingTime_ = 0;
    loadState_ = 3;
    call(kError);
}

void NativeAudio::setCallbackObject(ScriptObject* object) {
    if (callbackObject_ ? callbackObject_->get() == object : object == nullptr) return;
    // The new object is held before the old one goes.
    callbackObject_ = object ? std::make_unique<ScriptCallbackHold>(object) : nullptr;
}

void NativeAudio::onSetTimeCallback(bool on) { timeCallbackCount_ += on ? 1 : -1; }

float NativeAudio::duration() const { return player_ ? player_->duration() : 0; }

float NativeAudio::currentTime() const { return player_ ? player_->getCurrentTime() : pendingTime_; }

void NativeAudio::setCurrentTime(float t) {
    if (!player_) {
        pendingTime_ = t;
        return;
    }
    call(kSeeking);
    if (playing_) call(kWaiting);
    // A callback may have destroyed the player.
    if (!player_ || !player_->setCurrentTime(t)) pendingTime_ = t;
    call(kSeeked);
    if (playing_ && loadState_ == 2) handleNotification(0);
}

float NativeAudio::volume() const {
    if (player_) return player_->volume();
    return pendingVolume_ >= 0 ? pendingVolume_ : 1.0f;
}

// The last value set is the one kept: play() applies it again, and a later load's player takes it.
void NativeAudio::setVolume(float volume) {
    pendingVolume_ = volume;
    if (player_) player_->setVolume(volume);
}

void NativeAudio::onAudioNotification(AudioPlayer* player, int code) {
    if (!player || player != player_.get()) return;
    // A callback that drops the last script reference must not delete this object mid-way.
    ObjectRef<NativeAudio> self(this);
    handleNotification(code);
}

void NativeAudio::handleNotification(int code) {
    switch (code) {
    case 0:
        call(kCanplay);
        loadState_ = 2;
        if (autoplay_) play();
        else if (playWhenLoaded_) internalStart();
        break;
    case 1:
        playing_ = false;
        call(kEnd);
        if (loop_) internalStart();
        break;
    case 2:
        call(kError);
        break;
    case 3:
        if (timeCallbackCount_ >= 1 && playing_) call(kTimeUpdate);
        break;
    default:
        break;
    }
}

}  // namespace larch
