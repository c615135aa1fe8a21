// Straight RGBA rows premultiplied into a cairo image surface.
#include "platform/ui/pixel_image.h"

#include <cairo.h>

namespace platform::ui {

cairo_surface_t* surfaceFromRgba(std::span<const uint8_t> rgba, int width, int height) {
    if (width < 1 || height < 1) return nullptr;
    // Widened before multiplying, since the product of two ints could overflow; the row loop reads
    // exactly this many bytes.
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // On failure cairo returns a surface in an error state, not null, and it must still be
    // destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Cairo needs a flush before its pixels are written directly and mark_dirty after, or it may
    // draw from stale copies.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; y++) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        const uint8_t* px = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; x++, px += 4) {
            const uint32_t a = px[3];
            // Adding 127 rounds to the nearest: c = 200 with a = 128 gives 25727 / 255 = 100.
            // Alpha 255 keeps c, alpha 0 gives 0.
            const auto premultiply = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (premultiply(px[0]) << 16) | (premultiply(px[1]) << 8) | premultiply(px[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

std::shared_ptr<const Image> imageFromPixels(const RgbaPixels& pixels) {
    // Only the upper limit is tested here; surfaceFromRgba refuses sizes below 1.
    if (pixels.width > kMaxImageSide || pixels.height > kMaxImageSide) return nullptr;
    cairo_surface_t* surface = surfaceFromRgba(pixels.pixels, pixels.width, pixels.height);
    return surface ? std::make_shared<const Image>(surface) : nullptr;
}

}  // namespace platform::ui
