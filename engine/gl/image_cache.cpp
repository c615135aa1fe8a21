// Texture registry: uploads from images, the draw hook, and the drop and restore passes.
#include "engine/gl/image_cache.h"

#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/image.h"
#include "engine/gl/image_codec.h"
#include "platform/foundation/clock.h"

#include <algorithm>

namespace larch {
namespace {

// The GL context uploads go through: the one made current last (a WebGL operation has just made
// its own current), else the engine context's primary one.
GLContext* cacheUploadContext() {
    if (GLContext* current = GLContext::current()) return current;
    NativeContext* context = NativeContext::current();
    return context ? context->glContext.get() : nullptr;
}

// An upload decodes no more pixels than the header the image was loaded with (or the texture was
// first filled with) declared, whatever the file holds by now.
PictureLimits cacheUploadLimits(int width, int height) {
    PictureLimits limits;
    // Both sides are widened before multiplying: 65536 × 65536 is 2^32, which would wrap to 0 in
    // 32 bits. A negative side counts as 0 instead of turning into a huge unsigned value.
    limits.maxPixels = static_cast<uint64_t>(std::max(width, 0)) * static_cast<uint64_t>(std::max(height, 0));
    return limits;
}

// One pixel of zero bytes (transparent black) in the texture's own format and type.
void cacheUploadPlaceholder(GLenum format, GLenum type) {
    // Eight bytes cover one pixel of up to four 16-bit channels; GL_RGBA with GL_UNSIGNED_BYTE
    // reads only four of them.
    static const uint8_t kZeroPixel[8] = {};
    GLState::texImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), 1, 1, 0, format, type, kZeroPixel);
}

// 4 is GL's own initial unpack alignment, used when there is no record to ask.
GLint cacheRecordedUnpackAlignment() { return GLState::current ? GLState::current->unpackAlignment : 4; }

}  // namespace

void CachedTexture::setUploadInfo(GLenum uploadTarget, GLint uploadLevel, GLenum uploadFormat, int uploadWidth,
                                  int uploadHeight, GLenum uploadType, bool uploadPremultiplyAlpha, bool uploadFlipY) {
    target = uploadTarget;
    level = uploadLevel;
    format = uploadFormat;
    width = uploadWidth;
    height = uploadHeight;
    type = uploadType;
    premultiplyAlpha = uploadPremultiplyAlpha;
    flipY = uploadFlipY;
    // New contents cancel any drop or restore under way: with dropped and placeholder both false,
    // restoreTextures discards an entry still waiting in its queue.
    frameStamp = 0;
    queued = false;
    dropped = false;
    placeholder = false;
}

// A path makes the texture droppable because restoreTextures can decode its pixels from that file
// again after they were thrown away.
void CachedTexture::setSourcePath(std::string_view path) {
    sourcePath.assign(path);
    if (!sourcePath.empty()) droppable = true;
}

ImageCache::ImageCache() { lastRestoreTime_ = now(); }

// Only the lists are emptied; the cache holds plain pointers and does not delete the textures.
ImageCache::~ImageCache() {
    textures_.clear();
    restoreQueue_.clear();
}

void ImageCache::setClock(Clock clock) {
    clock_ = std::move(clock);
    // Times from two clocks may have different origins, so the reference time is taken again from
    // the new one.
    lastRestoreTime_ = now();
}

int64_t ImageCache::now() const { return clock_ ? clock_() : platform::monotonicMicros(); }

// The pointer is kept without a check for duplicates, so each registration needs its
// unregisterTexture before the texture dies.
void ImageCache::registerTexture(CachedTexture* texture) {
    if (texture) textures_.push_back(texture);
}

void ImageCache::unregisterTexture(CachedTexture* texture) {
    if (auto found = std::find(textures_.begin(), textures_.end(), texture); found != textures_.end())
        textures_.erase(found);
    // The queue needs its own removal, since restoreTextures dereferences whatever is at its
    // front.
    if (auto found = std::find(restoreQueue_.begin(), restoreQueue_.end(), texture); found != restoreQueue_.end())
        restoreQueue_.erase(found);
    // A deleted texture is no longer bound; keeping it would leave the draw hook a dangling record.
    if (boundTexture_ == texture) boundTexture_ = nullptr;
}

// With a context, makes it current before uploading; with null, the upload goes to whichever
// context is current and no size is checked. An oversized picture is only warned about and still
// handed to GL.
void ImageCache::texImage2D(GLContext* glContext, GLenum target, GLint level, GLint internalFormat, GLsizei width,
                            GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels) {
    if (glContext) {
        glContext->makeCurrent();
        const int maximum = glContext->maxTextureSize;
        if (maximum < width || maximum < height)
            LARCH_LOGW("The size of textrue(%d,%d) exceeds the limitted size(%d) of this device.", width, height,
                       maximum);
    }
    const GLint recorded = cacheRecordedUnpackAlignment();
    if (format == GL_RGBA || recorded == 1) {
        GLState::texImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
        return;
    }
    // Rows from the decoder are taken as tightly packed. Three GL_RGB pixels of GL_UNSIGNED_BYTE
    // are 9 bytes, but under alignment 4 GL would look for the next row at byte 12 and skew the
    // picture. The recorded alignment is put back right after the upload.
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLState::texImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, recorded);
}

// Notes the upload's parameters in the bound texture, decodes the image in the requested format
// and uploads the result. What setUploadInfo stores is what restoreTextures later uses to repeat
// the decode, so it must match this upload.
void ImageCache::texImage2DFromImage(GLenum target, GLint level, GLenum format, GLenum type, const Image* image,
                                     bool premultiplyAlpha, bool flipY) {
    CachedTexture* texture = boundTexture_;
    if (!texture) {
        LARCH_LOGW("texImage2DFromImage: no texture bound");
        return;
    }
    if (!image) return;
    texture->setUploadInfo(target, level, format, image->width(), image->height(), type, premultiplyAlpha, flipY);
    const bool fromFile = image->getSourceKind() == Image::kSourceFile;
    int width = 0, height = 0;
    PixelBuffer pixels;
    if (fromFile) {
        const char* path = image->getSourcePath();
        texture->setSourcePath(path ? path : "");
        // Sharing the hold keeps an owned file on disk for later restores, even after the image
        // itself is gone.
        texture->sourceHold = image->sourceFileHold();
        pixels = ImageCodec::decodeFormatFromFile(path, &width, &height, format, type, premultiplyAlpha, flipY,
                                                  cacheUploadLimits(image->width(), image->height()));
    } else {
        pixels = ImageCodec::decodeFormatFromMemory(image->sourceBytes(), &width, &height, format, type,
                                                    premultiplyAlpha, flipY,
                                                    cacheUploadLimits(image->width(), image->height()));
    }
    // GL reads width × height pixels: only the decoded size matches the block (the file may have
    // changed since its header was read). A failed decode uploads the image's size without data.
    if (!pixels) {
        width = image->width();
        height = image->height();
    }
    GLContext* glContext = cacheUploadContext();
    texImage2D(glContext, target, level, static_cast<GLint>(format), width, height, 0, format, type, pixels.get());
    // Only a file source takes this path, as its pixels can be decoded again later. The texture
    // gets one pixel in place of its contents.
    if (fromFile && GLState::getError() == GL_OUT_OF_MEMORY) {
        cacheUploadPlaceholder(format, type);
        texture->frameStamp = frameStamp_;
        texture->dropped = false;
        // placeholder set and dropped clear means "wants its pixels back". The next draw queues
        // it, or a drop pass in the same frame does, thanks to the current stamp.
        texture->placeholder = true;
    }
}

// The queued flag keeps a texture from entering the queue twice, for instance when it is drawn
// several times in one frame.
void ImageCache::enqueue(CachedTexture* texture) {
    if (texture->queued) return;
    restoreQueue_.push_back(texture);
    texture->queued = true;
}

void ImageCache::markBoundDrawn() {
    if (CachedTexture* texture = boundTexture_) {
        // Drawing cancels a drop. If the pixels are already gone, the entry makes restoreTextures
        // load them; if the drop was only planned, both flags are now false and the entry is
        // discarded there.
        if (texture->dropped || texture->placeholder) {
            texture->dropped = false;
            enqueue(texture);
        }
        texture->frameStamp = frameStamp_;
    }
}

void ImageCache::drawArrays(GLenum mode, GLint first, GLsizei count) {
    // Marked before drawing, but nothing is uploaded here: this draw still samples the
    // placeholder, and the pixels return in a later restore pass.
    markBoundDrawn();
    GLState::drawArrays(mode, first, count);
}

void ImageCache::drawElements(GLenum mode, GLsizei count, GLenum type, const void* offset) {
    markBoundDrawn();
    GLState::drawElements(mode, count, type, offset);
}

void ImageCache::setLowMemory(bool flag) {
    // A texture drawn while it holds the placeholder comes back at the next frame, not at the next
    // warning: the player would see it missing until then.
    if (flag == lowMemory_) {
        if (!restoreQueue_.empty()) restoreTextures();
        return;
    }
    lowMemory_ = flag;
    // Leaving low memory only records the change; the next call with the same flag works through
    // the queue.
    if (!flag) return;
    dropTextures();
    restoreTextures();
}

// Makes no GL calls, only decides and queues. A droppable texture not drawn in the current frame
// is marked dropped; one drawn in this frame that still shows its placeholder is queued to get its
// pixels back.
void ImageCache::dropTextures() {
    for (CachedTexture* texture : textures_) {
        if (!texture->droppable) continue;
        if (!texture->dropped && texture->frameStamp != frameStamp_) {
            texture->dropped = true;
            enqueue(texture);
        } else if (texture->placeholder && texture->frameStamp == frameStamp_ && !texture->queued) {
            enqueue(texture);
        }
    }
}

// Works through the queue by two flags. Dropped without placeholder: the pixels are replaced by
// one pixel, and both flags end up true. Placeholder without dropped: the file is decoded and
// uploaded, and both end up false. Equal flags mean there is nothing to do.
void ImageCache::restoreTextures() {
    if (restoreQueue_.empty()) {
        lastRestoreTime_ = now();
        return;
    }
    GLContext* glContext = cacheUploadContext();
    while (!restoreQueue_.empty()) {
        CachedTexture* texture = restoreQueue_.front();
        if (texture->dropped == texture->placeholder) {
            texture->queued = false;
            restoreQueue_.pop_front();
            continue;
        }
        // The binds below belong to the context the uploads go through.
        if (glContext) glContext->makeCurrent();
        if (texture->dropped) {
            GLState::bindTexture(GL_TEXTURE_2D, texture->name);
            cacheUploadPlaceholder(texture->format, texture->type);
            texture->placeholder = true;
        } else {
            int width = 0, height = 0;
            PixelBuffer pixels = ImageCodec::decodeFormatFromFile(
                texture->sourcePath.c_str(), &width, &height, texture->format, texture->type,
                texture->premultiplyAlpha, texture->flipY, cacheUploadLimits(texture->width, texture->height));
            // The same fallback as in texImage2DFromImage: without pixels, storage of the
            // remembered size is allocated with no data.
            if (!pixels) {
                width = texture->width;
                height = texture->height;
            }
            GLState::bindTexture(GL_TEXTURE_2D, texture->name);
            texImage2D(glContext, GL_TEXTURE_2D, texture->level, static_cast<GLint>(texture->format),
                       width, height, 0, texture->format, texture->type, pixels.get());
            if (GLState::getError() == GL_OUT_OF_MEMORY) {
                LARCH_LOGW("restore  still out of memory %s", texture->sourcePath.c_str());
                // The placeholder goes back in and its flag stays true, so a later draw queues the
                // texture for another try.
                cacheUploadPlaceholder(texture->format, texture->type);
                texture->dropped = false;
            } else {
                texture->placeholder = false;
            }
        }
        texture->queued = false;
        restoreQueue_.pop_front();
        // Checked after the work, so a pass that finds a drop or restore to do finishes at least
        // one. What is left stays queued for the next call.
        if (now() - lastRestoreTime_ > kRestoreBudgetMicros) break;
    }
    NativeContext* context = NativeContext::current();
    if (context && context->glContext && GLState::current) {
        // The loop left its own textures bound. GLState::bindTexture does not write the per-unit
        // entries, so the active unit's entry still names the texture to put back; an entry that
        // is empty or not a CachedTexture binds 0.
        const auto* bound = dynamic_cast<const CachedTexture*>(
            GLState::current->unitTexture(GLState::current->activeUnit, GL_TEXTURE_2D));
        GLState::bindTexture(GL_TEXTURE_2D, bound ? bound->name : 0);
    }
    lastRestoreTime_ = now();
}

}  // namespace larch
