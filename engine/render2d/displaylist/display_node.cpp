// Node placement: composing and decomposing the local matrix, the world matrix, dirty marking and
// bounds with filter padding.
#include "engine/render2d/displaylist/display_node.h"

#include "engine/render2d/displaylist/container_nodes.h"
#include "engine/core/logger.h"
#include "engine/render2d/displaylist/display_list.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace larch {
namespace {

// Turns a node's placement fields into matrices and boxes, and tells cached pictures above it when
// they have gone stale. Setters store a value and raise matrixDirty when the linear part changes;
// getLocalMatrix then recomposes on demand, while setMatrix goes the other way and derives the
// fields from a matrix. World matrices are rebuilt from the top ancestor on each request, so they
// need no invalidation. Bounds are gathered from content, then children, then filter padding.
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegreesToRadians = 0.017453292f;

}  // namespace

DisplayNode::DisplayNode(DisplayList& list, int32_t nodeType) : type(nodeType), list_(list) {}

DisplayNode::~DisplayNode() = default;

void DisplayNode::updateHasTransform() {
    // Position is left out on purpose: a node that is only moved has no transform in this sense.
    hasTransform = scaleX != 1 || scaleY != 1 || skewX != 0 || skewY != 0;
}

void DisplayNode::composeMatrix() {
    // Without skew the scales go in directly, which keeps the matrix exact and spares the
    // trigonometry. A skew of exactly one full turn counts as none.
    if ((skewX != 0 && skewX != kTwoPi) || (skewY != 0 && skewY != kTwoPi)) {
        localMatrix.a = std::cos(skewY) * scaleX;
        localMatrix.b = std::sin(skewY) * scaleX;
        localMatrix.c = -std::sin(skewX) * scaleY;
        localMatrix.d = std::cos(skewX) * scaleY;
    } else {
        localMatrix.a = scaleX;
        localMatrix.b = 0;
        localMatrix.c = 0;
        localMatrix.d = scaleY;
    }
}

const Matrix2D& DisplayNode::getLocalMatrix() {
    if (matrixDirty) {
        composeMatrix();
        matrixDirty = false;
    }
    // The translation is copied on every call, so setX and setY need not raise matrixDirty;
    // composeMatrix writes only a, b, c and d.
    localMatrix.tx = x;
    localMatrix.ty = y;
    return localMatrix;
}

void DisplayNode::setMatrix(const Matrix2D& m) {
    localMatrix = m;
    x = m.tx;
    y = m.ty;
    // The matrix is kept as given, not recomposed from the fields below, until a later setter
    // raises the flag.
    matrixDirty = false;
    hasTransform = !m.isIdentityLinear();
    const float determinant = m.a * m.d - m.b * m.c;
    // With no shear term the scale is read straight from the diagonal, sign included; otherwise it
    // is the length of the axis vector.
    scaleX = m.b == 0 ? m.a : std::sqrt(m.a * m.a + m.b * m.b);
    if (m.b != 0 && determinant < 0) scaleX = -scaleX;
    scaleY = m.c == 0 ? m.d : std::sqrt(m.c * m.c + m.d * m.d);
    if (m.c != 0 && determinant < 0) scaleY = -scaleY;
    const float halfPi = static_cast<float>(M_PI / 2);
    // A quarter turn (a 0, b 1, c -1, d 0) gives atan2(0, -1) - pi/2 = pi/2 here and atan2(1, 0) =
    // pi/2 for skewY, so both skews and the rotation come out as 90 degrees with scales of 1.
    skewX = m.d >= 0 ? std::atan2(m.d, m.c) - halfPi : std::atan2(m.d, m.c) + halfPi;
    skewY = std::atan2(m.b, m.a);
    // A mirrored axis already has its sign in scaleX: for a = -2, b = 0 the angle pi is taken back
    // to 0, so the flip is not counted twice.
    if (m.a < 0) skewY -= static_cast<float>(M_PI);
    skewXDegrees = normaliseDegrees(skewX * 180.0f / static_cast<float>(M_PI));
    skewYDegrees = normaliseDegrees(skewY * 180.0f / static_cast<float>(M_PI));
    rotation = skewYDegrees;
}

void DisplayNode::setWidth(float width) {
    explicitWidth = width;
    markDirty(true);
}

void DisplayNode::setHeight(float height) {
    explicitHeight = height;
    markDirty(true);
}

void DisplayNode::setZIndex(float value) {
    zIndex = value;
    // Order changes only while the parent sorts its children; otherwise the value is just stored.
    if (parent && !parent->children().empty() && parent->sortChildren) parent->sortByZIndex();
}

void DisplayNode::setSortChildren(bool sort) { sortChildren = sort; }

void DisplayNode::setX(float value) {
    x = value;
    markDirty(false);
}

void DisplayNode::setY(float value) {
    y = value;
    // The new y is stored before this call, so the parent re-sorts with the current value in
    // place.
    if (parent && (parent->sortMode == 1 || parent->sortMode == 2)) parent->resortChildByY(this);
    markDirty(false);
}

void DisplayNode::setRotation(float degrees) {
    if (degrees == rotation) return;
    // Rotation is added to both skews, which keeps the difference between them: going from 30 to
    // 90 adds about 1.047 radians to each.
    const float delta = (degrees - rotation) * kDegreesToRadians;
    skewX += delta;
    skewY += delta;
    rotation = degrees;
    matrixDirty = true;
    updateHasTransform();
    markDirty(false);
}

void DisplayNode::setScaleX(float value) {
    scaleX = value;
    matrixDirty = true;
    updateHasTransform();
    markDirty(false);
}

void DisplayNode::setScaleY(float value) {
    scaleY = value;
    matrixDirty = true;
    updateHasTransform();
    markDirty(false);
}

void DisplayNode::setSkewX(float degrees) {
    if (degrees == skewXDegrees) return;
    skewXDegrees = degrees;
    // The degrees are stored as given but the radians are wrapped: 270 is kept as 270 and becomes
    // -90, about -1.571 radians. The early return therefore compares unwrapped values.
    skewX = normaliseDegrees(degrees) * kDegreesToRadians;
    matrixDirty = true;
    updateHasTransform();
    markDirty(false);
}

void DisplayNode::setSkewY(float degrees) {
    if (degrees == skewYDegrees) return;
    skewYDegrees = degrees;
    skewY = normaliseDegrees(degrees) * kDegreesToRadians;
    matrixDirty = true;
    updateHasTransform();
    markDirty(false);
}

void DisplayNode::markDirty(bool self) {
    if (self) cacheDirty = true;
    // The climb stops at the first ancestor already marked, relying on everything above it being
    // marked too. Clearing the flag on a node while a descendant container keeps it would stop
    // later changes from reaching that node.
    for (DisplayNode* node = parent; node && !node->cacheDirty; node = node->parent) node->cacheDirty = true;
    // This walk starts at the masked node itself, not its parent, because that node's own cached
    // picture depends on the mask.
    for (DisplayNode* node = list_.findNode(maskOwnerId); node && !node->cacheDirty; node = node->parent) {
        node->cacheDirty = true;
    }
}

const Matrix2D& DisplayNode::getWorldMatrix() {
    // From the top ancestor down, each on its parent's, without recursion: the chain of
    // parents is as long as a script makes it.
    std::vector<DisplayNode*> chain;
    for (DisplayNode* node = this; node; node = node->parent) chain.push_back(node);
    const Matrix2D* above = nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        DisplayNode& node = **it;
        Matrix2D world = node.getLocalMatrix();
        // Local first, then the parent: concatMatrix applies its left argument first.
        if (above) world = concatMatrix(world, *above);
        float shiftX = 0;
        float shiftY = 0;
        // One positive dimension is enough for the scroll origin to count.
        if (node.scrollRect.size.width > 0 || node.scrollRect.size.height > 0) {
            shiftX = -node.scrollRect.origin.x - node.anchorOffsetX;
            shiftY = -node.scrollRect.origin.y - node.anchorOffsetY;
        } else {
            shiftX = -node.anchorOffsetX;
            shiftY = -node.anchorOffsetY;
        }
        // The shift goes on the left, so it acts in the node's own space and is scaled with it:
        // anchor 10, scale 2 and x 100 give tx = -10 * 2 + 100 = 80.
        if (shiftX != 0 || shiftY != 0) world = concatMatrix(Matrix2D{1, 0, 0, 1, shiftX, shiftY}, world);
        node.worldMatrix = world;
        // This points at the member, not at the loop's local copy, which is gone by the next
        // round.
        above = &node.worldMatrix;
    }
    return worldMatrix;
}

int32_t DisplayNode::depth() const {
    int32_t levels = 0;
    for (const DisplayNode* node = parent; node; node = node->parent) ++levels;
    return levels;
}

void DisplayNode::globalToLocal(float px, float py, float& outX, float& outY) {
    inverseWorldMatrix = invertMatrix(getWorldMatrix());
    const Matrix2D& m = inverseWorldMatrix;
    outX = m.a * px + m.c * py + m.tx;
    outY = m.b * px + m.d * py + m.ty;
}

void DisplayNode::measureBounds(Rect& rect) {
    // One budget serves the whole walk, so a cut anywhere below is reported once, here.
    WalkDepth depth;
    measureBounds(rect, depth);
    if (depth.cut)
        LARCH_LOGW("display list: node %d is deeper than %d levels; what lies below is not measured", id,
                   kMaxWalkDepth);
}

void DisplayNode::measureBounds(Rect& rect, WalkDepth& depth) {
    rect = Rect{};
    measureContentBounds(rect);
    measureChildBounds(rect, depth);
    // Padding comes last so that it surrounds the children as well; boundsCache holds the padded
    // box.
    addFilterPadding(rect);
    boundsCache = rect;
}

void DisplayNode::addFilterPadding(Rect& rect) const {
    float left = 0, right = 0, top = 0, bottom = 0;
    for (int32_t filterId : filterIds) {
        const FilterRecord* filter = list_.findFilter(filterId);
        if (!filter) continue;
        left += filter->paddingLeft;
        right += filter->paddingRight;
        top += filter->paddingTop;
        bottom += filter->paddingBottom;
    }
    // The sums are clamped, not the single filters, so a negative padding can offset another
    // filter's: 5 and -8 end as 0.
    left = std::max(left, 0.0f);
    right = std::max(right, 0.0f);
    top = std::max(top, 0.0f);
    bottom = std::max(bottom, 0.0f);
    rect.origin.x -= left;
    rect.origin.y -= top;
    // Left 4 and right 6 turn x 0, width 100 into x -4, width 110.
    rect.size.width += left + right;
    rect.size.height += top + bottom;
}

}  // namespace larch
