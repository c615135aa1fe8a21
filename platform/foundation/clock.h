// Time sources: monotonic microseconds for frame timing, wall-clock milliseconds for dates.
#pragma once

#include <cstdint>

namespace platform {

int64_t monotonicMicros();
int64_t wallClockMillis();

}  // namespace platform
