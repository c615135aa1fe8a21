// drawImage with a canvas as its source: the source's picture copied into a texture of its own
// (a snapshot, as a browser takes it; of the screen canvas, what the screen shows of it) and drawn
// as an image quad. An off-screen 2D source keeps its snapshot until its picture changes: a game
// that draws its sprites' canvases every frame copies each once, and never leaves the
// destination's GL context for them (on some drivers each copy and each switch waits for the
// rasteriser). A snapshot goes back to the destination's spares when no draw and no source holds
// it, for the next snapshot of the same size.
#include "engine/gl/gl_state.h"
#include "engine/gl/pixel_read.h"
#include "engine/gl/webgl/webgl_context.h"
#include "engine/render2d/canvas2d/canvas_rendering_context_2d.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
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

CanvasRenderingContext2D::Snapshot CanvasRenderingContext2D::copyShownPicture(
    int maxSize, const std::shared_ptr<SpareTextures>& spares) {
    if (!makeCurrent()) return {};
    // Part of a canvas off the screen was never drawn: only a whole picture maps onto the canvas.
    const std::array<int64_t, 4> whole = screenRect(0, 0, width_, height_);
    const std::optional<PixelRect> shown = shownOnScreen();
    if (!shown || shown->width != whole[2] || shown->height != whole[3]) return {};
    PixelRect rect{0, 0, whole[2], whole[3]};
    PixelRect bounds;
    if (!bindShownPicture(rect, bounds)) return {};
    // The kept picture is of the last frame drawn, which a resize since has made another size.
    Snapshot snapshot;
    if (bounds.width == whole[2] && bounds.height == whole[3]) {
        // Within the screen's storage, so within GL's sizes.
        const CanvasPicture picture{static_cast<GLint>(bounds.x), static_cast<GLint>(bounds.y),
                                    static_cast<GLsizei>(bounds.width), static_cast<GLsizei>(bounds.height),
                                    width_, height_};
        snapshot = {copyBoundFramebuffer(picture, maxSize, spares), picture.width, picture.height, width_, height_,
                    true};
        ++snapshotsTaken_;
    }
    GLState::bindFramebuffer(GL_FRAMEBUFFER, glContext_->getDefaultFramebuffer());
    return snapshot;
}

void CanvasRenderingContext2D::dropSnapshot() {
    if (!snapshot_.texture) return;
    snapshot_ = {};
    noteNativeCost();
}

CanvasRenderingContext2D::Snapshot CanvasRenderingContext2D::copyPicture(ScriptObject* source) {
    if (auto* canvas = source->as<CanvasRenderingContext2D>()) {
        if (canvas->attached_) return canvas->copyShownPicture(getMaxTextureSize(), spareTextures_);
        if (canvas->snapshot_.texture) return canvas->snapshot_;
        if (!canvas->makeCurrent() || !canvas->renderToTexture(canvas->texture_)) return {};
        const CanvasPicture picture{0, 0, canvas->width_, canvas->height_, canvas->width_, canvas->height_};
        canvas->snapshot_ = {copyBoundFramebuffer(picture, getMaxTextureSize(), spareTextures_), picture.width,
                             picture.height, picture.canvasWidth, picture.canvasHeight, false};
        if (!canvas->snapshot_.texture) {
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
    Snapshot snapshot{copyBoundFramebuffer(picture, getMaxTextureSize(), spareTextures_), picture.width,
                      picture.height, picture.canvasWidth, picture.canvasHeight, true};
    GLState::bindFramebuffer(GL_FRAMEBUFFER, gameFramebuffer);
    return snapshot;
}

void CanvasRenderingContext2D::nativeDrawCanvas(ScriptObject* source, float sx, float sy, float sw, float sh,
                                                float dx, float dy, float dw, float dh) {
    if (!source || source == this || sw == 0 || sh == 0 || dw == 0 || dh == 0) return;
    if (!beginDrawing()) return;
    Snapshot snapshot = copyPicture(source);
    if (!snapshot.texture) return;
    // Leaving the source's GL context finished its commands, so the copy is complete when drawn.
    if (!makeCurrent()) return;
    // A framebuffer's rows run bottom up: its source rectangle is turned over. An off-screen 2D
    // canvas's texture holds its rows top down, as an image's does. The copy may hold the canvas
    // at the screen's scale: the source rectangle is taken as a part of the canvas.
    const auto w = static_cast<float>(snapshot.canvasWidth);
    const auto h = static_cast<float>(snapshot.canvasHeight);
    if (snapshot.bottomUp)
        drawCommandQuad(nullptr, std::move(snapshot.texture), sx, h - sy, sw, -sh, w, h, dx, dy, dw, dh);
    else
        drawCommandQuad(nullptr, std::move(snapshot.texture), sx, sy, sw, sh, w, h, dx, dy, dw, dh);
}

}  // namespace larch
