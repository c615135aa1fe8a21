// Frame interval and frames-per-second counter; the context keeps one for every frame and one for
// presented frames.
#pragma once

#include <cstdint>
#include <functional>

namespace larch {

class FpsCounter {
public:
    // Microseconds on a monotonic clock.
    using Clock = std::function<int64_t()>;

    FpsCounter();
    explicit FpsCounter(Clock clock);
    virtual ~FpsCounter() = default;

    void reset();
    // Records a frame at the clock's now. True when the rate was recomputed (once a whole second
    // has gathered) and its rounded value changed.
    bool tick();
    bool tick(int64_t nowMicros);

    int roundedFps() const { return static_cast<int>(fps_ + 0.5f); }
    float fps() const { return fps_; }
    // The last interval between two ticks.
    double deltaSeconds() const { return static_cast<double>(delta_) * 1e-6; }

private:
    Clock clock_;
    bool ticked_ = false;
    int64_t last_ = 0;
    int64_t accumulated_ = 0;
    int frames_ = 0;
    float fps_ = 0;
    int64_t delta_ = 0;
};

}  // namespace larch
