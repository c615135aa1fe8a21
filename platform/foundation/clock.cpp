/*
 * Reads the chrono clocks and derives the app's wall time either from system_clock or from a run
 * loop's elapsed time. A following clock stores its epoch and the loop's time once, when it is
 * made. Later readings go through nowNanos, which nowSeconds and nowMillis convert to their units.
 */
#include "platform/foundation/clock.h"

#include "platform/runloop/run_loop.h"

#include <chrono>
#include <cmath>

namespace platform {

int64_t monotonicMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t wallClockMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

WallClock WallClock::following(const RunLoop& loop, double epochSeconds) {
    WallClock clock;
    clock.loop_ = &loop;
    // The bound is tested before llround because 4e9 s is 4e18 ns, which still fits in int64_t,
    // whose limit is about 9.2e18.
    const bool usable = std::isfinite(epochSeconds) && std::fabs(epochSeconds) <= 4e9;
    clock.epochNanos_ = usable ? std::llround(epochSeconds * 1e9) : 0;
    clock.loopStartNanos_ = loop.now().count();
    return clock;
}

int64_t WallClock::nowNanos() const {
    if (!loop_) {
        using namespace std::chrono;
        return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    }
    return epochNanos_ + (loop_->now().count() - loopStartNanos_);
}

double WallClock::nowSeconds() const {
    // Whole seconds and the rest apart, so the fraction keeps its nanoseconds before the sum.
    const int64_t nanos = nowNanos();
    const int64_t whole = nanos / 1'000'000'000;
    return static_cast<double>(whole) + static_cast<double>(nanos - whole * 1'000'000'000) / 1e9;
}

int64_t WallClock::nowMillis() const {
    // With -1 ns the second branch gives -(1'000'000 / 1'000'000) = -1, where plain division would
    // give 0.
    const int64_t nanos = nowNanos();
    // Towards minus infinity, as system_clock's milliseconds are before 1970.
    return nanos >= 0 ? nanos / 1'000'000 : -((-nanos + 999'999) / 1'000'000);
}

}  // namespace platform
