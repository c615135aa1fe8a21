// WebGL texture uploads: from an image through the texture registry, from pixel data with the
// unpack flags applied to a copy, the compressed forms, and the guarded upload.
#include "engine/core/logger.h"
#include "engine/core/script/typed_array_args.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/image.h"
#include "engine/gl/image_cache.h"
#include "engine/gl/image_codec.h"
#include "engine/gl/webgl/webgl_context.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace larch {
namespace {

constexpr GLenum kWebGLFloatType = 0x1406;  // GL_FLOAT: float textures come with OES_texture_float
constexpr GLenum kWebGLHalfFloatType = 0x8D61;  // HALF_FLOAT_OES

// Bytes of one pixel in format and type; 0 outside the WebGL 1 table (with FLOAT).
size_t webglBytesPerPixel(GLenum format, GLenum type) {
    // The packed 16-bit types give 2 whatever the format, so this is no test that format and type
    // go together. HALF_FLOAT_OES gives 0, which leaves it without a row layout. GL_RGB with FLOAT
    // takes 3 * 4 = 12 bytes.
    size_t components = 0;
    switch (format) {
        case GL_ALPHA:
        case GL_LUMINANCE: components = 1; break;
        case GL_LUMINANCE_ALPHA: components = 2; break;
        case GL_RGB: components = 3; break;
        case GL_RGBA: components = 4; break;
        default: return 0;
    }
    switch (type) {
        case GL_UNSIGNED_BYTE: return components;
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1:
        case GL_UNSIGNED_SHORT_5_6_5: return 2;
        case kWebGLFloatType: return components * 4;
        default: return 0;
    }
}

// Row length and the distance between rows (the row rounded up to the unpack alignment).
struct WebGLRowLayout {
    size_t rowBytes = 0;
    size_t stride = 0;
    // Bytes from the first pixel to the last. The final row counts without its padding, because GL
    // does not read past its pixels.
    size_t total = 0;
};

// Nothing comes back for an unsupported pair, a negative size or a byte count that overflows, so a
// layout that exists can be used for pointer arithmetic once the array is known to hold `total`
// bytes.
std::optional<WebGLRowLayout> webglRowLayout(GLsizei width, GLsizei height, size_t perPixel, GLint alignment) {
    if (perPixel == 0 || width < 0 || height < 0 || alignment < 1) return std::nullopt;
    WebGLRowLayout layout;
    if (__builtin_mul_overflow(static_cast<size_t>(width), perPixel, &layout.rowBytes)) return std::nullopt;
    const size_t align = static_cast<size_t>(alignment);
    // Three GL_RGB byte pixels make a row of 9 bytes; at alignment 4 the stride is (9 + 3) / 4 * 4
    // = 12, and two such rows total 12 + 9 = 21.
    layout.stride = (layout.rowBytes + align - 1) / align * align;
    // An empty image keeps a total of 0. Leaving here also keeps height - 1 from becoming -1,
    // which the cast below would turn into a huge row count.
    if (height == 0 || width == 0) return layout;
    size_t before = 0;
    if (__builtin_mul_overflow(layout.stride, static_cast<size_t>(height - 1), &before) ||
        __builtin_add_overflow(before, layout.rowBytes, &layout.total))
        return std::nullopt;
    return layout;
}

GLint webglUnpackAlignmentInGL() {
    // GL's initial alignment, kept if the query writes nothing.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    return alignment;
}

// Swaps rows from the outside in, leaving the middle row of an odd height in place. Just rowBytes
// are moved, not the stride: the last row has no padding in the buffer, so moving whole strides
// would run past its end.
void webglFlipRows(std::span<uint8_t> pixels, const WebGLRowLayout& layout, GLsizei height) {
    std::vector<uint8_t> row(layout.rowBytes);
    for (GLsizei top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels.data() + static_cast<size_t>(top) * layout.stride;
        uint8_t* b = pixels.data() + static_cast<size_t>(bottom) * layout.stride;
        std::memcpy(row.data(), a, layout.rowBytes);
        std::memcpy(a, b, layout.rowBytes);
        std::memcpy(b, row.data(), layout.rowBytes);
    }
}

// Colour multiplied by alpha in one row of `width` pixels, as a browser premultiplies pixel data
// of each format and type that has alpha; the others are left as they are.
void webglPremultiplyRow(std::span<uint8_t> row, GLsizei width, GLenum format, GLenum type) {
    const auto count = static_cast<size_t>(width);
    if (type == GL_UNSIGNED_BYTE && format == GL_RGBA) {
        ImageCodec::premultiplyAlpha(4, row, width, 1);
    } else if (type == GL_UNSIGNED_BYTE && format == GL_LUMINANCE_ALPHA) {
        // Multiplying by alpha + 1 and shifting by 8 stands in for a division by 255 and keeps
        // both ends exact: alpha 255 leaves the value alone, alpha 0 gives 0. Luminance 200 with
        // alpha 128 becomes 200 * 129 >> 8 = 100.
        for (size_t i = 0; i < count; ++i) row[i * 2] = static_cast<uint8_t>(row[i * 2] * (row[i * 2 + 1] + 1u) >> 8);
    } else if (type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1) {
        const bool fourBits = type == GL_UNSIGNED_SHORT_4_4_4_4;
        for (size_t i = 0; i < count; ++i) {
            uint16_t texel = 0;
            // Copied through memcpy because the page's bytes carry no promise of 16-bit alignment.
            std::memcpy(&texel, row.data() + i * 2, 2);
            if (fourBits) {
                const unsigned alpha = texel & 0xF;
                uint16_t out = static_cast<uint16_t>(alpha);
                // The alpha sits in the low four bits and the three colours above it. Adding 7
                // before dividing by 15 rounds to the nearest step: colour 9 with alpha 8 gives
                // (72 + 7) / 15 = 5, so 0x9008 becomes 0x5008.
                for (const int shift : {4, 8, 12})
                    out = static_cast<uint16_t>(out | ((((texel >> shift) & 0xFu) * alpha + 7) / 15) << shift);
                texel = out;
            } else if ((texel & 1) == 0) {
                // The alpha of 5_5_5_1 is a single bit, so multiplying either keeps the colour
                // whole or clears it; with the bit at 0 the whole texel is 0.
                texel = 0;
            }
            std::memcpy(row.data() + i * 2, &texel, 2);
        }
    } else if (type == kWebGLFloatType && (format == GL_RGBA || format == GL_LUMINANCE_ALPHA)) {
        const size_t components = format == GL_RGBA ? 4 : 2;
        for (size_t i = 0; i < count; ++i) {
            float texel[4] = {};
            std::memcpy(texel, row.data() + i * components * 4, components * 4);
            // Alpha is the last component in both formats and the loop stops before it, so it is
            // not multiplied by itself. Values outside 0 to 1 are not clamped.
            for (size_t c = 0; c + 1 < components; ++c) texel[c] *= texel[components - 1];
            std::memcpy(row.data() + i * components * 4, texel, components * 4);
        }
    }
}

// The bytes GL reads for an upload with the unpack flags applied, in a copy: the page's array may
// be uploaded again, and must stay as it was.
std::vector<uint8_t> webglUnpackedCopy(std::span<const uint8_t> pixels, const WebGLRowLayout& layout, GLsizei width,
                                       GLsizei height, GLenum format, GLenum type, bool premultiply, bool flipY) {
    // The caller must have checked that the array holds layout.total bytes, as both texImage2D and
    // texSubImage2D do. The copy keeps the source's stride, so GL can read it with the alignment
    // the layout was made for.
    std::vector<uint8_t> copy(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(layout.total));
    if (premultiply)
        for (GLsizei row = 0; row < height; ++row)
            webglPremultiplyRow(std::span(copy).subspan(static_cast<size_t>(row) * layout.stride, layout.rowBytes),
                                width, format, type);
    // Premultiplying works inside a row and flipping moves whole rows, so their order does not
    // change the result here.
    if (flipY) webglFlipRows(copy, layout, height);
    return copy;
}

// Besides validating targets, this picks which device limit a size is checked against, as cube
// faces have their own.
bool webglIsCubeFace(GLenum target) {
    return target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
}

// A level's image fits when the size is within the limit shifted by the level; levels past
// log2(limit) have no image at all. In 64 bits, so that offset + size cannot wrap.
GLenum webglCheckLevelSize(GLint limit, GLint level, int64_t width, int64_t height) {
    if (level < 0 || width < 0 || height < 0) return GL_INVALID_VALUE;
    int maxLevel = -1;
    // Finds the position of the highest set bit: a limit of 4096 gives 12, the level at which one
    // pixel is left. A limit of 0 or less leaves -1, so even level 0 is refused.
    for (uint32_t rest = limit > 0 ? static_cast<uint32_t>(limit) : 0; rest != 0; rest >>= 1) ++maxLevel;
    if (level > maxLevel) return GL_INVALID_VALUE;
    // The level is known to lie between 0 and maxLevel by now, which keeps the shift in range.
    // With a limit of 4096, level 2 may be at most 1024 on a side.
    const int64_t levelLimit = int64_t{limit} >> level;
    return width > levelLimit || height > levelLimit ? GL_INVALID_VALUE : GL_NO_ERROR;
}

// Tells known types from unknown ones for the choice of error. HALF_FLOAT_OES counts as known here
// although refuseFloatType turns it down.
bool webglIsImageType(GLenum type) {
    return type == GL_UNSIGNED_BYTE || type == GL_UNSIGNED_SHORT_5_6_5 || type == GL_UNSIGNED_SHORT_4_4_4_4 ||
           type == GL_UNSIGNED_SHORT_5_5_5_1 || type == kWebGLFloatType || type == kWebGLHalfFloatType;
}

// Byte pixels go with any format, so an unknown format is not caught here. The float types match
// nothing; an enabled FLOAT has to be taken care of before this is asked.
bool webglImageTypeMatchesFormat(GLenum format, GLenum type) {
    if (type == GL_UNSIGNED_BYTE) return true;
    if (format == GL_RGB) return type == GL_UNSIGNED_SHORT_5_6_5;
    if (format == GL_RGBA) return type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1;
    return false;
}

// The error of RGBA pixels that cannot be made into format and type, as a browser gives it: a
// format WebGL does not know is `unknownFormat` (texImage2D checks it as the internal format's), a
// type it does not know INVALID_ENUM, a known pair that does not go together INVALID_OPERATION.
GLenum webglConversionError(GLenum format, GLenum type, GLenum unknownFormat) {
    if (ImageCodec::componentsOfFormat(format) == 0) return unknownFormat;
    // GL_RGBA with 5_6_5 is a known pair that does not go together and gives INVALID_OPERATION.
    // The same error comes out when the pair is good but the RGBA array was too short.
    return webglIsImageType(type) ? GL_INVALID_OPERATION : GL_INVALID_ENUM;
}

// Straight RGBA bytes, top row first, made into the pixels of format and type with the unpack
// flags applied: the channels a browser takes from RGBA (ALPHA the alpha, LUMINANCE the red), the
// packed types quantised to their bits, FLOAT as c / 255. Empty for a pair outside that table.
std::vector<uint8_t> webglPixelsFromRGBA(std::span<const uint8_t> rgba, GLsizei width, GLsizei height, GLenum format,
                                         GLenum type, bool premultiply, bool flipY) {
    const int components = ImageCodec::componentsOfFormat(format);
    const size_t bytes = ImageCodec::pixelBytes(width, height, 4);
    // Extra bytes in rgba are ignored, a shortage gives an empty result. A zero-sized image is
    // empty as well, so callers have to look at width and height before they take an empty result
    // for a failure.
    if (components == 0 || bytes == 0 || rgba.size() < bytes) return {};
    // A copy, since premultiplying and flipping work in place and the caller's pixels are const.
    std::vector<uint8_t> source(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(bytes));
    // This has to come before the channels are picked: a format such as GL_RGB drops the alpha
    // that the multiplication needs.
    if (premultiply) ImageCodec::premultiplyAlpha(4, source, width, height);
    if (flipY) ImageCodec::flipVertical(source, width, height, 4);
    const size_t count = bytes / 4;
    std::vector<uint8_t> channels(count * static_cast<size_t>(components));
    if (!ImageCodec::pickChannels(source, format, channels)) return {};
    switch (type) {
        case GL_UNSIGNED_BYTE: return channels;
        case kWebGLFloatType: {
            std::vector<uint8_t> floats(channels.size() * sizeof(float));
            for (size_t i = 0; i < channels.size(); ++i) {
                // 255 becomes 1.0 and 51 becomes 0.2. Any premultiplying was done on the bytes
                // above, so the floats carry no more than 8 bits of precision.
                const float value = static_cast<float>(channels[i]) / 255.0f;
                std::memcpy(&floats[i * sizeof(float)], &value, sizeof(float));
            }
            return floats;
        }
        default: {
            const PixelBuffer packed = convert_pixels(channels.data(), width, height, components, type);
            if (!packed) return {};
            // The types that get this far as a successful conversion are packed into 16 bits,
            // hence two bytes a pixel whatever the number of components.
            return std::vector<uint8_t>(packed.get(), packed.get() + count * 2);
        }
    }
}

// An image's pixels as straight RGBA, top row first; empty when they cannot be decoded.
std::vector<uint8_t> webglImageRGBA(const Image& image, int& width, int& height) {
    // Decoded without premultiplying or flipping, because webglPixelsFromRGBA applies the unpack
    // flags later and a second pass would undo the flip and darken the colours. The size comes
    // back from the decoder; an image with neither a file nor source bytes leaves the result
    // empty.
    PixelBuffer pixels;
    if (image.getSourceKind() == Image::kSourceFile)
        pixels = ImageCodec::decodeFromFile(image.getSourcePath(), &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
    else if (!image.sourceBytes().empty())
        pixels = ImageCodec::decodeFromMemory(image.sourceBytes(), &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
    if (!pixels) return {};
    return std::vector<uint8_t>(pixels.get(), pixels.get() + ImageCodec::pixelBytes(width, height, 4));
}

// Runs an upload of tightly packed rows with GL_UNPACK_ALIGNMENT 1, then puts GL's value back.
template <class Upload>
void webglWithTightRows(Upload&& upload) {
    // The value is asked of GL itself, so what is put back is what was really in force. The upload
    // runs before this returns, which lets callers capture their locals by reference.
    const GLint before = webglUnpackAlignmentInGL();
    if (before != 1) GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    upload();
    if (before != 1) GLState::pixelStorei(GL_UNPACK_ALIGNMENT, before);
}
}  // namespace

// The common gate of the uploads: the texture bound to the target, or null with the error already
// recorded, so a caller just returns. A cube face is passed on as it is, and boundTexture finds
// the cube map for it.
WebGLTexture* WebGLRenderingContextBase::uploadTexture(GLenum target) {
    if (target != GL_TEXTURE_2D && !webglIsCubeFace(target)) {
        recordError(GL_INVALID_ENUM);
        return nullptr;
    }
    // GL would write its default texture, which WebGL does not have.
    WebGLTexture* texture = boundTexture(target);
    if (!texture) recordError(GL_INVALID_OPERATION);
    return texture;
}

// The kind of typed array a page has to hand over for a pixel type. The packed types need a
// Uint16Array, since each element is one whole pixel.
int WebGLRenderingContextBase::pixelElementKind(GLenum type) {
    switch (type) {
        case GL_UNSIGNED_BYTE: return kElementUint8;
        case kWebGLFloatType: return kElementFloat32;
        case kWebGLHalfFloatType:
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1:
        case GL_UNSIGNED_SHORT_5_6_5: return kElementUint16;
        default: return kElementNone;
    }
}

bool WebGLRenderingContextBase::refusePixelArray(const char* call, GLenum type, int elementKind) {
    // An unknown type has kind kElementNone and would match an array of that kind. Both callers
    // build the row layout first, and that already fails for such a type.
    if (elementKind == pixelElementKind(type)) return false;
    LARCH_LOGE("%s: an array of kind %d cannot hold pixels of type 0x%x", call, elementKind, type);
    recordError(GL_INVALID_OPERATION);
    return true;
}

// True means refused, with INVALID_ENUM recorded. Types other than the two float ones pass
// untouched, so this is no general check of the type.
bool WebGLRenderingContextBase::refuseFloatType(GLenum type) {
    if (type != kWebGLFloatType && type != kWebGLHalfFloatType) return false;
    // HALF_FLOAT_OES comes with an extension no context offers, so the page can never ask for it.
    if (type == kWebGLFloatType && extensionEnabled(WebGLExtensionRegistry::kTextureFloat)) return false;
    recordError(GL_INVALID_ENUM);
    return true;
}

GLenum WebGLRenderingContextBase::checkTexImageSize(GLenum target, GLint level, GLsizei width,
                                                     GLsizei height) const {
    return webglCheckLevelSize(webglIsCubeFace(target) ? maxCubeMapTextureSize : maxTextureSize, level, width, height);
}

GLenum WebGLRenderingContextBase::checkTexSubImageRect(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                                        GLsizei width, GLsizei height) const {
    // Offsets are tested on their own because a sum would hide a negative one: -5 + 10 looks like
    // a valid edge at 5.
    if (xoffset < 0 || yoffset < 0 || width < 0 || height < 0) return GL_INVALID_VALUE;
    // The far edge is held to the device limit of the level, not to the size of the image stored
    // there; that comparison is left to GL.
    return webglCheckLevelSize(webglIsCubeFace(target) ? maxCubeMapTextureSize : maxTextureSize, level,
                               int64_t{xoffset} + width, int64_t{yoffset} + height);
}

// An empty optional means a pair or size with no layout, which differs from 0, the count of an
// image without pixels.
std::optional<size_t> WebGLRenderingContextBase::uploadByteCount(GLsizei width, GLsizei height, GLenum format,
                                                                 GLenum type, GLint alignment) {
    const std::optional<WebGLRowLayout> layout =
        webglRowLayout(width, height, webglBytesPerPixel(format, type), alignment);
    if (!layout) return std::nullopt;
    return layout->total;
}

// The guarded path to GL: context, size, bound texture, then budget, and GL is reached after all
// four agree. Null pixels allocate the image without filling it. With UnpackRows::kAsSet the rows
// are laid out for the alignment GL has now; otherwise they may be taken as tight.
void WebGLRenderingContextBase::uploadTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                                 GLsizei height, GLint border, GLenum format, GLenum type,
                                                 const void* pixels, UnpackRows rows) {
    if (!makeContextCurrent()) return;
    // A warning and no refusal; the check that stops the upload is the next one, which also looks
    // at the level and the cube limit.
    if (maxTextureSize < width || maxTextureSize < height)
        LARCH_LOGW("The size of textrue(%d,%d) exceeds the limitted size(%d) of this device.", width, height,
                   maxTextureSize);
    // GL must never see such a size: the driver aborts on some of them.
    if (const GLenum error = checkTexImageSize(target, level, width, height); error != GL_NO_ERROR) {
        recordError(error);
        return;
    }
    WebGLTexture* texture = uploadTexture(target);
    // Reserving comes after the size check, so a size that GL will not see is not charged to the
    // budget. Both calls record their own error.
    if (!texture || !reserveTextureStorage(*texture, target, level, width, height, format, type)) return;
    const GLint recorded = shadow().unpackAlignment;
    // Rows measured with the current alignment must be read with it too, so kAsSet leaves it
    // alone.
    if (rows == UnpackRows::kAsSet || format == GL_RGBA || recorded == 1) {
        GLState::texImage2D(target, level, internalformat, width, height, border, format, type, pixels);
        return;
    }
    // Tight rows need alignment 1: five GL_RGB byte pixels are 15 bytes, and at alignment 4 GL
    // would look for the second row at byte 16. The old value returns straight after the call, as
    // the page's later uploads depend on it.
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLState::texImage2D(target, level, internalformat, width, height, border, format, type, pixels);
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, recorded);
}

void WebGLRenderingContextBase::texImage2DWithImage(GLenum target, GLint level, GLenum internalformat, GLenum format,
                                                    GLenum type, const Image* image) {
    if (!makeContextCurrent()) return;
    WebGLTexture* texture = uploadTexture(target);
    if (!texture) return;
    // An image that is missing or still loading gives the texture a single zero pixel, so that it
    // is complete enough to be specified at all. One row has no padding after it, so the unpack
    // alignment does not matter.
    if (!image || !image->complete()) {
        if (refuseFloatType(type)) return;
        // Large enough for one pixel of any format and type GL accepts here.
        static const uint8_t kZeroPixel[16] = {};
        if (!reserveTextureStorage(*texture, target, level, 1, 1, format, type)) return;
        glTexImage2D(target, level, static_cast<GLint>(internalformat), 1, 1, 0, format, type, kZeroPixel);
        return;
    }
    if (const GLenum error = checkTexImageSize(target, level, image->width(), image->height());
        error != GL_NO_ERROR) {
        recordError(error);
        return;
    }
    // WebGL 1 converts nothing between the two formats, so they must be equal. This is tested
    // before the type, and a call wrong in both reports the formats.
    if (internalformat != format) {
        LARCH_LOGE("texImage2D: format must be the same as internalformat");
        recordError(GL_INVALID_OPERATION);
        return;
    }
    // A refused type goes on to the type error line.
    const bool typeRefused = refuseFloatType(type);
    if (type == kWebGLFloatType && !typeRefused) {
        // The texture registry keeps byte pictures; a float texture takes the converted pixels.
        int width = 0;
        int height = 0;
        const std::vector<uint8_t> rgba = webglImageRGBA(*image, width, height);
        // Uses the decoded size, which texImage2DWithRGBA checks again before it converts the
        // pixels and reserves their storage. An image that cannot be decoded leaves the texture as
        // it was.
        if (!rgba.empty()) texImage2DWithRGBA(target, level, static_cast<GLint>(internalformat), format, type, width,
                                              height, rgba);
        return;
    }
    // Both float types fail this test, so a type refused above ends here, while an enabled FLOAT
    // has already returned.
    if (!webglImageTypeMatchesFormat(format, type)) {
        LARCH_LOGE("texImage2D: type must be matched with format");
        // As a browser: a type WebGL does not know is INVALID_ENUM, a known one of another format
        // INVALID_OPERATION.
        recordError(webglIsImageType(type) ? GL_INVALID_OPERATION : GL_INVALID_ENUM);
        return;
    }
    ImageCache* cache = webglImageCache();
    // Tested before the reservation, so that no bytes are counted for an upload that will not take
    // place.
    if (!cache) {
        LARCH_LOGW("texImage2D: no texture registry to upload the image through");
        return;
    }
    if (!reserveTextureStorage(*texture, target, level, image->width(), image->height(), format, type)) return;
    // The unpack flags travel as arguments, as the pixels are not touched here.
    cache->texImage2DFromImage(target, level, format, type, image, unpackPremultiplyAlpha, shadow().unpackFlipY != 0);
}

void WebGLRenderingContextBase::texImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                           GLsizei height, GLint border, GLenum format, GLenum type,
                                           std::span<const uint8_t> pixels, int elementKind) {
    // The texture itself is not needed yet; uploadTexture is called for its checks, and
    // uploadTexImage2D looks the texture up again.
    if (!makeContextCurrent() || !uploadTexture(target) || refuseFloatType(type)) return;
    // Refused before the pixels are touched; the guarded upload logs the size.
    if (const GLenum error = checkTexImageSize(target, level, width, height); error != GL_NO_ERROR) {
        // The guarded upload repeats the failing check and records the error, so it is not
        // recorded here. Null stands in for the pixels, which are not going to be read.
        uploadTexImage2D(target, level, internalformat, width, height, border, format, type, nullptr);
        return;
    }
    // Null data asks for storage without contents, which is different from an array that is too
    // short.
    if (pixels.data()) {
        // Rows padded to the page's unpack alignment, as GL and texSubImage2D read them.
        const std::optional<WebGLRowLayout> layout =
            webglRowLayout(width, height, webglBytesPerPixel(format, type), webglUnpackAlignmentInGL());
        // The size has passed its check, so a missing layout comes from the format and type or
        // from a byte count that overflows.
        if (!layout) {
            LARCH_LOGE("texImage2D: unsupported pixel format 0x%x with type 0x%x", format, type);
            recordError(GL_INVALID_ENUM);
            return;
        }
        if (refusePixelArray("texImage2D", type, elementKind)) return;
        // A longer array is fine. Five rows of five GL_LUMINANCE bytes at alignment 4 need 4 * 8 +
        // 5 = 37 bytes, not 40.
        if (pixels.size() < layout->total) {
            LARCH_LOGE("texImage2D: pixel data of %zu bytes is shorter than the %zu bytes of a %dx%d upload",
                       pixels.size(), layout->total, width, height);
            recordError(GL_INVALID_OPERATION);
            return;
        }
        if (unpackPremultiplyAlpha || shadow().unpackFlipY) {
            const std::vector<uint8_t> unpacked = webglUnpackedCopy(pixels, *layout, width, height, format, type,
                                                                    unpackPremultiplyAlpha, shadow().unpackFlipY != 0);
            // The copy has the stride of the page's array, so kAsSet still describes it. GL has
            // taken the pixels when the call returns, and the vector may go.
            uploadTexImage2D(target, level, internalformat, width, height, border, format, type, unpacked.data(),
                             UnpackRows::kAsSet);
            return;
        }
        uploadTexImage2D(target, level, internalformat, width, height, border, format, type, pixels.data(),
                         UnpackRows::kAsSet);
        return;
    }
    // With nothing to read, the row layout is of no interest and the default handling will do.
    uploadTexImage2D(target, level, internalformat, width, height, border, format, type, nullptr);
}

void WebGLRenderingContextBase::texSubImage2DWithImage(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                                       GLenum format, GLenum type, const Image* image) {
    // A null image is a quiet no-op, and it is tested ahead of the type, so no type error is
    // recorded for it.
    if (!makeContextCurrent() || !uploadTexture(target) || !image || refuseFloatType(type)) return;
    if (type == kWebGLFloatType) {
        int width = 0;
        int height = 0;
        const std::vector<uint8_t> rgba = webglImageRGBA(*image, width, height);
        // The flags are applied during that call's conversion, on pixels that were decoded
        // straight.
        if (!rgba.empty()) texSubImage2DWithRGBA(target, level, xoffset, yoffset, format, type, width, height, rgba);
        return;
    }
    // Here the decoder applies the flags while it produces format and type, so they must not be
    // applied again before the upload.
    const bool premultiply = unpackPremultiplyAlpha;
    const bool flipY = shadow().unpackFlipY != 0;
    int width = 0;
    int height = 0;
    PixelBuffer pixels;
    if (image->getSourceKind() == Image::kSourceFile) {
        pixels = ImageCodec::decodeFormatFromFile(image->getSourcePath(), &width, &height, format, type, premultiply,
                                                  flipY);
    } else if (!image->sourceBytes().empty()) {
        pixels = ImageCodec::decodeFormatFromMemory(image->sourceBytes(), &width, &height, format, type, premultiply,
                                                    flipY);
    }
    // No pixels means the image could not be decoded into this format and type; the texture keeps
    // its contents.
    if (!pixels) return;
    // The rectangle can be checked no earlier, since its size is known once the image is decoded.
    if (const GLenum error = checkTexSubImageRect(target, level, xoffset, yoffset, width, height);
        error != GL_NO_ERROR) {
        recordError(error);
        return;
    }
    // The decoded size, not the header's: GL reads exactly the block that was decoded.
    const GLint recorded = shadow().unpackAlignment;
    // Alignment 1 makes GL read the decoded rows with no gap between them. The shadow's value is
    // enough to know what to restore, without a query to GL.
    if (recorded != 1) GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLState::texSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels.get());
    if (recorded != 1) GLState::pixelStorei(GL_UNPACK_ALIGNMENT, recorded);
}

// Writes into an image that already exists, so no storage is reserved; the sub-image calls leave
// the budget alone. The order of the checks decides which error a page sees: target, type,
// rectangle, missing pixels, layout, array kind, length.
void WebGLRenderingContextBase::texSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                                              GLsizei height, GLenum format, GLenum type,
                                              std::span<const uint8_t> pixels, int elementKind) {
    if (!makeContextCurrent() || !uploadTexture(target) || refuseFloatType(type)) return;
    if (const GLenum error = checkTexSubImageRect(target, level, xoffset, yoffset, width, height);
        error != GL_NO_ERROR) {
        recordError(error);
        return;
    }
    // Without pixels GL would read from address 0.
    if (!pixels.data()) {
        recordError(GL_INVALID_VALUE);
        return;
    }
    const std::optional<WebGLRowLayout> layout =
        webglRowLayout(width, height, webglBytesPerPixel(format, type), webglUnpackAlignmentInGL());
    if (!layout) {
        recordError(GL_INVALID_ENUM);
        return;
    }
    if (refusePixelArray("texSubImage2D", type, elementKind)) return;
    // The layout's total includes the padding between rows, so an array that would do at alignment
    // 1 can be too short at 4.
    if (pixels.size() < layout->total) {
        recordError(GL_INVALID_OPERATION);
        return;
    }
    if (unpackPremultiplyAlpha || shadow().unpackFlipY) {
        const std::vector<uint8_t> unpacked = webglUnpackedCopy(pixels, *layout, width, height, format, type,
                                                                unpackPremultiplyAlpha, shadow().unpackFlipY != 0);
        // The alignment stays as it is, because the copy was built with the stride it implies.
        GLState::texSubImage2D(target, level, xoffset, yoffset, width, height, format, type, unpacked.data());
        return;
    }
    GLState::texSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels.data());
}

// For sources that arrive as straight RGBA. The page's format and type are made from them here, so
// the result has tight rows and no array kind to check.
void WebGLRenderingContextBase::texImage2DWithRGBA(GLenum target, GLint level, GLint internalformat, GLenum format,
                                                   GLenum type, GLsizei width, GLsizei height,
                                                   std::span<const uint8_t> rgba) {
    if (!makeContextCurrent() || !uploadTexture(target) || refuseFloatType(type)) return;
    if (const GLenum error = checkTexImageSize(target, level, width, height); error != GL_NO_ERROR) {
        recordError(error);
        return;
    }
    const std::vector<uint8_t> pixels = webglPixelsFromRGBA(rgba, width, height, format, type, unpackPremultiplyAlpha,
                                                            shadow().unpackFlipY != 0);
    // Empty pixels are an error for an image that has an area; for a zero-sized one they are
    // expected, and null goes on to GL instead.
    if (pixels.empty() && width != 0 && height != 0) {
        LARCH_LOGE("texImage2D: %zu bytes of RGBA pixels cannot fill a %dx%d upload of format 0x%x and type 0x%x",
                   rgba.size(), width, height, format, type);
        // An unknown format is INVALID_VALUE here, as it also stands for the internal format.
        recordError(webglConversionError(format, type, GL_INVALID_VALUE));
        return;
    }
    // The converted rows have no padding whatever alignment the page set. Inside, uploadTexImage2D
    // checks the size once more and reserves the storage, and if it turns back early the alignment
    // is still restored.
    webglWithTightRows([&] {
        uploadTexImage2D(target, level, internalformat, width, height, 0, format, type,
                         pixels.empty() ? nullptr : pixels.data());
    });
}

void WebGLRenderingContextBase::texSubImage2DWithRGBA(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                                      GLenum format, GLenum type, GLsizei width, GLsizei height,
                                                      std::span<const uint8_t> rgba) {
    if (!makeContextCurrent() || !uploadTexture(target) || refuseFloatType(type)) return;
    // Checked before converting, so an impossible rectangle costs no allocation and the conversion
    // sees no negative size.
    if (const GLenum error = checkTexSubImageRect(target, level, xoffset, yoffset, width, height);
        error != GL_NO_ERROR) {
        recordError(error);
        return;
    }
    const std::vector<uint8_t> pixels = webglPixelsFromRGBA(rgba, width, height, format, type, unpackPremultiplyAlpha,
                                                            shadow().unpackFlipY != 0);
    if (pixels.empty() && width != 0 && height != 0) {
        LARCH_LOGE("texSubImage2D: %zu bytes of RGBA pixels cannot fill a %dx%d upload of format 0x%x and type 0x%x",
                   rgba.size(), width, height, format, type);
        // A sub-image has no internal format, so an unknown format is a plain INVALID_ENUM.
        recordError(webglConversionError(format, type, GL_INVALID_ENUM));
        return;
    }
    // Rows of two-byte pixels with an odd width, say 3 pixels in 6 bytes, would be read 8 apart at
    // alignment 4; alignment 1 keeps them together.
    webglWithTightRows([&] {
        GLState::texSubImage2D(target, level, xoffset, yoffset, width, height, format, type,
                               pixels.empty() ? nullptr : pixels.data());
    });
}

void WebGLRenderingContextBase::compressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width,
                                                     GLsizei height, GLint border, std::span<const uint8_t> data) {
    if (!makeContextCurrent()) return;
    WebGLTexture* texture = uploadTexture(target);
    if (!texture) return;
    if (const GLenum error = checkTexImageSize(target, level, width, height); error != GL_NO_ERROR) {
        recordError(error);
        return;
    }
    // The length of the data is the storage, since a compressed image has no bytes per pixel to
    // multiply. The type is passed as 0 for the same reason, and ends up in levelZeroType when
    // this is level 0.
    if (!reserveTextureBytes(*texture, target, level, width, height, data.size(), 0)) return;
    // The format, the border and whether the length suits the size are left for GL to judge. The
    // unpack flags and alignment play no part, as the data is blocks and not rows of pixels.
    glCompressedTexImage2D(target, level, internalformat, width, height, border, static_cast<GLsizei>(data.size()),
                           data.data());
}

void WebGLRenderingContextBase::compressedTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                                        GLsizei width, GLsizei height, GLenum format,
                                                        std::span<const uint8_t> data) {
    if (!makeContextCurrent() || !uploadTexture(target)) return;
    // Only the offsets, size and level are checked here; whether the rectangle falls on the
    // format's block edges is GL's decision. No storage is reserved, because the blocks replace
    // ones already counted.
    if (const GLenum error = checkTexSubImageRect(target, level, xoffset, yoffset, width, height);
        error != GL_NO_ERROR) {
        recordError(error);
        return;
    }
    glCompressedTexSubImage2D(target, level, xoffset, yoffset, width, height, format, static_cast<GLsizei>(data.size()),
                              data.data());
}

}  // namespace larch
