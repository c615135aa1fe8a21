// SDK art and pictures made from colours.
#include "sdk/hv/ui/sdk_image.h"

#include "sdk/hv/core/string_helpers.h"

#include "platform/ui/pixel_image.h"
#include "platform/ui/renderer.h"

#include <algorithm>
#include <cmath>

namespace hv {

namespace ui = platform::ui;

// The art lookups here first turn a bare name into the bundle path and then ask the app's image
// library for it. The colour functions bypass that library: they fill an RGBA buffer of four bytes
// a pixel, row by row from the top, and hand it to imageFromPixels. Both round their channels
// through byteOf, so a flat colour and a gradient end of the same colour get the same red, green
// and blue bytes.
std::string sdkImageName(ui::AppServices& services, std::string_view name) {
    return getImagePath(name, services.folders().bundle());
}

std::shared_ptr<const ui::Image> sdkImageNamed(ui::AppServices& services, std::string_view name) {
    return services.images().image(sdkImageName(services, name));
}

namespace {

// Clamping comes before the scaling, so a channel outside 0 to 1 saturates instead of wrapping
// round in the cast: 1.2 gives 255, and 0.5 gives 127.5, rounded to 128.
uint8_t byteOf(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

std::shared_ptr<const ui::Image> imageWithColor(const ui::Color& color) {
    ui::RgbaPixels pixels{1, 1, {byteOf(color.r), byteOf(color.g), byteOf(color.b), byteOf(color.a)}};
    return ui::imageFromPixels(pixels);
}

std::shared_ptr<const ui::Image> gradientColorImage(std::span<const ui::Color> colors, int type, ui::Size size) {
    const int w = static_cast<int>(std::ceil(size.width)), h = static_cast<int>(std::ceil(size.height));
    if (colors.empty() || w < 1 || h < 1 || w > 4096 || h > 4096) return nullptr;
    // Start and end of the gradient line.
    double x0 = 0, y0 = 0, x1 = 0, y1 = h;
    if (type == 1) x1 = w, y1 = 0;
    if (type == 2) x1 = w, y1 = h;
    if (type == 3) x0 = w, x1 = 0, y1 = h;
    const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    ui::RgbaPixels pixels{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The pixel's centre is projected onto the gradient line. The size check above keeps
            // length2 at 1 or more, so the division has no zero case.
            double t = ((x + 0.5 - x0) * dx + (y + 0.5 - y0) * dy) / length2;
            t = std::clamp(t, 0.0, 1.0);
            // Three colours over a height of 4, top to bottom: row 2 has t = 2.5 / 4 = 0.625, so
            // at = 1.25, which mixes colours 1 and 2 with f = 0.25. A single colour gives at = 0
            // and i = j = 0, a flat picture.
            const double at = t * static_cast<double>(colors.size() - 1);
            const size_t i = std::min(static_cast<size_t>(at), colors.size() - 1);
            const size_t j = std::min(i + 1, colors.size() - 1);
            const double f = at - static_cast<double>(i);
            const ui::Color& a = colors[i];
            const ui::Color& b = colors[j];
            uint8_t* p = &pixels.pixels[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = byteOf(a.r + (b.r - a.r) * f);
            p[1] = byteOf(a.g + (b.g - a.g) * f);
            p[2] = byteOf(a.b + (b.b - a.b) * f);
            p[3] = 255;
        }
    }
    return ui::imageFromPixels(pixels);
}

}  // namespace hv
