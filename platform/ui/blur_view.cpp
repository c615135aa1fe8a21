// Blur of what lies below: the device pixels under the view are copied out of the target surface,
// box-blurred three times each way, painted back clipped to the view, then tinted.
#include "platform/ui/blur_view.h"

#include "platform/ui/draw_context.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::ui {
namespace {

// One box pass along rows (step 1) or columns (step = width) of premultiplied ARGB words.
void blurBoxPass(std::vector<uint32_t>& px, int width, int height, int radius, bool alongRows) {
    const int lines = alongRows ? height : width, length = alongRows ? width : height;
    const size_t stride = alongRows ? 1 : static_cast<size_t>(width);
    std::vector<uint32_t> line(static_cast<size_t>(length));
    const int span = 2 * radius + 1;
    for (int l = 0; l < lines; l++) {
        const size_t start = alongRows ? static_cast<size_t>(l) * static_cast<size_t>(width) : static_cast<size_t>(l);
        const auto at = [&](int i) { return px[start + static_cast<size_t>(std::clamp(i, 0, length - 1)) * stride]; };
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int i = -radius; i <= radius; i++)
            for (int c = 0; c < 4; c++) sum[c] += (at(i) >> (8 * c)) & 0xFF;
        for (int i = 0; i < length; i++) {
            uint32_t out = 0;
            for (int c = 0; c < 4; c++) out |= ((sum[c] + static_cast<uint32_t>(span) / 2) / static_cast<uint32_t>(span)) << (8 * c);
            line[static_cast<size_t>(i)] = out;
            const uint32_t leaving = at(i - radius), entering = at(i + radius + 1);
            for (int c = 0; c < 4; c++) sum[c] += ((entering >> (8 * c)) & 0xFF) - ((leaving >> (8 * c)) & 0xFF);
        }
        for (int i = 0; i < length; i++) px[start + static_cast<size_t>(i) * stride] = line[static_cast<size_t>(i)];
    }
}

struct BlurSurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

}  // namespace

BlurView::BlurView() { setUserInteractionEnabled(false); }

void BlurView::setRadius(double points) {
    radius_ = std::isfinite(points) ? std::max(0.0, points) : 0.0;
    changed();
}

void BlurView::drawContent(DrawContext& context) const {
    cairo_t* cr = context.cairo();
    const Rect& b = bounds();
    cairo_surface_t* target = cairo_get_target(cr);
    if (radius_ > 0 && cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(target) == CAIRO_FORMAT_ARGB32) {
        // The view's box in device pixels, within the target.
        double xs[4] = {b.minX(), b.maxX(), b.minX(), b.maxX()}, ys[4] = {b.minY(), b.minY(), b.maxY(), b.maxY()};
        for (int i = 0; i < 4; i++) cairo_user_to_device(cr, &xs[i], &ys[i]);
        const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
        const int x0 = std::clamp(static_cast<int>(std::floor(*std::min_element(xs, xs + 4))), 0, tw);
        const int y0 = std::clamp(static_cast<int>(std::floor(*std::min_element(ys, ys + 4))), 0, th);
        const int x1 = std::clamp(static_cast<int>(std::ceil(*std::max_element(xs, xs + 4))), 0, tw);
        const int y1 = std::clamp(static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))), 0, th);
        const int w = x1 - x0, h = y1 - y0;
        if (w > 0 && h > 0) {
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            const double scale = std::hypot(m.xx, m.yx);
            const int radius = static_cast<int>(std::clamp(std::round(radius_ * scale / 3), 1.0, kMaxRadiusPixels));
            cairo_surface_flush(target);
            const unsigned char* data = cairo_image_surface_get_data(target);
            const int stride = cairo_image_surface_get_stride(target);
            std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
            for (int y = 0; y < h; y++)
                std::memcpy(&px[static_cast<size_t>(y) * static_cast<size_t>(w)],
                            data + static_cast<ptrdiff_t>(y0 + y) * stride + static_cast<ptrdiff_t>(x0) * 4,
                            static_cast<size_t>(w) * 4);
            for (int pass = 0; pass < 3; pass++) {
                blurBoxPass(px, w, h, radius, true);
                blurBoxPass(px, w, h, radius, false);
            }
            std::unique_ptr<cairo_surface_t, BlurSurfaceDeleter> copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
            cairo_surface_flush(copy.get());
            unsigned char* out = cairo_image_surface_get_data(copy.get());
            const int outStride = cairo_image_surface_get_stride(copy.get());
            for (int y = 0; y < h; y++)
                std::memcpy(out + static_cast<ptrdiff_t>(y) * outStride, &px[static_cast<size_t>(y) * static_cast<size_t>(w)],
                            static_cast<size_t>(w) * 4);
            cairo_surface_mark_dirty(copy.get());
            cairo_save(cr);
            cairo_rectangle(cr, b.minX(), b.minY(), b.size.width, b.size.height);
            cairo_clip(cr);
            cairo_identity_matrix(cr);
            cairo_set_source_surface(cr, copy.get(), x0, y0);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }
    cairo_set_source_rgba(cr, tint_.r, tint_.g, tint_.b, tint_.a);
    cairo_rectangle(cr, b.minX(), b.minY(), b.size.width, b.size.height);
    cairo_fill(cr);
}

void BlurView::describe(nlohmann::json& out) const {
    out["blurRadius"] = radius_;
    out["tint"] = tint_.text();
}

std::shared_ptr<Button> makeCover(const Rect& frame, const Color& background, double blurAlpha) {
    auto cover = makeView<Button>(frame);
    cover->setBackgroundColor(background);
    auto blur = makeView<BlurView>({0, 0, frame.size.width, frame.size.height});
    blur->setAlpha(blurAlpha);
    cover->addSubview(blur);
    return cover;
}

}  // namespace platform::ui
