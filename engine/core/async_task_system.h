// The process-wide worker pool: four "LarchAsyncTask" threads run blocking work, and one completion
// queue brings results back to the main thread, drained once per frame within a 16 ms budget.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace larch {

class NativeContext;

class AsyncTaskSystem {
public:
    // Work whose result will come through the completion queue (a worker item, a transfer not yet
    // answered), counted from its start until its result is posted or the work is dropped.
    // Any thread; move-only.
    class CompletionHold {
    public:
        CompletionHold() = default;  // holds nothing
        CompletionHold(CompletionHold&& other) noexcept;
        CompletionHold& operator=(CompletionHold&& other) noexcept;
        ~CompletionHold() { release(); }
        explicit operator bool() const { return held_; }
        void release();

    private:
        friend class AsyncTaskSystem;
        bool held_ = false;
        std::chrono::steady_clock::time_point since_;
    };

    // Microseconds on a monotonic clock; the pump measures its budget with it.
    using Clock = std::function<int64_t()>;

    explicit AsyncTaskSystem(NativeContext* context = nullptr);
    // Destroys the pool when this system created it: queued work and unpumped completions are
    // discarded without running, and the workers are joined.
    virtual ~AsyncTaskSystem();
    AsyncTaskSystem(const AsyncTaskSystem&) = delete;
    AsyncTaskSystem& operator=(const AsyncTaskSystem&) = delete;

    // Creates the pool (destroying an existing one first) with four workers. False when a worker
    // thread could not be created; the workers made so far keep serving.
    virtual bool start();
    // Runs posted completions in order until none is left or 16000 us have passed since the call
    // began; a batch once taken always runs to its end. dt is not used.
    virtual void update(double dt);

    // Replaces the pump's clock (tests); an empty clock restores the monotonic one.
    void setClock(Clock clock);
    NativeContext* context() const { return context_; }

    // Queues work on the worker with the fewest queued items (earliest on ties); afterwards
    // completion(argument) runs on the main thread. Dropped silently when there is no pool.
    static void addTask(std::function<void(int64_t)> completion, int64_t argument,
                        std::function<void()> work);
    // Appends fn to the completion queue; safe from any thread at any time. Empty callables are
    // ignored; while no pool exists the callable is dropped (and destroyed) with a DEBUG line.
    static void postToMainThread(std::function<void()> fn);
    // Posts fn and lets the hold go in one step, so that a waiter sees either the hold or the result.
    // A result that real time decided (a time limit ran out) ends a waiter's wait at once.
    static void postToMainThread(std::function<void()> fn, CompletionHold hold, bool realTime = false);
    static CompletionHold holdCompletion();
    // Main thread: waits until no completion is held but those held for `limit` already, or until a
    // result that real time decided waits in the queue. True when none is held at all. A host on a
    // virtual clock calls it before a frame, so that the frame a download lands on does not depend
    // on how fast the network answers, while work that outlasts the limit holds no frame but its
    // first ones.
    static bool waitForHeldCompletions(std::chrono::steady_clock::duration limit);
    static size_t heldCompletions();

    // Number of workers of the current pool, 0 without a pool.
    static size_t workerCount();
    // The worker choice: index of the smallest count, the earliest on ties.
    static size_t chooseWorker(std::span<const size_t> queuedCounts);

    static constexpr int kWorkerCount = 4;
    static constexpr int64_t kPumpBudgetMicros = 16000;

private:
    NativeContext* context_;
    Clock clock_;
};

}  // namespace larch
