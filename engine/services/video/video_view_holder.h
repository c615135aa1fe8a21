// The platform holder of a NativeVideo: the player (made at the first load) with its current item,
// and the full-screen controller it is presented in. Both report to the video through VideoView.
#pragma once

#include "platform/media/video_player.h"

#include <memory>
#include <string>
#include <string_view>

namespace larch {

class VideoView;
class VideoViewHolder;

// The full-screen player controller. Presented over the game, it shows the item's frames; the
// person at the screen (or a test) dismisses it.
class LarchAVPlayerViewController {
public:
    explicit LarchAVPlayerViewController(VideoViewHolder& holder) : videoViewHolder_(holder) {}
    ~LarchAVPlayerViewController();
    LarchAVPlayerViewController(const LarchAVPlayerViewController&) = delete;
    LarchAVPlayerViewController& operator=(const LarchAVPlayerViewController&) = delete;

    // Full screen, over everything presented before; nothing when it is presented already.
    void present();
    // The close button: the controller goes and its player pauses.
    void dismiss();
    // The pause and play button: pauses a playing video and plays a paused one, from the start
    // when it played to its end.
    void togglePlayback();
    // Whether the holder's player plays now.
    bool playing() const;
    // A key of the keyboard while it is presented, by its name: "Escape" is the close button,
    // "Space" the pause and play button. False for other keys, and when it is not presented.
    bool pressKey(std::string_view key);
    bool presented() const { return presented_; }
    // The view sits in the root view (behind the game) from the first load on.
    bool inRootView = false;
    bool showsPlaybackControls = false;
    bool updatesNowPlayingInfo = true;
    bool aspectFit = false;
    bool clearBackground = false;

    // The newest frame of the holder's player (none before the first one).
    const platform::VideoFrame* currentFrame();
    // The frame currentFrame answered last, without asking for a newer one.
    const platform::VideoFrame& shownFrame() const { return frame_; }

private:
    void viewWillDisappear(bool beingDismissed);

    VideoViewHolder& videoViewHolder_;
    bool presented_ = false;
    platform::VideoFrame frame_;
};

class VideoViewHolder {
public:
    explicit VideoViewHolder(VideoView& videoView);
    ~VideoViewHolder();
    VideoViewHolder(const VideoViewHolder&) = delete;
    VideoViewHolder& operator=(const VideoViewHolder&) = delete;

    // Pauses, takes the controller's view out of the root view and drops the item's reports.
    void destroy();
    void setFilePath(const std::string& path);
    void load(const std::string& path) { setFilePath(path); }
    // The arguments are not used: the video always covers the screen.
    void playWithXYWidthHeight(int32_t x, int32_t y, int32_t width, int32_t height);
    void pause();
    void close() { pause(); }
    float getDuration() const;
    float getCurrentTime() const;
    void setCurrentTime(float seconds);
    void setVolume(float volume);
    float getVolume() const;

    void onVideoCanPlay();
    void onVideoEnded();
    void onControlDismissing();
    void onPlayStateChanged();

    LarchAVPlayerViewController& controller() { return avPlayerViewControler_; }
    platform::VideoPlayer* player() const { return avPlayer_.get(); }
    bool isItemPlayEnd() const { return isItemPlayEnd_; }

private:
    void onStatus(platform::VideoPlayer::Event event);

    VideoView* videoView_;
    std::unique_ptr<platform::VideoPlayer> avPlayer_;
    bool hasItem_ = false;
    LarchAVPlayerViewController avPlayerViewControler_;
    bool isItemPlayEnd_ = false;
};

}  // namespace larch
