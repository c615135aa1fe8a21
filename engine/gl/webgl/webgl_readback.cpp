// Reading pixels back out of a WebGL context: readPixels into a script array, the buffer variant,
// the PNG data URL and temporary-file exports of the canvas, and the copy into the current texture.
#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/script/typed_array_args.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/image.h"
#include "engine/gl/image_codec.h"
#include "engine/gl/pixel_read.h"
#include "engine/gl/webgl/webgl_context.h"
#include "engine/services/fs/file_system.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace larch {
namespace {

constexpr GLenum kWebGLReadHalfFloat = 0x8D61;  // HALF_FLOAT_OES

// Bytes of one pixel as glReadPixels writes it (RGB 3 and RGBA 4 components, any other format 1);
// 0 for a type that is never read.
uint64_t webglReadPixelBytes(GLenum format, GLenum type) {
    const uint64_t components = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : 1;
    switch (type) {
        case GL_UNSIGNED_BYTE: return components;
        case GL_FLOAT: return components * 4;
        case kWebGLReadHalfFloat: return components * 2;
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1:
        case GL_UNSIGNED_SHORT_5_6_5: return 2;
        default: return 0;
    }
}

// Where GL puts the rows of a read: each row but the last is padded to the pack alignment.
struct WebGLReadLayout {
    uint64_t rowBytes = 0;
    uint64_t stride = 0;
    uint64_t total = 0;
};

// None for a size below 1, past the maximum viewport, or a type that is never read. All in 64 bits:
// the largest viewport of any driver keeps every product far below the limit.
std::optional<WebGLReadLayout> webglReadLayout(GLsizei width, GLsizei height, uint64_t pixelBytes, GLint alignment,
                                               const std::array<GLint, 2>& maxDims) {
    if (pixelBytes == 0 || width < 1 || height < 1 || width > maxDims[0] || height > maxDims[1]) return std::nullopt;
    const uint64_t align = alignment == 1 || alignment == 2 || alignment == 8 ? static_cast<uint64_t>(alignment) : 4;
    WebGLReadLayout layout;
    layout.rowBytes = static_cast<uint64_t>(width) * pixelBytes;
    layout.stride = (layout.rowBytes + align - 1) / align * align;
    layout.total = layout.stride * static_cast<uint64_t>(height - 1) + layout.rowBytes;
    return layout;
}

GLint webglPackAlignmentInGL() {
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    return alignment;
}

// Packs padded rows into rows of exactly rowBytes, in place.
void webglCompactRows(std::vector<uint8_t>& pixels, const WebGLReadLayout& layout, GLsizei height) {
    if (layout.stride == layout.rowBytes) return;
    for (GLsizei row = 1; row < height; ++row)
        std::memmove(pixels.data() + static_cast<size_t>(row) * layout.rowBytes,
                     pixels.data() + static_cast<size_t>(row) * layout.stride, layout.rowBytes);
    pixels.resize(static_cast<size_t>(layout.rowBytes) * static_cast<size_t>(height));
}

// WebGL 1's read formats: RGBA bytes always, any other pair of its formats and types only when it
// is the one the implementation names for the bound framebuffer (else INVALID_OPERATION); a
// format or type WebGL does not read is INVALID_ENUM.
GLenum webglReadFormatError(GLenum format, GLenum type) {
    if (format != GL_ALPHA && format != GL_RGB && format != GL_RGBA) return GL_INVALID_ENUM;
    if (WebGLRenderingContextBase::pixelElementKind(type) == kElementNone) return GL_INVALID_ENUM;
    if (format == GL_RGBA && type == GL_UNSIGNED_BYTE) return GL_NO_ERROR;
    GLint readFormat = 0;
    GLint readType = 0;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
    return static_cast<GLint>(format) == readFormat && static_cast<GLint>(type) == readType ? GL_NO_ERROR
                                                                                            : GL_INVALID_OPERATION;
}

}  // namespace

PixelRect WebGLRenderingContextBase::readBounds() const {
    if (shadow().framebuffer == defaultFramebuffer || !boundFramebuffer) return {0, 0, canvasWidth, canvasHeight};
    if (const std::optional<WebGLFramebuffer::Size> size = boundFramebuffer->size())
        return {0, 0, size->width, size->height};
    // Images this context never sized (a canvas's render target): as far as any can reach.
    return {0, 0, maxViewportDims[0], maxViewportDims[1]};
}

size_t WebGLRenderingContextBase::bytesPerElement(GLenum type) {
    switch (type) {
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1:
        case GL_UNSIGNED_SHORT_5_6_5:
        case kWebGLReadHalfFloat: return 2;
        case GL_FLOAT: return 4;
        default: return 1;
    }
}

bool WebGLRenderingContextBase::readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                                           GLenum type, std::span<uint8_t> pixels, int elementKind) {
    if (!makeContextCurrent() || refuseIncompleteFramebuffer()) return false;
    if (const GLenum error = webglReadFormatError(format, type); error != GL_NO_ERROR) {
        recordError(error);
        return false;
    }
    if (elementKind != pixelElementKind(type)) {
        recordError(GL_INVALID_OPERATION);
        return false;
    }
    if (width < 0 || height < 0) {
        recordError(GL_INVALID_VALUE);
        return false;
    }
    // As a browser: the array must hold the whole rectangle, which may reach past the largest
    // viewport (only what lies inside the framebuffer is read); a longer array keeps its tail.
    const std::optional<WebGLReadLayout> layout =
        webglReadLayout(width, height, webglReadPixelBytes(format, type), webglPackAlignmentInGL(), {INT_MAX, INT_MAX});
    if (!layout) return false;
    if (pixels.size() < layout->total) {
        recordError(GL_INVALID_OPERATION);
        return false;
    }
    glFlush();
    if (!pixels.data()) return false;
    // The page's bytes for pixels outside the framebuffer stay as it had them, as in a browser.
    return readPixelsClipped({x, y, width, height}, readBounds(), format, type, webglReadPixelBytes(format, type),
                             webglPackAlignmentInGL(), pixels, PixelsOutside::kUntouched);
}

bool WebGLRenderingContextBase::readPixelsToBuffer(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                                                   GLenum type, std::span<uint8_t> buffer, size_t elementSize) {
    if (!buffer.data() || !makeContextCurrent() || bytesPerElement(type) != elementSize) return false;
    const std::optional<WebGLReadLayout> layout =
        webglReadLayout(width, height, webglReadPixelBytes(format, type), webglPackAlignmentInGL(), maxViewportDims);
    if (!layout || buffer.size() < layout->total) return false;
    glFlush();
    return readPixelsClipped({x, y, width, height}, readBounds(), format, type, webglReadPixelBytes(format, type),
                             webglPackAlignmentInGL(), buffer);
}

namespace {

// The RGBA pixels of a rectangle of the bound framebuffer, rows packed, bottom row first; empty
// when the size is refused.
std::vector<uint8_t> webglReadRGBA(WebGLRenderingContextBase& gl, GLint x, GLint y, GLsizei width, GLsizei height,
                                   bool flush) {
    const std::optional<WebGLReadLayout> layout =
        webglReadLayout(width, height, 4, webglPackAlignmentInGL(), gl.maxViewportDims);
    if (!layout) return {};
    std::vector<uint8_t> pixels(static_cast<size_t>(layout->total));
    if (flush) {
        if (!gl.readPixelsToBuffer(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels, 1)) return {};
    } else {
        readPixelsClipped({x, y, width, height}, {0, 0, gl.canvasWidth, gl.canvasHeight}, GL_RGBA, GL_UNSIGNED_BYTE, 4,
                          webglPackAlignmentInGL(), pixels);
    }
    webglCompactRows(pixels, *layout, height);
    return pixels;
}

// What the page drew, as a browser exports it: colour divided by alpha when the drawing buffer
// holds premultiplied colour, alpha 255 when it has none.
void webglExportColours(std::vector<uint8_t>& rgba, const WebGLContextAttributes& attributes) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (!attributes.alpha) {
            rgba[i + 3] = 255;
            continue;
        }
        const unsigned alpha = rgba[i + 3];
        if (!attributes.premultipliedAlpha || alpha == 255) continue;
        for (size_t c = 0; c < 3; ++c)
            rgba[i + c] = alpha == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (rgba[i + c] * 255u + alpha / 2) / alpha));
    }
}

// The pictures an export reads or writes: no larger than the engine takes pictures in, nor than
// it encodes within a few seconds, so that one call cannot hold the page for long.
constexpr uint64_t kMaxExportPixels = 4096 * 4096;

bool webglExportFits(int width, int height) {
    PictureLimits limits = Image::currentLimits();
    limits.maxSide = 0;
    limits.maxPixels = std::min(limits.maxPixels, kMaxExportPixels);
    return limits.allows(width, height);
}

}  // namespace

std::vector<uint8_t> WebGLRenderingContextBase::exportedPixels(const char* why) {
    if (!makeContextCurrent()) return {};
    if (!webglReadLayout(canvasWidth, canvasHeight, 4, 1, maxViewportDims) ||
        !webglExportFits(canvasWidth, canvasHeight)) {
        LARCH_LOGW("%s: a canvas of %dx%d cannot be exported", why, canvasWidth, canvasHeight);
        return {};
    }
    // The picture is the drawing buffer's, whatever framebuffer the game has bound.
    const GLuint gameFramebuffer = shadow().framebuffer;
    if (gameFramebuffer != defaultFramebuffer) GLState::bindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer);
    std::vector<uint8_t> pixels = webglReadRGBA(*this, 0, 0, canvasWidth, canvasHeight, true);
    if (gameFramebuffer != defaultFramebuffer) GLState::bindFramebuffer(GL_FRAMEBUFFER, gameFramebuffer);
    if (pixels.empty()) {
        LARCH_LOGW("%s: the %dx%d drawing buffer cannot be read", why, canvasWidth, canvasHeight);
        return {};
    }
    webglExportColours(pixels, attributes);
    return pixels;
}

// Exports always reverse the rows: GL's first row is the bottom of the picture, a PNG's the top.
// A canvas with nothing to export (lost, or too large) gives the empty data URL, as a browser's.
std::string WebGLRenderingContextBase::toDataURL(std::string_view type, std::optional<double> quality) {
    const std::vector<uint8_t> pixels = exportedPixels("toDataURL");
    if (pixels.empty()) return "data:,";
    return ImageCodec::encodeDataUrl(pixels, canvasWidth, canvasHeight, true, ImageCodec::dataUrlFormatOf(type, quality));
}

bool WebGLRenderingContextBase::readPicture(std::vector<uint8_t>& rgba, int& width, int& height) {
    rgba = exportedPixels("texImage2D");
    if (rgba.empty()) return false;
    width = canvasWidth;
    height = canvasHeight;
    ImageCodec::flipVertical(rgba, width, height, 4);
    return true;
}

std::string WebGLRenderingContextBase::toTempFilePathSync(GLint x, GLint y, GLsizei width, GLsizei height,
                                                          GLsizei destWidth, GLsizei destHeight, bool jpeg,
                                                          GLfloat quality) {
    std::string diskPath;
    std::string scriptPath;
    FileSystem::makeTempFilePath(&diskPath, &scriptPath, jpeg ? ".jpg" : ".png");
    if (!makeContextCurrent()) {
        LARCH_LOGE("toTempFilePathSync: no GL context to read from");
        return {};
    }
    if (!webglReadLayout(destWidth, destHeight, 4, 1, maxViewportDims) || !webglExportFits(destWidth, destHeight) ||
        !webglExportFits(width, height)) {
        LARCH_LOGE("toTempFilePathSync: refused size %dx%d to %dx%d", width, height, destWidth, destHeight);
        return {};
    }
    // The region's y counts from the canvas's top, as the picture written does; GL's rows start at the bottom.
    const int64_t rowFromBottom = int64_t{canvasHeight} - y - height;
    if (rowFromBottom < INT_MIN || rowFromBottom > INT_MAX) {
        LARCH_LOGE("toTempFilePathSync: the %dx%d rectangle cannot be read", width, height);
        return {};
    }
    const std::vector<uint8_t> pixels =
        webglReadRGBA(*this, x, static_cast<GLint>(rowFromBottom), width, height, true);
    if (pixels.empty()) {
        LARCH_LOGE("toTempFilePathSync: the %dx%d rectangle cannot be read", width, height);
        return {};
    }
    if (diskPath.empty() || !ImageCodec::saveToFile(diskPath.c_str(), pixels, width, height, true, destWidth,
                                                    destHeight, 4, quality, jpeg)) {
        LARCH_LOGE("toTempFilePathSync: writing %s failed", diskPath.empty() ? scriptPath.c_str() : diskPath.c_str());
        return {};
    }
    return scriptPath;
}

WebGLRenderingContextBase* WebGLRenderingContextBase::madeCurrentLast() {
    GLContext* current = GLContext::current();
    GLContextOwner* owner = current ? current->owner : nullptr;
    return owner && owner->isWebGL ? dynamic_cast<WebGLRenderingContextBase*>(owner) : nullptr;
}

void WebGLRenderingContextBase::copyTexImage2DToCurrentTexture(GLenum target, GLint level, GLenum format,
                                                               GLenum type) {
    NativeContext* engine = NativeContext::current();
    GLContext* primary = engine ? engine->glContext.get() : nullptr;
    if (!primary) return;
    primary->makeCurrent();
    const GLuint destination = primary->state()->texture;
    WebGLRenderingContextBase* screen = madeCurrentLast();
    // Colours as exported, the top row first: what texImage2D of this canvas uploads.
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    if (!readPicture(pixels, width, height)) {
        LARCH_LOGW("copyTexImage2DToCurrentTexture: a canvas of %dx%d cannot be read", canvasWidth, canvasHeight);
        return;
    }
    // A WebGL context drawing to the screen takes the picture as its texImage2D would, with its
    // unpack flags and its checks.
    if (screen) {
        const GLenum glFormat = copyFormat(static_cast<int32_t>(format));
        // A call naming no target means TEXTURE_2D, as the copy took before it named one.
        screen->texImage2DWithRGBA(target == 0 ? GL_TEXTURE_2D : target, level, static_cast<GLint>(glFormat), glFormat,
                                   copyType(static_cast<int32_t>(type)), width, height, pixels);
        return;
    }
    const GLuint restore = glContext->state()->texture;
    GLState::bindTexture(GL_TEXTURE_2D, destination);
    // The rows are packed: an unpack alignment of 8 would read past the block.
    GLint unpackAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    if (unpackAlignment > 4) GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (unpackAlignment > 4) GLState::pixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    GLState::bindTexture(GL_TEXTURE_2D, restore);
}

}  // namespace larch
