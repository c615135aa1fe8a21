// The common base of every display-list node: placement (x, y, scale, skew, rotation) composed
// into and decomposed from a 2D matrix, dirty marking, bounds, and the links to parent, mask and
// filters. Masks and filters are named by id and looked up at use; a missing id is none.
#pragma once

#include "engine/render2d/displaylist/display_objects.h"
#include "engine/render2d/displaylist/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace larch {

class DisplayList;
class ContainerNode;

enum NodeType : int32_t {
    kNodeBitmap = 1,
    kNodeTextField = 2,
    kNodeGraphics = 3,
    kNodeParticle = 4,
    kNodeBitmapBatch = 5,
    kNodeMesh = 6,
    kNodeContainer = 256,
    kNodeSprite = 257,
    kNodeCachedBoundsContainer = 258,
};

constexpr bool isContainerType(int32_t type) { return (type & 0x100) != 0; }

// 11 floats: where a picture lies in its texture and in its logical frame.
struct TextureRegion {
    float sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
    float offsetX = 0, offsetY = 0;
    float width = 0, height = 0;
    float textureWidth = 0, textureHeight = 0;
    float rotated = 0;
};

class DisplayNode {
public:
    // Walks of the tree (drawing, bounds) go this many levels below where they start and no
    // further: a script can build trees far deeper than a recursion through them could go.
    // What lies deeper is neither drawn nor measured, and a warning says so.
    static constexpr int kMaxWalkDepth = 256;

    DisplayNode(DisplayList& list, int32_t type);
    virtual ~DisplayNode();
    DisplayNode(const DisplayNode&) = delete;
    DisplayNode& operator=(const DisplayNode&) = delete;

    virtual void setMatrix(const Matrix2D& m);
    virtual void setWidth(float width);
    virtual void setHeight(float height);
    virtual float getWidth() const { return explicitWidth; }
    virtual float getHeight() const { return explicitHeight; }
    virtual void setZIndex(float value);
    virtual void setSortChildren(bool sort);
    // How far a walk of the tree may still go down, and whether it had to stop somewhere: the
    // first place it stopped, which tells one cut tree from another.
    struct WalkDepth {
        int left = kMaxWalkDepth;
        bool cut = false;
        int32_t firstCutAt = 0;
        void cutAt(int32_t nodeId) {
            if (!cut) firstCutAt = nodeId;
            cut = true;
        }
    };

    // The node's own picture in its local space.
    virtual void measureContentBounds(Rect& rect) { (void)rect; }
    // Extends rect by the children, each measured with what is left of the walk's depth.
    virtual void measureChildBounds(Rect& rect, WalkDepth& depth) {
        (void)rect;
        (void)depth;
    }

    void setX(float value);
    void setY(float value);
    void setRotation(float degrees);
    void setScaleX(float value);
    void setScaleY(float value);
    void setSkewX(float degrees);
    void setSkewY(float degrees);

    // Sets cacheDirty up the ancestors (and on this node when self), then up from the masked node.
    void markDirty(bool self);
    const Matrix2D& getLocalMatrix();
    const Matrix2D& getWorldMatrix();
    void globalToLocal(float x, float y, float& outX, float& outY);
    // The box of the node and its subtree down to kMaxWalkDepth levels below it (a warning when
    // the subtree goes deeper), filter padding included.
    void measureBounds(Rect& rect);
    // The same as a step of a walk that started above.
    void measureBounds(Rect& rect, WalkDepth& depth);
    void addFilterPadding(Rect& rect) const;

    DisplayList& list() const { return list_; }
    ContainerNode* parentContainer() const { return parent; }
    // The parent's depth plus one while attached, 0 when detached. Counted when asked, so that
    // moving or orphaning a subtree never walks it.
    int32_t depth() const;

    const int32_t type;
    int32_t id = 0;
    DisplayObjectOwner* owner = nullptr;
    bool visible = true;
    float explicitWidth = 0;
    float explicitHeight = 0;
    float x = 0;
    float y = 0;
    float rotation = 0;
    float scaleX = 1;
    float scaleY = 1;
    float skewX = 0;
    float skewY = 0;
    float skewXDegrees = 0;
    float skewYDegrees = 0;
    float anchorOffsetX = 0;
    float anchorOffsetY = 0;
    float alpha = 1;
    int32_t blendMode = 0;
    Rect maskRect;
    Rect scrollRect;
    int32_t maskId = 0;       // the node that masks this one
    int32_t maskOwnerId = 0;  // the node this one masks
    std::vector<int32_t> filterIds;
    ContainerNode* parent = nullptr;
    bool cacheAsBitmap = false;
    bool cacheDirty = false;
    int32_t cacheTargetId = 0;  // the renderer's render target of the cached picture, 0 = none
    bool matrixDirty = false;
    Matrix2D localMatrix;
    bool hasTransform = false;
    float zIndex = 0;
    bool sortChildren = false;
    uint32_t tint = 0xFFFFFF;
    Matrix2D worldMatrix;
    Matrix2D inverseWorldMatrix;
    Rect boundsCache;
    int32_t sortMode = 0;

protected:
    void composeMatrix();
    void updateHasTransform();

private:
    DisplayList& list_;
};

}  // namespace larch
