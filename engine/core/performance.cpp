// Steady-clock milliseconds for scripts.
#include "engine/core/performance.h"

#include <algorithm>
#include <chrono>
#include <cmath>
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
    // Runs on with the steady clock from the last answer, jumping ahead to the clock (or the
    // floor) when either is further on.
    const int64_t steady = steadyNanoseconds();
    const int64_t ran = seen_ ? lastAnswer_ + (steady - steadyAtAnswer_) : clock;
    seen_ = true;
    lastAnswer_ = std::max({ran, clock, floor_});
    steadyAtAnswer_ = steady;
    return lastAnswer_;
}

void Performance::clear() {
    start_ = 0;
    latestNow_ = 0;
    floor_ = INT64_MIN;
    started_ = false;
}

void Performance::begin() {
    // The first reading is the clock's own, so that begin() on it and on a plain clock of the same
    // source agree.
    seen_ = false;
    lastAnswer_ = INT64_MIN;
    floor_ = INT64_MIN;
    start_ = read();
    started_ = true;
    latestNow_ = 0;
}

void Performance::notBefore(double ms) {
    // Rounded up and a nanosecond on, so that the answer read back in milliseconds is not below ms.
    if (started_ && runsOn_)
        floor_ = std::max(floor_, start_ + static_cast<int64_t>(std::ceil(ms * 1000000.0)) + 1);
}

double Performance::now() const {
    if (!started_) return 0;
    latestNow_ = std::max(latestNow_, static_cast<double>(read() - start_) / 1000000.0);
    return latestNow_;
}

}  // namespace larch
