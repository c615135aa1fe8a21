// The ticker: display link, application activity and the choice between update and reload.
#include "engine/core/ios/larch_render_ticker.h"

#include "engine/core/ios/ios_native_context.h"
#include "engine/core/ios/larch_native_player.h"
#include "platform/foundation/app_notifications.h"

#include <algorithm>

namespace larch {

// Drives the player from a display link: a tick lands in doCaller, which does nothing while the
// application is inactive or no player is set, and otherwise calls the player's reload or update.
// Starting the loop and changing the interval both stop the link, apply the stored interval and
// start it again. Two notification callbacks flip the active flag; they capture this, so the
// destructor has to remove them.
LarchRenderTicker::LarchRenderTicker(platform::RunLoop& loop, platform::NotificationCenter* notifications,
                                     bool applicationActive)
    : loop_(loop), notifications_(notifications), isAppActive_(applicationActive) {
    if (!notifications_) return;
    activeToken_ = notifications_->addObserver(platform::kDidBecomeActiveNotification,
                                               [this](const platform::Notification&) { isAppActive_ = true; });
    inactiveToken_ = notifications_->addObserver(platform::kWillResignActiveNotification,
                                                 [this](const platform::Notification&) { isAppActive_ = false; });
}

LarchRenderTicker::~LarchRenderTicker() {
    if (notifications_) {
        notifications_->removeObserver(activeToken_);
        notifications_->removeObserver(inactiveToken_);
    }
    stopMainLoop();
}

void LarchRenderTicker::startMainLoop(LarchNativePlayer_ios* player) {
    player_ = player;
    stopMainLoop();
    startMainLoopInner();
}

void LarchRenderTicker::startMainLoopInner() {
    // The link is made on the first start and reused; an interval chosen while it was stopped
    // takes effect here.
    if (!displayLink_) displayLink_ = std::make_unique<platform::DisplayLink>(loop_, [this](double) { doCaller(); });
    displayLink_->setFrameInterval(interval_);
    displayLink_->start();
}

void LarchRenderTicker::stopMainLoop() {
    if (displayLink_) displayLink_->stop();
}

// The product is cut to a whole number: 0.04 s gives 2.4 and so 2 refreshes per frame, 0.01 s
// gives 0 and is raised to 1. The link runs afterwards even if it was stopped before.
void LarchRenderTicker::setAnimationInterval(double seconds) {
    stopMainLoop();
    // Rates above 60 frames per second cannot be shown: one refresh per frame is the floor.
    interval_ = std::max(static_cast<int>(seconds * 60.0), 1);
    startMainLoopInner();
}

void LarchRenderTicker::doCaller() {
    if (!isAppActive_ || !player_) return;
    iOSNativeContext* context = player_->getContext();
    if (context && context->reloadRequested) {
        player_->reload();
    } else {
        player_->update();
    }
}

int LarchRenderTicker::runFrames(int count) { return displayLink_ ? displayLink_->runFrames(count) : 0; }

bool LarchRenderTicker::step(double timestamp) { return displayLink_ && displayLink_->step(timestamp); }

}  // namespace larch
