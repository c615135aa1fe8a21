// Fuzz target: picture decoding (stb_image, the libpng fallback, the header reader of Image).
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/core/data_buffer.h"
#include "engine/gl/image.h"
#include "engine/gl/image_codec.h"

namespace larch::fuzz {
namespace {

volatile unsigned imageFuzzSink;

// Reads every byte of a decoded block, so that a block shorter than its size claims is caught.
void imageFuzzTouch(const uint8_t* pixels, size_t bytes) {
    unsigned sum = 0;
    for (size_t i = 0; i < bytes; ++i) sum += pixels[i];
    imageFuzzSink = sum;
}

// Pictures are refused from their header by the engine's own limit, lowered here so that every
// decode stays quick; inputs declaring any size reach that check.
constexpr PictureLimits kImageFuzzLimits{uint64_t{1} << 22, 0};

constexpr GLenum kImageFuzzTypes[] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT_5_6_5, GL_UNSIGNED_SHORT_4_4_4_4,
                                      GL_UNSIGNED_SHORT_5_5_5_1};

}  // namespace

bool fuzzImageDecode(const uint8_t* data, size_t size) {
    static const bool quiet = (silenceLog(), true);
    (void)quiet;
    if (size < 1) return false;
    const uint8_t control = data[0];
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    int width = 0, height = 0;
    switch (control & 3) {
    case 0: {
        DataBuffer copy;
        if (!bytes.empty()) copy.assign(bytes.data(), bytes.size());
        ImageHeader header = Image::readHeader(std::move(copy), kImageFuzzLimits);
        if (!header.ok) return false;
        // stb_image takes a netpbm picture 0 pixels wide or high, so a size may be 0.
        require(header.width >= 0 && header.height >= 0, "a read header's size is not negative");
        require(header.components >= 1 && header.components <= 4, "a read header has 1 to 4 components");
        require(kImageFuzzLimits.allows(header.width, header.height), "a read header is within the limits");
        return true;
    }
    case 1: {
        int components = 0;
        PixelBuffer pixels = ImageCodec::decodePng(bytes, &width, &height, &components, kImageFuzzLimits);
        if (!pixels) return false;
        require(components >= 1 && components <= 4, "libpng gives 1 to 4 components");
        require(kImageFuzzLimits.allows(width, height), "a decoded picture is within the limits");
        imageFuzzTouch(pixels.get(), ImageCodec::pixelBytes(width, height, components));
        return true;
    }
    default: {
        // The packed types take the one component count they fit.
        const int typeIndex = (control >> 6) & 3;
        const GLenum type = kImageFuzzTypes[typeIndex];
        const int components = typeIndex == 0 ? 1 + ((control >> 2) & 3) : typeIndex == 1 ? 3 : 4;
        const bool premultiply = (control & 0x10) != 0;
        const bool flipY = (control & 0x20) != 0;
        PixelBuffer pixels =
            ImageCodec::decodeFromMemory(bytes, &width, &height, type, components, premultiply, flipY, kImageFuzzLimits);
        if (!pixels) return false;
        require(width >= 0 && height >= 0, "a decoded picture's size is not negative");
        require(kImageFuzzLimits.allows(width, height), "a decoded picture is within the limits");
        const int perPixel = type == GL_UNSIGNED_BYTE ? components : 2;
        imageFuzzTouch(pixels.get(), ImageCodec::pixelBytes(width, height, perPixel));
        return true;
    }
    }
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzImageDecode)
