// The display-link driver of the frames: every tick of the 60 Hz link on the main run loop calls
// the player's update, or its reload when the game asked for one, while the application is active.
#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/runloop/display_link.h"
#include "platform/runloop/run_loop.h"

#include <memory>

namespace larch {

class LarchNativePlayer_ios;

class LarchRenderTicker {
public:
    // Observes the application's did-become-active and will-resign-active notifications when a
    // centre is given.
    LarchRenderTicker(platform::RunLoop& loop, platform::NotificationCenter* notifications, bool applicationActive);
    ~LarchRenderTicker();
    LarchRenderTicker(const LarchRenderTicker&) = delete;
    LarchRenderTicker& operator=(const LarchRenderTicker&) = delete;

    // Stores the player, stops a running link and starts it again.
    void startMainLoop(LarchNativePlayer_ios* player);
    void stopMainLoop();
    // Seconds per frame: the link fires every whole (seconds x 60) refreshes, at least every one.
    void setAnimationInterval(double seconds);
    // One tick of the link.
    void doCaller();

    // For the host and tests: runs the loop until `count` more ticks came (see DisplayLink).
    int runFrames(int count);
    // Manual clock only: one tick at `timestamp` seconds of loop time.
    bool step(double timestamp);

    bool isRunning() const { return displayLink_ && displayLink_->isRunning(); }
    int interval() const { return interval_; }
    bool isAppActive() const { return isAppActive_; }

private:
    void startMainLoopInner();

    platform::RunLoop& loop_;
    platform::NotificationCenter* notifications_;
    // Kept across stops: a stop may come from inside the link's own tick (a reload).
    std::unique_ptr<platform::DisplayLink> displayLink_;
    int interval_ = 1;
    bool isAppActive_;
    LarchNativePlayer_ios* player_ = nullptr;
    platform::NotificationCenter::Token activeToken_ = 0;
    platform::NotificationCenter::Token inactiveToken_ = 0;
};

}  // namespace larch
