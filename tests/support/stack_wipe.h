// The script collector scans the native stack conservatively: a copy of a script value that a
// finished call left there keeps its object alive, more or less often with the compiler's frame
// layout. A test that watches an object go looks it up in a frame of its own and collects after
// wiping the stack below its frame.
#pragma once

#include <cstddef>

namespace larch::testing {

[[gnu::noinline]] inline void wipeStackBelow() {
    volatile unsigned char region[512 * 1024];
    for (std::size_t i = 0; i < sizeof(region); ++i) region[i] = 0;
}

}  // namespace larch::testing
