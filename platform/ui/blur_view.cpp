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

// Box-averages one line of premultiplied ARGB words in place, `step` words apart; past its ends
// the edge word repeats. `average[sum]` is the rounded sum / span of one channel.
void blurLine(uint32_t* first, int length, size_t step, int radius, const std::vector<uint8_t>& average,
              std::vector<uint32_t>& padded) {
    const size_t n = static_cast<size_t>(length), r = static_cast<size_t>(radius);
    padded.resize(n + 2 * r + 1);
    std::fill_n(padded.begin(), r, first[0]);
    for (size_t i = 0; i < n; i++) padded[r + i] = first[i * step];
    std::fill(padded.begin() + static_cast<ptrdiff_t>(r + n), padded.end(), first[(n - 1) * step]);
    uint32_t sum[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 2 * r + 1; i++)
        for (int c = 0; c < 4; c++) sum[c] += (padded[i] >> (8 * c)) & 0xFF;
    for (size_t i = 0; i < n; i++) {
        uint32_t out = 0;
        for (int c = 0; c < 4; c++) out |= static_cast<uint32_t>(average[sum[c]]) << (8 * c);
        first[i * step] = out;
        if (i + 1 == n) break;
        const uint32_t leaving = padded[i], entering = padded[i + 2 * r + 1];
        for (int c = 0; c < 4; c++) sum[c] += ((entering >> (8 * c)) & 0xFF) - ((leaving >> (8 * c)) & 0xFF);
    }
}

// One box pass along rows or columns.
void blurBoxPass(std::vector<uint32_t>& px, int width, int height, int radius, bool alongRows,
                 const std::vector<uint8_t>& average, std::vector<uint32_t>& padded) {
    const size_t w = static_cast<size_t>(width);
    if (alongRows)
        for (size_t y = 0; y < static_cast<size_t>(height); y++) blurLine(&px[y * w], width, 1, radius, average, padded);
    else
        for (size_t x = 0; x < w; x++) blurLine(&px[x], height, w, radius, average, padded);
}

// Three box passes each way over premultiplied ARGB words: close to a gaussian.
void blurPart(std::vector<uint32_t>& px, int width, int height, int radius) {
    const uint32_t span = 2 * static_cast<uint32_t>(radius) + 1;
    std::vector<uint8_t> average(255 * span + 1);
    for (uint32_t sum = 0; sum < average.size(); sum++) average[sum] = static_cast<uint8_t>((sum + span / 2) / span);
    std::vector<uint32_t> padded;
    for (int pass = 0; pass < 3; pass++) {
        blurBoxPass(px, width, height, radius, true, average, padded);
        blurBoxPass(px, width, height, radius, false, average, padded);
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
    bool overGame = false;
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
        // Drawn again only in part (a clip) away from the box: nothing of the blur shows, and
        // what it would read there is not drawn anew.
        double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
        cairo_restore(cr);
        if (x1 > x0 && y1 > y0 && cx1 > x0 && cx0 < x1 && cy1 > y0 && cy0 < y1) {
            blurredPixels_ = 0;
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            const double scale = std::hypot(m.xx, m.yx);
            const int radius = static_cast<int>(std::clamp(std::round(radius_ * scale / 3), 1.0, kMaxRadiusPixels));
            const Blurred& last = blurred_;
            const bool same = last.valid && last.x0 == x0 && last.y0 == y0 && last.x1 == x1 && last.y1 == y1 && last.radius == radius;
            if (!keepBlur_ || !same) blurBelow(target, x0, y0, x1, y1, radius);
            paintBlurred(cr);
            overGame = (blurred_.flat >> 24) == 0;
        }
    }
    // The game is drawn apart from the overlay, so it cannot be blurred: where it shows through,
    // the tint darkens it as far as the blur would have taken it out of sight.
    const double tintAlpha = overGame ? std::min(1.0, tint_.a / kDarkStyleTintAlpha) : tint_.a;
    cairo_set_source_rgba(cr, tint_.r, tint_.g, tint_.b, tintAlpha);
    cairo_rectangle(cr, b.minX(), b.minY(), b.size.width, b.size.height);
    cairo_fill(cr);
}

void BlurView::blurBelow(cairo_surface_t* target, int x0, int y0, int x1, int y1, int radius) const {
    cairo_surface_flush(target);
    const unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const auto word = [&](int x, int y) {
        uint32_t w;
        std::memcpy(&w, data + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(x) * 4, 4);
        return w;
    };
    // The flat colour: the one most corners share.
    const uint32_t corners[4] = {word(x0, y0), word(x1 - 1, y0), word(x0, y1 - 1), word(x1 - 1, y1 - 1)};
    uint32_t flat = corners[0];
    long best = 0;
    for (const uint32_t c : corners)
        if (const long n = std::count(std::begin(corners), std::end(corners), c); n > best) best = n, flat = c;
    int dx0 = x1, dy0 = y1, dx1 = x0, dy1 = y0;
    for (int y = y0; y < y1; y++) {
        const auto* row = data + static_cast<ptrdiff_t>(y) * stride;
        for (int x = x0; x < x1; x++) {
            if (std::memcmp(row + static_cast<ptrdiff_t>(x) * 4, &flat, 4) == 0) continue;
            dx0 = std::min(dx0, x), dx1 = std::max(dx1, x + 1);
            dy0 = std::min(dy0, y), dy1 = std::max(dy1, y + 1);
        }
    }
    // Three box passes spread what differs by 3 radii: beyond that all stays the flat colour, and
    // a part edge there clamps to flat pixels as the box edge would.
    const int reach = 3 * radius + 2;
    Blurred next{target, x0, y0, x1, y1, radius, flat, 0, 0, 0, 0, {}, {}, true};
    if (dx0 < dx1) {
        next.partX = std::max(x0, dx0 - reach);
        next.partY = std::max(y0, dy0 - reach);
        next.partWidth = std::min(x1, dx1 + reach) - next.partX;
        next.partHeight = std::min(y1, dy1 + reach) - next.partY;
    }
    Blurred& out = blurred_;
    const bool samePart = out.valid && out.target == target && out.x0 == x0 && out.y0 == y0 && out.x1 == x1 && out.y1 == y1 &&
                          out.radius == radius && out.flat == flat && out.partX == next.partX &&
                          out.partY == next.partY && out.partWidth == next.partWidth && out.partHeight == next.partHeight;
    if (samePart) {
        // A change below (a bar filling, a count going down) moves only the blur around it.
        reblurChanged(data, stride);
        return;
    }
    const size_t w = static_cast<size_t>(next.partWidth), h = static_cast<size_t>(next.partHeight);
    next.source.resize(w * h);
    for (size_t y = 0; y < h; y++)
        std::memcpy(&next.source[y * w], data + (next.partY + static_cast<ptrdiff_t>(y)) * stride + next.partX * 4, w * 4);
    out = std::move(next);
    out.part = out.source;
    if (!out.part.empty()) blurPart(out.part, static_cast<int>(w), static_cast<int>(h), radius);
    blurredPixels_ = static_cast<long>(w * h);
}

void BlurView::reblurChanged(const unsigned char* data, int stride) const {
    Blurred& out = blurred_;
    const int w = out.partWidth, h = out.partHeight;
    const auto at = [w](int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x); };
    const auto below = [&](int x, int y) {
        uint32_t word;
        std::memcpy(&word, data + static_cast<ptrdiff_t>(out.partY + y) * stride + static_cast<ptrdiff_t>(out.partX + x) * 4, 4);
        return word;
    };
    int cx0 = w, cy0 = h, cx1 = 0, cy1 = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (below(x, y) != out.source[at(x, y)])
                cx0 = std::min(cx0, x), cx1 = std::max(cx1, x + 1), cy0 = std::min(cy0, y), cy1 = std::max(cy1, y + 1);
    if (cx0 >= cx1) return;
    for (int y = cy0; y < cy1; y++)
        for (int x = cx0; x < cx1; x++) out.source[at(x, y)] = below(x, y);
    // What the change moves lies within `reach` of it; that is made exactly from the pixels
    // within twice `reach`, clamped at the part's own edges alone as the whole blur is.
    const int reach = 3 * out.radius + 2;
    const int rx0 = std::max(0, cx0 - 2 * reach), ry0 = std::max(0, cy0 - 2 * reach);
    const int rx1 = std::min(w, cx1 + 2 * reach), ry1 = std::min(h, cy1 + 2 * reach);
    const int rw = rx1 - rx0, rh = ry1 - ry0;
    std::vector<uint32_t> region(static_cast<size_t>(rw) * static_cast<size_t>(rh));
    for (int y = 0; y < rh; y++)
        std::copy_n(&out.source[at(rx0, ry0 + y)], rw, &region[static_cast<size_t>(y) * static_cast<size_t>(rw)]);
    blurPart(region, rw, rh, out.radius);
    const int kx0 = std::max(0, cx0 - reach), ky0 = std::max(0, cy0 - reach);
    const int kx1 = std::min(w, cx1 + reach), ky1 = std::min(h, cy1 + reach);
    for (int y = ky0; y < ky1; y++)
        std::copy_n(&region[static_cast<size_t>(y - ry0) * static_cast<size_t>(rw) + static_cast<size_t>(kx0 - rx0)],
                    kx1 - kx0, &out.part[at(kx0, y)]);
    blurredPixels_ = static_cast<long>(rw) * rh;
}

void BlurView::paintBlurred(cairo_t* cr) const {
    const Blurred& last = blurred_;
    // Nothing but a flat colour below: its blur is itself, and the tint shows alone over it.
    if (last.part.empty()) return;
    const Rect& b = bounds();
    cairo_save(cr);
    cairo_rectangle(cr, b.minX(), b.minY(), b.size.width, b.size.height);
    cairo_clip(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    uint32_t flat = last.flat;
    std::unique_ptr<cairo_surface_t, BlurSurfaceDeleter> flatSurface(
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(&flat), CAIRO_FORMAT_ARGB32, 1, 1, 4));
    cairo_set_source_surface(cr, flatSurface.get(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
    cairo_paint(cr);
    // The words are rows of whole ARGB32 pixels, the stride cairo asks for.
    std::unique_ptr<cairo_surface_t, BlurSurfaceDeleter> part(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(last.part.data())), CAIRO_FORMAT_ARGB32, last.partWidth,
        last.partHeight, last.partWidth * 4));
    cairo_rectangle(cr, last.partX, last.partY, last.partWidth, last.partHeight);
    cairo_clip(cr);
    cairo_set_source_surface(cr, part.get(), last.partX, last.partY);
    cairo_paint(cr);
    cairo_restore(cr);
    // Done with the borrowed words before they go.
    cairo_surface_finish(part.get());
    cairo_surface_finish(flatSurface.get());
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
