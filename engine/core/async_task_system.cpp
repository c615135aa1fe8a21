// Worker pool and completion queue. The queue lives for the whole process; the pool exists
// between start and the destruction of the system that started it.
#include "engine/core/async_task_system.h"

#include "engine/core/logger.h"
#include "platform/foundation/clock.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace larch {
namespace {

using AsyncTaskCompletion = std::function<void(int64_t)>;

struct AsyncDone {
    AsyncTaskCompletion completion;
    int64_t argument = 0;
    AsyncTaskSystem::CompletionHold hold;
};

struct AsyncWorker {
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> workQueue;
    std::deque<AsyncDone> doneQueue;
    bool stopping = false;
};

struct AsyncPool {
    const AsyncTaskSystem* owner = nullptr;
    std::vector<std::unique_ptr<AsyncWorker>> workers;
};

// The completion list and whether posts are accepted (a pool exists). Posts may come from any
// thread at any time, so this state is never torn down.
struct AsyncCompletionQueue {
    std::mutex lock;
    bool accepting = false;
    std::vector<std::function<void()>> items;
    // When each CompletionHold not yet let go was taken.
    std::multiset<std::chrono::steady_clock::time_point> holds;
    // A result that real time decided is among the items.
    bool realTimeQueued = false;
    std::condition_variable settled;
};

// Lets go of the hold taken at `since`; under the queue's lock.
void letGo(AsyncCompletionQueue& queue, std::chrono::steady_clock::time_point since) {
    const auto found = queue.holds.find(since);
    if (found != queue.holds.end()) queue.holds.erase(found);
    queue.settled.notify_all();
}

// Never destroyed, as the pool below: workers post into it until the process ends.
AsyncCompletionQueue& asyncCompletions() {
    static auto* queue = new AsyncCompletionQueue;
    return *queue;
}

// Guards the pool pointer; taken before a worker's lock, never while joining.
std::mutex gAsyncPoolLock;
// Never destroyed by the exit: an exit() from anywhere (a library's fatal-error handler among them)
// would destroy the condition variables the workers wait on, which waits for them for good. The
// system that started the pool joins its workers and destroys it.
std::unique_ptr<AsyncPool>& asyncPool() {
    static auto* pool = new std::unique_ptr<AsyncPool>;
    return *pool;
}

void runAsyncWorker(AsyncWorker* worker) {
    for (;;) {
        std::function<void()> work;
        AsyncDone done;
        {
            std::unique_lock guard(worker->lock);
            worker->wake.wait(guard,
                              [worker] { return !worker->workQueue.empty() || worker->stopping; });
            if (worker->workQueue.empty()) return;  // stopping with nothing left
            work = std::move(worker->workQueue.front());
            worker->workQueue.pop_front();
            done = std::move(worker->doneQueue.front());
            worker->doneQueue.pop_front();
        }
        work();
        work = nullptr;
        bool stopping;
        {
            std::lock_guard guard(worker->lock);
            stopping = worker->stopping;
        }
        if (!stopping && done.completion) {
            AsyncTaskSystem::postToMainThread([completion = std::move(done.completion),
                                               argument = done.argument] { completion(argument); },
                                              std::move(done.hold));
        }
    }
}

void destroyAsyncPool(std::unique_ptr<AsyncPool> pool) {
    if (!pool) return;
    // Posts stop being accepted first, so nothing lands in the list after it is discarded.
    std::vector<std::function<void()>> discarded;
    {
        auto& queue = asyncCompletions();
        std::lock_guard guard(queue.lock);
        queue.accepting = false;
        discarded.swap(queue.items);
        queue.realTimeQueued = false;
    }
    for (auto& worker : pool->workers) {
        std::deque<std::function<void()>> work;
        std::deque<AsyncDone> done;
        {
            std::lock_guard guard(worker->lock);
            worker->stopping = true;
            work.swap(worker->workQueue);
            done.swap(worker->doneQueue);
        }
        worker->wake.notify_all();
        // The discarded callables are destroyed here, outside every lock: their captures may post.
    }
    for (auto& worker : pool->workers) {
        if (worker->thread.joinable()) worker->thread.join();
        worker.reset();
    }
    pool->workers.clear();
    discarded.clear();
}

}  // namespace

AsyncTaskSystem::AsyncTaskSystem(NativeContext* context) : context_(context) {}

AsyncTaskSystem::~AsyncTaskSystem() {
    std::unique_ptr<AsyncPool> pool;
    {
        std::lock_guard guard(gAsyncPoolLock);
        // A later system's pool is not ours to destroy.
        if (asyncPool() && asyncPool()->owner == this) pool = std::move(asyncPool());
    }
    destroyAsyncPool(std::move(pool));
}

bool AsyncTaskSystem::start() {
    std::unique_ptr<AsyncPool> old;
    {
        std::lock_guard guard(gAsyncPoolLock);
        old = std::move(asyncPool());
    }
    destroyAsyncPool(std::move(old));

    auto pool = std::make_unique<AsyncPool>();
    pool->owner = this;
    bool complete = true;
    for (int i = 0; i < kWorkerCount; ++i) {
        auto worker = std::make_unique<AsyncWorker>();
        try {
            worker->thread = std::thread(runAsyncWorker, worker.get());
            // Named from here so that every worker carries its name once start returns.
            ::pthread_setname_np(worker->thread.native_handle(), "LarchAsyncTask");
        } catch (const std::system_error&) {
            LARCH_LOGE("thread constructor failed");
            complete = false;
            break;
        }
        pool->workers.push_back(std::move(worker));
    }
    {
        auto& queue = asyncCompletions();
        std::lock_guard guard(queue.lock);
        queue.accepting = true;
    }
    std::lock_guard guard(gAsyncPoolLock);
    asyncPool() = std::move(pool);
    return complete;
}

void AsyncTaskSystem::setClock(Clock clock) { clock_ = std::move(clock); }

void AsyncTaskSystem::update(double) {
    // Nothing of this object is touched once completions run: one of them may stop the game and
    // destroy it.
    const auto now = [clock = clock_] { return clock ? clock() : platform::monotonicMicros(); };
    const int64_t t0 = now();
    auto& queue = asyncCompletions();
    std::vector<std::function<void()>> batch;
    for (;;) {
        {
            std::lock_guard guard(queue.lock);
            if (queue.items.empty()) return;
            batch.swap(queue.items);
            queue.realTimeQueued = false;
        }
        for (auto& fn : batch) fn();
        batch.clear();
        if (now() - t0 > kPumpBudgetMicros) return;
    }
}

void AsyncTaskSystem::addTask(std::function<void(int64_t)> completion, int64_t argument,
                              std::function<void()> work) {
    std::lock_guard poolGuard(gAsyncPoolLock);
    if (!asyncPool() || asyncPool()->workers.empty() || !asyncPool()->workers.front()) return;
    auto& workers = asyncPool()->workers;
    AsyncWorker* chosen = workers.front().get();
    if (workers.size() > 1) {
        std::vector<size_t> counts;
        std::vector<AsyncWorker*> candidates;
        for (auto& worker : workers) {
            if (!worker) continue;
            std::lock_guard guard(worker->lock);
            counts.push_back(worker->workQueue.size());
            candidates.push_back(worker.get());
        }
        chosen = candidates[chooseWorker(counts)];
    }
    CompletionHold hold = holdCompletion();
    {
        std::lock_guard guard(chosen->lock);
        if (chosen->stopping) return;
        chosen->workQueue.push_back(std::move(work));
        chosen->doneQueue.push_back({std::move(completion), argument, std::move(hold)});
    }
    chosen->wake.notify_one();
}

void AsyncTaskSystem::postToMainThread(std::function<void()> fn) {
    if (!fn) return;
    auto& queue = asyncCompletions();
    {
        std::lock_guard guard(queue.lock);
        if (queue.accepting) {
            queue.items.push_back(std::move(fn));
            return;
        }
    }
    LARCH_LOGD("postToMainThread: no task pool, callable dropped");
    // fn is destroyed here, outside the lock.
}

void AsyncTaskSystem::postToMainThread(std::function<void()> fn, CompletionHold hold, bool realTime) {
    if (!hold && !realTime) {
        postToMainThread(std::move(fn));
        return;
    }
    auto& queue = asyncCompletions();
    {
        std::lock_guard guard(queue.lock);
        if (queue.accepting && fn) {
            queue.items.push_back(std::move(fn));
            if (realTime) queue.realTimeQueued = true;
        }
        if (hold.held_) {
            hold.held_ = false;
            letGo(queue, hold.since_);
        }
        if (realTime) queue.settled.notify_all();
    }
    // A dropped fn is destroyed here, outside the lock.
}

AsyncTaskSystem::CompletionHold AsyncTaskSystem::holdCompletion() {
    auto& queue = asyncCompletions();
    CompletionHold hold;
    hold.since_ = std::chrono::steady_clock::now();
    std::lock_guard guard(queue.lock);
    queue.holds.insert(hold.since_);
    hold.held_ = true;
    return hold;
}

AsyncTaskSystem::CompletionHold::CompletionHold(CompletionHold&& other) noexcept
    : held_(std::exchange(other.held_, false)), since_(other.since_) {}

AsyncTaskSystem::CompletionHold& AsyncTaskSystem::CompletionHold::operator=(CompletionHold&& other) noexcept {
    if (this != &other) {
        release();
        held_ = std::exchange(other.held_, false);
        since_ = other.since_;
    }
    return *this;
}

void AsyncTaskSystem::CompletionHold::release() {
    if (!held_) return;
    held_ = false;
    auto& queue = asyncCompletions();
    std::lock_guard guard(queue.lock);
    letGo(queue, since_);
}

bool AsyncTaskSystem::waitForHeldCompletions(std::chrono::steady_clock::duration limit) {
    auto& queue = asyncCompletions();
    std::unique_lock guard(queue.lock);
    for (;;) {
        if (queue.holds.empty()) return true;
        if (queue.realTimeQueued) return false;
        // The hold taken last is the last to reach the limit.
        const auto until = *queue.holds.rbegin() + limit;
        if (std::chrono::steady_clock::now() >= until) return false;
        queue.settled.wait_until(guard, until);
    }
}

size_t AsyncTaskSystem::heldCompletions() {
    auto& queue = asyncCompletions();
    std::lock_guard guard(queue.lock);
    return queue.holds.size();
}

size_t AsyncTaskSystem::workerCount() {
    std::lock_guard guard(gAsyncPoolLock);
    return asyncPool() ? asyncPool()->workers.size() : 0;
}

size_t AsyncTaskSystem::chooseWorker(std::span<const size_t> queuedCounts) {
    size_t best = 0;
    for (size_t i = 1; i < queuedCounts.size(); ++i) {
        if (queuedCounts[i] < queuedCounts[best]) best = i;
    }
    return best;
}

}  // namespace larch
