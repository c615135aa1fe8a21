// Rectangle arithmetic of the view tree: overlap, union, offset and outset, in both precisions.
#include "platform/ui/geometry.h"

#include <gtest/gtest.h>

namespace {

using platform::ui::Rect;
using platform::ui::RectF;

// Each pair is checked both ways round, so the result must not depend on which rectangle is asked.
// An overlap without area gives nullopt rather than an empty rectangle. In the first row the left
// edge is max(0, 5) = 5 and the right edge min(10, 15) = 10, so the width is 5.
TEST(RectArithmetic, IntersectionTable) {
    struct Case {
        Rect a, b;
        std::optional<Rect> overlap;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, Rect{5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, Rect{2, 3, 4, 5}},          // one inside the other
        {{0, 0, 10, 10}, {10, 0, 5, 5}, std::nullopt},             // touching edges do not count
        {{0, 0, 10, 10}, {0, 10, 5, 5}, std::nullopt},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, std::nullopt},
        {{0, 0, 0, 10}, {0, 0, 10, 10}, std::nullopt},             // empty
        {{-5, -5, 10, 10}, {0, 0, 812, 375}, Rect{0, 0, 5, 5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.intersection(c.b), c.overlap) << c.a.minX() << "," << c.b.minX();
        EXPECT_EQ(c.b.intersection(c.a), c.overlap);
    }
    // 2.5 - 1 = 1.5 is exact in float, so plain equality holds.
    EXPECT_EQ(RectF(0, 0, 2.5f, 2.5f).intersection(RectF(1, 1, 4, 4)), RectF(1, 1, 1.5f, 1.5f));
}

TEST(RectArithmetic, UnionOffsetAndOutset) {
    // The union spans x from 0 to 25 and y from -5 to 10, hence a height of 15.
    EXPECT_EQ(Rect(0, 0, 10, 10).united({20, -5, 5, 5}), Rect(0, -5, 25, 15));
    EXPECT_EQ(Rect(2, 3, 4, 5).united({2, 3, 4, 5}), Rect(2, 3, 4, 5));
    EXPECT_EQ(Rect(44, 0, 724, 354).offsetBy(-44, 0), Rect(0, 0, 724, 354));
    EXPECT_EQ(Rect(0, 0, 375, 812).offsetBy(0, -216), Rect(0, -216, 375, 812));
    // An outset moves both opposite edges: x is 10 - 3 = 7 and the width 20 + 2 * 3 = 26. Negative
    // amounts shrink the rectangle.
    EXPECT_EQ(Rect(10, 10, 20, 20).outsetBy(3, 1), Rect(7, 9, 26, 22));
    EXPECT_EQ(Rect(10, 10, 20, 20).outsetBy(-5, -5), Rect(15, 15, 10, 10));
}

}  // namespace
