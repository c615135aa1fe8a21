// The clipped framebuffer read that every read-back of script coordinates goes through.
#include "engine/gl/pixel_read.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace larch {

// Reads a rectangle of the bound framebuffer into a caller's buffer even when it hangs over the
// edge. The full layout is sized first, then the rectangle is intersected with the bounds. If
// nothing was cut off, GL writes straight into the output; otherwise the inside part goes through
// a temporary buffer and is copied row by row to its offset. Rectangles that merely touch share no
// pixel and count as disjoint.
std::optional<PixelRect> clipPixelRect(const PixelRect& rect, const PixelRect& bounds) {
    const int64_t x0 = std::max(rect.x, bounds.x);
    const int64_t y0 = std::max(rect.y, bounds.y);
    const int64_t x1 = std::min(rect.x + rect.width, bounds.x + bounds.width);
    const int64_t y1 = std::min(rect.y + rect.height, bounds.y + bounds.height);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

namespace {

// Rounds a row up to the alignment: 3 pixels of 3 bytes are 9 bytes, which become 12 at alignment
// 4. A value other than 1, 2 or 8 counts as 4.
uint64_t packedStride(int64_t width, uint64_t pixelBytes, int alignment) {
    const uint64_t align = alignment == 1 || alignment == 2 || alignment == 8 ? static_cast<uint64_t>(alignment) : 4;
    return (static_cast<uint64_t>(width) * pixelBytes + align - 1) / align * align;
}

}  // namespace

// For 3 x 2 pixels of 3 bytes at alignment 4 this gives 12 + 9 = 21, not 24.
uint64_t packedReadBytes(int64_t width, int64_t height, uint64_t pixelBytes, int alignment) {
    if (width <= 0 || height <= 0 || pixelBytes == 0) return 0;
    return packedStride(width, pixelBytes, alignment) * static_cast<uint64_t>(height - 1) +
           static_cast<uint64_t>(width) * pixelBytes;
}

bool readPixelsClipped(const PixelRect& rect, const PixelRect& bounds, GLenum format, GLenum type, uint64_t pixelBytes,
                       int alignment, std::span<uint8_t> out, PixelsOutside outside) {
    const uint64_t total = packedReadBytes(rect.width, rect.height, pixelBytes, alignment);
    if (total == 0 || !out.data() || out.size() < total) return false;
    const std::optional<PixelRect> inside = clipPixelRect(rect, bounds);
    // Inside, both rectangles fit GL's arguments: the bounds are a framebuffer's.
    if (inside && inside->width == rect.width && inside->height == rect.height) {
        glReadPixels(static_cast<GLint>(rect.x), static_cast<GLint>(rect.y), static_cast<GLsizei>(rect.width),
                     static_cast<GLsizei>(rect.height), format, type, out.data());
        return true;
    }
    // Must precede the early return, so that a rectangle wholly outside still comes back as zeros;
    // row padding is zeroed too.
    if (outside == PixelsOutside::kTransparentBlack) std::fill_n(out.begin(), total, uint8_t{0});
    if (!inside) return true;
    std::vector<uint8_t> part(packedReadBytes(inside->width, inside->height, pixelBytes, alignment));
    glReadPixels(static_cast<GLint>(inside->x), static_cast<GLint>(inside->y), static_cast<GLsizei>(inside->width),
                 static_cast<GLsizei>(inside->height), format, type, part.data());
    const uint64_t stride = packedStride(rect.width, pixelBytes, alignment);
    const uint64_t partStride = packedStride(inside->width, pixelBytes, alignment);
    const uint64_t rowBytes = static_cast<uint64_t>(inside->width) * pixelBytes;
    // With rect.x = -2 and bounds starting at 0, 4-byte pixels land 8 bytes into each output row.
    const uint64_t left = static_cast<uint64_t>(inside->x - rect.x) * pixelBytes;
    for (int64_t row = 0; row < inside->height; ++row) {
        const uint64_t to = static_cast<uint64_t>(inside->y - rect.y + row) * stride + left;
        // Copies pixel bytes without the part's row padding, which could otherwise overwrite
        // neighbours that must stay untouched.
        std::memcpy(out.data() + to, part.data() + static_cast<uint64_t>(row) * partStride, rowBytes);
    }
    return true;
}

}  // namespace larch
