// The storage WebGL allocations take in the engine's budget: texture images, mipmap chains,
// renderbuffers and buffers, counted before GL is asked for them and refused with OUT_OF_MEMORY past it.
#include "engine/core/logger.h"
#include "engine/gl/webgl/webgl_context.h"

#include <algorithm>
#include <span>

namespace larch {
namespace {

// The six face targets are consecutive enum values, so a range test finds them;
// GL_TEXTURE_CUBE_MAP itself lies outside the range.
bool webglStorageIsCubeFace(GLenum target) {
    return target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
}

// Bytes a pixel of a renderbuffer format takes; 0 for a format WebGL 1 does not take.
size_t webglRenderbufferPixelBytes(GLenum format) {
    switch (format) {
        case GL_RGBA4:
        case GL_RGB5_A1:
        case GL_RGB565:
        case GL_DEPTH_COMPONENT16: return 2;
        case GL_STENCIL_INDEX8: return 1;
        case WebGLRenderingContextBase::kDepthComponent24:
        case WebGLRenderingContextBase::kDepthStencil: return 4;
        default: return 0;
    }
}

}  // namespace

// Counts the image as tightly packed rows whatever GL_UNPACK_ALIGNMENT says, because padding
// belongs to the page's array and not to the texture. A 3x2 GL_RGB byte image counts 18 bytes,
// though its upload reads 21 at alignment 4.
bool WebGLRenderingContextBase::reserveTextureStorage(WebGLTexture& texture, GLenum target, GLint level,
                                                      GLsizei width, GLsizei height, GLenum format, GLenum type) {
    // A format or type GL will refuse stores nothing.
    return reserveTextureBytes(texture, target, level, width, height,
                               uploadByteCount(width, height, format, type, 1).value_or(0), type);
}

bool WebGLRenderingContextBase::reserveTextureBytes(WebGLTexture& texture, GLenum target, GLint level, GLsizei width,
                                                    GLsizei height, size_t bytes, GLenum type) {
    if (target != GL_TEXTURE_2D && !webglStorageIsCubeFace(target)) return true;
    // The budget is asked first: on a refusal the level 0 record and the memory cost below keep
    // their old values, and the caller must not go on to GL.
    if (!texture.storage.set(target, level, bytes)) {
        LARCH_LOGE("WebGL: a %dx%d texture image of %zu bytes would pass the %zu bytes the engine's contexts may hold",
                   width, height, bytes, budget_ ? budget_->byteLimit() : size_t{0});
        recordError(GL_OUT_OF_MEMORY);
        return false;
    }
    // The faces of a cube map share these three fields, so they describe the face whose level 0
    // was reserved last. The type is 0 after a compressed upload.
    if (level == 0) {
        texture.levelZeroWidth = width;
        texture.levelZeroHeight = height;
        texture.levelZeroType = type;
    }
    // The cost is the total over the texture's images, not the bytes of this one.
    texture.setNativeMemoryCost(texture.storage.bytes());
    return true;
}

bool WebGLRenderingContextBase::reserveMipmapStorage(WebGLTexture& texture, GLenum target) {
    if (target != GL_TEXTURE_2D && target != GL_TEXTURE_CUBE_MAP) return true;
    WebGLStorage& storage = texture.storage;
    // Each level a quarter of the one above, down to one pixel: a third of level 0 more, counted
    // per face on level 1 (the chain's own shape is GL's business).
    const GLenum faces[] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                            GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                            GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
    const std::span<const GLenum> images = target == GL_TEXTURE_2D ? std::span<const GLenum>(&target, 1) : faces;
    for (GLenum image : images) {
        // A 256x256 RGBA byte image has 262144 bytes at level 0, so level 1 is set to 87381; the
        // real levels 1 to 8 add up to 87380.
        if (!storage.set(image, 1, storage.of(image, 0) / 3)) {
            LARCH_LOGE("WebGL: mipmaps would pass the %zu bytes the engine's contexts may hold",
                       budget_ ? budget_->byteLimit() : size_t{0});
            recordError(GL_OUT_OF_MEMORY);
            return false;
        }
    }
    texture.setNativeMemoryCost(storage.bytes());
    return true;
}

// False means the error is already recorded, and the caller has to leave the GL allocation out.
bool WebGLRenderingContextBase::reserveBufferStorage(WebGLBuffer& buffer, GLenum target, size_t bytes) {
    if (buffer.storage.set(target, 0, bytes)) return true;
    LARCH_LOGE("WebGL: a buffer of %zu bytes would pass the %zu bytes the engine's contexts may hold", bytes,
               budget_ ? budget_->byteLimit() : size_t{0});
    recordError(GL_OUT_OF_MEMORY);
    return false;
}

void WebGLRenderingContextBase::fitDrawingBufferToBudget() {
    // Depth and stencil share one figure of 4 bytes, so asking for either costs as much as asking
    // for both: 8 bytes a pixel with alpha, 7 without.
    const size_t pixelBytes = (attributes.alpha ? 4 : 3) + (attributes.depth || attributes.stencil ? 4 : 0);
    const int askedWidth = canvasWidth;
    const int askedHeight = canvasHeight;
    const auto bytes = [&] { return static_cast<size_t>(canvasWidth) * static_cast<size_t>(canvasHeight) * pixelBytes; };
    // Both sides halve until the bytes fit: 3000x2000 at 8 bytes a pixel asks for 48000000, then
    // 1500x1000 for 12000000. The lambda reads the current size on each try, and a side already at
    // 1 stays there while the other shrinks. At 1x1 the loop ends even when refused.
    while (!drawingBufferStorage_.set(0, 0, bytes()) && (canvasWidth > 1 || canvasHeight > 1)) {
        canvasWidth = std::max(canvasWidth / 2, 1);
        canvasHeight = std::max(canvasHeight / 2, 1);
    }
    if (canvasWidth != askedWidth || canvasHeight != askedHeight)
        LARCH_LOGW("WebGL: a %dx%d drawing buffer would pass what the engine's contexts may hold; it is %dx%d",
                   askedWidth, askedHeight, canvasWidth, canvasHeight);
}

bool WebGLRenderingContextBase::reserveRenderbufferStorage(GLenum internalformat, GLsizei width, GLsizei height) {
    WebGLRenderbuffer* renderbuffer = boundRenderbuffer.get();
    // With no renderbuffer bound there is nothing to charge the bytes to, so the caller goes on
    // uncounted.
    if (!renderbuffer) return true;
    // Negative sides are clamped to 0 before the cast, since -1 as a size_t would be an enormous
    // count.
    const size_t bytes = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) *
                         webglRenderbufferPixelBytes(internalformat);
    if (!renderbuffer->storage.set(GL_RENDERBUFFER, 0, bytes)) {
        LARCH_LOGE("WebGL: a %dx%d renderbuffer would pass the %zu bytes the engine's contexts may hold", width,
                   height, budget_ ? budget_->byteLimit() : size_t{0});
        recordError(GL_OUT_OF_MEMORY);
        return false;
    }
    renderbuffer->setNativeMemoryCost(renderbuffer->storage.bytes());
    return true;
}

}  // namespace larch
