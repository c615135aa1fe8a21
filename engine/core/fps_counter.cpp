// Frame counter arithmetic in whole microseconds.
#include "engine/core/fps_counter.h"

#include "platform/foundation/clock.h"

#include <utility>

namespace larch {

// Counts frames until at least a second of intervals has gathered, then turns them into a rate and
// starts over. The first tick only marks the start. An empty clock means the platform's monotonic
// one.
FpsCounter::FpsCounter() : FpsCounter(Clock{}) {}

FpsCounter::FpsCounter(Clock clock) : clock_(std::move(clock)) { reset(); }

void FpsCounter::reset() {
    ticked_ = false;
    last_ = 0;
    accumulated_ = 0;
    frames_ = 0;
    fps_ = 0;
}

bool FpsCounter::tick() { return tick(clock_ ? clock_() : platform::monotonicMicros()); }

bool FpsCounter::tick(int64_t nowMicros) {
    if (!ticked_) {
        ticked_ = true;
        last_ = nowMicros;
        return false;
    }
    ++frames_;
    delta_ = nowMicros - last_;
    accumulated_ += delta_;
    last_ = nowMicros;
    if (accumulated_ < 1000000) return false;
    // Divides by the time really gathered: 30 frames over 1.2 seconds give 25.
    const float rate = static_cast<float>(frames_) / static_cast<float>(accumulated_ * 1e-6);
    frames_ = 0;
    accumulated_ = 0;
    const bool changed = static_cast<int>(fps_ + 0.5f) != static_cast<int>(rate + 0.5f);
    fps_ = rate;
    return changed;
}

}  // namespace larch
