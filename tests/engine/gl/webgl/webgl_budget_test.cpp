// The engine's WebGL byte budget: what fits, what a refusal leaves, and the limit's one home.
#include "engine/gl/webgl/webgl_budget.h"

#include <gtest/gtest.h>

namespace larch {
namespace {

TEST(WebGLBudgetTest, StorageGrowsWithinTheLimitAndARefusalChangesNothing) {
    WebGLBudget budget(1000);
    struct Step {
        size_t from, to;
        bool fits;
        size_t held;  // afterwards
    };
    const Step steps[] = {
        {0, 600, true, 600},     // a first object
        {0, 400, true, 1000},    // a second fills the budget exactly
        {0, 1, false, 1000},     // nothing more
        {600, 601, false, 1000}, // the first may not grow either
        {600, 100, true, 500},   // it shrinks
        {0, 500, true, 1000},
        {400, 0, true, 600},     // one gives all back
    };
    for (const Step& step : steps) {
        EXPECT_EQ(budget.resize(step.from, step.to), step.fits) << step.from << " -> " << step.to;
        EXPECT_EQ(budget.heldBytes(), step.held) << step.from << " -> " << step.to;
    }
}

TEST(WebGLBudgetTest, TheDefaultLimitIsHalfTheMachineOrAGibibyteWhicheverIsLess) {
    const size_t limit = WebGLBudget::defaultByteLimit();
    EXPECT_GT(limit, 0u);
    EXPECT_LE(limit, size_t{1} << 30);
    EXPECT_EQ(WebGLBudget().byteLimit(), limit);
}

TEST(WebGLBudgetTest, StorageWithoutAnEngineCountsItsOwnImages) {
    WebGLStorage storage;
    EXPECT_TRUE(storage.set(GL_TEXTURE_2D, 0, 400));
    EXPECT_TRUE(storage.set(GL_TEXTURE_2D, 1, 100));
    EXPECT_TRUE(storage.set(GL_TEXTURE_2D, 0, 64));  // level 0 again: in place of the first
    EXPECT_EQ(storage.bytes(), 164u);
    EXPECT_EQ(storage.of(GL_TEXTURE_2D, 1), 100u);
    storage.clear();
    EXPECT_EQ(storage.bytes(), 0u);
    EXPECT_EQ(storage.of(GL_TEXTURE_2D, 0), 0u);
}

}  // namespace
}  // namespace larch
