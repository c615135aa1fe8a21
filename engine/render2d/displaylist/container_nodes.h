// Nodes with children: the plain container, the sprite (a container drawing its own graphics under
// its children) and the container that caches the bounds of its bitmap and mesh children.
// Containers do not own their children.
#pragma once

#include "engine/render2d/displaylist/display_node.h"

#include <memory>
#include <vector>

namespace larch {

class GraphicsNode;

class ContainerNode : public DisplayNode {
public:
    explicit ContainerNode(DisplayList& list, int32_t nodeType = kNodeContainer);
    ~ContainerNode() override;

    void setSortChildren(bool sort) override;
    void measureChildBounds(Rect& rect, WalkDepth& depth) override;

    // Detaches the child from an earlier parent first; refuses this node and its ancestors
    // (they would make a cycle). Returns whether the child was inserted.
    bool addChildAt(DisplayNode* child, int32_t index);
    void removeChild(DisplayNode* child);
    // Positions outside the list, or a sort mode other than 0, leave the list alone.
    void swapChildren(int32_t i, int32_t j);
    void setSortMode(int32_t mode);
    void sortByZIndex();
    // Moves one child into y order (sort modes 1 and 2).
    void resortChildByY(DisplayNode* child);

    const std::vector<DisplayNode*>& children() const { return children_; }

private:
    void clearChildLinks();

    std::vector<DisplayNode*> children_;
};

class SpriteNode : public ContainerNode {
public:
    explicit SpriteNode(DisplayList& list);
    ~SpriteNode() override;

    void measureContentBounds(Rect& rect) override;

    // Owned, never registered as a child or in the id table; its owner id is the sprite's id.
    GraphicsNode& graphics() { return *graphics_; }

private:
    std::unique_ptr<GraphicsNode> graphics_;
};

class CachedBoundsContainerNode : public ContainerNode {
public:
    explicit CachedBoundsContainerNode(DisplayList& list);

    void measureContentBounds(Rect& rect) override;

    bool boundsDirty = true;
    Rect cachedBounds;
};

}  // namespace larch
