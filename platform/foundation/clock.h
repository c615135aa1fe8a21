// Time sources: monotonic microseconds for frame timing, wall-clock milliseconds for dates, and the
// wall clock the app reads, which tests set to a chosen date and move with a manual run loop.
#pragma once

#include <cstdint>

namespace platform {

class RunLoop;

int64_t monotonicMicros();
int64_t wallClockMillis();

// The time of day in seconds since 1970. A copyable value; one that follows a loop needs the loop
// to outlive it. Main thread when following a loop, any thread when real.
class WallClock {
public:
    // The system's clock.
    WallClock() = default;
    static WallClock real() { return WallClock(); }
    // Reads `epochSeconds` now and moves with the loop's time from here on, so a manual loop's
    // advance moves it by as much. A non-finite epoch or one outside ±4e9 s (beyond 2096) counts as 0.
    static WallClock following(const RunLoop& loop, double epochSeconds);

    bool isReal() const { return loop_ == nullptr; }
    double nowSeconds() const;
    int64_t nowMillis() const;

private:
    // Nanoseconds since 1970; fits in 64 bits for any epoch within the accepted range.
    int64_t nowNanos() const;

    const RunLoop* loop_ = nullptr;
    int64_t epochNanos_ = 0;
    int64_t loopStartNanos_ = 0;
};

}  // namespace platform
