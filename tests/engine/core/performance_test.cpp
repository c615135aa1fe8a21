// The script clock behind performance.now(): milliseconds since the game began.
#include "engine/core/performance.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace larch {
namespace {

TEST(Performance, MillisecondsSinceBeginAndZeroBefore) {
    int64_t nanos = 123456789;
    Performance performance([&] { return nanos; });
    EXPECT_EQ(performance.now(), 0.0);
    performance.begin();
    EXPECT_EQ(performance.now(), 0.0);
    nanos += 16500000;
    EXPECT_DOUBLE_EQ(performance.now(), 16.5);
    performance.clear();
    EXPECT_EQ(performance.now(), 0.0);
    performance.begin();  // a reload starts again at 0
    nanos += 1000000;
    EXPECT_DOUBLE_EQ(performance.now(), 1.0);
}

}  // namespace
}  // namespace larch
