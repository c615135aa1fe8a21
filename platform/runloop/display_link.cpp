// The display link is one repeating timer of its loop, so both clocks drive it the same way.
#include "platform/runloop/display_link.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace platform {

DisplayLink::DisplayLink(RunLoop& loop, FrameCallback onFrame) : loop_(loop), onFrame_(std::move(onFrame)) {}

DisplayLink::~DisplayLink() { stop(); }

void DisplayLink::setFrameInterval(int interval) {
    interval_ = std::max(interval, 1);
    if (timer_ != 0) {
        loop_.cancelTimer(timer_);
        schedule(framePeriod());
    }
}

RunLoop::Duration DisplayLink::framePeriod() const {
    using namespace std::chrono;
    return round<RunLoop::Duration>(duration<double>(static_cast<double>(interval_) / kRefreshRate));
}

void DisplayLink::start() {
    if (running_) return;
    running_ = true;
    schedule(framePeriod());
}

void DisplayLink::stop() {
    running_ = false;
    if (timer_ != 0) loop_.cancelTimer(timer_);
    timer_ = 0;
}

void DisplayLink::schedule(RunLoop::Duration firstDelay) {
    timer_ = loop_.addTimer(firstDelay, [this] { deliver(loop_.nowSeconds()); }, framePeriod());
}

void DisplayLink::deliver(double timestamp) {
    ++delivered_;
    // A copy, because the callback may destroy this link.
    FrameCallback callback = onFrame_;
    if (callback) callback(timestamp);
}

bool DisplayLink::step(double timestamp) {
    if (loop_.clock() != RunLoop::Clock::Manual || !running_) return false;
    // The link's own timer must not fire while time moves to the stepped frame.
    if (timer_ != 0) loop_.cancelTimer(timer_);
    timer_ = 0;
    using namespace std::chrono;
    loop_.advanceTo(round<RunLoop::Duration>(duration<double>(timestamp)));
    if (!running_) return false;  // stopped by a task or timer on the way
    if (timer_ != 0) loop_.cancelTimer(timer_);  // restarted on the way
    schedule(framePeriod());
    deliver(timestamp);
    return true;
}

int DisplayLink::runFrames(int count) {
    if (!isRunning() || count <= 0) return 0;
    const std::uint64_t first = delivered_;
    const std::uint64_t target = first + static_cast<std::uint64_t>(count);
    loop_.runWhile([this, target] { return isRunning() && delivered_ < target; });
    return static_cast<int>(delivered_ - first);
}

}  // namespace platform
