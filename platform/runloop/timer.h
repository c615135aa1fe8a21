// Delayed calls and timers on the main RunLoop, and a timer whose ticks run on a thread of its own.
// All main-thread kinds read the loop's clock, so the virtual clock drives them like real time.
#pragma once

#include "platform/runloop/run_loop.h"

#include <functional>
#include <memory>
#include <thread>

namespace platform {

// Converts seconds to loop time; negative and NaN count as 0, huge spans are capped at a year.
RunLoop::Duration secondsToLoopTime(double seconds);

// One call after a delay, cancelled when the handle is cancelled, reassigned or destroyed.
// Main thread only.
class DelayedCall {
public:
    DelayedCall() = default;
    DelayedCall(RunLoop& loop, double delaySeconds, RunLoop::Task task);
    ~DelayedCall();
    DelayedCall(DelayedCall&& other) noexcept;
    DelayedCall& operator=(DelayedCall&& other) noexcept;
    DelayedCall(const DelayedCall&) = delete;
    DelayedCall& operator=(const DelayedCall&) = delete;

    // False when the call already ran or was cancelled.
    bool cancel();
    bool isPending() const;

private:
    RunLoop* loop_ = nullptr;
    RunLoop::TimerId id_ = 0;
};

// A main-thread timer: one-shot or repeating, pausable. The tick may invalidate, pause or destroy
// its own timer. Destroying the timer invalidates it.
class Timer {
public:
    using Tick = std::function<void(Timer&)>;

    // Scheduled at once: the first tick comes `intervalSeconds` later.
    Timer(RunLoop& loop, double intervalSeconds, bool repeats, Tick tick);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Ticks now; a repeating timer keeps its schedule, a one-shot one is then done. Ignored when
    // the timer is no longer valid.
    void fire();
    // Stops for good; later pause, resume and fire do nothing.
    void invalidate();
    // Holds the time left until the next tick; resume schedules it that much later again.
    void pause();
    void resume();

    bool isValid() const { return valid_; }
    bool isPaused() const { return paused_; }
    double intervalSeconds() const;

private:
    void schedule(RunLoop::Duration firstDelay);
    void onTimer();
    void runTick();

    RunLoop& loop_;
    const RunLoop::Duration interval_;
    const bool repeats_;
    Tick tick_;
    RunLoop::TimerId id_ = 0;
    RunLoop::Duration left_{0};
    bool valid_ = true;
    bool paused_ = false;
};

// Ticks on a thread of its own every `intervalSeconds` of real time; the tick runs there and
// hands results to the main thread with RunLoop::post. The destructor stops and joins the thread;
// no tick runs after it returns.
class BackgroundTimer {
public:
    using Tick = std::function<void()>;

    BackgroundTimer(double intervalSeconds, Tick tick);
    ~BackgroundTimer();
    BackgroundTimer(const BackgroundTimer&) = delete;
    BackgroundTimer& operator=(const BackgroundTimer&) = delete;

    // Any thread. Ends the ticks and joins; a tick may call it to end its own timer.
    void stop();
    std::thread::id threadId() const { return thread_.get_id(); }

private:
    std::unique_ptr<RunLoop> loop_;
    std::thread thread_;
};

}  // namespace platform
