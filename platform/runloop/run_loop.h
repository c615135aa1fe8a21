// The main run loop: tasks posted from any thread, timers, and the loop's clock (steady or manual).
// Built on Boost.Asio; the thread that runs the loop is the main thread while it runs.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

class RunLoop {
public:
    using Task = std::function<void()>;
    // Receives one DEBUG line when a task is dropped; called on the posting thread.
    using LogHook = std::function<void(std::string_view line)>;
    // Loop time: since the steady clock's origin (real time) or since construction (manual).
    using Duration = std::chrono::nanoseconds;
    using TimerId = std::uint64_t;

    // Real time waits on the steady clock. Manual time starts at 0 and moves only when advanced,
    // or when a run has nothing ready and jumps to the next timer, so every test is deterministic.
    enum class Clock { RealTime, Manual };

    explicit RunLoop(Clock clock = Clock::RealTime, LogHook log = {});
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    Clock clock() const;

    // Any thread. Tasks from one thread run in the order posted; a task posted while no run is in
    // progress waits for the next run. After shutdown the task is dropped, the log hook gets a
    // line and the answer is false.
    bool post(Task task);

    // Any thread.
    Duration now() const;
    double nowSeconds() const;

    // Main thread. Fires once after delay, then every `repeat` when it is positive. Timers due at
    // the same time fire in the order they were added. A real-time repeating timer that fell
    // behind skips the missed firings; a manual one catches up on each. Answers 0 after shutdown.
    TimerId addTimer(Duration delay, Task task, Duration repeat = Duration::zero());
    // Main thread; also from inside the timer's own task. False when the timer is not pending.
    bool cancelTimer(TimerId id);
    std::size_t pendingTimerCount() const;
    // Main thread. When the pending timer fires next, in loop time; none when it is not pending.
    std::optional<Duration> timerDueTime(TimerId id) const;

    // Main thread. Runs tasks and timers until stop() or shutdown().
    void run();
    // Main thread. Runs while `more` answers true (asked before each task or timer) and no stop
    // came. Waits when nothing is ready; on the manual clock, first jumps to the next timer.
    void runWhile(const std::function<bool()>& more);
    // Main thread. Runs the ready tasks and the timers due when it was called, and whatever those
    // post, without waiting. Answers how many tasks and timers ran.
    std::size_t runUntilIdle();
    // Main thread, manual clock only. Moves time forward to `time`, firing the timers due on the
    // way, each with the clock at its due time, and the tasks that are ready before each. False,
    // and nothing happens, on the real clock, after shutdown, or for a time before now.
    bool advanceTo(Duration time);
    bool advanceBy(Duration delta);
    // advanceBy in seconds, as tests and animations count time. False also for a negative or
    // NaN span, or one above 1e9 seconds.
    bool advance(double seconds);
    // Main thread. Holds the main thread for `seconds` and runs nothing: the real clock sleeps, the
    // manual one moves time at once, and what fell due on the way runs at the loop's next turn.
    // False, and nothing happens, for a negative or NaN span, one above 1e9 seconds, or after
    // shutdown.
    bool blockFor(double seconds);

    // Any thread. Ends the run in progress; a run started afterwards is not affected.
    void stop();
    // Main thread. Ends for good: pending tasks and timers are dropped, later posts are refused.
    void shutdown();
    bool isShutDown() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
