// The frame-rate counter: frame times, the rounded rate over a second, reset.
#include "engine/core/fps_counter.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace larch {
namespace {

TEST(FpsCounter, FirstTickOnlyRecordsTheTime) {
    int64_t now = 5000000;
    FpsCounter counter([&] { return now; });
    EXPECT_FALSE(counter.tick());
    EXPECT_EQ(counter.deltaSeconds(), 0.0);
    now += 16667;
    EXPECT_FALSE(counter.tick());
    EXPECT_DOUBLE_EQ(counter.deltaSeconds(), 0.016667);
    EXPECT_EQ(counter.roundedFps(), 0);
}

TEST(FpsCounter, ThirtyTicksOverOneSecondGiveThirtyAndReportTheChange) {
    FpsCounter counter;
    counter.tick(0);
    int64_t now = 0;
    for (int i = 1; i <= 29; ++i) {
        now = i * 1000000LL / 30;
        EXPECT_FALSE(counter.tick(now)) << i;
    }
    EXPECT_TRUE(counter.tick(1000000));
    EXPECT_EQ(counter.roundedFps(), 30);
    EXPECT_FLOAT_EQ(counter.fps(), 30.0f);

    // The same rate again: recomputed but unchanged.
    for (int i = 1; i <= 30; ++i) EXPECT_FALSE(counter.tick(1000000 + i * 1000000LL / 30)) << i;
    EXPECT_EQ(counter.roundedFps(), 30);

    // Twenty ticks over the next second: the shown number changes.
    for (int i = 1; i <= 20; ++i) {
        const bool changed = counter.tick(2000000 + i * 50000LL);
        EXPECT_EQ(changed, i == 20) << i;
    }
    EXPECT_EQ(counter.roundedFps(), 20);
}

TEST(FpsCounter, ResetStartsOverWithoutSpanningTheGap) {
    FpsCounter counter;
    counter.tick(0);
    counter.tick(500000);
    counter.reset();
    EXPECT_FALSE(counter.tick(10000000));  // records only
    EXPECT_FALSE(counter.tick(10100000));
    EXPECT_DOUBLE_EQ(counter.deltaSeconds(), 0.1);
    EXPECT_EQ(counter.roundedFps(), 0);
}

}  // namespace
}  // namespace larch
