// Sizes and content bounds of bitmap, bitmap batch and mesh nodes.
#include "engine/render2d/displaylist/bitmap_nodes.h"

#include "engine/render2d/displaylist/container_nodes.h"

namespace larch {

// Works out how large bitmap, batch and mesh nodes are, and turns regions and grids into ready
// quads and draw records. An explicit size of -1 means none was given, so the bitmap and mesh
// getters fall back to the region, or to 0 when the data or its record is gone; any other explicit
// size is returned even then. The size setters only raise nineSliceDirty or meshDirty. The stored
// output stays stale until buildNineSlice or rebuildUvs runs, reads the current size and clears
// the flag.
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

void BitmapNode::buildNineSlice() {
    const TextureRegion& r = region;
    const float width = getWidth();
    const float height = getHeight();
    // The margins of the region that lie outside its source keep their size. With region width
    // 100, source width 90 and node width 200, the sliced area is 190 wide.
    const float innerWidth = width - (r.width - r.sourceWidth);
    const float innerHeight = height - (r.height - r.sourceHeight);
    // Moves the grid from region coordinates to source coordinates: grid x 30 with offsetX 5 gives
    // left 25.
    const float left = scale9Grid.origin.x - r.offsetX;
    const float top = scale9Grid.origin.y - r.offsetY;
    // A grid without height still needs one source row to stretch. If top is at or past the end of
    // the source, the split steps back by one: source height 40 and top 40 give rows of 39, 1 and
    // 0.
    const float topRow = scale9Grid.size.height == 0 && top >= r.sourceHeight ? top - 1 : top;
    const float middleRow = scale9Grid.size.height == 0 ? 1 : scale9Grid.size.height;
    const float bottomRow = r.sourceHeight - topRow - middleRow;
    const float leftColumn = scale9Grid.size.width == 0 && left >= r.sourceWidth ? left - 1 : left;
    const float middleColumn = scale9Grid.size.width == 0 ? 1 : scale9Grid.size.width;
    const float rightColumn = r.sourceWidth - leftColumn - middleColumn;
    nineSliceQuads.clear();
    auto add = [&](float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh) {
        nineSliceQuads.insert(nineSliceQuads.end(), {sx, sy, sw, sh, dx, dy, dw, dh, r.textureWidth, r.textureHeight});
    };
    // When the fixed rows or columns do not fit, as with 20 + 20 in a height of 30, the whole
    // source is stretched as one quad. An exact fit is still sliced, with a middle of size 0.
    if (topRow + bottomRow > innerHeight || leftColumn + rightColumn > innerWidth) {
        add(r.sourceX, r.sourceY, r.sourceWidth, r.sourceHeight, r.offsetX, r.offsetY, innerWidth, innerHeight);
    } else {
        const float rowSource[3] = {topRow, middleRow, bottomRow};
        const float rowSourceY[3] = {r.sourceY, r.sourceY + topRow, r.sourceY + topRow + middleRow};
        const float rowY[3] = {r.offsetY, r.offsetY + top, r.offsetY + innerHeight - bottomRow};
        // The outer rows keep their size and the middle takes the rest: top 10, bottom 10 and
        // inner height 100 leave 80. Columns work the same way.
        const float rowHeight[3] = {top, innerHeight - top - bottomRow, bottomRow};
        const float columnSource[3] = {leftColumn, middleColumn, rightColumn};
        const float columnSourceX[3] = {r.sourceX, r.sourceX + leftColumn, r.sourceX + leftColumn + middleColumn};
        const float columnX[3] = {r.offsetX, r.offsetX + left, r.offsetX + innerWidth - rightColumn};
        const float columnWidth[3] = {left, innerWidth - left - rightColumn, rightColumn};
        for (int row = 0; row < 3; ++row) {
            // Rows and columns without source pixels add nothing, so there may be fewer than nine
            // quads.
            if (rowSource[row] <= 0) continue;
            for (int column = 0; column < 3; ++column) {
                if (columnSource[column] <= 0) continue;
                add(columnSourceX[column], rowSourceY[row], columnSource[column], rowSource[row], columnX[column],
                    rowY[row], columnWidth[column], rowHeight[row]);
            }
        }
    }
    nineSliceQuadCount = static_cast<int32_t>(nineSliceQuads.size() / 10);
    nineSliceDirty = false;
}

BitmapBatchNode::BitmapBatchNode(DisplayList& list) : DisplayNode(list, kNodeBitmapBatch) {}

void BitmapBatchNode::measureContentBounds(Rect& rect) {
    if (quads.empty()) {
        rect = Rect{0, 0, explicitWidth, explicitHeight};
        return;
    }
    // The position comes from the destination of the quad added last, at indices 4 and 5, and not
    // from a union of the quads.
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

void MeshNode::rebuildUvs() {
    // Without live data the old records stay and meshDirty stays set, so a later call can still do
    // the work.
    if (!bitmapData || !bitmapData->record) return;
    const TextureRegion& r = region;
    const float width = getWidth();
    const float height = getHeight();
    // A region without size gives scale 0 instead of a division by zero. Region width 50 and node
    // width 100 give scale 2, which turns an offset of 3 into 6.
    const float scaleX = r.width != 0 ? width / r.width : 0;
    const float scaleY = r.height != 0 ? height / r.height : 0;
    drawRecords.clear();
    drawRecords.push_back({static_cast<float>(bitmapData->record->id), r.sourceX, r.sourceY, r.sourceWidth, r.sourceHeight,
                           r.offsetX * scaleX, r.offsetY * scaleY, r.sourceWidth * scaleX, r.sourceHeight * scaleY,
                           r.textureWidth, r.textureHeight});
    markDirty(false);
    meshDirty = false;
}

void MeshNode::markParentBoundsDirty() {
    // The type tag is what makes the cast valid; other parents keep no cached bounds.
    if (parent && parent->type == kNodeCachedBoundsContainer) static_cast<CachedBoundsContainerNode*>(parent)->boundsDirty = true;
}

void MeshNode::setMatrix(const Matrix2D& m) {
    DisplayNode::setMatrix(m);
    // The parent measured this mesh through its old matrix. The size setters need no such call,
    // because that measurement reads the vertices and not the width or height.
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
