// Trees deeper than the traversal goes: a chain of containers far deeper than the stack could
// hold a recursion through, and a chain of masked containers, drawn down to the walk limit with
// one warning per tree (not per frame), the levels above it as usual.
#include "tests/engine/render2d/renderer/traversal_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace larch::nrtest {
namespace {

class TraversalDepthTest : public TraversalTest {
protected:
    // A chain of `levels` containers under the root, each with a 1 × 1 white box at the levels
    // named in `boxed` (counted from 1 below the root); answers the deepest container.
    ContainerNode& chain(ContainerNode& root, size_t levels, std::initializer_list<size_t> boxed) {
        const int32_t white = whiteBitmap();
        ContainerNode* last = &root;
        for (size_t level = 1; level <= levels; ++level) {
            last = &container(last);
            for (size_t at : boxed)
                if (at == level) bitmap(*last, white, 1, 1);
        }
        return *last;
    }
};

TEST_F(TraversalDepthTest, AChainFarDeeperThanTheStackHoldsIsDrawnDownToTheLimit) {
    testing::LogCapture log;
    ContainerNode& root = container();
    constexpr size_t kLimit = DisplayNode::kMaxWalkDepth;
    chain(root, 100000, {1, kLimit - 10, kLimit + 10, 100000});
    render(root);
    EXPECT_EQ(quadCount(), 2);
    EXPECT_EQ(log.lines("WARNING").size(), 1u) << ::testing::PrintToString(log.lines("WARNING"));
    EXPECT_TRUE(log.contains("WARNING", "deeper than"));
    // The next frames draw the same tree the same way and say nothing more.
    for (int frame = 0; frame < 2; ++frame) {
        renderer->beginFrame();
        render(root);
        EXPECT_EQ(quadCount(), 2);
    }
    EXPECT_EQ(log.lines("WARNING").size(), 1u);
    // One level deeper, the tree is cut at another node: that is told once more.
    ContainerNode& first = static_cast<ContainerNode&>(*root.children().front());
    root.removeChild(&first);
    container(&root).addChildAt(&first, 0);
    for (int frame = 0; frame < 2; ++frame) {
        renderer->beginFrame();
        render(root);
    }
    EXPECT_EQ(log.lines("WARNING").size(), 2u);
}

// Each level masked by a box of its own: every level draws through targets of its own, which
// nest as deep as the walk goes.
TEST_F(TraversalDepthTest, AChainOfMaskedContainersIsCutAtTheLimitToo) {
    testing::LogCapture log;
    ContainerNode& root = container();
    const int32_t white = whiteBitmap();
    ContainerNode* last = &root;
    for (size_t level = 1; level <= 2000; ++level) {
        ContainerNode& next = container(last);
        bitmap(next, white, 1, 1);
        BitmapNode& mask = bitmap(next, white, 1, 1);
        ContainerNode& content = container(&next);
        content.maskId = mask.id;
        mask.maskOwnerId = content.id;
        last = &content;
    }
    render(root);
    EXPECT_GT(quadCount(), 0);
    EXPECT_TRUE(log.contains("WARNING", "deeper than"));
}

}  // namespace
}  // namespace larch::nrtest
