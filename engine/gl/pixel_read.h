// Reading a rectangle of the bound framebuffer as a browser reads it: the sums of a script's
// coordinates are taken in 64 bits, GL sees only the part inside the framebuffer, and the part
// outside answers transparent black or is left alone.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <optional>
#include <span>

namespace larch {

// A rectangle in framebuffer pixels, wide enough for the sum of any two 32-bit script values.
struct PixelRect {
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;
};

// The part of `rect` inside `bounds`; none when nothing is.
std::optional<PixelRect> clipPixelRect(const PixelRect& rect, const PixelRect& bounds);

// Bytes glReadPixels writes for `rect` at a pack `alignment` (1, 2, 4 or 8) with pixels of
// `pixelBytes`: each row but the last padded to the alignment. 0 for an empty rectangle.
uint64_t packedReadBytes(int64_t width, int64_t height, uint64_t pixelBytes, int alignment);

// What a read leaves in the bytes of pixels outside the framebuffer: transparent black (a canvas's
// getImageData), or what they held (WebGL's readPixels).
enum class PixelsOutside { kTransparentBlack, kUntouched };

// Reads `rect` of the bound framebuffer, whose pixels lie in `bounds`, into `out` as glReadPixels
// lays it out at the current pack `alignment`. False, with nothing read, when `out` is smaller
// than that layout or the rectangle is empty.
bool readPixelsClipped(const PixelRect& rect, const PixelRect& bounds, GLenum format, GLenum type, uint64_t pixelBytes,
                       int alignment, std::span<uint8_t> out,
                       PixelsOutside outside = PixelsOutside::kTransparentBlack);

}  // namespace larch
