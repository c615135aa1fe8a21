// The script object "NativeVideo": a local video file played full screen over the game, with the
// state scripts see and its listeners for "canplay", "ended", "error" and "waiting".
#pragma once

#include "engine/core/script/script_event_listeners.h"
#include "engine/core/script/script_object.h"

#include <JavaScriptCore/JavaScript.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace larch {

class NativeVideo;
class VideoViewHolder;

// Pairs the video with its platform holder.
class VideoView {
public:
    explicit VideoView(NativeVideo& video);
    // The holder's destroy, then the holder goes.
    ~VideoView();
    VideoView(const VideoView&) = delete;
    VideoView& operator=(const VideoView&) = delete;

    NativeVideo& video() const { return video_; }
    VideoViewHolder& holder() const { return *holder_; }

private:
    NativeVideo& video_;
    std::unique_ptr<VideoViewHolder> holder_;
};

class NativeVideo : public ScriptObject {
public:
    static const ScriptTypeTag kTypeTag;
    static JSClassRef scriptClass;

    enum EventIndex { kCanPlay = 0, kEnded = 1, kError = 2, kWaiting = 3 };
    // -1 for a name that is not one of the four.
    static int eventIndex(std::string_view name);

    NativeVideo();
    // The listeners go first, then the view (which joins the player's thread).
    ~NativeVideo() override;
    void createWrapper(JSContextRef ctx) override;

    void load();
    // Only once the video can play.
    void play();
    void pause();
    void addEventListener(std::string_view name, CoreFunction* listener);
    void removeEventListener(std::string_view name, CoreFunction* listener);

    int32_t width() const { return width_; }
    void setWidth(double value);
    int32_t height() const { return height_; }
    void setHeight(double value);
    double volume() const;
    void setVolume(double value);
    double currentTime() const;
    void setCurrentTime(double value);
    double duration() const;
    const std::string& src() const { return src_; }
    void setSrc(std::string_view value) { src_ = value; }
    bool canPlay() const { return canPlay_; }

    // The holder's reports.
    void setCanPlay() { canPlay_ = true; }
    void dispatch(EventIndex index);

    VideoView& view() const { return *view_; }
    size_t listenerCount(EventIndex index) const { return listeners_[index].size(); }

private:
    std::array<ScriptEventListeners, 4> listeners_;
    std::unique_ptr<VideoView> view_;
    std::string src_;
    bool canPlay_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

}  // namespace larch
