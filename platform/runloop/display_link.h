// The 60 Hz frame source on a RunLoop. Its driver is the loop's clock: real time fires from the
// steady clock, manual time fires as the loop's virtual time moves or when a test steps a frame.
#pragma once

#include "platform/runloop/run_loop.h"

#include <cstdint>
#include <functional>

namespace platform {

class DisplayLink {
public:
    // Called on the main thread with the frame's timestamp in seconds of loop time.
    using FrameCallback = std::function<void(double timestamp)>;
    static constexpr int kRefreshRate = 60;

    DisplayLink(RunLoop& loop, FrameCallback onFrame);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Refreshes per frame: 1 is 60 Hz, 2 is 30 Hz. Below 1 counts as 1. Takes effect at once.
    void setFrameInterval(int interval);
    int frameInterval() const { return interval_; }
    RunLoop::Duration framePeriod() const;

    // Main thread. start() adds the link to its loop (first frame one period later); stop()
    // removes it; both may be called from inside the frame callback.
    void start();
    void stop();
    bool isRunning() const { return running_; }

    // Manual clock only: moves the loop's time to `timestamp` (firing timers and tasks due before
    // it), then delivers exactly one frame with that timestamp; the next timed frame comes one
    // period later. False, and nothing happens, on the real clock or when the link is not running.
    bool step(double timestamp);

    // Main thread. Runs the loop until `count` more frames were delivered, the loop was stopped or
    // the link was. Answers the frames delivered; 0 at once when the link is not running.
    int runFrames(int count);

    std::uint64_t framesDelivered() const { return delivered_; }

private:
    void schedule(RunLoop::Duration firstDelay);
    void deliver(double timestamp);

    RunLoop& loop_;
    FrameCallback onFrame_;
    int interval_ = 1;
    RunLoop::TimerId timer_ = 0;
    bool running_ = false;
    std::uint64_t delivered_ = 0;
};

}  // namespace platform
