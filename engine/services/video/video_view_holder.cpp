// The player holder: loading items, presenting and dismissing the controller, the item's reports
// to the video, and times and volume.
#include "engine/services/video/video_view_holder.h"

#include "engine/core/async_task_system.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/video/native_video.h"
#include "engine/services/video/video_presentation.h"

namespace larch {

// Controller

LarchAVPlayerViewController::~LarchAVPlayerViewController() { dismissVideoController(*this); }

void LarchAVPlayerViewController::present() {
    if (presented_) return;
    presented_ = true;
    presentVideoController(*this);
}

void LarchAVPlayerViewController::dismiss() {
    if (!presented_) return;
    presented_ = false;
    dismissVideoController(*this);
    if (platform::VideoPlayer* player = videoViewHolder_.player()) player->pause();
    viewWillDisappear(true);
}

void LarchAVPlayerViewController::togglePlayback() {
    platform::VideoPlayer* player = videoViewHolder_.player();
    if (!player) return;
    if (player->playing()) player->pause();
    // At the end, play starts again from the beginning, as the script's play does.
    else if (videoViewHolder_.isItemPlayEnd()) videoViewHolder_.playWithXYWidthHeight(0, 0, 0, 0);
    else player->play();
}

bool LarchAVPlayerViewController::playing() const {
    const platform::VideoPlayer* player = videoViewHolder_.player();
    return player && player->playing();
}

bool LarchAVPlayerViewController::pressKey(std::string_view key) {
    if (!presented_) return false;
    if (key == "Escape") {
        dismiss();
        return true;
    }
    if (key != "Space") return false;
    togglePlayback();
    return true;
}

void LarchAVPlayerViewController::viewWillDisappear(bool beingDismissed) {
    if (beingDismissed) videoViewHolder_.onControlDismissing();
}

const platform::VideoFrame* LarchAVPlayerViewController::currentFrame() {
    if (platform::VideoPlayer* player = videoViewHolder_.player()) player->takeFrame(frame_);
    return frame_.serial == 0 ? nullptr : &frame_;
}

// Holder

VideoViewHolder::VideoViewHolder(VideoView& videoView) : videoView_(&videoView), avPlayerViewControler_(*this) {}

VideoViewHolder::~VideoViewHolder() { destroy(); }

void VideoViewHolder::destroy() {
    if (avPlayer_) avPlayer_->pause();
    avPlayerViewControler_.inRootView = false;
    // The player's thread ends here and reports still queued are dropped.
    avPlayer_.reset();
    hasItem_ = false;
}

void VideoViewHolder::setFilePath(const std::string& path) {
    if (!avPlayer_) {
        avPlayer_ = std::make_unique<platform::VideoPlayer>(
            [](std::function<void()> task) { AsyncTaskSystem::postToMainThread(std::move(task)); },
            [this](platform::VideoPlayer::Event event) { onStatus(event); });
        avPlayerViewControler_.showsPlaybackControls = true;
        avPlayerViewControler_.updatesNowPlayingInfo = false;
        avPlayerViewControler_.aspectFit = true;
        avPlayerViewControler_.clearBackground = true;
        avPlayerViewControler_.inRootView = true;
    }
    hasItem_ = true;
    // A web game's bundled file comes as the locator's path in the bundle ("game/..."), a packaged
    // one's as its entry name: the player opens files on disk only.
    const std::string disk = FileSystem::diskFileOf(path);
    avPlayer_->open(disk.empty() ? path : disk);
}

void VideoViewHolder::onStatus(platform::VideoPlayer::Event event) {
    switch (event) {
        case platform::VideoPlayer::Event::Ready: onVideoCanPlay(); break;
        case platform::VideoPlayer::Event::Failed: onPlayStateChanged(); break;
        case platform::VideoPlayer::Event::Ended: onVideoEnded(); break;
    }
}

void VideoViewHolder::playWithXYWidthHeight(int32_t, int32_t, int32_t, int32_t) {
    if (!avPlayer_) return;
    if (isItemPlayEnd_) {
        avPlayer_->seek(0);
        isItemPlayEnd_ = false;
    }
    avPlayerViewControler_.present();
    avPlayer_->play();
}

void VideoViewHolder::pause() {
    if (avPlayer_) avPlayer_->pause();
}

float VideoViewHolder::getDuration() const {
    return avPlayer_ && hasItem_ ? static_cast<float>(avPlayer_->duration()) : 0.0f;
}

float VideoViewHolder::getCurrentTime() const { return avPlayer_ ? static_cast<float>(avPlayer_->currentTime()) : 0.0f; }

void VideoViewHolder::setCurrentTime(float seconds) {
    if (avPlayer_) avPlayer_->seek(seconds);
}

void VideoViewHolder::setVolume(float volume) { platform::VideoPlayer::setSystemVolume(volume); }

float VideoViewHolder::getVolume() const { return platform::VideoPlayer::systemVolume(); }

// Each report is the last thing its call does: a listener may let go of the video, and with it
// this holder.

void VideoViewHolder::onVideoCanPlay() {
    videoView_->video().setCanPlay();
    videoView_->video().dispatch(NativeVideo::kCanPlay);
}

void VideoViewHolder::onVideoEnded() {
    if (!avPlayer_) return;
    isItemPlayEnd_ = true;
    videoView_->video().dispatch(NativeVideo::kEnded);
}

void VideoViewHolder::onControlDismissing() {
    if (isItemPlayEnd_ || !avPlayer_) return;
    isItemPlayEnd_ = true;
    videoView_->video().dispatch(NativeVideo::kEnded);
}

void VideoViewHolder::onPlayStateChanged() {
    if (!avPlayer_) return;
    videoView_->video().dispatch(NativeVideo::kError);
}

}  // namespace larch
