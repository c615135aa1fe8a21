// Header reading of PNG (IHDR) and JPEG (the first frame marker), and decoding with stb_image
// into a premultiplied cairo surface.
#include "platform/ui/remote_image_decode.h"

#include "platform/foundation/png_chunks.h"
#include "platform/ui/pixel_image.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstring>

namespace platform::ui {
namespace {

// Pixels allocated by stb must go back through its own free function, on early returns too.
struct RemoteStbFree {
    void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};

// Big-endian, as both formats store their numbers. No bounds check here: callers make sure the
// bytes exist.
uint32_t remoteBe16(std::span<const uint8_t> b, size_t at) { return (uint32_t{b[at]} << 8) | b[at + 1]; }
uint32_t remoteBe32(std::span<const uint8_t> b, size_t at) { return (remoteBe16(b, at) << 16) | remoteBe16(b, at + 2); }

std::optional<RemoteImageHeader> remotePngHeader(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes reach just past the height: 8 of signature, 4 of length, 4 of type, 4 each of width
    // and height. The fixed offsets below rely on this test.
    if (bytes.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin())) return std::nullopt;
    if (remoteBe32(bytes, 8) != 13 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    const uint32_t width = remoteBe32(bytes, 16), height = remoteBe32(bytes, 20);
    // Both must fit an int before the casts. A zero side passes here and is refused by
    // remoteImageSizeAllowed.
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
    return RemoteImageHeader{RemoteImageFormat::Png, static_cast<int>(width), static_cast<int>(height)};
}

// Frame markers C0-CF, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic tables).
bool remoteIsFrameMarker(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<RemoteImageHeader> remoteJpegHeader(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
    size_t at = 2;
    while (at < bytes.size()) {
        if (bytes[at] != 0xFF) return std::nullopt;
        while (at < bytes.size() && bytes[at] == 0xFF) ++at;  // fill bytes
        if (at >= bytes.size()) return std::nullopt;
        const uint8_t marker = bytes[at++];
        // These markers stand alone; reading a length after one would take the next marker's bytes
        // for it.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        // The image data or its end before any frame: no size to read.
        if (marker == 0xD9 || marker == 0xDA || marker == 0xD8 || marker == 0x00) return std::nullopt;
        if (at + 2 > bytes.size()) return std::nullopt;
        const uint32_t length = remoteBe16(bytes, at);
        // The length counts its own two bytes, so less than 2 is malformed, and the whole segment
        // must lie within the data.
        if (length < 2 || at + length > bytes.size()) return std::nullopt;
        if (remoteIsFrameMarker(marker)) {
            // Room for the length (2), precision (1), height (2), width (2) and component count
            // (1).
            if (length < 8) return std::nullopt;
            // Height is stored before width, after the length and the precision byte.
            const uint32_t height = remoteBe16(bytes, at + 3), width = remoteBe16(bytes, at + 5);
            return RemoteImageHeader{RemoteImageFormat::Jpeg, static_cast<int>(width), static_cast<int>(height)};
        }
        // `at` stands on the length field, so a length of 16 at offset 4 leads to the next marker
        // at 20.
        at += length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<RemoteImageHeader> readRemoteImageHeader(std::span<const uint8_t> bytes) {
    if (auto png = remotePngHeader(bytes)) return png;
    return remoteJpegHeader(bytes);
}

bool remoteImageSizeAllowed(int width, int height) {
    // The sides are tested first, then the area in 64 bits, as two allowed sides may still make
    // too many pixels.
    return width > 0 && height > 0 && width <= kMaxRemoteImageSide && height <= kMaxRemoteImageSide &&
           int64_t{width} * height <= kMaxRemoteImagePixels;
}

std::shared_ptr<const Image> decodeRemoteImage(std::span<const uint8_t> bytes) {
    // stb takes the length as an int, so the cast below depends on this limit.
    if (bytes.size() > kMaxRemoteImageBytes || bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
    const auto header = readRemoteImageHeader(bytes);
    // The declared size is judged before decoding, as a small file can declare a huge picture and
    // make the decoder allocate for it.
    if (!header || !remoteImageSizeAllowed(header->width, header->height) || !pngChunkLengthsFit(bytes)) return nullptr;
    int width = 0, height = 0, components = 0;
    // The final 4 asks stb for RGBA whatever the file holds, which gives the width * height * 4
    // bytes used below; `components` only receives the file's own count.
    const std::unique_ptr<unsigned char, RemoteStbFree> rgba(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &components, 4));
    // The decoder reads its own header again; a picture that disagrees with ours is refused.
    if (!rgba || width != header->width || height != header->height) return nullptr;
    // The pixels are copied into the surface, so the stb buffer can be freed on return.
    cairo_surface_t* surface =
        surfaceFromRgba({rgba.get(), static_cast<size_t>(width) * static_cast<size_t>(height) * 4}, width, height);
    return surface ? std::make_shared<Image>(surface) : nullptr;
}

}  // namespace platform::ui
