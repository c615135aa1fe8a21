// drawImage with a canvas as its source: the source's picture copied into a texture of its own
// (a snapshot, as a browser takes it) and drawn as an image quad. The texture goes back to the
// destination's spares when drawn, for the next frame's snapshot of the same size.
#include "engine/gl/gl_state.h"
#include "engine/gl/webgl/webgl_context.h"
#include "engine/render2d/canvas2d/canvas_rendering_context_2d.h"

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
// size when there is; the 2D binding GL had stays. 0 when the rectangle is empty or too large.
GLOwnedName copyBoundFramebuffer(const CanvasPicture& picture, int maxSize, SpareTextures& spares) {
    if (picture.width <= 0 || picture.height <= 0 || picture.width > maxSize || picture.height > maxSize) return {};
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLOwnedName copy = spares.take(picture.width, picture.height);
    if (copy) {
        GLState::bindSmoothTexture(copy.get());
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.x, picture.y, picture.width, picture.height);
    } else {
        copy = GLOwnedName(GLNameKind::Texture, GLState::genTexture());
        GLState::bindSmoothTexture(copy.get());
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.x, picture.y, picture.width, picture.height, 0);
    }
    GLState::bindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return copy;
}

}  // namespace

GLOwnedName CanvasRenderingContext2D::copyPicture(ScriptObject* source, int& canvasWidth, int& canvasHeight,
                                                  bool& bottomUp) {
    CanvasPicture picture;
    bottomUp = false;
    if (auto* canvas = source->as<CanvasRenderingContext2D>()) {
        // A screen canvas's frame reaches the screen only at the frame's end: no picture to take yet.
        if (canvas->attached_ || !canvas->makeCurrent() || !canvas->renderToTexture(canvas->texture_)) return {};
        picture = {0, 0, canvas->width_, canvas->height_, canvas->width_, canvas->height_};
        canvasWidth = picture.canvasWidth;
        canvasHeight = picture.canvasHeight;
        return copyBoundFramebuffer(picture, getMaxTextureSize(), *spareTextures_);
    }
    auto* webgl = source->as<WebGLRenderingContextBase>();
    if (!webgl || !webgl->makeContextCurrent()) return {};
    picture = {0, 0, webgl->canvasWidth, webgl->canvasHeight, webgl->canvasWidth, webgl->canvasHeight};
    canvasWidth = picture.canvasWidth;
    canvasHeight = picture.canvasHeight;
    bottomUp = true;
    // The drawing buffer, whatever framebuffer the game has bound; its binding is put back.
    const GLuint gameFramebuffer = webgl->glContext->state()->framebuffer;
    GLState::bindFramebuffer(GL_FRAMEBUFFER, webgl->defaultFramebuffer);
    GLOwnedName copy = copyBoundFramebuffer(picture, getMaxTextureSize(), *spareTextures_);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, gameFramebuffer);
    return copy;
}

void CanvasRenderingContext2D::nativeDrawCanvas(ScriptObject* source, float sx, float sy, float sw, float sh,
                                                float dx, float dy, float dw, float dh) {
    if (!source || source == this || sw == 0 || sh == 0 || dw == 0 || dh == 0) return;
    if (!beginDrawing()) return;
    int width = 0;
    int height = 0;
    bool bottomUp = false;
    GLOwnedName copy = copyPicture(source, width, height, bottomUp);
    if (!copy) return;
    // Leaving the source's GL context finishes its commands, so the copy is complete when drawn.
    if (!makeCurrent()) return;
    // A WebGL drawing buffer's rows run bottom up: its source rectangle is turned over. A 2D
    // canvas's texture holds its rows top down, as an image's does.
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    SpareReturn spareReturn{spareTextures_, width, height};
    if (bottomUp)
        drawCommandQuad(nullptr, std::move(copy), sx, h - sy, sw, -sh, w, h, dx, dy, dw, dh, std::move(spareReturn));
    else
        drawCommandQuad(nullptr, std::move(copy), sx, sy, sw, sh, w, h, dx, dy, dw, dh, std::move(spareReturn));
}

}  // namespace larch
