// Steady-clock milliseconds for scripts.
#include "engine/core/performance.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace larch {
namespace {

int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Performance::Performance() : Performance(Clock{}) {}

Performance::Performance(Clock clock) : clock_(std::move(clock)) {}

Performance Performance::runningOn(Clock clock) {
    Performance performance(std::move(clock));
    performance.runsOn_ = true;
    return performance;
}

int64_t Performance::read() const {
    const int64_t clock = clock_ ? clock_() : steadyNanoseconds();
    if (!runsOn_) return clock;
    const int64_t steady = steadyNanoseconds();
    if (!seen_ || clock != lastClock_) {
        seen_ = true;
        lastClock_ = clock;
        steadyAtClock_ = steady;
    }
    lastAnswer_ = std::max(lastAnswer_, clock + (steady - steadyAtClock_));
    return lastAnswer_;
}

void Performance::clear() {
    start_ = 0;
    latestNow_ = 0;
    started_ = false;
}

void Performance::begin() {
    // The first reading is the clock's own, so that begin() on it and on a plain clock of the same
    // source agree.
    seen_ = false;
    lastAnswer_ = INT64_MIN;
    start_ = read();
    started_ = true;
    latestNow_ = 0;
}

double Performance::now() const {
    if (!started_) return 0;
    latestNow_ = std::max(latestNow_, static_cast<double>(read() - start_) / 1000000.0);
    return latestNow_;
}

}  // namespace larch
