// Drop shadows blurred on the CPU: three box blurs in a row approximate a Gaussian, run only over
// the box of the group's painted pixels and the blur's reach around it.
#include "platform/ui/shadow.h"

#include "platform/ui/geometry.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::ui {
namespace {

// Turns a finished cairo group into a shadow and paints both. The group's alpha is copied into an
// A8 mask, the mask is blurred in place, and the shadow's colour is painted through it before the
// group goes on top. Each early way out still paints the group, just without a shadow: when its
// pixels can't be read as an ARGB32 image, when the mask can't be made, or when nothing was
// painted. The mask shares the group's device offset and pattern matrix, so the two line up before
// the shadow's own offset is applied.
struct ShadowPatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
struct ShadowSurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

// Widths of three boxes whose repeated blur matches a Gaussian of this sigma.
std::array<int, 3> shadowBoxWidths(double sigma) {
    // Three boxes of width w have a variance of 3(w * w - 1) / 12; setting that equal to sigma
    // squared gives this width. For sigma 2 it is about 4.12, so low becomes 3, high 5 and m 2,
    // and the widths are 3, 3 and 5.
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int low = static_cast<int>(std::floor(ideal));
    // Odd widths have a middle sample, so the blur doesn't shift the picture sideways. The ideal
    // is at least 1, so low never drops below 1.
    if (low % 2 == 0) low--;
    const int high = low + 2;
    const double m = std::round((12 * sigma * sigma - 3.0 * low * low - 12.0 * low - 9) / (-4.0 * low - 4));
    std::array<int, 3> widths{};
    for (int i = 0; i < 3; i++) widths[static_cast<size_t>(i)] = i < m ? low : high;
    return widths;
}

// One box blur along a line of `count` samples `step` apart; samples beyond the line count as 0.
void shadowBlurLine(uint8_t* first, int count, ptrdiff_t step, int radius, std::vector<uint8_t>& scratch) {
    scratch.resize(static_cast<size_t>(count));
    // The line is overwritten as it is blurred, while the sliding sum still needs the original
    // samples.
    for (int i = 0; i < count; i++) scratch[static_cast<size_t>(i)] = first[i * step];
    const int width = 2 * radius + 1;
    int sum = 0;
    // The window around sample 0 reaches from 0 to radius; its left half lies outside the line and
    // adds nothing.
    for (int i = 0; i <= std::min(radius, count - 1); i++) sum += scratch[static_cast<size_t>(i)];
    for (int i = 0; i < count; i++) {
        // Divides by the full width even at the ends, so the line fades out there. Half the width
        // is added to round to nearest: with radius 1, the samples 0, 0, 255, 0, 0 become 0, 85,
        // 85, 85, 0.
        first[i * step] = static_cast<uint8_t>((sum + width / 2) / width);
        // Moves the window on by one sample, adding the one that enters and dropping the one that
        // leaves, so the cost doesn't grow with the radius.
        if (i + radius + 1 < count) sum += scratch[static_cast<size_t>(i + radius + 1)];
        if (i - radius >= 0) sum -= scratch[static_cast<size_t>(i - radius)];
    }
}

void blurShadowAlpha(uint8_t* data, int stride, const PixelBox& box, double sigma) {
    std::vector<uint8_t> scratch;
    for (const int width : shadowBoxWidths(sigma)) {
        const int radius = (width - 1) / 2;
        // A box one sample wide would change nothing. At sigma 0.5 all three are that narrow.
        if (radius <= 0) continue;
        for (int y = box.y0; y < box.y1; y++) shadowBlurLine(data + static_cast<ptrdiff_t>(y) * stride + box.x0, box.x1 - box.x0, 1, radius, scratch);
        for (int x = box.x0; x < box.x1; x++) shadowBlurLine(data + static_cast<ptrdiff_t>(box.y0) * stride + x, box.y1 - box.y0, stride, radius, scratch);
    }
}

}  // namespace

void popGroupWithShadow(cairo_t* cr, const View::Shadow& shadow) {
    std::unique_ptr<cairo_pattern_t, ShadowPatternDeleter> content(cairo_pop_group(cr));
    const auto paintContent = [&] {
        cairo_set_source(cr, content.get());
        cairo_paint(cr);
    };
    cairo_surface_t* group = nullptr;
    if (cairo_pattern_get_surface(content.get(), &group) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(group) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(group) != CAIRO_FORMAT_ARGB32)
        return paintContent();
    // Finishes any pending drawing before the pixels are read directly.
    cairo_surface_flush(group);
    const int width = cairo_image_surface_get_width(group), height = cairo_image_surface_get_height(group);
    std::unique_ptr<cairo_surface_t, ShadowSurfaceDeleter> mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return paintContent();
    double dx = 0, dy = 0;
    cairo_surface_get_device_offset(group, &dx, &dy);
    cairo_surface_set_device_offset(mask.get(), dx, dy);

    // The group's alpha and the box of its painted pixels.
    const unsigned char* from = cairo_image_surface_get_data(group);
    const int fromStride = cairo_image_surface_get_stride(group);
    uint8_t* alpha = cairo_image_surface_get_data(mask.get());
    const int stride = cairo_image_surface_get_stride(mask.get());
    // Starts inside out, so the first painted pixel sets all four edges. If it is still inside out
    // after the scan, the group was empty.
    PixelBox painted{width, height, 0, 0};
    for (int y = 0; y < height; y++) {
        const auto* row = reinterpret_cast<const uint32_t*>(from + static_cast<ptrdiff_t>(y) * fromStride);
        uint8_t* out = alpha + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; x++) {
            // ARGB32 pixels are native-endian words with alpha in the top byte.
            out[x] = static_cast<uint8_t>(row[x] >> 24);
            if (!out[x]) continue;
            painted.x0 = std::min(painted.x0, x), painted.x1 = std::max(painted.x1, x + 1);
            painted.y0 = std::min(painted.y0, y), painted.y1 = std::max(painted.y1, y + 1);
        }
    }
    if (painted.x0 >= painted.x1) return paintContent();

    // The radius in device pixels, the user space's scale being the root of its area factor.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const double scale = std::sqrt(std::abs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
    // Sigma is half the radius: a radius of 6 at scale 2 gives sigma 6 and a reach of 19 pixels.
    const double sigma = shadow.radius * scale / 2;
    if (sigma >= 0.5) {
        const int reach = static_cast<int>(std::ceil(3 * sigma)) + 1;
        const PixelBox box{std::max(0, painted.x0 - reach), std::max(0, painted.y0 - reach), std::min(width, painted.x1 + reach),
                      std::min(height, painted.y1 + reach)};
        blurShadowAlpha(alpha, stride, box, sigma);
    }
    // The mask's bytes were written behind cairo's back, so it must be told before the mask is
    // used.
    cairo_surface_mark_dirty(mask.get());

    cairo_matrix_t placement;
    cairo_pattern_get_matrix(content.get(), &placement);
    std::unique_ptr<cairo_pattern_t, ShadowPatternDeleter> maskPattern(cairo_pattern_create_for_surface(mask.get()));
    cairo_pattern_set_matrix(maskPattern.get(), &placement);
    cairo_save(cr);
    // Shifts only the shadow; the restore below undoes it before the group is painted.
    cairo_translate(cr, shadow.offset.width, shadow.offset.height);
    const Color& c = shadow.color;
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * shadow.opacity);
    cairo_mask(cr, maskPattern.get());
    cairo_restore(cr);
    paintContent();
}

}  // namespace platform::ui
