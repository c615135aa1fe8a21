// Straight RGBA rows premultiplied into a cairo image surface.
#include "platform/ui/pixel_image.h"

#include <cairo.h>

namespace platform::ui {

std::shared_ptr<const Image> imageFromPixels(const RgbaPixels& pixels) {
    if (pixels.width < 1 || pixels.height < 1 || pixels.width > kMaxImageSide || pixels.height > kMaxImageSide) return nullptr;
    const size_t count = static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height);
    if (pixels.pixels.size() != count * 4) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < pixels.height; y++) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < pixels.width; x++) {
            const uint8_t* px = &pixels.pixels[(static_cast<size_t>(y) * static_cast<size_t>(pixels.width) + static_cast<size_t>(x)) * 4];
            const uint32_t a = px[3];
            const auto premultiply = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (premultiply(px[0]) << 16) | (premultiply(px[1]) << 8) | premultiply(px[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return std::make_shared<const Image>(surface);
}

}  // namespace platform::ui
