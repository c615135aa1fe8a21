// Fence tasks on the worker pool. A worker takes the fewest-queued choice and runs its queue in
// order, so fences keep being posted until one has started on enough distinct workers; each fence
// holds its worker until the barrier lets go, so later fences spread to the other workers.
#include "tests/support/async_barrier.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace larch::testing {
namespace {

struct FenceState {
    std::mutex lock;
    std::condition_variable changed;
    std::set<std::thread::id> started;
    size_t posted = 0;
    size_t ended = 0;
    bool released = false;
};

}  // namespace

bool drainAsyncWorkers(size_t workers, std::chrono::milliseconds timeout) {
    const size_t poolSize = AsyncTaskSystem::workerCount();
    if (poolSize == 0 || workers == 0 || workers > poolSize) return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto state = std::make_shared<FenceState>();
    std::unique_lock guard(state->lock);
    while (state->started.size() < workers && std::chrono::steady_clock::now() < deadline) {
        ++state->posted;
        guard.unlock();
        AsyncTaskSystem::addTask({}, 0, [state] {
            std::unique_lock fence(state->lock);
            state->started.insert(std::this_thread::get_id());
            state->changed.notify_all();
            state->changed.wait(fence, [&] { return state->released; });
            ++state->ended;
            state->changed.notify_all();
        });
        guard.lock();
        // Pacing only: a fence that queued behind a busy worker never starts here, so after a
        // short wait another is posted.
        const size_t before = state->started.size();
        state->changed.wait_for(guard, std::chrono::milliseconds(5), [&] { return state->started.size() > before; });
    }
    const bool drained = state->started.size() >= workers;
    state->released = true;
    state->changed.notify_all();
    if (!drained) return false;
    if (workers < poolSize) return true;
    return state->changed.wait_until(guard, deadline, [&] { return state->ended == state->posted; });
}

bool drainAsyncTasks(AsyncTaskSystem& tasks, std::chrono::milliseconds timeout) {
    if (!drainAsyncWorkers(AsyncTaskSystem::workerCount(), timeout)) return false;
    auto marker = std::make_shared<bool>(false);
    AsyncTaskSystem::postToMainThread([marker] { *marker = true; });
    return pumpUntil([&tasks] { tasks.update(0); }, [&] { return *marker; }, timeout);
}

bool pumpUntil(AsyncTaskSystem& tasks, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return pumpUntil([&tasks] { tasks.update(0); }, done, timeout);
}

}  // namespace larch::testing
