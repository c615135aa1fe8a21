// Pictures made in memory from RGBA pixels: art drawn by code, decoded downloads, and pictures
// written out as PNG.
#pragma once

#include "platform/ui/image_library.h"
#include "platform/ui/renderer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace platform::ui {

// ceil(2^32 / a) for each alpha a (0 for 0): n * it >> 32 is n / a, exact for any n below 2^16.
inline constexpr std::array<uint64_t, 256> kAlphaReciprocals = [] {
    std::array<uint64_t, 256> r{};
    for (uint64_t a = 1; a < 256; a++) r[a] = ((uint64_t{1} << 32) + a - 1) / a;
    return r;
}();

// A premultiplied cairo ARGB32 word as straight R, G, B, A bytes, each channel rounded to the
// nearest; without a division, as the overlay converts every changed pixel.
inline void straightRgba(uint32_t argb, uint8_t* out) {
    const uint32_t a = argb >> 24;
    out[3] = static_cast<uint8_t>(a);
    if (a == 255) {
        out[0] = static_cast<uint8_t>(argb >> 16), out[1] = static_cast<uint8_t>(argb >> 8), out[2] = static_cast<uint8_t>(argb);
        return;
    }
    const uint64_t reciprocal = kAlphaReciprocals[a];
    const auto straight = [a, reciprocal](uint32_t c) {
        const uint64_t v = ((c & 0xFF) * 255 + a / 2) * reciprocal >> 32;
        return static_cast<uint8_t>(v < 255 ? v : 255);
    };
    out[0] = straight(argb >> 16), out[1] = straight(argb >> 8), out[2] = straight(argb);
}

// Straight RGBA rows, width × height × 4 bytes, premultiplied into a new cairo image surface the
// caller owns. Null when the bytes do not fill the size or cairo cannot make the surface.
cairo_surface_t* surfaceFromRgba(std::span<const uint8_t> rgba, int width, int height);

// Null when the size is not within 1 .. kMaxImageSide or the pixels do not fill it.
std::shared_ptr<const Image> imageFromPixels(const RgbaPixels& pixels);

}  // namespace platform::ui
