// Picture codec functions: decoding (stb_image, libpng as the PNG fallback), pixel conversions,
// PNG/JPEG encoding, resizing and data-URL payloads. They touch no GL and run on any thread.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace larch {

struct PixelBufferFree {
    void operator()(uint8_t* pixels) const { std::free(pixels); }
};
// A decoded pixel block (malloc'd): width × height × components bytes, rows top to bottom, or
// width × height 16-bit values after a packed-type conversion.
using PixelBuffer = std::unique_ptr<uint8_t, PixelBufferFree>;

// The option that caps the pixels of one picture, and its default.
inline constexpr const char* kMaxPicturePixelsOption = "image.maxPixels";
inline constexpr int kDefaultMaxPicturePixels = 64 * 1024 * 1024;

// The largest picture a decode accepts, compared with the picture's header before any pixel is
// decoded: a few hundred bytes of header can declare gigabytes of pixels.
struct PictureLimits {
    uint64_t maxPixels = kDefaultMaxPicturePixels;
    int maxSide = 0;  // 0 leaves the sides unbounded
    bool allows(int width, int height) const;
};

namespace ImageCodec {

// Bytes of width × height × perPixel, or 0 when a size is not positive or the product overflows.
size_t pixelBytes(int width, int height, int perPixel);

// Channels of a GL pixel format; another value logs WARNING "Image: unhandled format %x" and gives 0.
int componentsOfFormat(GLenum format);

// free(); null-safe. For blocks released from a PixelBuffer.
void freePixels(void* pixels);

// Decodes into `components` channels (1 to 4; anything else gives null), premultiplied and flipped
// when asked, then packed into 16 bits unless `type` is GL_UNSIGNED_BYTE. stb_image first, libpng
// for what it refuses; a JPEG cut short is decoded as far as it goes. Null on failure or for a picture
// over the limits (logged); width and height are written only on success.
PixelBuffer decodeFromMemory(std::span<const uint8_t> bytes, int* width, int* height, GLenum type,
                             int components, bool premultiply, bool flipY, const PictureLimits& limits = {});
// The same from a file: an absolute path is opened by name first; otherwise, or when that fails,
// the file is read through the file system (packages, bundle). Null path gives null.
PixelBuffer decodeFromFile(const char* path, int* width, int* height, GLenum type, int components,
                           bool premultiply, bool flipY, const PictureLimits& limits = {});

// Whether the picture decodes, found by decoding it as decodeFromMemory does; `components` receives
// the channels to ask of it later: the file's as stb_image counts them, or those libpng gave, with
// an alpha channel added for a PNG cut short. Outputs are written only on success.
bool probeDecode(std::span<const uint8_t> bytes, int* width, int* height, int* components,
                 const PictureLimits& limits = {});

// What a WebGL upload of `format` and `type` takes from a picture, as a browser takes it: the
// picture decoded as RGBA, premultiplied and flipped when asked, then ALPHA keeps the alpha,
// LUMINANCE the red, LUMINANCE_ALPHA the red and the alpha; RGB and RGBA decode as above.
PixelBuffer decodeFormatFromMemory(std::span<const uint8_t> bytes, int* width, int* height, GLenum format, GLenum type,
                                   bool premultiply, bool flipY, const PictureLimits& limits = {});
PixelBuffer decodeFormatFromFile(const char* path, int* width, int* height, GLenum format, GLenum type,
                                 bool premultiply, bool flipY, const PictureLimits& limits = {});

// The channels of `format` taken from straight RGBA pixels as above; `out` holds count × the
// format's components bytes. False, nothing written, for another format or spans too short.
bool pickChannels(std::span<const uint8_t> rgba, GLenum format, std::span<uint8_t> out);

// The libpng path: 8 bits per channel, palettes and low-depth grey expanded, tRNS as alpha.
// `components` receives the channel count of the block (1 to 4). Data that ends or goes bad after
// the first IDAT chunk's header keeps the rows read (hideMissingRows). Null for data without a whole
// header or whose header is over the limits.
PixelBuffer decodePng(std::span<const uint8_t> bytes, int* width, int* height, int* components,
                      const PictureLimits& limits = {});

// A picture whose data ended after `rowsDecoded` rows, as a browser shows it: the rows below are
// transparent, so a picture without alpha gains an alpha channel (`components` is updated). Null
// when memory is short.
PixelBuffer hideMissingRows(PixelBuffer pixels, int width, int height, int* components, int rowsDecoded);

// The size a picture's header declares, from stb_image or, for PNG data whose size stb_image
// refuses to read, from its IHDR (sides above INT_MAX read as INT_MAX). False when neither knows.
bool readPictureSize(std::span<const uint8_t> bytes, int* width, int* height);

// Logs ERROR "Image: a picture of %dx%d is over the size limit" when the size is not allowed.
bool checkPictureSize(const PictureLimits& limits, int width, int height);

// A new block with `to` channels made from one with `from` (grey is replicated, colour becomes
// luminance, a missing alpha is 255). Null when a count is outside 1 to 4 or memory is short.
PixelBuffer convertComponents(const uint8_t* pixels, int width, int height, int from, int to);

// In place on 4-component data only: c = (c × (alpha + 1)) >> 8. False (nothing changed) when
// the span is shorter than width × height × components.
bool premultiplyAlpha(int components, std::span<uint8_t> pixels, int width, int height);
// In place on RGBA data, the reverse: c = c × 255 / alpha rounded (0 where alpha is 0).
void unpremultiplyAlpha(std::span<uint8_t> rgba);
// Reverses the row order in place (rows of width × components bytes); false as above.
bool flipVertical(std::span<uint8_t> pixels, int width, int height, int components);

// "data:image/png;base64," and the PNG of the RGBA pixels, resized first when both out sizes are
// at least 1. Empty when the pixels are too few for the size or encoding fails.
std::string encodePngDataUrl(std::span<const uint8_t> rgba, int width, int height, bool flipY,
                             int outWidth, int outHeight);

// What a canvas's toDataURL(type, quality) writes: a JPEG for "image/jpeg" (in any letter case)
// at the quality (0 to 1, anything else 0.92) scaled to the encoder's 1 to 100; a PNG for any
// other type.
struct DataUrlFormat {
    bool jpeg = false;
    int quality = 92;
};
// A quality that is not a number in 0..1 is none.
DataUrlFormat dataUrlFormatOf(std::string_view type, std::optional<double> quality);

// The data URL of the RGBA pixels in the format; a JPEG has no alpha, so its colours are the
// picture's laid over black. Empty when the pixels are too few for the size or encoding fails.
std::string encodeDataUrl(std::span<const uint8_t> rgba, int width, int height, bool flipY,
                          const DataUrlFormat& format);

// Writes a PNG (or with `jpeg` a JPEG of the given quality) of the pixels at the out size.
bool saveToFile(const char* path, std::span<const uint8_t> pixels, int width, int height, bool flipY,
                int outWidth, int outHeight, int channels, float quality, bool jpeg);

// 8-bit resize with default filters, clamped edges, linear colour and no alpha channel.
bool resizePixels(std::span<const uint8_t> source, int sourceWidth, int sourceHeight,
                  std::span<uint8_t> destination, int destinationWidth, int destinationHeight,
                  int channels);

// The base64 part of a data URL, or of a text with a "?" the part before it; empty otherwise.
std::string_view extractDataUrlPayload(std::string_view text);

// Base64-decodes the payload of the data URL and saves the picture to the photo album; `name`
// plays no part in where it goes. Nothing is saved when the payload is not a picture.
void saveDataUrlToAlbum(std::string_view name, std::string_view dataUrl);

// The file extension (".png", ".jpg", ...) for the encoded picture's signature; empty when the
// signature is not one the decoder reads.
std::string_view pictureExtension(std::span<const uint8_t> bytes);

}  // namespace ImageCodec

namespace IOSPlatform {

// Saves the encoded picture (any format the decoder reads) to the photo album, which on this
// system is the user's pictures folder (platform::picturesFolder), as a new file keeping the bytes
// as they are. Nothing happens when the bytes do not decode to a picture within the default limits.
// No completion is reported; the saved path is returned for the caller's log, empty when nothing
// was saved.
std::string saveImageToPhotosAlbum(const uint8_t* bytes, size_t length);

}  // namespace IOSPlatform

// Packs 8-bit pixels into one native-order 16-bit value each for GL_UNSIGNED_SHORT_5_6_5 (3
// components), GL_UNSIGNED_SHORT_4_4_4_4 or GL_UNSIGNED_SHORT_5_5_5_1 (4 components). Null for
// another type or a component count that does not fit it (the latter logs ERROR).
PixelBuffer convert_pixels(const uint8_t* pixels, int width, int height, int components, GLenum type);

}  // namespace larch
