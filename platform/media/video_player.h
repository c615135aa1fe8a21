// Plays a local video file: demuxed, decoded and converted to RGBA on a thread of its own, with
// the newest frame handed to the main thread and the item's events (ready, failed, ended) posted
// there. The sound track, when there is one, plays at the process-wide media volume.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

struct VideoFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, rows from the top
    double time = 0;            // seconds
    uint64_t serial = 0;        // grows with every frame handed over
};

// What one item's thread shares with its player.
struct VideoItemState;

class VideoPlayer {
public:
    enum class Event {
        Ready,   // opened, stream information read, decoder open
        Failed,  // the file could not be opened or decoding broke
        Ended,   // played to the end of the stream
    };
    // Runs a task on the main thread, from any thread.
    using MainQueue = std::function<void(std::function<void()>)>;
    // Main thread.
    using EventHandler = std::function<void(Event)>;

    // Videos wider or taller than this are refused before anything is allocated for them.
    static constexpr int kMaxDimension = 4096;

    VideoPlayer(MainQueue mainQueue, EventHandler onEvent);
    // Stops the thread and waits for it; events still queued are dropped.
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Main thread. Replaces the item: the old one's thread ends (its events are dropped) and the
    // file is opened on a new one; Ready or Failed follows. A playing player plays the new item.
    void open(const std::string& path);
    // Frames follow the clock from the current position, from Ready on; nothing at the end.
    void play();
    void pause();
    bool playing() const;
    // Seeks to the time in milliseconds (time base 1/1000), paused or playing, before Ready once the
    // item is ready; the frame at that time is handed over when it is decoded.
    void seek(double seconds);
    // The time of the frame shown last, seconds.
    double currentTime() const;
    // Of the item, seconds; 0 before Ready.
    double duration() const;

    // Copies the newest frame into `frame` when it is newer than the one it holds.
    bool takeFrame(VideoFrame& frame) const;

    // The media volume that every video's sound plays at, 0 to 1 (a stand-in for the system's; the
    // output device's own volume is left alone).
    static void setSystemVolume(float volume);
    static float systemVolume();

private:
    void stopThread();

    MainQueue mainQueue_;
    EventHandler onEvent_;
    std::shared_ptr<VideoItemState> shared_;
    std::thread thread_;
    // Tells queued events whether this player (and which item) is still there.
    std::shared_ptr<uint64_t> generation_;
};

}  // namespace platform
