// Steady-clock milliseconds for scripts.
#include "engine/core/performance.h"

#include <chrono>
#include <utility>

namespace larch {

Performance::Performance() : Performance(Clock{}) {}

Performance::Performance(Clock clock) : clock_(std::move(clock)) {}

int64_t Performance::read() const {
    if (clock_) return clock_();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Performance::clear() {
    start_ = 0;
    started_ = false;
}

void Performance::begin() {
    start_ = read();
    started_ = true;
}

double Performance::now() const {
    if (!started_) return 0;
    return static_cast<double>(read() - start_) / 1000000.0;
}

}  // namespace larch
