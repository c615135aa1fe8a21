// Barriers and pumping for the engine's worker pool (AsyncTaskSystem): a test that proves something
// did not happen drains the workers and the completion queue first, then asserts.
#pragma once

#include "engine/core/async_task_system.h"
#include "tests/support/pump.h"

#include <chrono>
#include <cstddef>
#include <functional>

namespace larch::testing {

// Waits until `workers` distinct workers of the current pool have each finished the work queued
// on them before the call: a fence task has started on each (the queues run in order). When that
// is every worker, also waits for all the fences it posted to end. Completions that the drained
// work posted are queued for the main thread, not run. False on timeout or without a pool.
bool drainAsyncWorkers(size_t workers = AsyncTaskSystem::workerCount(),
                       std::chrono::milliseconds timeout = kPumpTimeout);

// Drains every worker, then pumps `tasks` until the completions queued so far have run.
bool drainAsyncTasks(AsyncTaskSystem& tasks, std::chrono::milliseconds timeout = kPumpTimeout);

// Pumps the completion queue, as frames do, until `done` answers true.
bool pumpUntil(AsyncTaskSystem& tasks, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = kPumpTimeout);

}  // namespace larch::testing
