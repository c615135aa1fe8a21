// Node transforms, child lists, sort modes, mask links and deferred release.
#include "engine/render2d/displaylist/bitmap_nodes.h"
#include "engine/render2d/displaylist/container_nodes.h"
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/graphics_node.h"
#include "tests/engine/render2d/displaylist/display_list_test_support.h"
#include "tests/support/small_stack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace larch {
namespace {

using testing::dumpDisplayList;

// Checks display nodes and the list that owns them: placement, child order, mask links, dirty
// flags, bounds and release. Nodes come from createNode, whose number picks the kind (0 is used as
// a container, 1 as a bitmap, 13 makes a root), and the raw pointers hold until the node is
// released or the list is destroyed. Setters and addChildAt act on the parent too, keeping sort
// order and depth up to date. The deep-chain cases run the measuring on a small stack, and the
// last ones cover destroying the list and moving a subtree. Each matrix case here pairs an input
// with the placement that setMatrix must derive from it.
struct SetMatrixCase {
    const char* name;
    Matrix2D matrix;
    float scaleX, scaleY, skewX, skewY, rotation;
    bool hasTransform;
};

class SetMatrixTest : public ::testing::TestWithParam<SetMatrixCase> {};

TEST_P(SetMatrixTest, DecomposesIntoPlacement) {
    const SetMatrixCase& c = GetParam();
    DisplayList list;
    DisplayNode& node = *list.createNode(0);
    node.setMatrix(c.matrix);
    EXPECT_FLOAT_EQ(node.scaleX, c.scaleX);
    EXPECT_FLOAT_EQ(node.scaleY, c.scaleY);
    EXPECT_NEAR(node.skewX, c.skewX, 1e-6);
    EXPECT_NEAR(node.skewY, c.skewY, 1e-6);
    EXPECT_NEAR(node.rotation, c.rotation, 1e-4);
    EXPECT_EQ(node.hasTransform, c.hasTransform);
    EXPECT_EQ(node.x, c.matrix.tx);
    EXPECT_EQ(node.y, c.matrix.ty);
    // Setting the matrix directly leaves nothing to rebuild from the placement fields.
    EXPECT_FALSE(node.matrixDirty);
}

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// Skews are in radians and the rotation in degrees, so a quarter turn gives pi / 2 twice and 90.
// The mirror has a negative determinant, which ends up as scaleX = -1 with all angles zero. A pure
// translation doesn't count as a transform, so the identity case keeps hasTransform false although
// it moves by 5, 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetMatrixTest,
    ::testing::Values(SetMatrixCase{"identity", {1, 0, 0, 1, 5, 7}, 1, 1, 0, 0, 0, false},
                      SetMatrixCase{"quarterTurn", {0, 1, -1, 0, 0, 0}, 1, 1, kHalfPi, kHalfPi, 90, true},
                      SetMatrixCase{"mirror", {-1, 0, 0, 1, 0, 0}, -1, 1, 0, 0, 0, true}),
    [](const ::testing::TestParamInfo<SetMatrixCase>& info) { return std::string(info.param.name); });

TEST(DisplayNodeTest, RotationSetTwiceOrPastAFullTurn) {
    DisplayList list;
    DisplayNode& node = *list.createNode(0);
    node.setRotation(30);
    const float skewAfter30 = node.skewX;
    // Reading the matrix rebuilds it and clears matrixDirty, so the flag shows below whether the
    // second setRotation(30) did any work.
    const Matrix2D at30 = node.getLocalMatrix();
    node.cacheDirty = false;
    node.setRotation(30);
    EXPECT_EQ(node.skewX, skewAfter30);
    EXPECT_FALSE(node.matrixDirty);

    // The angle is kept as given and not wrapped to 30. The skews grow by a full turn, 360 *
    // 0.017453292 or about 6.283 radians, yet the matrix comes out the same within rounding,
    // because sine and cosine repeat.
    node.setRotation(390);
    EXPECT_EQ(node.rotation, 390);
    EXPECT_FLOAT_EQ(node.skewX, skewAfter30 + 360 * 0.017453292f);
    EXPECT_FLOAT_EQ(node.skewY, skewAfter30 + 360 * 0.017453292f);
    const Matrix2D at390 = node.getLocalMatrix();
    EXPECT_NEAR(at390.a, at30.a, 1e-5);
    EXPECT_NEAR(at390.b, at30.b, 1e-5);
    EXPECT_NEAR(at390.c, at30.c, 1e-5);
    EXPECT_NEAR(at390.d, at30.d, 1e-5);
}

TEST(DisplayNodeTest, InsertionIndexIsClampedAndChildrenGetDepth) {
    DisplayList list;
    auto* parent = static_cast<ContainerNode*>(list.createNode(0));
    DisplayNode* a = list.createNode(0);
    DisplayNode* b = list.createNode(0);
    DisplayNode* c = list.createNode(0);
    // The list grows as [a], then [b, a] because -5 is clamped to 0, then [b, a, c] because 99 is
    // clamped to the end.
    EXPECT_TRUE(parent->addChildAt(a, 0));
    EXPECT_TRUE(parent->addChildAt(b, -5));
    EXPECT_TRUE(parent->addChildAt(c, 99));
    ASSERT_EQ(parent->children().size(), 3u);
    EXPECT_EQ(parent->children()[0], b);
    EXPECT_EQ(parent->children()[1], a);
    EXPECT_EQ(parent->children()[2], c);
    EXPECT_EQ(a->depth(), 1);
    EXPECT_EQ(a->parent, parent);
}

TEST(DisplayNodeTest, AddingMovesAChildAndRefusesCycles) {
    DisplayList list;
    auto* first = static_cast<ContainerNode*>(list.createNode(0));
    auto* second = static_cast<ContainerNode*>(list.createNode(0));
    auto* grandchild = static_cast<ContainerNode*>(list.createNode(0));
    ASSERT_TRUE(first->addChildAt(second, 0));
    ASSERT_TRUE(second->addChildAt(grandchild, 0));
    // Moving second under a new parent takes it out of the old one.
    auto* other = static_cast<ContainerNode*>(list.createNode(0));
    ASSERT_TRUE(other->addChildAt(second, 0));
    EXPECT_TRUE(first->children().empty());
    EXPECT_EQ(second->parent, other);
    // A node under itself or under its own descendant is refused.
    EXPECT_FALSE(second->addChildAt(second, 0));
    // other holds second, which holds grandchild, so either of these calls would close a loop that
    // walks over parents or children could never leave.
    EXPECT_FALSE(grandchild->addChildAt(other, 0));
    EXPECT_FALSE(grandchild->addChildAt(second, 0));
    // A refused call changes neither side: other gets no parent and grandchild no child.
    EXPECT_EQ(other->parent, nullptr);
    EXPECT_EQ(grandchild->children().size(), 0u);
}

TEST(DisplayNodeTest, SortModeTwoKeepsDescendingYThroughChanges) {
    DisplayList list;
    auto* parent = static_cast<ContainerNode*>(list.createNode(0));
    std::vector<DisplayNode*> nodes;
    for (float y : {5.0f, 1.0f, 9.0f, 3.0f}) {
        DisplayNode* node = list.createNode(1);
        node->setY(y);
        // Inserting at 0 reverses the order, so the children stand at 3, 9, 1, 5 before sorting is
        // switched on, and setSortMode has to order children that are already there.
        parent->addChildAt(node, 0);
        nodes.push_back(node);
    }
    parent->setSortMode(2);
    // Equal values pass, since only a smaller y in front of a larger one breaks the order.
    const auto descending = [parent] {
        for (size_t i = 1; i < parent->children().size(); ++i)
            if (parent->children()[i - 1]->y < parent->children()[i]->y) return false;
        return true;
    };
    EXPECT_TRUE(descending());
    // From 1 to 20 the node becomes the largest and has to move to the front at once, without
    // another call on the parent.
    nodes[1]->setY(20);
    EXPECT_TRUE(descending());
    EXPECT_EQ(parent->children().front(), nodes[1]);
    nodes[2]->setY(-4);
    EXPECT_TRUE(descending());
    EXPECT_EQ(parent->children().back(), nodes[2]);
    DisplayNode* late = list.createNode(1);
    late->setY(4);
    // The asked index 0 gives way to the sort order: the list becomes 20, 5, 4, 3, -4.
    parent->addChildAt(late, 0);
    EXPECT_TRUE(descending());
    // Swaps are ignored while sorted.
    const std::vector<DisplayNode*> before = parent->children();
    parent->swapChildren(0, 1);
    EXPECT_EQ(parent->children(), before);
}

TEST(DisplayNodeTest, SwapsOutsideTheListAreIgnored) {
    DisplayList list;
    auto* parent = static_cast<ContainerNode*>(list.createNode(0));
    DisplayNode* a = list.createNode(0);
    DisplayNode* b = list.createNode(0);
    parent->addChildAt(a, 0);
    parent->addChildAt(b, 1);
    // A valid swap first, so the list stands at [b, a] and an unwanted swap or a lost child would
    // show below.
    parent->swapChildren(0, 1);
    EXPECT_EQ(parent->children()[0], b);
    // The pairs cover one past the end, a negative index, a bad first index with a good second
    // one, and the extremes of the type. Both indices must lie in the list for a swap to happen.
    for (auto [i, j] : {std::pair{0, 2}, std::pair{-1, 0}, std::pair{5, 1}, std::pair{INT32_MIN, INT32_MAX}}) {
        parent->swapChildren(i, j);
        EXPECT_EQ(parent->children()[0], b);
        EXPECT_EQ(parent->children()[1], a);
    }
}

TEST(DisplayNodeTest, ZIndexSortsWhenTheParentAsksForIt) {
    DisplayList list;
    auto* parent = static_cast<ContainerNode*>(list.createNode(0));
    DisplayNode* a = list.createNode(0);
    DisplayNode* b = list.createNode(0);
    parent->addChildAt(a, 0);
    parent->addChildAt(b, 1);
    // The z-index is stored but moves nothing while the parent doesn't sort its children.
    a->setZIndex(5);
    EXPECT_EQ(parent->children()[0], a);
    // Switching sorting on reorders the existing children at once, ascending: b at 0 comes before
    // a at 5.
    parent->setSortChildren(true);
    EXPECT_EQ(parent->children()[0], b);
    // With sorting on, the setter itself reorders the parent, and 9 puts b behind a.
    b->setZIndex(9);
    EXPECT_EQ(parent->children()[0], a);
}

TEST(DisplayNodeTest, ReleasingAContainerOrphansItsChildren) {
    DisplayList list;
    auto* parent = static_cast<ContainerNode*>(list.createNode(0));
    auto* child = static_cast<ContainerNode*>(list.createNode(0));
    DisplayNode* grandchild = list.createNode(0);
    parent->addChildAt(child, 0);
    child->addChildAt(grandchild, 0);
    // The id is copied because the node is freed by the next call and can't be read afterwards.
    const int32_t childId = child->id;
    list.releaseNodeById(childId);
    EXPECT_TRUE(parent->children().empty());
    // Only the released node goes. Its child stays alive without a parent, at depth 0, which
    // leaves two of the three nodes.
    EXPECT_EQ(grandchild->parent, nullptr);
    EXPECT_EQ(grandchild->depth(), 0);
    EXPECT_EQ(list.liveNodeCount(), 2u);
    list.releaseNodeById(childId);  // freed: nothing happens
    list.releaseNodeById(-4);
    list.releaseNodeById(1 << 30);
    EXPECT_EQ(list.liveNodeCount(), 2u);
}

// Counts the release notices, so a test sees both a missing one and a doubled one.
class CountingOwner : public DisplayObjectOwner {
public:
    void nativeObjectReleased() override { ++released; }
    int released = 0;
};

TEST(DisplayNodeTest, ReleasesWaitForTheFlush) {
    DisplayList list;
    DisplayNode* node = list.createNode(1);
    CountingOwner owner;
    node->owner = &owner;
    const int32_t id = node->id;
    FilterRecord* filter = list.createFilter();
    const int32_t filterId = filter->id;
    BitmapDataRef data = list.createBitmapData();
    const int32_t dataId = data->record->id;
    std::vector<int32_t> targets;
    list.setRenderTargetReleaser([&targets](int32_t target) { targets.push_back(target); });
    // A render target held by the node itself, which has to be given back when the node goes.
    node->cacheTargetId = 77;

    list.scheduleNodeRelease(id);
    list.scheduleFilterRelease(filterId);
    list.scheduleBitmapDataRelease(data);
    list.scheduleRenderTargetRelease(5);
    list.scheduleNodeRelease(id);  // twice: the second finds nothing
    // Scheduling only queues: until the flush all ids still resolve, and no target has been handed
    // to the releaser.
    EXPECT_EQ(list.findNode(id), node);
    EXPECT_EQ(list.findFilter(filterId), filter);
    EXPECT_NE(list.findBitmapData(dataId), nullptr);
    EXPECT_TRUE(targets.empty());

    // owner and targets are declared after the list and so die before it. The flush has to let go
    // of the node that refers to them by then.
    list.flushPendingReleases();
    EXPECT_EQ(list.findNode(id), nullptr);
    EXPECT_EQ(list.findFilter(filterId), nullptr);
    EXPECT_EQ(list.findBitmapData(dataId), nullptr);
    // The handle held here outlives the record, and its null pointer tells the holder that the
    // bitmap data is gone.
    EXPECT_EQ(data->record, nullptr);
    EXPECT_EQ(owner.released, 1);
    // The target that was scheduled by itself comes out before the one held by the node, although
    // the node was scheduled first.
    EXPECT_EQ(targets, (std::vector<int32_t>{5, 77}));
}

TEST(DisplayNodeTest, DeletingEitherEndOfAMaskLinkClearsTheOther) {
    DisplayList list;
    DisplayNode* masked = list.createNode(0);
    DisplayNode* mask = list.createNode(1);
    // The link is a pair of ids, one on each node, and both have to be set. Releasing one end must
    // zero the other, or it would go on naming a node that no longer exists.
    masked->maskId = mask->id;
    mask->maskOwnerId = masked->id;
    list.releaseNodeById(mask->id);
    EXPECT_EQ(masked->maskId, 0);

    DisplayNode* mask2 = list.createNode(1);
    DisplayNode* masked2 = list.createNode(0);
    masked2->maskId = mask2->id;
    mask2->maskOwnerId = masked2->id;
    list.releaseNodeById(masked2->id);
    EXPECT_EQ(mask2->maskOwnerId, 0);
}

TEST(DisplayNodeTest, DirtyMarkingStopsAtTheFirstDirtyAncestorAndFollowsTheMask) {
    DisplayList list;
    auto* top = static_cast<ContainerNode*>(list.createNode(0));
    auto* middle = static_cast<ContainerNode*>(list.createNode(0));
    DisplayNode* leaf = list.createNode(1);
    top->addChildAt(middle, 0);
    middle->addChildAt(leaf, 0);
    DisplayNode* masked = list.createNode(0);
    leaf->maskOwnerId = masked->id;
    masked->maskId = leaf->id;
    // With false the node itself stays clean, but its ancestors and the node it masks are marked,
    // as their cached pictures contain it or are cut by it.
    leaf->markDirty(false);
    EXPECT_FALSE(leaf->cacheDirty);
    EXPECT_TRUE(middle->cacheDirty);
    EXPECT_TRUE(top->cacheDirty);
    EXPECT_TRUE(masked->cacheDirty);
    // top is cleaned by hand while middle stays dirty. The upward walk stops at the first dirty
    // ancestor, taking those above as marked already, so top staying clean proves that it stopped
    // at middle.
    top->cacheDirty = false;
    leaf->markDirty(true);
    EXPECT_TRUE(leaf->cacheDirty);
    EXPECT_FALSE(top->cacheDirty);  // middle was dirty already
}

TEST(DisplayNodeTest, SizesOfBitmapsWithoutContent) {
    DisplayList list;
    auto* bitmap = static_cast<BitmapNode*>(list.createNode(1));
    EXPECT_EQ(bitmap->getWidth(), 0);
    bitmap->region.width = 40;
    bitmap->region.height = 30;
    // A region without bitmap data gives no size. Once data is attached below, the region's 40
    // counts.
    EXPECT_EQ(bitmap->getWidth(), 0);
    BitmapDataRef data = list.createBitmapData();
    bitmap->bitmapData = data;
    EXPECT_EQ(bitmap->getWidth(), 40);
    // An explicit width overrides the region.
    bitmap->setWidth(12);
    EXPECT_EQ(bitmap->getWidth(), 12);
    list.destroyBitmapDataContent(data->record->id);
    // Destroying the content leaves the explicit width of 12 alone, while the height, which came
    // from the region, falls to 0.
    EXPECT_EQ(bitmap->getWidth(), 12);
    EXPECT_EQ(bitmap->getHeight(), 0);
}

TEST(DisplayNodeTest, KindsAndRoot) {
    DisplayList list;
    testing::LogCapture log;
    // Numbers that name no kind give null and a log line instead of a node, so callers have to
    // check the result.
    for (int32_t kind : {2, 3, 4, 5, 6, 15, -1}) EXPECT_EQ(list.createNode(kind), nullptr) << kind;
    EXPECT_EQ(log.count("create unknown type(5) node"), 1);
    DisplayNode* first = list.createNode(13);
    DisplayNode* second = list.createNode(13);
    // Creating another node of kind 13 replaces the root. The earlier one stays in the list as a
    // separate node.
    EXPECT_EQ(list.root(), second);
    EXPECT_NE(first, second);
    EXPECT_EQ(list.createNode(8)->type, kNodeGraphics);
    auto* sprite = static_cast<SpriteNode*>(list.createNode(9));
    // A sprite's graphics part is found under the sprite's own id, so drawing commands can address
    // it like a graphics node. An id whose node has no graphics gives null.
    EXPECT_EQ(sprite->graphics().ownerId, sprite->id);
    EXPECT_EQ(list.findGraphics(sprite->id), &sprite->graphics());
    EXPECT_EQ(list.findGraphics(first->id), nullptr);
}

TEST(DisplayNodeTest, BoundsUnionChildrenAndFilterPadding) {
    DisplayList list;
    auto* parent = static_cast<ContainerNode*>(list.createNode(0));
    auto* a = static_cast<BitmapNode*>(list.createNode(1));
    auto* b = static_cast<BitmapNode*>(list.createNode(1));
    a->setWidth(10);
    a->setHeight(10);
    b->setWidth(4);
    b->setHeight(4);
    // b covers 20.5 to 24.5 across and -3 to 1 down, so the fraction, the negative origin and the
    // gap between the boxes all affect the union. Down it runs from -3 to 10, a height of 13.
    b->setX(20.5f);
    b->setY(-3);
    parent->addChildAt(a, 0);
    parent->addChildAt(b, 1);
    Rect bounds;
    parent->measureBounds(bounds);
    EXPECT_EQ(bounds.origin.x, 0);
    EXPECT_EQ(bounds.origin.y, -3);
    EXPECT_EQ(bounds.size.width, 25);  // 20 floored, ceil(24.5 - 20) = 5
    EXPECT_EQ(bounds.size.height, 13);
    FilterRecord* filter = list.createFilter();
    filter->setPadding(1, 2, 3, 4);
    // 999 names no filter and is passed over. The padding values go to top, bottom, left and right
    // in that order: x moves from 0 to -3, y from -3 to -4, the width grows by 3 + 4 and the
    // height by 1 + 2.
    parent->filterIds = {filter->id, 999};
    parent->measureBounds(bounds);
    EXPECT_EQ(bounds.origin.x, -3);
    EXPECT_EQ(bounds.origin.y, -4);
    EXPECT_EQ(bounds.size.width, 32);
    EXPECT_EQ(bounds.size.height, 16);
    // The id stays in filterIds, but it no longer resolves, so the padding disappears from the
    // next measurement.
    list.releaseFilterById(filter->id);
    parent->measureBounds(bounds);
    EXPECT_EQ(bounds.size.width, 25);
}

TEST(DisplayNodeTest, WorldMatrixAndItsInverse) {
    DisplayList list;
    auto* parent = static_cast<ContainerNode*>(list.createNode(0));
    DisplayNode* child = list.createNode(0);
    parent->addChildAt(child, 0);
    parent->setX(10);
    parent->setScaleX(2);
    child->setY(5);
    child->anchorOffsetX = 1;
    const Matrix2D& world = child->getWorldMatrix();
    EXPECT_FLOAT_EQ(world.a, 2);
    // The anchor is subtracted in the child's own space and then scaled by the parent: 10 + 2 * (0
    // - 1) = 8.
    EXPECT_FLOAT_EQ(world.tx, 10 - 2);
    EXPECT_FLOAT_EQ(world.ty, 5);
    float x = 0, y = 0;
    // The way back undoes the world matrix: (20 - 8) / 2 = 6 across and 9 - 5 = 4 down.
    child->globalToLocal(20, 9, x, y);
    EXPECT_FLOAT_EQ(x, 6);
    EXPECT_FLOAT_EQ(y, 4);
}

// A chain of containers, each one unit right of its parent, as deep as a script may make it
// and far deeper than a walk that recursed could go on a small stack: a box at the third level
// and one at the bottom.
class DeepChainTest : public ::testing::Test {
protected:
    static constexpr size_t kLevels = 20000;
    static constexpr size_t kSmallStack = 512 * 1024;

    // Builds the chain from the top down by keeping the last container made, so the setup itself
    // doesn't recurse. At i == 2 that container is the third level, two units right of the top.
    void SetUp() override {
        top = static_cast<ContainerNode*>(list.createNode(0));
        ContainerNode* last = top;
        for (size_t i = 1; i < kLevels; ++i) {
            auto* next = static_cast<ContainerNode*>(list.createNode(0));
            next->setX(1);
            ASSERT_TRUE(last->addChildAt(next, 0));
            last = next;
            if (i == 2) box(*last, 5);
        }
        bottom = last;
        box(*bottom, 7);
    }
    // The explicit size gives the bitmap bounds without any data attached. The container is still
    // empty at this point, so index 1 is clamped, and the next level added at 0 goes in front of
    // the box.
    void box(ContainerNode& parent, float side) {
        auto* node = static_cast<BitmapNode*>(list.createNode(1));
        node->setWidth(side);
        node->setHeight(side);
        parent.addChildAt(node, 1);
    }

    // The list owns the nodes, and top and bottom merely point into it.
    DisplayList list;
    ContainerNode* top = nullptr;
    ContainerNode* bottom = nullptr;
};

// Bounds reach down to the walk limit and stop there with a warning; the world matrix of the
// bottom node counts every level above it.
TEST_F(DeepChainTest, BoundsStopAtTheWalkLimitAndTheWorldMatrixCountsEveryLevel) {
    testing::LogCapture log;
    Rect bounds;
    Matrix2D world;
    float localX = 0, localY = 0;
    // The walks run on the small stack, where one call per level would overflow. The results are
    // written to locals outside and checked after the return.
    ASSERT_TRUE(testing::runOnSmallStack(kSmallStack, [&] {
        top->measureBounds(bounds);
        world = bottom->getWorldMatrix();
        bottom->globalToLocal(kLevels, 3, localX, localY);
    }));
    // The box two levels down, two units right; the bottom box lies past the limit.
    EXPECT_EQ(bounds.origin.x, 2);
    // The 5 is the width of the upper box. Had the walk reached the bottom box, the bounds would
    // stretch almost 20000 units to the right.
    EXPECT_EQ(bounds.size.width, 5);
    EXPECT_EQ(bounds.size.height, 5);
    // One warning for the whole measurement, not one per level that was cut off.
    EXPECT_EQ(log.count("deeper than"), 1) << ::testing::PrintToString(log.lines());
    // The top stands at 0 and each of the 19999 containers below it adds one unit, a sum that a
    // float holds exactly. The global x of 20000 therefore becomes 20000 - 19999 = 1 in the bottom
    // node.
    EXPECT_EQ(world.tx, static_cast<float>(kLevels - 1));
    EXPECT_EQ(localX, 1);
    EXPECT_EQ(localY, 3);
}

// A node near the bottom measured on its own sees its own subtree.
TEST_F(DeepChainTest, ASubtreeMeasuredFromBelowSeesWhatLiesWithinTheLimit) {
    Rect bounds;
    // The limit counts from the node being measured and not from the top of the chain, so the
    // bottom box, one level further down, is found at x = 1 with its width of 7.
    ASSERT_TRUE(testing::runOnSmallStack(kSmallStack, [&] { bottom->parentContainer()->measureBounds(bounds); }));
    EXPECT_EQ(bounds.origin.x, 1);
    EXPECT_EQ(bounds.size.width, 7);
}

}  // namespace
}  // namespace larch

namespace larch {
namespace {

TEST(DisplayListTest, DestroyingTheListGivesEverythingBack) {
    // The targets, the owners and the handle are declared outside the inner block because the list
    // still calls or changes them while it is being destroyed.
    std::vector<int32_t> targets;
    CountingOwner nodeOwner;
    CountingOwner filterOwner;
    BitmapDataRef data;
    {
        DisplayList list;
        list.setRenderTargetReleaser([&targets](int32_t id) { targets.push_back(id); });
        DisplayNode* node = list.createNode(1);
        node->owner = &nodeOwner;
        node->cacheTargetId = 12;
        list.createFilter()->owner = &filterOwner;
        data = list.createBitmapData();
        // Scheduled but never flushed: destroying the list must still release the node, and just
        // once, as the counts below show.
        list.scheduleNodeRelease(node->id);
    }
    EXPECT_EQ(targets, std::vector<int32_t>{12});
    EXPECT_EQ(nodeOwner.released, 1);
    EXPECT_EQ(filterOwner.released, 1);
    EXPECT_EQ(data->record, nullptr);
}

}  // namespace
}  // namespace larch

namespace larch {
namespace {

TEST(DisplayNodeTest, DepthFollowsAWholeSubtreeWhenItMoves) {
    DisplayList list;
    auto* root = static_cast<ContainerNode*>(list.createNode(13));
    auto* branch = static_cast<ContainerNode*>(list.createNode(0));
    auto* twig = static_cast<ContainerNode*>(list.createNode(0));
    DisplayNode* leaf = list.createNode(1);
    branch->addChildAt(twig, 0);
    twig->addChildAt(leaf, 0);
    // A detached subtree counts from its own top, so branch is 0, twig 1 and leaf 2.
    EXPECT_EQ(leaf->depth(), 2);
    // Attaching the branch to a root at depth 0 adds one to each level of the subtree, not just to
    // the node that was moved.
    root->addChildAt(branch, 0);
    EXPECT_EQ(branch->depth(), 1);
    EXPECT_EQ(twig->depth(), 2);
    EXPECT_EQ(leaf->depth(), 3);
    root->removeChild(branch);
    EXPECT_EQ(branch->depth(), 0);
    EXPECT_EQ(leaf->depth(), 2);
    root->addChildAt(branch, 0);
    // Releasing the branch frees that node alone. twig becomes the top of a detached subtree at
    // depth 0, and leaf follows it to 1.
    list.releaseNodeById(branch->id);
    EXPECT_EQ(twig->depth(), 0);
    EXPECT_EQ(leaf->depth(), 1);
}

}  // namespace
}  // namespace larch
