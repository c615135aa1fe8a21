// Pictures made in memory from RGBA pixels: art drawn by code, decoded downloads, and pictures
// written out as PNG.
#pragma once

#include "platform/ui/image_library.h"
#include "platform/ui/renderer.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace platform::ui {

// ceil(2^32 / a) for each alpha a (0 for 0): n * it >> 32 is n / a, exact for any n below 2^16.
inline constexpr std::array<uint64_t, 256> kAlphaReciprocals = [] {
    std::array<uint64_t, 256> r{};
    for (uint64_t a = 1; a < 256; a++) r[a] = ((uint64_t{1} << 32) + a - 1) / a;
    return r;
}();

static_assert(std::endian::native == std::endian::little, "an RGBA word is stored R first");

// A premultiplied cairo ARGB32 word as straight R, G, B, A bytes, each channel rounded to the
// nearest, in the order they lie in memory as one word (R lowest); without a division, as the
// overlay converts every changed pixel.
inline uint32_t straightRgbaWord(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 255) return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
    const uint64_t reciprocal = kAlphaReciprocals[a];
    const auto straight = [a, reciprocal](uint32_t c) {
        const uint64_t v = ((c & 0xFF) * 255 + a / 2) * reciprocal >> 32;
        return static_cast<uint32_t>(v < 255 ? v : 255);
    };
    return straight(argb >> 16) | straight(argb >> 8) << 8 | straight(argb) << 16 | a << 24;
}

inline void straightRgba(uint32_t argb, uint8_t* out) {
    const uint32_t word = straightRgbaWord(argb);
    std::memcpy(out, &word, 4);
}

// Four pixels: the row loops below are not widened by the compiler at our optimisation level.
using PixelQuad = uint32_t __attribute__((vector_size(16)));

// Whether each of `count` pixels, premultiplied words or RGBA bytes alike (alpha is the highest
// byte of either), is fully opaque. Four at a time, as a window's art is mostly opaque.
inline bool allOpaque(const void* pixels, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    PixelQuad all = ~PixelQuad{};
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        PixelQuad four;
        std::memcpy(&four, bytes + i * 4, 16);
        all &= four;
    }
    uint32_t word = all[0] & all[1] & all[2] & all[3];
    for (; i < count; i++) {
        uint32_t one;
        std::memcpy(&one, bytes + i * 4, 4);
        word &= one;
    }
    return word >> 24 == 255;
}

// Straight RGBA bytes of a row of `count` fully opaque premultiplied words: only reordered, four
// pixels at a time.
inline void straightOpaqueRow(const uint32_t* from, size_t count, uint8_t* out) {
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        PixelQuad four;
        std::memcpy(&four, from + i, 16);
        four = (four & 0xFF00FF00u) | ((four >> 16) & 0xFFu) | ((four & 0xFFu) << 16);
        std::memcpy(out + i * 4, &four, 16);
    }
    for (; i < count; i++) straightRgba(from[i], out + i * 4);
}

// Straight RGBA bytes of a row of `count` premultiplied words.
inline void straightRgbaRow(const uint32_t* from, size_t count, uint8_t* out) {
    if (allOpaque(from, count)) return straightOpaqueRow(from, count, out);
    for (size_t i = 0; i < count; i++) straightRgba(from[i], out + i * 4);
}

// Straight RGBA rows, width × height × 4 bytes, premultiplied into a new cairo image surface the
// caller owns. Null when the bytes do not fill the size or cairo cannot make the surface.
cairo_surface_t* surfaceFromRgba(std::span<const uint8_t> rgba, int width, int height);

// Null when the size is not within 1 .. kMaxImageSide or the pixels do not fill it.
std::shared_ptr<const Image> imageFromPixels(const RgbaPixels& pixels);

}  // namespace platform::ui
