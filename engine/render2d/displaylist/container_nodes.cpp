// Child lists with their sort modes, the union of child bounds, sprites and cached bounds.
#include "engine/render2d/displaylist/container_nodes.h"

#include "engine/render2d/displaylist/bitmap_nodes.h"
#include "engine/render2d/displaylist/graphics_node.h"

#include <algorithm>
#include <limits>

namespace larch {
namespace {

// Extends (minX, minY, maxX, maxY) by a box; boxes without area are skipped.
struct BoundsUnion {
    // Tells an empty union from a real one. Without it the zeros below would count as a point and
    // pull the origin into the bounds.
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;

    void add(const Rect& box) {
        if (box.size.width <= 0 || box.size.height <= 0) return;
        if (!any) {
            minX = box.origin.x;
            minY = box.origin.y;
            maxX = box.origin.x + box.size.width;
            maxY = box.origin.y + box.size.height;
            any = true;
            return;
        }
        minX = std::min(minX, box.origin.x);
        minY = std::min(minY, box.origin.y);
        maxX = std::max(maxX, box.origin.x + box.size.width);
        maxY = std::max(maxY, box.origin.y + box.size.height);
    }
    Rect rect() const { return Rect{minX, minY, maxX - minX, maxY - minY}; }
};

// Whether node is top or lies below it. Up from node and down through top's subtree by turns,
// so that the answer costs the shorter walk: a new node put under a deep one, or a deep chain put
// under a new node, is answered at once.
bool subtreeHolds(const DisplayNode& top, const DisplayNode& node) {
    if (&node == &top) return true;
    if (!isContainerType(top.type) || static_cast<const ContainerNode&>(top).children().empty()) return false;
    struct Below {
        // One entry for each level on the way down, with the index of the child to visit next;
        // this stack stands in for recursion.
        const ContainerNode* container;
        size_t next;
    };
    std::vector<Below> below{{static_cast<const ContainerNode*>(&top), 0}};
    // Each turn climbs one parent and visits one child. Running out of parents proves that top is
    // no ancestor, and running out of children proves that node is not below it, so whichever ends
    // first settles the answer. A node without a parent is answered in the first turn.
    for (const DisplayNode* up = node.parent;; up = up->parent) {
        if (!up) return false;
        if (up == &top) return true;
        while (!below.empty() && below.back().next >= below.back().container->children().size()) below.pop_back();
        if (below.empty()) return false;
        const DisplayNode* child = below.back().container->children()[below.back().next++];
        if (child == &node) return true;
        if (isContainerType(child->type) && !static_cast<const ContainerNode*>(child)->children().empty())
            below.push_back({static_cast<const ContainerNode*>(child), 0});
    }
}

}  // namespace

ContainerNode::ContainerNode(DisplayList& list, int32_t nodeType) : DisplayNode(list, nodeType) {}

ContainerNode::~ContainerNode() { clearChildLinks(); }

// The children outlive this container, so their parent pointers must be cleared or they would
// point at a destroyed node.
void ContainerNode::clearChildLinks() {
    std::vector<DisplayNode*> children = std::move(children_);
    children_.clear();
    for (DisplayNode* child : children) child->parent = nullptr;
}

// Turning sorting on sorts the present children once; turning it off keeps the order they have.
void ContainerNode::setSortChildren(bool sort) {
    sortChildren = sort;
    if (sort && !children_.empty()) sortByZIndex();
}

bool ContainerNode::addChildAt(DisplayNode* child, int32_t index) {
    // Checked before the child is detached, so a refused call leaves both trees as they were.
    if (!child || subtreeHolds(*child, *this)) return false;
    if (child->parent) child->parent->removeChild(child);
    // Counted after the child has left its old parent, which may be this container. Moving the
    // first of three children to index 3 finds two left and appends at 2. A negative index becomes
    // 0.
    const auto count = static_cast<int32_t>(children_.size());
    const int32_t position = std::clamp(index, 0, count);
    children_.insert(children_.begin() + position, child);
    child->parent = this;
    // In sort modes 1 and 2 the y order overrides the requested index; in the other modes the
    // child stays where it was inserted.
    resortChildByY(child);
    return true;
}

void ContainerNode::removeChild(DisplayNode* child) {
    const auto it = std::find(children_.begin(), children_.end(), child);
    // A node that is not in this list keeps its parent pointer, since it may belong to another
    // container.
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent = nullptr;
}

void ContainerNode::swapChildren(int32_t i, int32_t j) {
    if (sortMode != 0) return;
    const auto count = static_cast<int32_t>(children_.size());
    if (i < 0 || j < 0 || i >= count || j >= count) return;
    std::swap(children_[static_cast<size_t>(i)], children_[static_cast<size_t>(j)]);
}

// std::sort is not stable, so children with equal zIndex may change places among themselves.
void ContainerNode::sortByZIndex() {
    std::sort(children_.begin(), children_.end(),
              [](const DisplayNode* l, const DisplayNode* r) { return l->zIndex < r->zIndex; });
}

void ContainerNode::setSortMode(int32_t mode) {
    // The mode is stored even when no case handles it. Mode 0 keeps the current order and opens
    // swapChildren again.
    sortMode = mode;
    switch (mode) {
    case 1:
        std::sort(children_.begin(), children_.end(), [](const DisplayNode* l, const DisplayNode* r) { return l->y < r->y; });
        break;
    case 2:
        std::sort(children_.begin(), children_.end(), [](const DisplayNode* l, const DisplayNode* r) { return l->y > r->y; });
        break;
    case 3:
        sortByZIndex();
        break;
    default:
        break;
    }
}

// Relies on the other children being in order already, so only this one has to move. With y values
// 10, 20, 30 in mode 1, changing the 30 to 15 takes one swap and gives 10, 15, 20.
void ContainerNode::resortChildByY(DisplayNode* child) {
    if (sortMode != 1 && sortMode != 2) return;
    const auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Whether a must come after b in the current mode.
    const bool ascending = sortMode == 1;
    // True when a belongs in front of b. Equal y gives false, so ties are never swapped.
    const auto outOfOrder = [ascending](const DisplayNode* a, const DisplayNode* b) {
        return ascending ? a->y < b->y : a->y > b->y;
    };
    auto position = static_cast<size_t>(it - children_.begin());
    if (position > 0 && outOfOrder(children_[position], children_[position - 1])) {
        while (position > 0 && outOfOrder(children_[position], children_[position - 1])) {
            std::swap(children_[position], children_[position - 1]);
            --position;
        }
        return;
    }
    while (position + 1 < children_.size() && outOfOrder(children_[position + 1], children_[position])) {
        std::swap(children_[position], children_[position + 1]);
        ++position;
    }
}

void ContainerNode::measureChildBounds(Rect& rect, WalkDepth& depth) {
    if (children_.empty()) return;
    // The depth allowance is used up: the node's id is reported and rect stays without the
    // children.
    if (depth.left <= 0) {
        depth.cutAt(id);
        return;
    }
    --depth.left;
    BoundsUnion all;
    // The incoming rect takes part in the union, so bounds measured earlier are extended and not
    // replaced.
    all.add(rect);
    for (DisplayNode* child : children_) {
        Rect bounds;
        child->measureBounds(bounds, depth);
        // The anchor shifts the box in the child's own space, before its matrix. An offset of 10
        // under a scale of 2 therefore moves the result by 20.
        bounds.origin.x -= child->anchorOffsetX;
        bounds.origin.y -= child->anchorOffsetY;
        all.add(transformBounds(bounds, child->getLocalMatrix()));
    }
    // Given back so that the next sibling subtree starts with the same allowance.
    ++depth.left;
    if (all.any) rect = all.rect();
}

SpriteNode::SpriteNode(DisplayList& list)
    : ContainerNode(list, kNodeSprite), graphics_(std::make_unique<GraphicsNode>(list, 0)) {}

// Defined here because destroying the unique_ptr needs the complete GraphicsNode, which the header
// only declares.
SpriteNode::~SpriteNode() = default;

void SpriteNode::measureContentBounds(Rect& rect) { graphics_->measureContentBounds(rect); }

CachedBoundsContainerNode::CachedBoundsContainerNode(DisplayList& list) : ContainerNode(list, kNodeCachedBoundsContainer) {}

void CachedBoundsContainerNode::measureContentBounds(Rect& rect) {
    if (boundsDirty) {
        // Measures again only when flagged. Whatever changes a child's part in the bounds has to
        // raise boundsDirty, or the old rectangle is returned.
        boundsDirty = false;
        BoundsUnion all;
        for (DisplayNode* child : children()) {
            Rect box;
            if (child->type == kNodeBitmap) {
                auto* bitmap = static_cast<BitmapNode*>(child);
                if (!bitmap->bitmapData || !bitmap->bitmapData->record) continue;
                // Uses the region's size, not an explicit size set on the bitmap.
                box = Rect{0, 0, bitmap->region.width, bitmap->region.height};
            } else if (child->type == kNodeMesh) {
                auto* mesh = static_cast<MeshNode*>(child);
                if (!mesh->bitmapData || mesh->vertices.size() < 2) continue;
                // Start values for a minimum and maximum search; they work for coordinates within
                // ±999999.
                float minX = 999999, minY = 999999, maxX = -999999, maxY = -999999;
                // Vertices are x, y pairs, and an odd last value is ignored: five floats give two
                // points.
                for (size_t i = 0; i + 1 < mesh->vertices.size(); i += 2) {
                    minX = std::min(minX, mesh->vertices[i]);
                    maxX = std::max(maxX, mesh->vertices[i]);
                    minY = std::min(minY, mesh->vertices[i + 1]);
                    maxY = std::max(maxY, mesh->vertices[i + 1]);
                }
                box = Rect{minX, minY, maxX - minX, maxY - minY};
            } else {
                continue;
            }
            all.add(transformBounds(box, child->getLocalMatrix()));
        }
        cachedBounds = all.any ? all.rect() : Rect{};
    }
    rect = cachedBounds;
}

}  // namespace larch
