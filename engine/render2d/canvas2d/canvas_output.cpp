// The canvas 2D context's size, its frames rendered into its picture (which the screen shows for
// the screen canvas) or into other textures, and its pixels read back, encoded as a data URL or
// written to a temporary picture file.
#include "engine/core/logger.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/image_codec.h"
#include "engine/gl/pixel_read.h"
#include "engine/gl/webgl/webgl_context.h"
#include "engine/gl/webgl/webgl_objects.h"
#include "engine/render2d/canvas2d/canvas_rendering_context_2d.h"
#include "engine/services/fs/file_system.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace larch {

namespace {

// Bytes of w × h RGBA pixels, or 0 when a side is not positive.
uint64_t rgbaBytes(int64_t w, int64_t h) {
    if (w <= 0 || h <= 0) return 0;
    return static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4;
}

}  // namespace

int CanvasRenderingContext2D::getMaxTextureSize() {
    if (maxTextureSize_ == 0) {
        // The limit the engine's GL context read when it was made: asked again here, GL would answer
        // 0 whenever no context happens to be current, and every canvas would be one pixel.
        const GLContext* primary = primaryGLContext();
        if (!primary || primary->maxTextureSize <= 0) return 1;
        maxTextureSize_ = primary->maxTextureSize;
    }
    return maxTextureSize_;
}

int CanvasRenderingContext2D::clampToMaxTextureSize(int value, bool forWidth) {
    int& limit = forWidth ? maxWidthLimit_ : maxHeightLimit_;
    if (limit == 0) limit = getMaxTextureSize();
    if (limit < value) {
        LARCH_LOGW("The size of textrue(%d,%d) exceeds the limitted size(%d) of this device.", forWidth ? value : width_,
                   forWidth ? height_ : value, limit);
        return limit;
    }
    return value;
}

int CanvasRenderingContext2D::clampToMaxArea(int value, int other) {
    const int64_t most = kMaxCanvasPixels / std::max(other, 1);
    if (value <= most) return value;
    LARCH_LOGW("A canvas of %d x %d would hold more than %lld pixels: it is drawn at %lld.", value, other,
               static_cast<long long>(kMaxCanvasPixels), static_cast<long long>(most));
    return static_cast<int>(most);
}

void CanvasRenderingContext2D::setCanvasWidth(int32_t w) {
    clearPicture();
    if (w == width_) return;
    w = clampToMaxArea(clampToMaxTextureSize(w, true), height_);
    // A negative size has no pixels to hold: it counts as the smallest canvas.
    width_ = w <= 0 ? 1 : w;
    pictureGranted_ = false;
    noteNativeCost();
}

void CanvasRenderingContext2D::setCanvasHeight(int32_t h) {
    clearPicture();
    if (h == height_) return;
    h = clampToMaxArea(clampToMaxTextureSize(h, false), width_);
    height_ = h <= 0 ? 1 : h;
    pictureGranted_ = false;
    noteNativeCost();
}

void CanvasRenderingContext2D::clearPicture() {
    dropSnapshot();
    // What was drawn before the size set ends its frame in the old picture, which is dropped.
    if (frameDirty_ && makeCurrent()) renderToTexture(texture_);
    frameBegun_ = false;
    resetState();
    if (textureWidth_ == 0) return;
    clearDue_ = true;
    presentDue_ = attached_;
}

void CanvasRenderingContext2D::render(bool flip) {
    if (!frameDirty_) return;
    glContext_->makeCurrent();
    vgCanvas_->endFrame(flip);
    frameDirty_ = false;
    // The flush may have grown its buffers, textures or clip surface.
    noteNativeCost();
}

void CanvasRenderingContext2D::endFrame() {
    if (!attached_ || !presentDue_) return;
    presentDue_ = false;
    GLContext* primary = primaryGLContext();
    if (primary && primary->owner == this && makeCurrent() && renderToTexture(texture_)) primary->drawn = true;
    frameBegun_ = false;
}

void CanvasRenderingContext2D::showOnScreen() {
    GLContext* primary = primaryGLContext();
    if (!primary || texture_ == 0) return;
    if (primary->owner == this && primary->drawingBuffer && primary->drawingBuffer->texture == texture_) return;
    primary->owner = this;
    primary->createDrawingBuffer(texture_, true);
    // What it holds already shows from the frame's end on.
    presentDue_ = frameDirty_ || textureWidth_ > 0;
}

bool CanvasRenderingContext2D::renderToTexture(GLuint name) {
    if (!glContext_) return false;
    // The canvas's own texture holds what was drawn before the last read: the new commands are
    // drawn over it. It starts again empty only when first made or when the size changed.
    // Another texture gets this frame's picture whole: with nothing drawn it is emptied, not left
    // showing what it held (or, never drawn, an image GL has no storage for).
    const bool keepDrawing = name == texture_ && !clearDue_ && textureWidth_ == width_ && textureHeight_ == height_;
    if (name == texture_ && !pictureFits()) return false;
    glContext_->makeCurrent();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, glContext_->getDefaultFramebuffer());
    if (!frameDirty_ && keepDrawing) {
        // Nothing new: the picture is there. Off-screen canvases share one framebuffer, so
        // another may have put its texture there since, and its stencil buffer at its own size:
        // with sizes that differ the framebuffer is incomplete, and a copy or read of it fails.
        // A copy or read needs no stencil; the next drawing attaches one of its size.
        GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        return true;
    }
    // A canvas never drawn at its size still gets its texture's storage, cleared: GL refuses to
    // attach a texture that has none, and the picture of such a canvas is transparent.
    applySize();
    GLState::bindTexture(GL_TEXTURE_2D, name);
    if (!keepDrawing) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        if (name == texture_) {
            textureWidth_ = width_;
            textureHeight_ = height_;
            clearDue_ = false;
            noteNativeCost();
        }
    }
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    useCanvasBlending();
    GLState::disable(GL_STENCIL_TEST);
    glContext_->attachStencilBuffer(width_, height_);
    GLState::viewport(0, 0, width_, height_);
    GLState::clearColor(0, 0, 0, 0);
    glClearStencil(0);
    glClear(keepDrawing ? GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    GLState* state = GLState::current;
    render(state && state->unpackFlipY != 0);
    return true;
}

void CanvasRenderingContext2D::drawToDrawingBuffer() {
    dropSnapshot();
    attached_ = true;
    if (makeCurrent()) showOnScreen();
}

WebGLRenderingContextBase* CanvasRenderingContext2D::pictureForCopy(const char* caller, std::vector<uint8_t>& rgba,
                                                                    int& width, int& height) {
    WebGLRenderingContextBase* gl = WebGLRenderingContextBase::madeCurrentLast();
    if (!gl) {
        LARCH_LOGW("%s: no WebGL context to copy into", caller);
        return nullptr;
    }
    return readPicture(rgba, width, height) ? gl : nullptr;
}

void CanvasRenderingContext2D::copyTexImage2DToCurrentTexture(int32_t target, int32_t level, int32_t format,
                                                              int32_t type) {
    // The picture goes through the WebGL context's own upload, as texImage2D of this canvas does:
    // drawn colours (not premultiplied), the top row first, then that context's unpack flags,
    // checks and conversion to the format and type.
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    WebGLRenderingContextBase* gl = pictureForCopy("copyTexImage2DToCurrentTexture", rgba, width, height);
    if (!gl) return;
    const GLenum glFormat = WebGLRenderingContextBase::copyFormat(format);
    gl->texImage2DWithRGBA(static_cast<GLenum>(target), level, static_cast<GLint>(glFormat), glFormat,
                           WebGLRenderingContextBase::copyType(type), width, height, rgba);
}

void CanvasRenderingContext2D::copyTexSubImage2DToCurrentTexture(int32_t target, int32_t level, int32_t xoffset,
                                                                 int32_t yoffset, int32_t format, int32_t type) {
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    WebGLRenderingContextBase* gl = pictureForCopy("copyTexSubImage2DToCurrentTexture", rgba, width, height);
    if (!gl) return;
    gl->texSubImage2DWithRGBA(static_cast<GLenum>(target), level, xoffset, yoffset,
                              WebGLRenderingContextBase::copyFormat(format), WebGLRenderingContextBase::copyType(type),
                              width, height, rgba);
}

void CanvasRenderingContext2D::readPixels(int x, int y, int w, int h, std::span<uint8_t> out) {
    if (out.size() < rgbaBytes(w, h) || rgbaBytes(w, h) == 0) return;
    if (!makeCurrent()) return;
    PixelRect rect{x, y, w, h};
    PixelRect bounds{0, 0, width_, height_};
    if (!renderToTexture(texture_)) {
        // Nothing shown yet, or no picture within the budget: transparent, as it would be empty.
        std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(rgbaBytes(w, h)), uint8_t{0});
        return;
    }
    glFlush();
    GLState::pixelStorei(GL_PACK_ALIGNMENT, 4);
    readPixelsClipped(rect, bounds, GL_RGBA, GL_UNSIGNED_BYTE, 4, 4, out);
    // The canvas draws premultiplied; image data, pictures and uploads get the colours drawn.
    ImageCodec::unpremultiplyAlpha(out.first(rgbaBytes(w, h)));
}

bool CanvasRenderingContext2D::readPicture(std::vector<uint8_t>& rgba, int& width, int& height) {
    const uint64_t bytes = rgbaBytes(width_, height_);
    if (bytes == 0 || !makeCurrent()) return false;
    width = width_;
    height = height_;
    rgba.assign(bytes, 0);
    nativeGetImageData(0, 0, width_, height_, rgba);
    return true;
}

void CanvasRenderingContext2D::nativeGetImageData(int32_t x, int32_t y, int32_t w, int32_t h,
                                                  std::span<uint8_t> buffer) {
    const uint64_t needed = rgbaBytes(w, h);
    if (needed == 0 || buffer.size() < needed) return;
    readPixels(x, y, w, h, buffer);
}

std::string CanvasRenderingContext2D::toDataURL(std::string_view type, std::optional<double> quality) {
    if (!makeCurrent() || rgbaBytes(width_, height_) == 0) return {};
    std::vector<uint8_t> pixels(rgbaBytes(width_, height_));
    readPixels(0, 0, width_, height_, pixels);
    return ImageCodec::encodeDataUrl(pixels, width_, height_, false, ImageCodec::dataUrlFormatOf(type, quality));
}

std::string CanvasRenderingContext2D::toTempFilePathSync(int32_t x, int32_t y, int32_t w, int32_t h,
                                                         int32_t destWidth, int32_t destHeight, bool jpeg,
                                                         float quality) {
    if (!makeCurrent()) return {};
    const int64_t limit = getMaxTextureSize();
    const PictureLimits pictureLimits;
    if (rgbaBytes(w, h) == 0 || w > limit || h > limit || destWidth <= 0 || destHeight <= 0 ||
        !pictureLimits.allows(destWidth, destHeight)) {
        LARCH_LOGE("toTempFilePathSync: refused size %dx%d to %dx%d", w, h, destWidth, destHeight);
        return {};
    }
    std::string diskPath;
    std::string scriptPath;
    FileSystem::makeTempFilePath(&diskPath, &scriptPath, jpeg ? ".jpg" : ".png");
    std::vector<uint8_t> pixels(rgbaBytes(w, h));
    readPixels(x, y, w, h, pixels);
    if (diskPath.empty() ||
        !ImageCodec::saveToFile(diskPath.c_str(), pixels, w, h, false, destWidth, destHeight, 4, quality, jpeg)) {
        LARCH_LOGE("toTempFilePathSync: could not write %s", diskPath.c_str());
        return {};
    }
    return scriptPath;
}

ObjectRef<WebGLTexture> CanvasRenderingContext2D::prepareRenderTexture(WebGLTexture* texture, int32_t w, int32_t h) {
    ObjectRef<WebGLTexture> result;
    result.reset(texture);
    if (!texture) {
        if (!makeCurrent()) return result;
        const NativeRef<WebGLTexture> made = makeScriptObject<WebGLTexture>(GLState::genTexture());
        result.reset(made.get());
        GLState::bindSmoothTexture(result->name);
    }
    const int limit = getMaxTextureSize();
    if (w > limit || h > limit) {
        LARCH_LOGW("The size of textrue(%d,%d) exceeds the limitted size(%d) of this device.", w, h, limit);
        w = std::min(w, limit);
        h = std::min(h, limit);
    }
    dropSnapshot();
    width_ = std::max(w, 1);
    height_ = std::max(clampToMaxArea(h, width_), 1);
    return result;
}

void CanvasRenderingContext2D::renderToImageTexture(WebGLTexture* texture) {
    if (!texture || !makeCurrent()) return;
    renderToTexture(texture->name);
    frameBegun_ = false;
}

}  // namespace larch
