// Delayed calls and timers as RunLoop timers; the background timer runs a real-time loop on its thread.
#include "platform/runloop/timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <utility>

namespace platform {

namespace {
// Like the system timers: a repeating interval below 0.1 ms would starve the loop.
constexpr RunLoop::Duration kShortestRepeat = std::chrono::microseconds(100);
constexpr double kLongestSpanSeconds = 365.0 * 24 * 3600;
}  // namespace

RunLoop::Duration secondsToLoopTime(double seconds) {
    if (!(seconds > 0.0)) return RunLoop::Duration::zero();
    seconds = std::min(seconds, kLongestSpanSeconds);
    return std::chrono::round<RunLoop::Duration>(std::chrono::duration<double>(seconds));
}

DelayedCall::DelayedCall(RunLoop& loop, double delaySeconds, RunLoop::Task task)
    : loop_(&loop), id_(loop.addTimer(secondsToLoopTime(delaySeconds), std::move(task))) {}

DelayedCall::~DelayedCall() { cancel(); }

DelayedCall::DelayedCall(DelayedCall&& other) noexcept
    : loop_(std::exchange(other.loop_, nullptr)), id_(std::exchange(other.id_, 0)) {}

DelayedCall& DelayedCall::operator=(DelayedCall&& other) noexcept {
    if (this != &other) {
        cancel();
        loop_ = std::exchange(other.loop_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

bool DelayedCall::cancel() {
    if (loop_ == nullptr || id_ == 0) return false;
    return loop_->cancelTimer(std::exchange(id_, 0));
}

bool DelayedCall::isPending() const { return loop_ != nullptr && id_ != 0 && loop_->timerDueTime(id_).has_value(); }

Timer::Timer(RunLoop& loop, double intervalSeconds, bool repeats, Tick tick)
    : loop_(loop),
      interval_(repeats ? std::max(secondsToLoopTime(intervalSeconds), kShortestRepeat)
                        : secondsToLoopTime(intervalSeconds)),
      repeats_(repeats),
      tick_(std::move(tick)) {
    schedule(interval_);
}

Timer::~Timer() { invalidate(); }

double Timer::intervalSeconds() const { return std::chrono::duration<double>(interval_).count(); }

void Timer::schedule(RunLoop::Duration firstDelay) {
    id_ = loop_.addTimer(firstDelay, [this] { onTimer(); }, repeats_ ? interval_ : RunLoop::Duration::zero());
    if (id_ == 0) valid_ = false;  // the loop was shut down
}

void Timer::onTimer() {
    if (!repeats_) {
        id_ = 0;  // the loop has already dropped a one-shot timer
        valid_ = false;
    }
    runTick();
}

void Timer::runTick() {
    // A copy, because the tick may destroy this timer.
    const Tick tick = tick_;
    if (tick) tick(*this);
}

void Timer::fire() {
    if (!valid_) return;
    if (!repeats_) invalidate();
    runTick();
}

void Timer::invalidate() {
    valid_ = false;
    paused_ = false;
    if (id_ != 0) loop_.cancelTimer(std::exchange(id_, 0));
}

void Timer::pause() {
    if (!valid_ || paused_) return;
    paused_ = true;
    const auto due = loop_.timerDueTime(id_);
    left_ = due ? std::max(*due - loop_.now(), RunLoop::Duration::zero()) : RunLoop::Duration::zero();
    loop_.cancelTimer(std::exchange(id_, 0));
}

void Timer::resume() {
    if (!valid_ || !paused_) return;
    paused_ = false;
    schedule(left_);
}

BackgroundTimer::BackgroundTimer(double intervalSeconds, Tick tick)
    : loop_(std::make_unique<RunLoop>(RunLoop::Clock::RealTime)) {
    const RunLoop::Duration interval = std::max(secondsToLoopTime(intervalSeconds), kShortestRepeat);
    RunLoop* loop = loop_.get();
    thread_ = std::thread([loop, interval, tick = std::move(tick)] {
        // The loop's timers belong to the thread that runs it, so the timer is added here.
        loop->addTimer(interval, tick, interval);
        loop->run();
    });
}

BackgroundTimer::~BackgroundTimer() {
    stop();
    if (thread_.joinable()) thread_.join();
    loop_->shutdown();
}

void BackgroundTimer::stop() {
    RunLoop* loop = loop_.get();
    // Posted rather than a direct stop: a stop that lands before the run begins would be lost.
    loop->post([loop] { loop->stop(); });
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
}

}  // namespace platform
