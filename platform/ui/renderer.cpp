// Drawing the view tree with cairo: shadow, background, corners, clips, content, subviews, border,
// alpha; pending layouts run first.
#include "platform/ui/renderer.h"

#include "platform/ui/pixel_image.h"
#include "platform/ui/shadow.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace platform::ui {
namespace {

// Walks a view tree recursively and paints it with cairo, then copies the surface out as straight
// RGBA. render and renderScreen make their own surface, while drawScreen paints into a context the
// caller supplies; all of them run layout before drawTree, which does none itself. drawTree nests
// saves, clips and groups, and must undo them in reverse order before it returns. Image drawing
// sits at the end: upright pictures are painted directly, and turned ones go through copies kept
// with the picture.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// cairo_transform applies the new matrix before the one already set, so a view's points pass
// through its own transform and then its ancestors'.
void applyTransform(cairo_t* cr, const AffineTransform& t) {
    const cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_transform(cr, &m);
}

void roundedPath(cairo_t* cr, const Rect& r, double radius, unsigned corners) {
    // Capped at half the shorter side so that opposite arcs cannot overlap: a 100 by 30 rectangle
    // asked for radius 40 gets 15.
    radius = std::min({radius, r.size.width / 2, r.size.height / 2});
    const auto rad = [&](unsigned corner) { return (corners & corner) && radius > 0 ? radius : 0.0; };
    const double pi = std::numbers::pi;
    // Starts without a current point; otherwise cairo would draw a line from an earlier one to the
    // first arc. The arcs then run clockwise on screen and are joined by straight edges, and a
    // corner not selected has radius 0 and stays square.
    cairo_new_sub_path(cr);
    double k = rad(kCornerTopRight);
    cairo_arc(cr, r.maxX() - k, r.minY() + k, k, -pi / 2, 0);
    k = rad(kCornerBottomRight);
    cairo_arc(cr, r.maxX() - k, r.maxY() - k, k, 0, pi / 2);
    k = rad(kCornerBottomLeft);
    cairo_arc(cr, r.minX() + k, r.maxY() - k, k, pi / 2, pi);
    k = rad(kCornerTopLeft);
    cairo_arc(cr, r.minX() + k, r.minY() + k, k, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

RgbaPixels toRgba(cairo_surface_t* surface) {
    // Pending drawing has to be finished before the pixel memory is read directly.
    cairo_surface_flush(surface);
    RgbaPixels out;
    out.width = cairo_image_surface_get_width(surface);
    out.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    for (int y = 0; y < out.height; y++) {
        // Source rows are found by stride, which may exceed the width times four, while the output
        // rows are packed without gaps.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        uint8_t* px = &out.pixels[static_cast<size_t>(y) * static_cast<size_t>(out.width) * 4];
        straightRgbaRow(row, static_cast<size_t>(out.width), px);
    }
    return out;
}

int pixelSide(double points, double scale) {
    // Rounds up so a partly covered last pixel is kept: 33.3 points at scale 2 gives 67. The
    // conversion to int comes after the finite test and the clamp, so 5000 points at scale 2 gives
    // 8192 and NaN gives 0.
    const double side = std::ceil(points * scale);
    return std::isfinite(side) ? static_cast<int>(std::clamp(side, 0.0, double{kMaxRenderSide})) : 0;
}

}  // namespace

void Renderer::drawTree(cairo_t* cr, const View& view) const {
    // This and the hidden test return before the first cairo_save, so nothing is left to undo.
    if (skip_ && skip_(view)) return;
    // An animated view draws the values its animations show now.
    const std::optional<LayerValues> shown = presentation_ ? presentation_->presented(view) : std::nullopt;
    const LayerValues look = shown ? *shown : modelValues(view);
    if (view.hidden() || look.alpha <= 0) return;
    cairo_save(cr);
    const View::Shadow& shadow = view.shadow();
    const bool shadowed = shadow.shows();
    if (shadowed) cairo_push_group(cr);
    applyTransform(cr, shown ? look.toSuperview(view.anchorPoint()) : view.toSuperview());
    // The view and its subviews are painted opaque into a group and faded once at the end; fading
    // them one by one would let overlapping parts show through each other.
    const bool group = look.alpha < 1;
    if (group) cairo_push_group(cr);
    // Set inside the groups, this clip cuts the background, content, subviews and border, but not
    // the shadow painted after the group ends.
    if (const auto& mask = view.cornerMask()) {
        roundedPath(cr, mask->rect, mask->radius, mask->corners);
        cairo_clip(cr);
    }
    const Rect& bounds = look.bounds;
    // When false, the background, content and border are left out, while the transform, clips and
    // recursion still apply.
    const bool own = !drawnBelow_ || !drawnBelow_(view);
    if (own && !look.background.isClear()) {
        const Color& c = look.background;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        roundedPath(cr, bounds, view.cornerRadius(), view.maskedCorners());
        cairo_fill(cr);
    }
    // Encloses the bounds clip, so the restore after the subviews lifts it before the border is
    // stroked.
    cairo_save(cr);
    if (view.clipsToBounds()) {
        roundedPath(cr, bounds, view.cornerRadius(), view.maskedCorners());
        cairo_clip(cr);
    }
    DrawContext context(cr, fonts_, images_, textLayouts_.get(), shown ? std::optional<Rect>(bounds) : std::nullopt);
    // Keeps whatever drawContent changes in the context from reaching the subviews.
    cairo_save(cr);
    if (own) view.drawContent(context);
    cairo_restore(cr);
    for (const auto& child : view.subviews()) drawTree(cr, *child);
    cairo_restore(cr);
    if (own && view.showsBorder()) {
        // The border lies inside the bounds, above the subviews.
        const double w = std::min({view.borderWidth(), bounds.size.width / 2, bounds.size.height / 2});
        // A stroke is centred on its path, so the path is inset by half the width. For a width of
        // 4 on 100 by 50, it starts at 2 and measures 96 by 46, and the line covers 0 to 4. Taking
        // the same half off a radius of 10 gives 8, which keeps the outer edge at 10.
        const Rect inner{bounds.minX() + w / 2, bounds.minY() + w / 2, bounds.size.width - w, bounds.size.height - w};
        const Color& c = view.borderColor();
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_set_line_width(cr, w);
        roundedPath(cr, inner, std::max(0.0, view.cornerRadius() - w / 2), view.maskedCorners());
        cairo_stroke(cr);
    }
    // Groups end in the reverse of the order they were pushed: alpha first, then the shadow, which
    // is therefore made from the faded picture.
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, look.alpha);
    }
    // The shadow's offset is in the superview's coordinates, as the group ends there.
    if (shadowed) popGroupWithShadow(cr, shadow);
    cairo_restore(cr);
}

RgbaPixels Renderer::render(const View& view, double scale) const {
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    const Rect& bounds = view.bounds();
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, pixelSide(bounds.size.width, scale), pixelSide(bounds.size.height, scale)));
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), scale, scale);
    // The view's own placement is left out: its bounds fill the picture.
    applyTransform(cr.get(), view.toSuperview().inverted());
    // Must come before drawTree, which reads the subviews' geometry as it finds it.
    view.layoutIfNeeded();
    drawTree(cr.get(), view);
    return toRgba(surface.get());
}

RgbaPixels Renderer::renderOpaque(const View& view, double scale) const {
    RgbaPixels image = render(view, scale);
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        const unsigned alpha = image.pixels[i + 3];
        // Over black, a straight colour is just scaled by its alpha, and 127 rounds to nearest:
        // 200 at alpha 128 gives 25727 / 255, so 100. At alpha 255 the value is unchanged.
        for (size_t c = 0; c < 3; ++c) image.pixels[i + c] = static_cast<uint8_t>((image.pixels[i + c] * alpha + 127) / 255);
        image.pixels[i + 3] = 255;
    }
    return image;
}

RgbaPixels Renderer::renderScreen(const WindowStack& windows) const {
    const Screen& screen = windows.screen();
    // The same fallback as in drawScreen; the two must agree or the surface would not match what
    // is drawn on it.
    const double scale = std::isfinite(screen.scale) && screen.scale > 0 ? screen.scale : 1;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, pixelSide(screen.bounds.size.width, scale), pixelSide(screen.bounds.size.height, scale)));
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    drawScreen(cr.get(), windows);
    return toRgba(surface.get());
}

void Renderer::drawScreen(cairo_t* cr, const WindowStack& windows) const {
    const Screen& screen = windows.screen();
    const double scale = std::isfinite(screen.scale) && screen.scale > 0 ? screen.scale : 1;
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    // Applied in points, after the scale: with bounds starting at x 10 and scale 2, point 10 lands
    // on device pixel 0.
    cairo_translate(cr, -screen.bounds.minX(), -screen.bounds.minY());
    auto order = windows.frontToBack();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        (*it)->layoutIfNeeded();
        drawTree(cr, **it);
    }
    cairo_restore(cr);
}

bool Renderer::writePng(const RgbaPixels& image, const std::filesystem::path& file) {
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(surfaceFromRgba(image.pixels, image.width, image.height));
    if (!surface) return false;
    return cairo_surface_write_to_png(surface.get(), file.c_str()) == CAIRO_STATUS_SUCCESS;
}

namespace {

// Turned copies kept per picture, and the largest made (in device pixels a side).
constexpr size_t kMaxTurnedCopies = 16;
constexpr int kMaxTurnedCopySide = 1024;

// Leaves its clip and matrix changed, so the caller must save the context or discard it. The image
// sides must be above zero because they divide here.
void paintImage(cairo_t* cr, const Image& image, double x, double y, double w, double h) {
    cairo_rectangle(cr, x, y, w, h);
    // The padded source has no outer limit, so this clip is what confines the paint to the
    // rectangle.
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / image.pixelWidth(), h / image.pixelHeight());
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    // Edges scaled up stay opaque instead of fading into the transparency beyond the picture.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
}

// A picture drawn through a turn is read bilinearly through the turn and cut by a turned clip:
// ten times the cost of a plain copy. It is drawn once into a copy of the device pixels it
// covers and that copy laid down, every time (so every draw gives the same pixels); false when
// the copy would be too large (then it is drawn as it is, every time).
bool paintTurnedImage(cairo_t* cr, const Image& image, double x, double y, double w, double h) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    // All four corners are mapped, since under a turn any of them may be the outermost.
    for (const auto& [px, py] : {std::pair{x, y}, std::pair{x + w, y}, std::pair{x, y + h}, std::pair{x + w, y + h}}) {
        double dx = px, dy = py;
        cairo_matrix_transform_point(&m, &dx, &dy);
        left = std::min(left, dx), right = std::max(right, dx), top = std::min(top, dy), bottom = std::max(bottom, dy);
    }
    // Written as a negated less-than so that NaN is refused as well. The 2 leaves room for the
    // margin added around the copy.
    if (!(right - left < kMaxTurnedCopySide - 2) || !(bottom - top < kMaxTurnedCopySide - 2)) return false;
    const int x0 = static_cast<int>(std::floor(left)) - 1, y0 = static_cast<int>(std::floor(top)) - 1;
    // The offset is taken relative to the copy's corner, so a picture moved by whole device pixels
    // can match an earlier copy, while another fractional position needs its own.
    const std::array<double, 10> key{m.xx, m.yx, m.xy, m.yy, m.x0 - x0, m.y0 - y0, x, y, w, h};
    std::vector<Image::TurnedCopy>& copies = image.turnedCopies();
    auto found = std::find_if(copies.begin(), copies.end(), [&key](const Image::TurnedCopy& c) { return c.key == key; });
    std::shared_ptr<cairo_surface_t> pixels;
    if (found != copies.end()) {
        pixels = found->pixels;
        // A hit moves to the end, so the front is the least recently used copy and the one dropped
        // when the list is full. The pixels are taken first because found refers to another entry
        // afterwards.
        std::rotate(found, found + 1, copies.end());
    } else {
        // Leaves a pixel of margin on both sides: from 10.3 to 50.6, x0 is 9 and the width is 51 +
        // 1 - 9 = 43, covering pixels 9 to 51.
        const int width = static_cast<int>(std::ceil(right)) + 1 - x0, height = static_cast<int>(std::ceil(bottom)) + 1 - y0;
        pixels.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), &cairo_surface_destroy);
        // cr has not been changed yet, so the caller can still paint the picture directly.
        if (cairo_surface_status(pixels.get()) != CAIRO_STATUS_SUCCESS) return false;
        const std::unique_ptr<cairo_t, ContextDeleter> copy(cairo_create(pixels.get()));
        cairo_matrix_t shifted = m;
        shifted.x0 -= x0, shifted.y0 -= y0;
        cairo_set_matrix(copy.get(), &shifted);
        paintImage(copy.get(), image, x, y, w, h);
        cairo_surface_flush(pixels.get());
        if (copies.size() == kMaxTurnedCopies) copies.erase(copies.begin());
        copies.push_back({key, x0, y0, pixels});
    }
    // The copy is already in device pixels, so it is laid down one to one without resampling.
    // Clips set earlier stay in force.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, pixels.get(), x0, y0);
    cairo_paint(cr);
    return true;
}

}  // namespace

void drawImage(cairo_t* cr, const Image* image, double x, double y, double w, double h) {
    if (w <= 0 || h <= 0) return;
    cairo_save(cr);
    if (image && image->pixelWidth() > 0 && image->pixelHeight() > 0) {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        // Nonzero cross terms mean a turn or a skew; plain scaling and flips take the direct path.
        const bool turned = m.xy != 0 || m.yx != 0;
        if (!turned || !paintTurnedImage(cr, *image, x, y, w, h)) paintImage(cr, *image, x, y, w, h);
    } else {
        // A missing or empty picture shows as a grey box with both diagonals, lined at a twentieth
        // of the shorter side but at least 1: 100 by 60 gives 3.
        cairo_set_source_rgba(cr, 0.6, 0.6, 0.6, 1);
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 0.35, 0.35, 0.35, 1);
        cairo_set_line_width(cr, std::max(1.0, std::min(w, h) / 20));
        cairo_move_to(cr, x, y), cairo_line_to(cr, x + w, y + h);
        cairo_move_to(cr, x + w, y), cairo_line_to(cr, x, y + h);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

}  // namespace platform::ui
