// The display-list traversal: the draw state carried down the tree and how each node type
// becomes quads and draw commands. Offscreen passes are in offscreen_passes.cpp.
#include "engine/core/logger.h"
#include "engine/render2d/displaylist/bitmap_nodes.h"
#include "engine/render2d/displaylist/container_nodes.h"
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/graphics_node.h"
#include "engine/render2d/displaylist/particle_node.h"
#include "engine/render2d/displaylist/text_field_node.h"
#include "engine/render2d/displaylist/text_layout.h"
#include "engine/render2d/renderer/opengl_renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace larch {
namespace {

// Tiles of a repeated bitmap beyond this are not drawn (a huge size over a tiny region).
constexpr int64_t kMaxRepeatTiles = 1 << 16;

}  // namespace

// The node's matrix is applied before the one already in the state. The root goes straight to
// renderDisplayNode, so its own position, alpha, tint, visibility and mask, which renderChild
// handles, play no part here.
void OpenGLRenderer::renderNode(DisplayNode& node, const Matrix2D& matrix) {
    // Only the screen state takes the view's size; another current state keeps the size it has.
    if (state == &screenState) {
        screenState.width = viewWidth_;
        screenState.height = viewHeight_;
    }
    const Matrix2D saved = state->matrix;
    state->matrix = concatMatrix(matrix, state->matrix);
    // Each tree starts with a full depth allowance and no cut noted.
    walk_ = DisplayNode::WalkDepth{};
    renderDisplayNode(node, 0, 0);
    state->matrix = saved;
    // A tree drawn the same way every frame is told about once; one cut elsewhere again.
    if (walk_.cut && noteCutTree(node.id, walk_.firstCutAt))
        LARCH_LOGW("display list: the tree under node %d is deeper than %d levels; what lies below is not drawn",
                   node.id, DisplayNode::kMaxWalkDepth);
}

// True when the cut should be logged. For root 7 cut at node 40, again at 40, then at 52, the
// answers are true, false, true.
bool OpenGLRenderer::noteCutTree(int32_t rootId, int32_t cutAt) {
    const auto told = toldCuts_.find(rootId);
    if (told != toldCuts_.end()) {
        if (told->second == cutAt) return false;
        told->second = cutAt;
        return true;
    }
    // Clearing the whole map bounds its memory; the price is that cuts already told may be logged
    // once more.
    if (toldCuts_.size() >= kMaxToldCuts) toldCuts_.clear();
    toldCuts_.emplace(rootId, cutAt);
    return true;
}

int OpenGLRenderer::renderDisplayNode(DisplayNode& node, float offsetX, float offsetY) {
    // Every nested draw comes through here (children, masks, cached and filtered pictures), so
    // the walk ends at its depth limit whatever way it went down.
    if (walk_.left <= 0) {
        walk_.cutAt(node.id);
        return 0;
    }
    // Given back after the draw, so the counter measures depth and not the number of nodes:
    // siblings each get the same allowance.
    --walk_.left;
    // Marking stops at a node already marked, so a node drawn as it is now is marked no more: the
    // next change below it reaches the cached pictures above again.
    if (!node.cacheAsBitmap) node.cacheDirty = false;
    const int count = node.cacheAsBitmap ? renderCachedNode(node, offsetX, offsetY) : renderNodeContent(node, offsetX, offsetY);
    ++walk_.left;
    return count;
}

int OpenGLRenderer::renderNodeContent(DisplayNode& node, float offsetX, float offsetY) {
    // The bitmap, text, graphics, particle and mesh calls below take no offset argument, so it is
    // left in these members; renderBitmap reads pendingOffsetY for its flip.
    pendingOffsetX = offsetX;
    pendingOffsetY = offsetY;
    switch (node.type) {
    case kNodeBitmap: return renderBitmap(static_cast<BitmapNode&>(node));
    case kNodeTextField: return renderTextField(static_cast<TextFieldNode&>(node));
    case kNodeGraphics: return renderGraphics(static_cast<GraphicsNode&>(node), node.id);
    case kNodeParticle: return renderParticles(static_cast<ParticleSystemNode&>(node));
    case kNodeBitmapBatch: return renderBitmapBatch(static_cast<BitmapBatchNode&>(node));
    case kNodeMesh: return renderMesh(static_cast<MeshNode&>(node));
    case kNodeSprite: {
        auto& sprite = static_cast<SpriteNode&>(node);
        // The sprite's own graphics come before its children, so they lie behind them. The order
        // also matters for the offset: drawing a child overwrites the pending one set above.
        const int drawn = renderGraphics(sprite.graphics(), sprite.id) > 0 ? 1 : 0;
        return drawn + renderChildren(sprite, offsetX, offsetY);
    }
    case kNodeContainer:
    case kNodeCachedBoundsContainer: return renderChildren(static_cast<ContainerNode&>(node), offsetX, offsetY);
    default: return 0;
    }
}

int OpenGLRenderer::renderChildren(ContainerNode& container, float offsetX, float offsetY) {
    int count = 0;
    // By index: nothing in the walk changes the list, but a stale size must not be trusted.
    for (size_t i = 0; i < container.children().size(); ++i) {
        DisplayNode* child = container.children()[i];
        if (child) count += renderChild(*child, offsetX, offsetY);
    }
    return count;
}

// Sets the child's alpha, tint and matrix on the shared state, picks one way to draw it, then puts
// the three back so that the next sibling starts from the parent's values.
int OpenGLRenderer::renderChild(DisplayNode& child, float offsetX, float offsetY) {
    const float savedAlpha = state->alpha;
    const uint32_t savedTint = state->tint;
    const Matrix2D savedMatrix = state->matrix;
    // Alpha multiplies down the tree: 0.5 inside 0.5 draws at 0.25. A tint instead replaces the
    // inherited one, and 0xFFFFFF means the child keeps its parent's.
    state->alpha = savedAlpha * child.alpha;
    if (child.tint != 0xFFFFFF) state->tint = child.tint;
    float childX = 0;
    float childY = 0;
    if (child.hasTransform) {
        Matrix2D local = child.getLocalMatrix();
        // The position goes into the matrix and only the anchor stays as an offset, so the anchor
        // point lands on local (0, 0) and rotation and scale turn around it.
        local.tx = child.x + offsetX;
        local.ty = child.y + offsetY;
        state->matrix = concatMatrix(local, state->matrix);
        childX = -child.anchorOffsetX;
        childY = -child.anchorOffsetY;
    } else {
        // Without a transform the matrix stays as it is and the position is passed on as an
        // offset: x = 10, offsetX = 5 and anchor 3 give 12.
        childX = child.x + offsetX - child.anchorOffsetX;
        childY = child.y + offsetY - child.anchorOffsetY;
    }
    int count = 0;
    // A node with a maskOwnerId is not drawn as an ordinary child. Skipping a child here skips its
    // whole subtree.
    if (child.visible && child.alpha > 0 && child.maskOwnerId == 0) {
        std::vector<const FilterRecord*> filters;
        for (int32_t id : child.filterIds) {
            // Ids that name no filter are dropped; if none is left, the child is drawn as if it
            // had no filters.
            if (const FilterRecord* filter = displayList_ ? displayList_->findFilter(id) : nullptr) filters.push_back(filter);
        }
        // A mask id that finds no node counts as no mask, so the child is still drawn.
        const bool hasMask = child.maskId != 0 && displayList_ && displayList_->findNode(child.maskId);
        const bool hasClip = child.maskRect.size.width > 0 || child.maskRect.size.height > 0 || child.scrollRect.size.width > 0 ||
                             child.scrollRect.size.height > 0;
        // The first match wins: filters, then blend mode or mask, then clipping, then a plain
        // draw. Only the last two reset the blend mode here; the first two calls get the child
        // with the mode still as it was.
        if (!filters.empty()) {
            count = renderFilteredNode(child, filters, childX, childY);
        } else if (child.blendMode != 0 || hasMask) {
            count = renderMaskedNode(child, childX, childY);
        } else if (hasClip) {
            setBlendMode(0);
            count = renderClippedNode(child, childX, childY);
        } else {
            setBlendMode(0);
            count = renderDisplayNode(child, childX, childY);
        }
    }
    state->alpha = savedAlpha;
    state->tint = savedTint;
    state->matrix = savedMatrix;
    return count;
}

void OpenGLRenderer::setBlendMode(int32_t mode) {
    // A command is written only on a change, so lastBlendMode must keep matching the last mode in
    // the command stream.
    if (lastBlendMode == mode) return;
    lastBlendMode = mode;
    commands.writeBlendMode(mode);
}

// The ten values are source x, y, width and height, target x, y, width and height, then texture
// width and height.
void OpenGLRenderer::drawBitmapQuad(int32_t bitmapDataId, int32_t sourceKind, bool rotated, const float (&v)[10]) {
    // Written as a negation so that NaN is refused along with zero and negative texture sizes.
    if (!(v[8] > 0) || !(v[9] > 0)) return;
    // The quad and its command go together: two triangles are pushed, and the command counts two.
    pushQuad(rotated, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    if (state->filter) {
        commands.writeDrawBitmapFiltered(bitmapDataId, 2, state->filter->id);
    } else {
        commands.writeDrawBitmap(bitmapDataId, sourceKind, 2);
    }
}

// Returns 1 whenever there is a picture record, even if the fill mode or a zero size led to no
// quad.
int OpenGLRenderer::renderBitmap(BitmapNode& bitmap) {
    if (!bitmap.bitmapData || !bitmap.bitmapData->record) return 0;
    const BitmapDataRecord& data = *bitmap.bitmapData->record;
    const TextureRegion& r = bitmap.region;
    const float width = bitmap.getWidth();
    const float height = bitmap.getHeight();
    const bool rotated = r.rotated != 0;
    const Matrix2D saved = state->matrix;
    // Render buffers are stored upside down. Each quad reads its rows from the texture's end, so a
    // tile or a clipped part shows the rows an image source would; a rotated region is flipped
    // around the node's area instead.
    const bool upsideDown = data.sourceKind == static_cast<int32_t>(BitmapSourceKind::kRenderBuffer);
    if (upsideDown && rotated) {
        // Mirrors y around the middle of the node's area: with offset 10 and height 40, y becomes
        // 60 - y, so 10 and 50 change places.
        state->matrix = concatMatrix(Matrix2D{1, 0, 0, -1, 0, 2 * pendingOffsetY + height}, state->matrix);
    }
    const auto draw = [&](const float (&values)[10]) {
        if (!upsideDown || rotated) return drawBitmapQuad(data.id, data.sourceKind, rotated, values);
        float flipped[10];
        std::copy_n(values, 10, flipped);
        // In a texture 100 high, a part at row 20 that is 30 high now starts at 80 with height
        // -30, so it is read from 80 down to 50.
        flipped[1] = values[9] - values[1];
        flipped[3] = -values[3];
        drawBitmapQuad(data.id, data.sourceKind, rotated, flipped);
    };
    if (bitmap.scale9Enabled) {
        if (bitmap.nineSliceDirty) bitmap.buildNineSlice();
        // Ten floats make one quad; a shorter remainder at the end is ignored.
        for (size_t i = 0; i + 10 <= bitmap.nineSliceQuads.size(); i += 10) {
            float values[10];
            std::copy_n(bitmap.nineSliceQuads.begin() + static_cast<ptrdiff_t>(i), 10, values);
            draw(values);
        }
    } else if (bitmap.fillMode == 2) {
        // This mode crops and does not scale, so source and target share one size. With node width
        // 50, region width 80, offset 10 and source width 60, w is min(50, 80) - 10 = 40.
        const float w = std::min(std::min(width, r.width) - r.offsetX, r.sourceWidth);
        const float h = std::min(std::min(height, r.height) - r.offsetY, r.sourceHeight);
        if (w > 0 && h > 0) draw({r.sourceX, r.sourceY, w, h, r.offsetX, r.offsetY, w, h, r.textureWidth, r.textureHeight});
    } else if (bitmap.fillMode == 1) {
        // The positive region size keeps the loops advancing. Above the tile limit the whole
        // repeat is left out, not just the excess: 1000 by 100 tiles make 100000, over 65536.
        if (r.width > 0 && r.height > 0 && width > 0 && height > 0 &&
            std::ceil(width / r.width) * std::ceil(height / r.height) <= static_cast<float>(kMaxRepeatTiles)) {
            for (float y = 0; y < height; y += r.height) {
                for (float x = 0; x < width; x += r.width) {
                    // The last tile in a row is cut at the node's edge: for width 100 and region
                    // width 40, the tile at x = 80 is at most 20 wide.
                    const float w = std::min({r.sourceWidth, width - x, r.width});
                    const float h = std::min({r.sourceHeight, height - y, r.height});
                    if (w <= 0 || h <= 0) continue;
                    draw({r.sourceX, r.sourceY, w, h, x + r.offsetX, y + r.offsetY, w, h, r.textureWidth, r.textureHeight});
                }
            }
        }
    } else if (r.width != 0 && r.height != 0) {
        // The region is stretched to the node, its offset included: a region 50 wide in a node 100
        // wide gives sx = 2, so offset 5 becomes 10 and source width 40 is drawn 80 wide.
        const float sx = width / r.width;
        const float sy = height / r.height;
        draw({r.sourceX, r.sourceY, r.sourceWidth, r.sourceHeight, r.offsetX * sx, r.offsetY * sy, r.sourceWidth * sx,
              r.sourceHeight * sy, r.textureWidth, r.textureHeight});
    }
    state->matrix = saved;
    return 1;
}

int OpenGLRenderer::renderBitmapBatch(BitmapBatchNode& batch) {
    if (!batch.bitmapData || !batch.bitmapData->record || batch.bitmapData->record->id == -1) return 0;
    const BitmapDataRecord& data = *batch.bitmapData->record;
    for (const BitmapBatchQuad& quad : batch.quads) {
        float values[10];
        // The target holds ten floats, so quad.values must not be longer.
        std::copy(quad.values.begin(), quad.values.end(), values);
        drawBitmapQuad(data.id, data.sourceKind, false, values);
    }
    // Counts the batch's quads, including those drawBitmapQuad skipped for their texture size.
    return static_cast<int>(batch.quads.size());
}

int OpenGLRenderer::renderMesh(MeshNode& mesh) {
    if (mesh.meshDirty) mesh.rebuildUvs();
    const bool upsideDown = mesh.bitmapData && mesh.bitmapData->record &&
                            mesh.bitmapData->record->sourceKind == static_cast<int32_t>(BitmapSourceKind::kRenderBuffer);
    for (const auto& record : mesh.drawRecords) {
        // A record whose geometry was not pushed gets no command, or the command would claim
        // triangles that belong to a later draw.
        if (!pushMesh(mesh.vertices, mesh.uvs, mesh.indices, record, upsideDown)) continue;
        // Each record draws the mesh's full index list: 12 indices make 4 triangles.
        const auto triangles = static_cast<int32_t>(mesh.indices.size() / 3);
        const auto bitmapId = static_cast<int32_t>(record[0]);
        if (state->filter) {
            commands.writeDrawBitmapFiltered(bitmapId, triangles, state->filter->id);
        } else {
            const int32_t sourceKind = mesh.bitmapData && mesh.bitmapData->record ? mesh.bitmapData->record->sourceKind : 0;
            commands.writeDrawBitmap(bitmapId, sourceKind, triangles);
        }
    }
    return static_cast<int>(mesh.drawRecords.size());
}

void OpenGLRenderer::layOutTextField(TextFieldNode& field) {
    if (field.needsLayout != 0 || field.textDirty != 0) prepareTextField(field, textMeasurer());
}

int OpenGLRenderer::renderTextField(TextFieldNode& field) {
    // Layout comes first because it settles the box, lines and decorations read below.
    layOutTextField(field);
    const Rect& box = field.textBox;
    const std::optional<TextTextureSize> size = textTextureSize(box);
    // An empty field still shows its background and border, as an empty input box does.
    if (!size || (field.lines.empty() && !field.decorations)) return 0;
    // The quad covers what the texture shows of the box.
    const float w = box.size.width;
    // A box taller than its texture can hold gets a shorter quad, so the text keeps its scale and
    // is not stretched over the full box.
    const float h = size->shownHeight;
    pushQuad(false, 0, 0, w, h, box.origin.x, box.origin.y, w, h, w, h);
    if (state->filter) {
        commands.writeDrawTextFiltered(field.id, state->filter->id);
    } else {
        commands.writeDrawText(field.id);
    }
    // The command carries only the field's id and runs later, so the texture may be drawn after it
    // is recorded. If no texture can be had, textDirty stays set and the next draw tries again.
    if (field.textDirty != 0) renderTextTexture(field.id);
    return 1;
}

// ownerId is the id written to the command: a sprite passes its own, since its graphics are drawn
// on its behalf.
int OpenGLRenderer::renderGraphics(GraphicsNode& graphics, int32_t ownerId) {
    const Rect& b = graphics.bounds;
    if (!(b.size.width > 0) || !(b.size.height > 0)) return 0;
    pushQuad(false, 0, 0, b.size.width, b.size.height, b.origin.x, b.origin.y, b.size.width, b.size.height, b.size.width, b.size.height);
    if (state->filter) {
        commands.writeDrawGraphicsFiltered(ownerId, state->filter->id);
    } else {
        commands.writeDrawGraphics(ownerId);
    }
    // Redraws only after a change; renderGraphicsTexture clears the flag at its end, so an early
    // return there leaves the work for the next draw.
    if (graphics.redraw != 0) renderGraphicsTexture(graphics);
    return 1;
}

}  // namespace larch
