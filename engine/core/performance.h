// A millisecond clock for scripts since begin(): the steady clock, or the clock it is given.
#pragma once

#include <cstdint>
#include <functional>

namespace larch {

class Performance {
public:
    // Nanoseconds on a steady clock.
    using Clock = std::function<int64_t()>;

    Performance();
    explicit Performance(Clock clock);
    // On `clock`, which may stand still (a virtual clock moved a step at a time): the time moves on
    // with the steady clock from its last answer and jumps ahead to `clock` when that is further on,
    // never going back, so that a script timing its own work sees time pass and a frame time taken
    // from `clock` is never ahead of it.
    static Performance runningOn(Clock clock);

    void clear();
    void begin();
    // Milliseconds since begin(); 0 before it.
    double now() const;
    // The latest now() answered since begin(); 0 before any.
    double latestNow() const { return latestNow_; }
    // On a clock it runs on: later answers are at least `ms`, running on from there (a frame time
    // given out is never ahead of the script's clock).
    void notBefore(double ms);
    bool started() const { return started_; }

private:
    int64_t read() const;

    Clock clock_;
    bool runsOn_ = false;
    int64_t start_ = 0;
    bool started_ = false;
    mutable double latestNow_ = 0;
    // For runsOn_: the last answer, the steady time it was given at, the lowest next answer.
    mutable bool seen_ = false;
    mutable int64_t lastAnswer_ = 0;
    mutable int64_t steadyAtAnswer_ = 0;
    int64_t floor_ = INT64_MIN;
};

}  // namespace larch
