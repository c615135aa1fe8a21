// Waiting for something to happen: runs a pump (the main run loop, or any step a test gives)
// until a condition holds, with a deadline so that a broken test fails instead of hanging.
#pragma once

#include "platform/runloop/run_loop.h"
#include "tests/support/wait_limit.h"

#include <chrono>
#include <functional>

namespace larch::testing {

// Calls `step` until `done` answers true (asked first) or `timeout` of real time has passed,
// pausing briefly between steps for work on other threads; true when it held.
bool pumpUntil(const std::function<void()>& step, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = kPumpTimeout);

// The same with the main run loop's ready tasks and due timers as the step.
bool pumpUntil(platform::RunLoop& loop, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = kPumpTimeout);

}  // namespace larch::testing
