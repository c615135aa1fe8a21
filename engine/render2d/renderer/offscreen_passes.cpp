// The traversal's offscreen passes and clipping: cache-as-bitmap, multi-pass filters, masks and
// blend modes on containers through render targets, scroll and mask rectangles as scissor boxes
// or stencil rectangles.
#include "engine/render2d/displaylist/container_nodes.h"
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/renderer/opengl_renderer.h"

#include <algorithm>
#include <cmath>

namespace larch {
namespace {

// 1 << 22 is 4194304. A box cut on both sides is 8388608 wide, and a float still holds whole
// numbers of that size exactly, so the rounding and the width below lose nothing.
constexpr float kFarScissor = 1 << 22;

// Both sides must be above zero. NaN compares false, so a NaN side counts as no size.
bool positive(const Rect& r) { return r.size.width > 0 && r.size.height > 0; }

// The scroll rect when it has a size, else the mask rect.
Rect clipRectOf(const DisplayNode& node, bool& isScroll) {
    // The scroll rect wins when both are set. The mask rect is handed back even when it is empty,
    // so callers test the size themselves.
    isScroll = positive(node.scrollRect);
    return isScroll ? node.scrollRect : node.maskRect;
}

// Rounds up so that a partly covered last pixel keeps its room: 10.2 gives 11. Zero, negative and
// NaN sides give 1, while infinity stays infinite and is turned down by fitsTexture.
float targetSide(float side) { return side > 0 ? std::ceil(side) : 1; }

// NaN and infinite sizes never fit.
bool fitsTexture(float width, float height, int32_t limit) {
    return width <= static_cast<float>(limit) && height <= static_cast<float>(limit);
}

}  // namespace

// Takes a target from the free list or makes one, and returns 0 when neither works. The caller
// owns the id until it passes it to giveBackTarget.
int32_t OpenGLRenderer::acquireTarget(float width, float height) {
    int32_t id = 0;
    // A listed id may have been released since it was given back, so ids that targets_ no longer
    // knows are dropped until a live one turns up.
    while (!freeTargets_.empty() && id == 0) {
        id = freeTargets_.back();
        freeTargets_.pop_back();
        if (!targets_.find(id)) id = 0;
    }
    if (id == 0) {
        RenderBufferRecord* made = createRenderTarget();
        if (!made) return 0;
        id = made->id;
    }
    // The resize goes into the command stream, so one pooled target can serve several sizes in a
    // frame, each taking effect in stream order.
    commands.writeResizeTarget(id, width, height);
    return id;
}

// The id can be reused as soon as the draws that read it are recorded, because later commands run
// after them. An id of 0 from a failed acquire is ignored.
void OpenGLRenderer::giveBackTarget(int32_t id) {
    if (id != 0) freeTargets_.push_back(id);
}

// Makes the caller's fresh state the current one. It must therefore outlive the pass, and the
// returned pointer must go to endOffscreen. Passes nest, each one holding the state it replaced.
DrawState* OpenGLRenderer::beginOffscreen(int32_t targetId, DrawState& fresh, float width, float height) {
    DrawState* previous = state;
    // The clip belongs to the target being left. It is switched off only in the stream; the
    // previous state keeps its flags, from which endOffscreen turns it on again.
    if (previous->clipping) commands.writeScissorOff();
    if (previous->stencilDepth > 0) commands.writeStencilOff();
    fresh = DrawState{};
    fresh.width = width;
    fresh.height = height;
    // Drawn upright into the texture, so that its quad shows it with v = 0 at the top.
    fresh.matrix = Matrix2D{1, 0, 0, -1, 0, height};
    // A pass nested inside this one binds this id again when it ends.
    fresh.targetId = targetId;
    state = &fresh;
    commands.writeBindTarget(targetId, width, height);
    commands.writeClear();
    return previous;
}

void OpenGLRenderer::endOffscreen(DrawState* previous) {
    // The old state comes back first, since the target, size and clip sent below are all read from
    // it.
    state = previous;
    commands.writeBindTarget(previous->targetId, previous->width, previous->height);
    if (previous->stencilDepth > 0) commands.writeStencilOn();
    // beginOffscreen switched the scissor off, so the stored box has to be sent again in full.
    if (previous->clipping && previous->hasScissor) {
        const Rect& s = previous->scissor;
        commands.writeScissor(s.origin.x, s.origin.y, s.size.width, s.size.height);
    }
}

// Records one quad that shows the whole target unscaled at x, y, then the command that draws it.
// Callers set pendingOffsetX and pendingOffsetY anew before each call.
void OpenGLRenderer::drawTargetQuad(int32_t targetId, float x, float y, float width, float height,
                                    const FilterRecord* filter) {
    pushQuad(false, 0, 0, width, height, x, y, width, height, width, height);
    if (filter) {
        commands.writeDrawTargetFiltered(targetId, filter->id);
    } else {
        commands.writeDrawTarget(targetId);
    }
}

// Draws the content into the node's own target when it is dirty or the target is gone, then shows
// that target as one quad. Wherever no target can be had, the content is drawn directly instead.
int OpenGLRenderer::renderCachedNode(DisplayNode& node, float offsetX, float offsetY) {
    Rect bounds;
    node.measureBounds(bounds, walk_);
    const float width = targetSide(bounds.size.width);
    const float height = targetSide(bounds.size.height);
    if (!fitsTexture(width, height, maxTextureSize_)) {
        // Too big for a texture: drawn as if not cached.
        return renderNodeContent(node, offsetX, offsetY);
    }
    // The 1 is the quad that shows the bitmap. Content that counts 3 gives 4 in the frame that
    // redraws it and 1 in later frames.
    int count = 1;
    RenderBufferRecord* target = findRenderTarget(node.cacheTargetId);
    if (node.cacheDirty || !target) {
        if (!target) {
            target = createRenderTarget();
            if (!target) return renderNodeContent(node, offsetX, offsetY);
            // This target stays with the node between frames and does not go to the free list.
            node.cacheTargetId = target->id;
        }
        // A bitmap the engine's texture budget cannot hold is not made: the node draws uncached.
        if (!target->reserve(static_cast<int32_t>(width), static_cast<int32_t>(height)))
            return renderNodeContent(node, offsetX, offsetY);
        commands.writeResizeTarget(target->id, width, height);
        DrawState fresh;
        DrawState* previous = beginOffscreen(target->id, fresh, width, height);
        // The content starts in the target with mode 0. The mode in force before is put back
        // afterwards, so that the quad below is blended with it.
        const int32_t blend = lastBlendMode;
        setBlendMode(0);
        // The negated origin moves the top left of the bounds to the target's 0, 0: bounds
        // starting at -5, 10 are drawn with the offset 5, -10.
        count += renderNodeContent(node, -bounds.origin.x, -bounds.origin.y);
        setBlendMode(blend);
        endOffscreen(previous);
    }
    pendingOffsetX = offsetX;
    pendingOffsetY = offsetY;
    // endOffscreen has brought the outer state back, so its filter acts as the bitmap is shown and
    // is not drawn into the cache.
    drawTargetQuad(node.cacheTargetId, bounds.origin.x, bounds.origin.y, width, height, state->filter);
    node.cacheDirty = false;
    return count;
}

// Chooses the way to clip: a mask node comes before the rectangles, and a maskId whose node is no
// longer in the list counts as no mask.
int OpenGLRenderer::renderWithClip(DisplayNode& node, float offsetX, float offsetY) {
    if (node.maskId != 0 && displayList_ && displayList_->findNode(node.maskId)) {
        return renderMaskedNode(node, offsetX, offsetY);
    }
    // One side above zero is enough to count as clipped. A lone mask rect of 100 x 0 therefore
    // reaches renderClippedNode, which draws nothing, rather than showing the node whole.
    const bool clipped = node.maskRect.size.width > 0 || node.maskRect.size.height > 0 || node.scrollRect.size.width > 0 ||
                         node.scrollRect.size.height > 0;
    return clipped ? renderClippedNode(node, offsetX, offsetY) : renderDisplayNode(node, offsetX, offsetY);
}

// Applies the filters in order; the span must not be empty. One simple filter on a leaf runs
// during the node's own draw, and the rest goes through targets.
int OpenGLRenderer::renderFilteredNode(DisplayNode& node, std::span<const FilterRecord* const> filters, float offsetX,
                                       float offsetY) {
    const bool hasMask = node.maskId != 0 && displayList_ && displayList_->findNode(node.maskId);
    const FilterRecord& first = *filters.front();
    // A container is left out because its children would each be filtered alone where they
    // overlap, instead of as one picture.
    const bool singlePass = !hasMask && node.type != kNodeContainer && node.type != kNodeCachedBoundsContainer && filters.size() == 1 &&
                            (first.kind == static_cast<int32_t>(FilterKind::kColorTransform) ||
                             (first.kind == static_cast<int32_t>(FilterKind::kCustom) && !first.hasPadding));
    if (singlePass) {
        setBlendMode(node.blendMode);
        const FilterRecord* saved = state->filter;
        state->filter = &first;
        const int count = renderWithClip(node, offsetX, offsetY);
        state->filter = saved;
        return count;
    }
    Rect bounds;
    node.measureBounds(bounds, walk_);
    // Written as a negated test so that NaN sizes leave here too.
    if (!(bounds.size.width > 0) || !(bounds.size.height > 0)) return 0;
    const float width = targetSide(bounds.size.width);
    const float height = targetSide(bounds.size.height);
    if (!fitsTexture(width, height, maxTextureSize_)) return 0;
    int32_t source = acquireTarget(width, height);
    if (source == 0) return 0;
    const int32_t blend = lastBlendMode;
    DrawState fresh;
    DrawState* previous = beginOffscreen(source, fresh, width, height);
    setBlendMode(0);
    int count = renderWithClip(node, -bounds.origin.x, -bounds.origin.y);
    if (count > 0) {
        // Runs all filters but the last, which acts in the final draw below. With three filters,
        // two passes run here. From the second pass on, the target given back last is taken again,
        // so two targets take turns.
        for (size_t i = 0; i + 1 < filters.size(); ++i) {
            const int32_t next = acquireTarget(width, height);
            if (next == 0) break;
            DrawState pass;
            DrawState* back = beginOffscreen(next, pass, width, height);
            pendingOffsetX = 0;
            pendingOffsetY = 0;
            drawTargetQuad(source, 0, 0, width, height, filters[i]);
            endOffscreen(back);
            // Only now, with the draw that reads it recorded, may the old source be reused.
            giveBackTarget(source);
            source = next;
            ++count;
        }
    }
    endOffscreen(previous);
    if (count > 0) {
        // The node's blend mode is applied once, to the finished picture, against what lies behind
        // it.
        setBlendMode(node.blendMode);
        pendingOffsetX = offsetX;
        pendingOffsetY = offsetY;
        drawTargetQuad(source, bounds.origin.x, bounds.origin.y, width, height, filters.back());
    } else {
        setBlendMode(blend);
    }
    giveBackTarget(source);
    return count;
}

// Draws a leaf without a mask directly, under a stencil rectangle if it has one. A masked node or
// a container with children is first flattened into a target, so that mask, clip and blend mode
// act on it as one picture.
int OpenGLRenderer::renderMaskedNode(DisplayNode& node, float offsetX, float offsetY) {
    bool isScroll = false;
    const Rect clip = clipRectOf(node, isScroll);
    DisplayNode* mask = node.maskId != 0 && displayList_ ? displayList_->findNode(node.maskId) : nullptr;
    Matrix2D maskWorld;
    if (mask) {
        maskWorld = mask->getWorldMatrix();
        // A mask with an axis of no length, such as a horizontal scale of 0, covers nothing, so
        // the node is not drawn.
        if ((maskWorld.a == 0 && maskWorld.b == 0) || (maskWorld.c == 0 && maskWorld.d == 0)) return 0;
    }
    const bool filledContainer = (node.type == kNodeContainer || node.type == kNodeCachedBoundsContainer) &&
                                 !static_cast<ContainerNode&>(node).children().empty();
    if (!mask && !filledContainer) {
        pendingOffsetX = offsetX;
        pendingOffsetY = offsetY;
        if (positive(clip)) pushStencilRect(clip);
        setBlendMode(node.blendMode);
        const int count = renderDisplayNode(node, offsetX, offsetY);
        // The pop must cover the same rectangle as the push, so the offsets are set again after
        // the content has used them.
        pendingOffsetX = offsetX;
        pendingOffsetY = offsetY;
        if (positive(clip)) popStencilRect(clip);
        return count;
    }
    Rect bounds;
    node.measureBounds(bounds, walk_);
    if (!(bounds.size.width > 0) || !(bounds.size.height > 0)) return 0;
    const float width = targetSide(bounds.size.width);
    const float height = targetSide(bounds.size.height);
    if (!fitsTexture(width, height, maxTextureSize_)) return 0;
    const int32_t target = acquireTarget(width, height);
    if (target == 0) return 0;
    const int32_t blend = lastBlendMode;
    DrawState fresh;
    DrawState* previous = beginOffscreen(target, fresh, width, height);
    setBlendMode(0);
    // renderWithClip would see the maskId and come straight back here, so the node is drawn
    // without it.
    const int count = renderDisplayNode(node, -bounds.origin.x, -bounds.origin.y);
    if (mask && count > 0) {
        const int32_t maskTarget = acquireTarget(width, height);
        if (maskTarget != 0) {
            DrawState maskState;
            DrawState* nodeState = beginOffscreen(maskTarget, maskState, width, height);
            // The mask in the node's own frame, shifted to the target's origin.
            Matrix2D relative = concatMatrix(maskWorld, invertMatrix(node.getWorldMatrix()));
            relative = concatMatrix(relative, Matrix2D{1, 0, 0, 1, -bounds.origin.x, -bounds.origin.y});
            // The relative matrix comes first and the flip set by beginOffscreen last, so the mask
            // lands upright on the node's picture.
            maskState.matrix = concatMatrix(relative, maskState.matrix);
            maskState.alpha = mask->alpha;
            renderDisplayNode(*mask, 0, 0);
            endOffscreen(nodeState);
            // The node's target is bound again, so the mask's quad lands on the node's picture.
            // Mode 3 holds for this quad alone.
            setBlendMode(3);
            pendingOffsetX = 0;
            pendingOffsetY = 0;
            drawTargetQuad(maskTarget, 0, 0, width, height, nullptr);
            setBlendMode(0);
            giveBackTarget(maskTarget);
        }
    }
    endOffscreen(previous);
    if (count > 0) {
        setBlendMode(node.blendMode);
        pendingOffsetX = offsetX;
        pendingOffsetY = offsetY;
        if (positive(clip)) pushStencilRect(clip);
        pendingOffsetX = offsetX;
        pendingOffsetY = offsetY;
        drawTargetQuad(target, bounds.origin.x, bounds.origin.y, width, height, state->filter);
        if (positive(clip)) popStencilRect(clip);
    } else {
        setBlendMode(blend);
    }
    giveBackTarget(target);
    return count;
}

// Clips with the scissor box where it can and with a stencil rectangle otherwise. An empty clip
// draws nothing.
int OpenGLRenderer::renderClippedNode(DisplayNode& node, float offsetX, float offsetY) {
    bool isScroll = false;
    const Rect clip = clipRectOf(node, isScroll);
    if (!(clip.size.width > 0) || !(clip.size.height > 0)) return 0;
    // Scrolling moves the content and leaves the window in place: with a scroll origin of 20, 0
    // the content goes 20 to the left, and the box still starts at the old offset. A mask rect
    // moves nothing.
    if (isScroll) {
        offsetX -= clip.origin.x;
        offsetY -= clip.origin.y;
    }
    const Matrix2D& m = state->matrix;
    // There is one scissor box and it is parallel to the axes, so a clip inside another or under
    // rotation or skew needs the stencil.
    if (state->clipping || m.b != 0 || m.c != 0) {
        pendingOffsetX = offsetX;
        pendingOffsetY = offsetY;
        pushStencilRect(clip);
        const int count = renderDisplayNode(node, offsetX, offsetY);
        pendingOffsetX = offsetX;
        pendingOffsetY = offsetY;
        popStencilRect(clip);
        return count;
    }
    // Into target pixels, y downwards; the executor counts the box from the bottom.
    const float x0 = m.tx + m.a * (clip.origin.x + offsetX);
    // A negative scale puts x1 left of x0, and offscreen targets have a d of -1, hence the min and
    // max below.
    const float x1 = x0 + m.a * clip.size.width;
    const float y0 = m.ty + m.d * (clip.origin.y + offsetY);
    const float y1 = y0 + m.d * clip.size.height;
    // Far beyond any target the box is cut to a range the executor takes; NaN is an empty box.
    const auto near = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -kFarScissor, kFarScissor); };
    // Rounding outwards keeps pixels that are partly inside: 10.3 to 20.6 becomes 10 to 21.
    const float left = std::floor(near(std::min(x0, x1)));
    const float top = std::floor(near(std::min(y0, y1)));
    const float right = std::ceil(near(std::max(x0, x1)));
    const float bottom = std::ceil(near(std::max(y0, y1)));
    // The y origin is the negated bottom edge. In a target 100 high, a clip from 10 to 30 maps to
    // 90 and 70, giving a y of -90 and a height of 20.
    const Rect box{left, -bottom, right - left, bottom - top};
    if (!state->hasScissor) {
        state->scissor = box;
        state->hasScissor = true;
    }
    // While this is set, clips further down take the stencil path, and endOffscreen knows to send
    // the box again.
    state->clipping = true;
    commands.writeScissor(box.origin.x, box.origin.y, box.size.width, box.size.height);
    const int count = renderDisplayNode(node, offsetX, offsetY);
    state->clipping = false;
    state->hasScissor = false;
    commands.writeScissorOff();
    return count;
}

// Narrows drawing to the rectangle as well as to those already pushed. Each push needs a
// popStencilRect with the same rectangle and offsets.
void OpenGLRenderer::pushStencilRect(const Rect& rect) {
    if (state->stencilDepth == 0) {
        commands.writeStencilOn();
        commands.writeClearBuffers(0, 0, 1);
    }
    pushQuad(false, 0, 0, 1, 1, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, 1, 1);
    // Sends the depth before it grows: the first rectangle raises 0 to 1, the second raises 1 to 2
    // only where the first one lies.
    commands.writePushStencil(state->stencilDepth);
    ++state->stencilDepth;
}

void OpenGLRenderer::popStencilRect(const Rect& rect) {
    if (state->stencilDepth <= 0) return;
    pushQuad(false, 0, 0, 1, 1, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, 1, 1);
    // Lowered before it is sent, so the pop carries the same level as its push.
    --state->stencilDepth;
    commands.writePopStencil(state->stencilDepth);
    if (state->stencilDepth == 0) commands.writeStencilOff();
}

}  // namespace larch
