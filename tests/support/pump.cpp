// Pumping until a condition holds or a real-time deadline passes.
#include "tests/support/pump.h"

#include <thread>

namespace larch::testing {

bool pumpUntil(const std::function<void()>& step, const std::function<bool()>& done,
               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        step();
        if (done()) return true;
        // Gives the threads whose answers the step brings back time to run; proves nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool pumpUntil(platform::RunLoop& loop, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return pumpUntil([&loop] { loop.runUntilIdle(); }, done, timeout);
}

}  // namespace larch::testing
