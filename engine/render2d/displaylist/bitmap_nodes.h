// Leaf nodes that draw bitmap data: the bitmap (with nine-slice grid and fill mode), the bitmap
// batch (many quads of one bitmap data) and the textured triangle mesh.
#pragma once

#include "engine/render2d/displaylist/display_node.h"

#include <array>
#include <vector>

namespace larch {

// Explicit size, or the natural size when the explicit one is −1; 0 for −1 with no live content.
float naturalOrExplicitSize(const BitmapDataRef& data, float explicitSize, float naturalSize);

class BitmapNode : public DisplayNode {
public:
    explicit BitmapNode(DisplayList& list);

    void setWidth(float width) override;
    void setHeight(float height) override;
    float getWidth() const override;
    float getHeight() const override;
    void measureContentBounds(Rect& rect) override;
    // Rebuilds the stored quads of the nine-slice grid (10 floats each) and clears the flag.
    void buildNineSlice();

    BitmapDataRef bitmapData;
    TextureRegion region;
    Rect scale9Grid;
    bool scale9Enabled = false;
    std::vector<float> nineSliceQuads;
    bool nineSliceDirty = true;
    int32_t nineSliceQuadCount = 0;
    int32_t fillMode = 0;
};

struct BitmapBatchQuad {
    int32_t bitmapDataId = 0;
    // Source x, y, width, height, destination x, y, width, height, texture width, height.
    std::array<float, 10> values{};
};

class BitmapBatchNode : public DisplayNode {
public:
    explicit BitmapBatchNode(DisplayList& list);

    void measureContentBounds(Rect& rect) override;
    void addQuad(int32_t bitmapDataId, const std::array<float, 10>& values);

    BitmapDataRef bitmapData;
    std::vector<BitmapBatchQuad> quads;
};

class MeshNode : public DisplayNode {
public:
    explicit MeshNode(DisplayList& list);

    void setMatrix(const Matrix2D& m) override;
    void setWidth(float width) override;
    void setHeight(float height) override;
    float getWidth() const override;
    float getHeight() const override;
    void measureContentBounds(Rect& rect) override;
    // Tells a cached-bounds parent that its bounds must be measured again.
    void markParentBoundsDirty();
    // With bitmap data content: one draw record (bitmap data id, region source, destination
    // scaled to the node's size, texture size); marks the node dirty and clears meshDirty.
    void rebuildUvs();

    std::vector<float> vertices;
    std::vector<float> uvs;
    std::vector<float> indices;
    BitmapDataRef bitmapData;
    TextureRegion region;
    std::vector<std::array<float, 11>> drawRecords;
    bool meshDirty = true;
};

}  // namespace larch
