// The main run loop on an Asio io_context. Timers live in one ordered table for both clocks; on the
// real clock a single steady_timer wakes the loop for the earliest of them.
#include "platform/runloop/run_loop.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

namespace platform {

namespace asio = boost::asio;

// The state behind RunLoop. A waiting timer has an entry in both timers and dueById with the same
// due time, and whoever changes one table must change the other. The tables have no lock and
// belong to the loop's thread.
struct RunLoop::Impl {
    using TimerKey = std::pair<Duration, TimerId>;  // due time, then order of creation
    struct TimerEntry {
        Duration repeat;
        std::shared_ptr<Task> task;  // shared so that a task can cancel its own timer
    };

    Impl(Clock c, LogHook l) : clock(c), log(std::move(l)), work(io.get_executor()), wake(io) {}

    const Clock clock;
    const LogHook log;
    asio::io_context io;
    // Keeps the io_context from running out of work, so run_one() blocks on an empty queue instead
    // of returning 0.
    asio::executor_work_guard<asio::io_context::executor_type> work;
    asio::steady_timer wake;
    // The due time the wake is set for; empty when no wait is pending.
    std::optional<Duration> armedFor;

    std::atomic<bool> closed{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<std::int64_t> manualNow{0};

    std::map<TimerKey, TimerEntry> timers;
    // A timer's key holds its due time, so cancelling by id alone needs this to rebuild the key.
    std::unordered_map<TimerId, Duration> dueById;
    TimerId nextTimerId = 1;

    // Main thread only: tasks and timers run so far, and how deep runs are nested.
    std::uint64_t ranCount = 0;
    int runDepth = 0;
    std::optional<Duration> fireLimit;  // while runUntilIdle holds the real clock still

    // Real time counts from the steady clock's epoch, which lets armWake turn a due time straight
    // into a time_point.
    Duration now() const {
        if (clock == Clock::Manual) return Duration(manualNow.load(std::memory_order_relaxed));
        return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
    }

    // Must follow each change that can alter the earliest timer. It does nothing on the manual
    // clock, where the run functions fire timers directly.
    void armWake() {
        if (clock != Clock::RealTime) return;
        if (timers.empty()) {
            if (armedFor) {
                wake.cancel();
                armedFor.reset();
            }
            return;
        }
        Duration due = timers.begin()->first.first;
        if (armedFor && *armedFor == due) return;
        armedFor = due;
        // Setting a new expiry cancels the wait before it. That handler then gets an error and
        // returns without touching armedFor, which already describes the new wait.
        wake.expires_at(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(due)));
        wake.async_wait([this](const boost::system::error_code& error) {
            if (error) return;
            armedFor.reset();
            Duration limit = now();
            if (fireLimit) limit = std::min(limit, *fireLimit);
            // The limit is taken once, so a timer slower than its period cannot hold the loop here.
            while (fireNext(limit)) {
            }
            // A timer that fell due during runUntilIdle waits for the run to end (which re-arms);
            // re-arming for it now would wake at once, fire nothing, and spin.
            if (fireLimit && !timers.empty() && timers.begin()->first.first > *fireLimit) return;
            armWake();
        });
    }

    // Fires at most the earliest timer, if due by the limit. The tables are brought up to date
    // before the task runs, so the task may add timers, cancel its own or run the loop again.
    bool fireNext(Duration limit) {
        if (timers.empty()) return false;
        auto it = timers.begin();
        if (it->first.first > limit) return false;
        const auto [due, id] = it->first;
        TimerEntry entry = std::move(it->second);
        timers.erase(it);
        // Manual time jumps to the due time before the task runs, but does not go back when it is
        // already later.
        if (clock == Clock::Manual && due.count() > manualNow.load()) manualNow.store(due.count());
        if (entry.repeat > Duration::zero()) {
            Duration next = due + entry.repeat;
            if (clock == Clock::RealTime) {
                Duration current = now();
                // Missed periods are skipped, not made up in a burst. Due 100, period 10, now 135:
                // 35 / 10 + 1 = 4 periods, so the next is 140. At exactly 130 it is 140 too,
                // always later than now.
                if (next <= current) next = due + ((current - due) / entry.repeat + 1) * entry.repeat;
            }
            // The same id is kept, so the caller's id still cancels a repeating timer after it has
            // fired.
            timers.emplace(TimerKey{next, id}, TimerEntry{entry.repeat, entry.task});
            dueById[id] = next;
        } else {
            dueById.erase(id);
        }
        armWake();
        ++ranCount;
        (*entry.task)();
        return true;
    }

    // Enters a run: clears a stop that belonged to an earlier run. Nested runs keep the state.
    struct RunScope {
        explicit RunScope(Impl& owner) : impl(owner) {
            // Only the outermost run resets these, so a stop inside a nested run ends the outer
            // ones too. Without restart() a stopped io_context would return 0 from each poll or
            // run.
            if (impl.runDepth++ == 0) {
                impl.stopRequested.store(false);
                impl.io.restart();
            }
        }
        ~RunScope() { --impl.runDepth; }
        Impl& impl;
    };

    bool shouldEnd() const { return stopRequested.load() || closed.load(); }
};

RunLoop::RunLoop(Clock clock, LogHook log) : impl_(std::make_unique<Impl>(clock, std::move(log))) {}

RunLoop::~RunLoop() { shutdown(); }

RunLoop::Clock RunLoop::clock() const { return impl_->clock; }

bool RunLoop::post(Task task) {
    if (!task) return false;
    if (impl_->closed.load()) {
        if (impl_->log) impl_->log("RunLoop: no loop running, posted task dropped");
        return false;
    }
    Impl* impl = impl_.get();
    // Queued even when called on the loop's thread, so the task does not run inside post().
    asio::post(impl->io, [impl, task = std::move(task)] {
        ++impl->ranCount;
        task();
    });
    return true;
}

RunLoop::Duration RunLoop::now() const { return impl_->now(); }

double RunLoop::nowSeconds() const { return std::chrono::duration<double>(impl_->now()).count(); }

// Answers 0 when refused; real ids start at 1. A negative delay counts as zero, and a repeat of
// zero or less makes a one-shot. Even a timer due at once waits for the loop to fire it.
RunLoop::TimerId RunLoop::addTimer(Duration delay, Task task, Duration repeat) {
    if (impl_->closed.load() || !task) return 0;
    TimerId id = impl_->nextTimerId++;
    Duration due = impl_->now() + std::max(delay, Duration::zero());
    impl_->timers.emplace(Impl::TimerKey{due, id},
                          Impl::TimerEntry{std::max(repeat, Duration::zero()),
                                           std::make_shared<Task>(std::move(task))});
    impl_->dueById[id] = due;
    impl_->armWake();
    return id;
}

// A one-shot that is already running has left the tables and gives false; a repeating one
// cancelled from its own task gives true and does not fire again.
bool RunLoop::cancelTimer(TimerId id) {
    auto found = impl_->dueById.find(id);
    if (found == impl_->dueById.end()) return false;
    impl_->timers.erase(Impl::TimerKey{found->second, id});
    impl_->dueById.erase(found);
    impl_->armWake();
    return true;
}

std::size_t RunLoop::pendingTimerCount() const { return impl_->timers.size(); }

std::optional<RunLoop::Duration> RunLoop::timerDueTime(TimerId id) const {
    const auto found = impl_->dueById.find(id);
    if (found == impl_->dueById.end()) return std::nullopt;
    return found->second;
}

void RunLoop::run() {
    runWhile([] { return true; });
}

// The condition is asked again before each step. On the manual clock, ready tasks go first, one
// per step; with none ready, time jumps to the earliest timer. With no timers either, run_one()
// waits for a post or a stop.
void RunLoop::runWhile(const std::function<bool()>& more) {
    Impl& impl = *impl_;
    if (impl.closed.load()) return;
    Impl::RunScope scope(impl);
    while (!impl.shouldEnd() && more()) {
        if (impl.clock == Clock::Manual) {
            if (impl.io.poll_one() > 0) continue;
            // A stopped io_context also polls as 0, so this check keeps a stop from being taken
            // for an empty queue and firing a timer.
            if (impl.shouldEnd()) break;
            if (!impl.timers.empty()) {
                impl.fireNext(impl.timers.begin()->first.first);
                continue;
            }
        }
        if (impl.io.run_one() == 0) break;
    }
}

std::size_t RunLoop::runUntilIdle() {
    Impl& impl = *impl_;
    if (impl.closed.load()) return 0;
    Impl::RunScope scope(impl);
    const std::uint64_t before = impl.ranCount;
    const Duration limit = impl.now();
    // The outer limit is kept and put back below, because a task may call runUntilIdle again.
    std::optional<Duration> outerLimit = std::exchange(impl.fireLimit, limit);
    for (;;) {
        std::uint64_t round = impl.ranCount;
        while (!impl.shouldEnd() && impl.io.poll_one() > 0) {
        }
        if (impl.shouldEnd()) break;
        // One timer per round, so tasks it posted run before the next timer. A round that ran
        // neither task nor timer ends the loop.
        impl.fireNext(limit);
        if (impl.ranCount == round) break;
    }
    impl.fireLimit = outerLimit;
    // The wake handler may have returned without re-arming while the limit was set, so this has to
    // come after the limit is restored.
    impl.armWake();
    return static_cast<std::size_t>(impl.ranCount - before);
}

bool RunLoop::advanceTo(Duration time) {
    Impl& impl = *impl_;
    if (impl.clock != Clock::Manual || impl.closed.load() || time < impl.now()) return false;
    if (impl.runDepth == 0) impl.io.restart();
    // Timers fire in due order, each at its own time: advancing to 100 with timers at 30 and 80
    // runs the first with now() at 30, the second at 80, and ends at 100.
    for (;;) {
        while (impl.io.poll_one() > 0) {
        }
        if (!impl.fireNext(time)) break;
    }
    // A task may already have moved time past the target through blockFor; it is not set back.
    if (time.count() > impl.manualNow.load()) impl.manualNow.store(time.count());
    while (impl.io.poll_one() > 0) {
    }
    return true;
}

bool RunLoop::advanceBy(Duration delta) { return advanceTo(now() + std::max(delta, Duration::zero())); }

bool RunLoop::advance(double seconds) {
    // Refuses NaN and spans whose nanoseconds would overflow.
    if (!(seconds >= 0.0 && seconds <= 1e9)) return false;
    return advanceBy(std::chrono::round<Duration>(std::chrono::duration<double>(seconds)));
}

// Time passes but nothing runs: timers that fall due meanwhile wait until the loop next fires
// them.
bool RunLoop::blockFor(double seconds) {
    Impl& impl = *impl_;
    if (!(seconds >= 0.0 && seconds <= 1e9) || impl.closed.load()) return false;
    const Duration span = std::chrono::round<Duration>(std::chrono::duration<double>(seconds));
    if (impl.clock == Clock::Manual) {
        impl.manualNow.fetch_add(span.count());
    } else {
        std::this_thread::sleep_for(span);
    }
    return true;
}

void RunLoop::stop() {
    // The flag is set before io.stop() wakes a blocked run, so the woken loop finds it.
    impl_->stopRequested.store(true);
    impl_->io.stop();
}

// Only the first call acts. Queued tasks and timers are dropped unrun, while impl_ stays so that
// later calls can still see the closed flag.
void RunLoop::shutdown() {
    Impl& impl = *impl_;
    if (impl.closed.exchange(true)) return;
    impl.io.stop();
    impl.timers.clear();
    impl.dueById.clear();
    impl.wake.cancel();
    impl.armedFor.reset();
}

bool RunLoop::isShutDown() const { return impl_->closed.load(); }

}  // namespace platform
