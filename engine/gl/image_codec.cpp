// Decoding through stb_image with the libpng fallback, the in-place pixel conversions, the 16-bit
// packing, and saving data-URL pictures to the photo album.
#include "engine/gl/image_codec.h"

#include "engine/core/base64.h"
#include "engine/core/logger.h"
#include "engine/core/platform_files.h"
#include "engine/services/fs/file_system.h"
#include "platform/foundation/pictures_folder.h"
#include "platform/foundation/png_chunks.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <cstring>
#include <vector>

namespace larch {
namespace ImageCodec {
namespace {

// The same weights as stb_image, so that both decoders give the same grey.
uint8_t codecLuminance(const uint8_t* rgb) {
    // The weights add up to 256, so white stays 255 after the shift and equal channels keep their
    // value. (200, 100, 50) gives 31850 >> 8, which is 124.
    return static_cast<uint8_t>((rgb[0] * 77 + rgb[1] * 150 + rgb[2] * 29) >> 8);
}

// Takes ownership of the block. The null of a failed decode becomes an empty buffer, which the
// callers test for.
PixelBuffer codecAdoptStb(stbi_uc* pixels) {
    // stb_image allocates with malloc, so the block goes the same way as ours.
    return PixelBuffer(pixels);
}

// Whether a JPEG's first scan has begun and covers every component of its frame: only then does
// stb_image write every block of a cut picture rather than leave memory it never filled.
bool codecJpegScanCoversFrame(std::span<const uint8_t> bytes) {
    // Stays 0 until a frame header is met, so a scan that comes before one is refused.
    int frameComponents = 0;
    // Steps over the two-byte start marker, which codecEndCutJpeg has already matched.
    size_t at = 2;
    // A segment needs its marker and its length, four bytes, to be read at all. Data that stops
    // before the first scan falls out of the loop and gives false.
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) return false;
        const uint8_t code = bytes[at + 1];
        if (code == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {  // markers without a segment
            at += 2;
            continue;
        }
        // The big-endian length counts its own two bytes but not the marker, hence the minimum of
        // 2 and the comparison with what follows the marker. A length of 17 moves `at` on by 19.
        const size_t length = size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (length < 2 || length > bytes.size() - at - 2) return false;
        // Frame headers share the range C0 to CF with three codes that are none: C4 (Huffman
        // tables), C8 (reserved) and CC (arithmetic conditioning).
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        // The component count follows the marker, the length, the precision byte, the height and
        // the width, which puts it at offset 9. A length of 8 or more keeps that byte inside the
        // segment.
        if (frame && length >= 8) frameComponents = bytes[at + 9];
        // The first scan decides, and nothing after it is looked at. A three-component frame whose
        // first scan lists one component gives false, because the other two may have no data at
        // all.
        if (code == 0xDA) return length >= 3 && frameComponents > 0 && bytes[at + 4] == frameComponents;
        at += 2 + length;
    }
    return false;
}

// A JPEG whose download stopped in its first scan has no end marker; with one added stb_image
// decodes what arrived and carries the last values on through the blocks that never came. Empty
// for anything else.
std::vector<uint8_t> codecEndCutJpeg(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kStart[3] = {0xFF, 0xD8, 0xFF};
    if (bytes.size() < 4 || !std::equal(std::begin(kStart), std::end(kStart), bytes.begin())) return {};
    // With the end marker in place the decode failed for another reason, and a second marker would
    // not help.
    if (bytes[bytes.size() - 2] == 0xFF && bytes[bytes.size() - 1] == 0xD9) return {};
    if (!codecJpegScanCoversFrame(bytes)) return {};
    // The input is a read-only view, so the two extra bytes need a copy.
    std::vector<uint8_t> ended(bytes.begin(), bytes.end());
    ended.insert(ended.end(), {0xFF, 0xD9});
    return ended;
}

// stb_image, then libpng; the result holds `components` channels. With 0 the block keeps its
// decoder's layout, and `decoded` receives stb_image's count of the file's channels or libpng's.
// The header is read first, and a picture over the limits is never decoded.
PixelBuffer codecDecodeBytes(std::span<const uint8_t> bytes, int* width, int* height, int components,
                             const PictureLimits& limits, int* decoded = nullptr) {
    // stb_image takes the length as an int, so a larger input would be cut by the casts below.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return {};
    // Both decoders reserve what a chunk claims before reading it. A PNG cut inside a chunk, as a
    // download that stopped leaves it, is read from a copy whose chunk claims only what is there.
    std::vector<uint8_t> fitted;
    // The size of the input stands for "no such chunk"; any other value is the offset of the
    // chunk's length field.
    const size_t overlong = ::platform::pngOverlongChunkAt(bytes);
    if (overlong != bytes.size()) {
        fitted.assign(bytes.begin(), bytes.end());
        // The 8 bytes are the chunk's length and type. In a 1000-byte file whose chunk at 900
        // claims 5000, 92 bytes are present, and the loop writes them big-endian as 00 00 00 5C.
        const size_t present = bytes.size() - overlong - 8;
        for (size_t i = 0; i < 4; ++i) fitted[overlong + i] = static_cast<uint8_t>(present >> (24 - 8 * i));
        // The view now points into `fitted`, which is declared outside this block so that it
        // outlives every decode below.
        bytes = fitted;
    }
    int w = 0, h = 0, fileComponents = 0;
    // An unreadable header does not end the decode here: the decoders still get their try, and
    // libpng is handed the same limits.
    if (readPictureSize(bytes, &w, &h) && !checkPictureSize(limits, w, h)) return {};
    PixelBuffer pixels = codecAdoptStb(stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h,
                                                             &fileComponents, components));
    // stb_image reports the file's own channel count even when it converted, so the block's real
    // layout is `components` unless that is 0.
    int channels = components == 0 ? fileComponents : components;
    if (!pixels) {
        // The cut-JPEG repair comes last and only when both decoders gave nothing, so an intact
        // picture never pays for the marker walk or the copy.
        pixels = decodePng(bytes, &w, &h, &channels, limits);
        const std::vector<uint8_t> ended = pixels ? std::vector<uint8_t>{} : codecEndCutJpeg(bytes);
        if (!ended.empty() && ended.size() <= static_cast<size_t>(INT_MAX)) {
            pixels = codecAdoptStb(stbi_load_from_memory(ended.data(), static_cast<int>(ended.size()), &w, &h,
                                                         &fileComponents, components));
            channels = components == 0 ? fileComponents : components;
        }
        // The libpng block may have another channel count than asked for; the stb_image block
        // already matches and skips this.
        if (pixels && components != 0 && channels != components) {
            pixels = convertComponents(pixels.get(), w, h, channels, components);
            channels = components;
        }
    }
    // The caller's width, height and count are written only past this point, so a failed decode
    // leaves them untouched.
    if (!pixels) return {};
    *width = w;
    *height = h;
    if (decoded) *decoded = channels;
    return pixels;
}

// Premultiplying and flipping work on 8-bit channels, so both must come before the 16-bit packing.
// A packed type that does not fit the channel count, such as 5_6_5 with 4 components, gives an
// empty result.
PixelBuffer codecFinish(PixelBuffer pixels, int width, int height, GLenum type, int components,
                        bool premultiply, bool flipY) {
    if (!pixels) return {};
    const std::span<uint8_t> block(pixels.get(), pixelBytes(width, height, components));
    if (premultiply) premultiplyAlpha(components, block, width, height);
    if (flipY) flipVertical(block, width, height, components);
    if (type == GL_UNSIGNED_BYTE) return pixels;
    return convert_pixels(pixels.get(), width, height, components, type);
}

// A picture whose channels WebGL picks out of its RGBA.
bool codecPicksChannels(GLenum format) {
    return format == GL_ALPHA || format == GL_LUMINANCE || format == GL_LUMINANCE_ALPHA;
}

// Like codecFinish, but starts from RGBA and picks the channels after premultiplying, so that
// luminance takes the multiplied red: red 200 with alpha 127 gives 100. After the picking the
// alpha would no longer be there to multiply with.
PixelBuffer codecFinishFormat(PixelBuffer rgba, int width, int height, GLenum format, GLenum type, bool premultiply,
                              bool flipY) {
    if (!rgba) return {};
    const size_t bytes = pixelBytes(width, height, 4);
    const std::span<uint8_t> block(rgba.get(), bytes);
    if (premultiply) premultiplyAlpha(4, block, width, height);
    if (flipY) flipVertical(block, width, height, 4);
    const int components = componentsOfFormat(format);
    PixelBuffer picked(static_cast<uint8_t*>(std::malloc(pixelBytes(width, height, components))));
    if (!picked || !pickChannels(block, format, {picked.get(), pixelBytes(width, height, components)})) return {};
    if (type == GL_UNSIGNED_BYTE) return picked;
    // The packed types need 3 or 4 components, so for alpha and luminance formats they end in an
    // empty result.
    return convert_pixels(picked.get(), width, height, components, type);
}

}  // namespace

// Luminance is the red channel as it stands, not a weighted grey. An unknown format or an `out`
// too small for every pixel gives false before anything is written; bytes past the last whole
// pixel are ignored.
bool pickChannels(std::span<const uint8_t> rgba, GLenum format, std::span<uint8_t> out) {
    const int components = componentsOfFormat(format);
    if (components == 0) return false;
    const size_t count = rgba.size() / 4;
    if (out.size() < count * static_cast<size_t>(components)) return false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* from = &rgba[i * 4];
        uint8_t* to = &out[i * static_cast<size_t>(components)];
        switch (format) {
        case GL_ALPHA:
            to[0] = from[3];
            break;
        case GL_LUMINANCE:
            to[0] = from[0];
            break;
        case GL_LUMINANCE_ALPHA:
            to[0] = from[0];
            to[1] = from[3];
            break;
        default:
            std::memcpy(to, from, static_cast<size_t>(components));
            break;
        }
    }
    return true;
}

// Reads only the header, so true does not mean that the pixels can be decoded.
bool readPictureSize(std::span<const uint8_t> bytes, int* width, int* height) {
    int components = 0;
    if (bytes.empty()) return false;
    if (bytes.size() <= static_cast<size_t>(INT_MAX) &&
        stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), width, height, &components))
        return true;
    // stb_image refuses to read the header of a PNG over 1 GB decoded; libpng would go on.
    static constexpr uint8_t kPngStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                            0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // 24 bytes hold the 8-byte signature, the length and type of the IHDR chunk, and its width at
    // 16 and height at 20.
    if (bytes.size() < 24 || !std::equal(std::begin(kPngStart), std::end(kPngStart), bytes.begin())) return false;
    auto side = [&bytes](size_t at) {
        const uint32_t value = uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
                               bytes[at + 3];
        // Clamped because a value above INT_MAX would turn negative in the cast; FF FF FF FF
        // becomes 2147483647.
        return static_cast<int>(std::min<uint32_t>(value, INT_MAX));
    };
    *width = side(16);
    *height = side(20);
    return true;
}

bool checkPictureSize(const PictureLimits& limits, int width, int height) {
    if (limits.allows(width, height)) return true;
    LARCH_LOGE("Image: a picture of %dx%d is over the size limit", width, height);
    return false;
}

// Returns 0 both for a side or pixel size that is not positive and for a product that overflows
// size_t, so callers must take 0 as "no valid block" before they allocate or index. 100 by 50 with
// 4 bytes each gives 20000.
size_t pixelBytes(int width, int height, int perPixel) {
    if (width <= 0 || height <= 0 || perPixel <= 0) return 0;
    size_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<size_t>(width), static_cast<size_t>(height), &bytes) ||
        __builtin_mul_overflow(bytes, static_cast<size_t>(perPixel), &bytes))
        return 0;
    return bytes;
}

int componentsOfFormat(GLenum format) {
    switch (format) {
    case GL_ALPHA:
    case GL_LUMINANCE:
        return 1;
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_RGB:
        return 3;
    case GL_RGBA:
        return 4;
    default:
        // The 0 makes decodeFromMemory and decodeFromFile refuse the format, as they accept 1 to 4
        // components only.
        LARCH_LOGW("Image: unhandled format %x", format);
        return 0;
    }
}

// For blocks that came from malloc; null is allowed and does nothing.
void freePixels(void* pixels) { std::free(pixels); }

// Decodes straight into `components` channels and then finishes the block in place or packs it.
// `width` and `height` are written only when the whole chain succeeds, including the packing.
PixelBuffer decodeFromMemory(std::span<const uint8_t> bytes, int* width, int* height, GLenum type,
                             int components, bool premultiply, bool flipY, const PictureLimits& limits) {
    if (components < 1 || components > 4) return {};
    int w = 0, h = 0;
    PixelBuffer pixels = codecDecodeBytes(bytes, &w, &h, components, limits);
    pixels = codecFinish(std::move(pixels), w, h, type, components, premultiply, flipY);
    if (pixels) {
        *width = w;
        *height = h;
    }
    return pixels;
}

// Runs the full decode and throws the pixels away, so it costs as much time and memory as a real
// one. Passing 0 makes `components` receive the file's own layout.
bool probeDecode(std::span<const uint8_t> bytes, int* width, int* height, int* components,
                 const PictureLimits& limits) {
    return codecDecodeBytes(bytes, width, height, 0, limits, components) != nullptr;
}

PixelBuffer hideMissingRows(PixelBuffer pixels, int width, int height, int* components, int rowsDecoded) {
    const int from = *components;
    if (!pixels || from < 1 || from > 4) return {};
    // Odd counts have no alpha, so 1 becomes 2 and 3 becomes 4; the missing rows can then be
    // transparent, not black.
    const int to = from % 2 == 1 ? from + 1 : from;
    if (to != from) pixels = convertComponents(pixels.get(), width, height, from, to);
    if (!pixels) return {};
    *components = to;
    const size_t rowBytes = pixelBytes(width, 1, to);
    // Clamped so that neither the offset nor the length of the memset can leave the block. For 10
    // by 100 RGBA with 60 rows decoded, 2400 bytes are kept and the last 1600 are zeroed.
    const int kept = std::clamp(rowsDecoded, 0, height);
    std::memset(pixels.get() + rowBytes * static_cast<size_t>(kept), 0, rowBytes * static_cast<size_t>(height - kept));
    return pixels;
}

PixelBuffer decodeFromFile(const char* path, int* width, int* height, GLenum type, int components,
                           bool premultiply, bool flipY, const PictureLimits& limits) {
    if (!path || components < 1 || components > 4) return {};
    int w = 0, h = 0;
    // Relative paths name package or bundle files, never the working directory. The bytes are
    // checked as those of any other source before a decoder sees them.
    const DataBuffer bytes = FileSystem::readFile(path, true);
    PixelBuffer pixels = codecDecodeBytes(bytes.bytes(), &w, &h, components, limits);
    pixels = codecFinish(std::move(pixels), w, h, type, components, premultiply, flipY);
    if (pixels) {
        *width = w;
        *height = h;
    }
    return pixels;
}

// Formats that pick channels are decoded to RGBA first, because asking the decoder for one channel
// would give its weighted grey: (200, 100, 50) would become 124 where WebGL wants the red, 200.
PixelBuffer decodeFormatFromMemory(std::span<const uint8_t> bytes, int* width, int* height, GLenum format, GLenum type,
                                   bool premultiply, bool flipY, const PictureLimits& limits) {
    if (!codecPicksChannels(format))
        return decodeFromMemory(bytes, width, height, type, componentsOfFormat(format), premultiply, flipY, limits);
    int w = 0, h = 0;
    PixelBuffer pixels = codecDecodeBytes(bytes, &w, &h, 4, limits);
    pixels = codecFinishFormat(std::move(pixels), w, h, format, type, premultiply, flipY);
    if (pixels) {
        *width = w;
        *height = h;
    }
    return pixels;
}

PixelBuffer decodeFormatFromFile(const char* path, int* width, int* height, GLenum format, GLenum type,
                                 bool premultiply, bool flipY, const PictureLimits& limits) {
    if (!codecPicksChannels(format))
        return decodeFromFile(path, width, height, type, componentsOfFormat(format), premultiply, flipY, limits);
    if (!path) return {};
    const DataBuffer bytes = FileSystem::readFile(path, true);
    // The format is known to pick channels here, so this call takes the RGBA route and does not
    // come back to a file decode.
    return decodeFormatFromMemory(bytes.bytes(), width, height, format, type, premultiply, flipY, limits);
}

// Writes a new block and leaves the source to its owner. Each pixel passes through RGBA: grey 90
// going to 4 channels becomes (90, 90, 90, 255), and a source without alpha counts as opaque.
PixelBuffer convertComponents(const uint8_t* pixels, int width, int height, int from, int to) {
    if (!pixels || from < 1 || from > 4 || to < 1 || to > 4) return {};
    const size_t count = pixelBytes(width, height, 1);
    const size_t outBytes = pixelBytes(width, height, to);
    if (count == 0 || outBytes == 0) return {};
    PixelBuffer out(static_cast<uint8_t*>(std::malloc(outBytes)));
    if (!out) return {};
    uint8_t* dst = out.get();
    for (size_t i = 0; i < count; ++i, pixels += from, dst += to) {
        uint8_t rgba[4];
        if (from <= 2) {
            rgba[0] = rgba[1] = rgba[2] = pixels[0];
            rgba[3] = from == 2 ? pixels[1] : 255;
        } else {
            std::memcpy(rgba, pixels, 3);
            rgba[3] = from == 4 ? pixels[3] : 255;
        }
        switch (to) {
        case 1:
            // A grey source is copied as it is; the weighting is needed only for colour.
            dst[0] = from <= 2 ? rgba[0] : codecLuminance(rgba);
            break;
        case 2:
            dst[0] = from <= 2 ? rgba[0] : codecLuminance(rgba);
            dst[1] = rgba[3];
            break;
        default:
            std::memcpy(dst, rgba, static_cast<size_t>(to));
            break;
        }
    }
    return out;
}

// Only 4-component data is changed; any other count returns true with the pixels untouched. False
// means an empty size or a span shorter than the picture.
bool premultiplyAlpha(int components, std::span<uint8_t> pixels, int width, int height) {
    if (components != 4) return true;
    const size_t bytes = pixelBytes(width, height, 4);
    if (bytes == 0 || pixels.size() < bytes) return false;
    for (size_t i = 0; i < bytes; i += 4) {
        // Adding 1 lets a shift replace the division by 255: alpha 255 multiplies by 256 and keeps
        // the value, and alpha 0 always gives 0. 200 with alpha 127 is 25600 >> 8, which is 100.
        const unsigned alpha = pixels[i + 3] + 1u;
        pixels[i] = static_cast<uint8_t>((pixels[i] * alpha) >> 8);
        pixels[i + 1] = static_cast<uint8_t>((pixels[i + 1] * alpha) >> 8);
        pixels[i + 2] = static_cast<uint8_t>((pixels[i + 2] * alpha) >> 8);
    }
    return true;
}

// Not an exact inverse, since premultiplying drops low bits: 200 with alpha 127 was stored as 100
// and comes back as 201. Alpha 0 yields black, which also avoids dividing by zero, and a colour
// above its alpha is capped at 255.
void unpremultiplyAlpha(std::span<uint8_t> rgba) {
    for (size_t i = 0; i + 4 <= rgba.size(); i += 4) {
        const unsigned alpha = rgba[i + 3];
        if (alpha == 255) continue;
        for (size_t c = i; c < i + 3; ++c)
            rgba[c] = alpha == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (rgba[c] * 255u + alpha / 2) / alpha));
    }
}

bool flipVertical(std::span<uint8_t> pixels, int width, int height, int components) {
    const size_t bytes = pixelBytes(width, height, components);
    if (bytes == 0 || pixels.size() < bytes) return false;
    const size_t row = bytes / static_cast<size_t>(height);
    // Rows are read from a copy because writing row 0 would destroy it before the last row needs
    // it. The flip therefore takes as much extra memory as the picture.
    std::vector<uint8_t> copy(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(bytes));
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * row,
                    copy.data() + static_cast<size_t>(height - 1 - y) * row, row);
    return true;
}

// The result is a view into `text` and lives only as long as the caller's string does. Text
// without the image prefix gives the part before its first question mark, or nothing if it has
// none.
std::string_view extractDataUrlPayload(std::string_view text) {
    if (text.size() >= 10 && text.find("data:image") != std::string_view::npos) {
        const size_t slash = text.find('/', 10);
        if (slash == std::string_view::npos) return {};
        const size_t semicolon = text.find(';', slash + 1);
        // The 8 covers ";base64,". In "data:image/png;base64,AAAA" the semicolon is at 14 and the
        // payload starts at 22.
        const size_t start = semicolon == std::string_view::npos ? 7 : semicolon + 8;
        // A header cut short leaves no payload rather than a start past the end.
        if (start >= text.size()) return {};
        return text.substr(start);
    }
    const size_t question = text.find('?');
    if (question != std::string_view::npos) return text.substr(0, question);
    return {};
}

// Matches leading bytes only and says nothing about the rest of the data. An empty result means an
// unknown kind.
std::string_view pictureExtension(std::span<const uint8_t> bytes) {
    struct Signature {
        std::string_view magic;
        std::string_view extension;
    };
    // No entry is the beginning of another, so their order does not affect the result.
    static constexpr Signature kSignatures[] = {
        {"\x89PNG\r\n\x1a\n", ".png"}, {"\xff\xd8\xff", ".jpg"}, {"GIF8", ".gif"},
        {"BM", ".bmp"},                  {"8BPS", ".psd"},         {"#?RADIANCE", ".hdr"},
        {"#?RGBE", ".hdr"},              {"P5", ".pgm"},           {"P6", ".ppm"},
    };
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (const Signature& signature : kSignatures)
        if (text.starts_with(signature.magic)) return signature.extension;
    return {};
}

void saveDataUrlToAlbum(std::string_view name, std::string_view dataUrl) {
    const std::string bytes = Base64::decode(extractDataUrlPayload(dataUrl));
    const std::string saved =
        IOSPlatform::saveImageToPhotosAlbum(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::string shown(name);
    // Only the logged name is altered; `name` has no part in the saving itself.
    std::replace(shown.begin(), shown.end(), '/', '_');
    if (saved.empty())
        LARCH_LOGW("Image: %s is not saved to the photo album", shown.c_str());
    else
        LARCH_LOGI("Image: %s saved to the photo album as %s", shown.c_str(), saved.c_str());
}

}  // namespace ImageCodec

namespace IOSPlatform {

// Returns what platform::savePicture gives, or an empty string when the input is refused. The
// cheap signature check comes before the decode, whose pixels are dropped: the bytes are saved as
// they came, without re-encoding.
std::string saveImageToPhotosAlbum(const uint8_t* bytes, size_t length) {
    if (!bytes || length == 0) return {};
    const std::span<const uint8_t> picture(bytes, length);
    const std::string_view extension = ImageCodec::pictureExtension(picture);
    if (extension.empty()) return {};
    int width = 0, height = 0;
    // A full decode, as the album would make: a good header over broken data is not a picture.
    if (!ImageCodec::decodeFromMemory(picture, &width, &height, GL_UNSIGNED_BYTE, 4, false, false)) return {};
    return platform::savePicture(picture, extension);
}

}  // namespace IOSPlatform

bool PictureLimits::allows(int width, int height) const {
    // Must precede the casts below: -1 by -1 would wrap in 64 bits to a product of 1 and pass.
    if (width < 0 || height < 0) return false;
    // A maxSide of 0 or less switches the side limit off and leaves only the pixel count.
    if (maxSide > 0 && (width > maxSide || height > maxSide)) return false;
    // The product is formed in 64 bits because 65536 by 65536 already exceeds 32.
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= maxPixels;
}

// Packs 8-bit channels into one uint16_t per pixel in a new block, rows without padding, so a row
// 3 pixels wide takes 6 bytes and an upload needs a matching unpack alignment. Other types give an
// empty result without a log line.
PixelBuffer convert_pixels(const uint8_t* pixels, int width, int height, int components, GLenum type) {
    const char* name = nullptr;
    int needed = 0;
    switch (type) {
    case GL_UNSIGNED_SHORT_5_6_5:
        name = "GL_UNSIGNED_SHORT_5_6_5";
        needed = 3;
        break;
    case GL_UNSIGNED_SHORT_4_4_4_4:
        name = "GL_UNSIGNED_SHORT_4_4_4_4";
        needed = 4;
        break;
    case GL_UNSIGNED_SHORT_5_5_5_1:
        name = "GL_UNSIGNED_SHORT_5_5_5_1";
        needed = 4;
        break;
    default:
        return {};
    }
    // The loop reads pixels[2] or pixels[3] and steps by `components`, so a wrong count would read
    // past the pixel.
    if (components != needed) {
        LARCH_LOGE("convert_pixels failed: %s with %d components", name, components);
        return {};
    }
    const size_t count = ImageCodec::pixelBytes(width, height, 1);
    if (!pixels || count == 0) return {};
    PixelBuffer out(static_cast<uint8_t*>(std::malloc(count * 2)));
    if (!out) return {};
    auto* dst = reinterpret_cast<uint16_t*>(out.get());
    for (size_t i = 0; i < count; ++i, pixels += components) {
        const unsigned r = pixels[0], g = pixels[1], b = pixels[2];
        unsigned value = 0;
        if (type == GL_UNSIGNED_SHORT_5_6_5) {
            // Low bits are cut off, not rounded: (255, 128, 64) becomes 31, 32 and 8, packed as
            // 0xFC08.
            value = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        } else if (type == GL_UNSIGNED_SHORT_4_4_4_4) {
            // Four bits for each channel, with red on top: (255, 128, 64, 255) becomes 0xF84F.
            value = (r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (pixels[3] >> 4);
        } else {
            // The single alpha bit is set for any alpha but 0, so even alpha 1 turns opaque. (255,
            // 128, 64, 255) becomes 0xFC11.
            value = (r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | (pixels[3] != 0 ? 1u : 0u);
        }
        dst[i] = static_cast<uint16_t>(value);
    }
    return out;
}

}  // namespace larch
