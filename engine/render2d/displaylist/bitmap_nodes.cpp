// Sizes and content bounds of bitmap, bitmap batch and mesh nodes.
#include "engine/render2d/displaylist/bitmap_nodes.h"

#include "engine/render2d/displaylist/container_nodes.h"

namespace larch {

float naturalOrExplicitSize(const BitmapDataRef& data, float explicitSize, float naturalSize) {
    if (!data || !data->record) return explicitSize == -1 ? 0 : explicitSize;
    return explicitSize == -1 ? naturalSize : explicitSize;
}

BitmapNode::BitmapNode(DisplayList& list) : DisplayNode(list, kNodeBitmap) {
    explicitWidth = -1;
    explicitHeight = -1;
}

void BitmapNode::setWidth(float width) {
    DisplayNode::setWidth(width);
    nineSliceDirty = true;
}

void BitmapNode::setHeight(float height) {
    DisplayNode::setHeight(height);
    nineSliceDirty = true;
}

float BitmapNode::getWidth() const { return naturalOrExplicitSize(bitmapData, explicitWidth, region.width); }
float BitmapNode::getHeight() const { return naturalOrExplicitSize(bitmapData, explicitHeight, region.height); }

void BitmapNode::measureContentBounds(Rect& rect) { rect = Rect{0, 0, getWidth(), getHeight()}; }

BitmapBatchNode::BitmapBatchNode(DisplayList& list) : DisplayNode(list, kNodeBitmapBatch) {}

void BitmapBatchNode::measureContentBounds(Rect& rect) {
    if (quads.empty()) {
        rect = Rect{0, 0, explicitWidth, explicitHeight};
        return;
    }
    const BitmapBatchQuad& last = quads.back();
    rect = Rect{last.values[4], last.values[5], explicitWidth, explicitHeight};
}

void BitmapBatchNode::addQuad(int32_t bitmapDataId, const std::array<float, 10>& values) {
    quads.push_back(BitmapBatchQuad{bitmapDataId, values});
}

MeshNode::MeshNode(DisplayList& list) : DisplayNode(list, kNodeMesh) {
    explicitWidth = -1;
    explicitHeight = -1;
}

void MeshNode::markParentBoundsDirty() {
    if (parent && parent->type == kNodeCachedBoundsContainer) static_cast<CachedBoundsContainerNode*>(parent)->boundsDirty = true;
}

void MeshNode::setMatrix(const Matrix2D& m) {
    DisplayNode::setMatrix(m);
    markParentBoundsDirty();
}

void MeshNode::setWidth(float width) {
    DisplayNode::setWidth(width);
    meshDirty = true;
}

void MeshNode::setHeight(float height) {
    DisplayNode::setHeight(height);
    meshDirty = true;
}

float MeshNode::getWidth() const { return naturalOrExplicitSize(bitmapData, explicitWidth, region.sourceWidth); }
float MeshNode::getHeight() const { return naturalOrExplicitSize(bitmapData, explicitHeight, region.sourceHeight); }

void MeshNode::measureContentBounds(Rect& rect) { rect = Rect{0, 0, getWidth(), getHeight()}; }

}  // namespace larch
