// NativeVideo's state, listeners and forwarding to its holder.
#include "engine/services/video/native_video.h"

#include "engine/core/script/jsc_helpers.h"
#include "engine/services/video/video_view_holder.h"

#include <cmath>

namespace larch {
namespace {

// Truncated toward zero; NaN 0; beyond int32 saturated.
int32_t truncatedInt(double value) {
    // NaN fails both comparisons below and would reach the cast, where its conversion is undefined
    // behaviour.
    if (std::isnan(value)) return 0;
    // Both limits are exact as doubles, so the cast sees only values in range: 12.9 gives 12,
    // -12.9 gives -12, and 3e9 stops at INT32_MAX.
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

VideoView::VideoView(NativeVideo& video) : video_(video), holder_(std::make_unique<VideoViewHolder>(*this)) {}

VideoView::~VideoView() {
    // Ends the player while the holder can still be reached through holder(); the holder's
    // destructor calls destroy again, which then finds no player to pause.
    holder_->destroy();
    holder_.reset();
}

const ScriptTypeTag NativeVideo::kTypeTag{"NativeVideo", &ScriptObject::kTypeTag};
JSClassRef NativeVideo::scriptClass = nullptr;

int NativeVideo::eventIndex(std::string_view name) {
    if (name == "canplay") return kCanPlay;
    if (name == "ended") return kEnded;
    if (name == "error") return kError;
    if (name == "waiting") return kWaiting;
    return -1;
}

NativeVideo::NativeVideo() : ScriptObject(kTypeTag), view_(std::make_unique<VideoView>(*this)) {}

NativeVideo::~NativeVideo() {
    for (ScriptEventListeners& list : listeners_) list.clear();
    // Reset here rather than left to member destruction, so the player's thread ends while the
    // video that its reports refer to still has its fields.
    view_.reset();
}

void NativeVideo::createWrapper(JSContextRef ctx) {
    if (scriptClass) jsc::createWrapper(ctx, scriptClass, this);
}

void NativeVideo::load() { view_->holder().setFilePath(src_); }

void NativeVideo::play() {
    // An early call is dropped, not kept for later. The holder's onVideoCanPlay sets the flag
    // before it dispatches, so a "canplay" listener can call play.
    if (!canPlay_) return;
    view_->holder().playWithXYWidthHeight(0, 0, width_, height_);
}

void NativeVideo::pause() { view_->holder().pause(); }

void NativeVideo::addEventListener(std::string_view name, CoreFunction* listener) {
    const int index = eventIndex(name);
    // Tested before the cast below: -1 as size_t would index far outside the four lists.
    if (index < 0 || !listener) return;
    listeners_[static_cast<size_t>(index)].add(listener, nullptr);
}

void NativeVideo::removeEventListener(std::string_view name, CoreFunction* listener) {
    const int index = eventIndex(name);
    if (index < 0 || !listener) return;
    listeners_[static_cast<size_t>(index)].remove(listener, nullptr);
}

void NativeVideo::setWidth(double value) { width_ = truncatedInt(value); }
void NativeVideo::setHeight(double value) { height_ = truncatedInt(value); }

// The holder reads the system volume, so this works before a load and is not kept per video.
double NativeVideo::volume() const { return view_->holder().getVolume(); }
void NativeVideo::setVolume(double value) { view_->holder().setVolume(std::isnan(value) ? 0.0f : static_cast<float>(value)); }

double NativeVideo::currentTime() const { return view_->holder().getCurrentTime(); }
void NativeVideo::setCurrentTime(double value) {
    view_->holder().setCurrentTime(std::isnan(value) ? 0.0f : static_cast<float>(value));
}

double NativeVideo::duration() const { return view_->holder().getDuration(); }

void NativeVideo::dispatch(EventIndex index) {
    // A listener may drop the last reference to this video; it stays until the dispatch ends.
    addPlainRef();
    listeners_[index].dispatch();
    dropPlainRef();
}

}  // namespace larch
