// drawImage with a canvas as its source: the source's picture copied into a texture of its own
// (a snapshot, as a browser takes it) and drawn as an image quad. A 2D source keeps its snapshot
// until its picture changes: a game that draws its sprites' canvases every frame copies each once,
// and never leaves the destination's GL context for them (on some drivers each copy and each
// switch waits for the rasteriser). A snapshot goes back to the destination's spares when no draw
// and no source holds it, for the next snapshot of the same size.
#include "engine/gl/gl_state.h"
#include "engine/gl/webgl/webgl_context.h"
#include "engine/render2d/canvas2d/canvas_rendering_context_2d.h"
#include "engine/render2d/canvas2d/image_rects.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace larch {

namespace {

// A rectangle of the framebuffer bound in the current GL context, and the canvas size it shows.
struct CanvasPicture {
    GLint x = 0;
    GLint y = 0;
    GLsizei width = 0;
    GLsizei height = 0;
    int canvasWidth = 0;
    int canvasHeight = 0;
};

// A texture with a rectangle of the framebuffer bound in the current GL context, a spare one of its
// size when there is; the 2D binding GL had stays. None when the rectangle is empty or too large.
std::shared_ptr<const SharedTexture> copyBoundFramebuffer(const CanvasPicture& picture, int maxSize,
                                                          const std::shared_ptr<SpareTextures>& spares) {
    if (picture.width <= 0 || picture.height <= 0 || picture.width > maxSize || picture.height > maxSize) return {};
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLOwnedName copy = spares->take(picture.width, picture.height);
    if (copy) {
        GLState::bindSmoothTexture(copy.get());
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.x, picture.y, picture.width, picture.height);
    } else {
        copy = GLOwnedName(GLNameKind::Texture, GLState::genTexture());
        GLState::bindSmoothTexture(copy.get());
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.x, picture.y, picture.width, picture.height, 0);
    }
    GLState::bindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return std::make_shared<const SharedTexture>(std::move(copy), SpareReturn{spares, picture.width, picture.height});
}

}  // namespace

std::shared_ptr<const AtlasRegion> CanvasRenderingContext2D::copyIntoAtlas(int width, int height) {
    if (!budget_) return nullptr;
    if (!budget_->snapshotAtlas) budget_->snapshotAtlas = std::make_shared<SnapshotAtlas>(budget_);
    std::shared_ptr<const AtlasRegion> region = budget_->snapshotAtlas->place(width, height);
    if (!region) return nullptr;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLState::bindTexture(GL_TEXTURE_2D, region->texture());
    // The picture, then its edge rows and columns and its corners once more around it.
    const int x = region->x(), y = region->y(), w = width, h = height;
    struct Copy {
        int toX, toY, fromX, fromY, width, height;
    };
    const Copy copies[] = {{x, y, 0, 0, w, h},         {x - 1, y, 0, 0, 1, h},         {x + w, y, w - 1, 0, 1, h},
                           {x, y - 1, 0, 0, w, 1},     {x, y + h, 0, h - 1, w, 1},     {x - 1, y - 1, 0, 0, 1, 1},
                           {x + w, y - 1, w - 1, 0, 1, 1}, {x - 1, y + h, 0, h - 1, 1, 1}, {x + w, y + h, w - 1, h - 1, 1, 1}};
    for (const Copy& c : copies)
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, c.toX, c.toY, c.fromX, c.fromY, c.width, c.height);
    GLState::bindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return region;
}

void CanvasRenderingContext2D::dropSnapshot() {
    if (!snapshot_.texture && !snapshot_.region) return;
    snapshot_ = {};
    noteNativeCost();
}

CanvasRenderingContext2D::Snapshot CanvasRenderingContext2D::copyPicture(ScriptObject* source) {
    if (auto* canvas = source->as<CanvasRenderingContext2D>()) {
        if (canvas->snapshot_.texture || canvas->snapshot_.region) return canvas->snapshot_;
        if (!canvas->makeCurrent() || !canvas->renderToTexture(canvas->texture_)) return {};
        const CanvasPicture picture{0, 0, canvas->width_, canvas->height_, canvas->width_, canvas->height_};
        if (std::shared_ptr<const AtlasRegion> region = copyIntoAtlas(picture.width, picture.height))
            canvas->snapshot_ = {nullptr, std::move(region), picture.width, picture.height, picture.canvasWidth,
                                 picture.canvasHeight, false};
        else
            canvas->snapshot_ = {copyBoundFramebuffer(picture, getMaxTextureSize(), spareTextures_), nullptr,
                                 picture.width, picture.height, picture.canvasWidth, picture.canvasHeight, false};
        if (!canvas->snapshot_.texture && !canvas->snapshot_.region) {
            canvas->snapshot_ = {};
            return {};
        }
        ++canvas->snapshotsTaken_;
        canvas->noteNativeCost();
        return canvas->snapshot_;
    }
    auto* webgl = source->as<WebGLRenderingContextBase>();
    if (!webgl || !webgl->makeContextCurrent()) return {};
    const CanvasPicture picture{0, 0, webgl->canvasWidth, webgl->canvasHeight, webgl->canvasWidth, webgl->canvasHeight};
    // The drawing buffer, whatever framebuffer the game has bound; its binding is put back.
    const GLuint gameFramebuffer = webgl->glContext->state()->framebuffer;
    GLState::bindFramebuffer(GL_FRAMEBUFFER, webgl->defaultFramebuffer);
    Snapshot snapshot{copyBoundFramebuffer(picture, getMaxTextureSize(), spareTextures_), nullptr, picture.width,
                      picture.height, picture.canvasWidth, picture.canvasHeight, true};
    GLState::bindFramebuffer(GL_FRAMEBUFFER, gameFramebuffer);
    return snapshot;
}

void CanvasRenderingContext2D::nativeDrawCanvas(ScriptObject* source, float sx, float sy, float sw, float sh,
                                                float dx, float dy, float dw, float dh) {
    if (!source || source == this || sw == 0 || sh == 0 || dw == 0 || dh == 0) return;
    if (!beginDrawing()) return;
    Snapshot snapshot = copyPicture(source);
    if (!snapshot.texture && !snapshot.region) return;
    // Leaving the source's GL context finished its commands, so the copy is complete when drawn.
    if (!makeCurrent()) return;
    const auto w = static_cast<float>(snapshot.canvasWidth);
    const auto h = static_cast<float>(snapshot.canvasHeight);
    // The rectangles as from an image of the canvas's size: a texture clamps, and an atlas cell
    // has neighbours, past the picture's edges.
    ImageRects r{sx, sy, sw, sh, dx, dy, dw, dh};
    if (!fitToSource(r, w, h)) return;
    // A framebuffer's rows run bottom up: its source rectangle is turned over. A 2D canvas's
    // texture holds its rows top down, as an image's does.
    if (snapshot.bottomUp)
        drawCommandQuad(nullptr, std::move(snapshot.texture), r.sx, h - r.sy, r.sw, -r.sh, w, h, r.dx, r.dy, r.dw,
                        r.dh);
    else
        drawCommandQuad(nullptr, std::move(snapshot.texture), r.sx, r.sy, r.sw, r.sh, w, h, r.dx, r.dy, r.dw, r.dh,
                        std::move(snapshot.region));
}

}  // namespace larch
