// Nine-slice drawing: each slice is its own clipped, scaled paint of the picture.
#include "platform/ui/stretchable_image.h"

#include "platform/ui/draw_context.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace platform::ui {
namespace {

// Two caps along one side: clamped to the picture, shrunk to fit the box.
struct SliceCaps {
    double sourceLead, sourceTrail, lead, trail;
};

SliceCaps sliceCapsAlong(double lead, double trail, double pictureSide, double boxSide) {
    const auto sane = [](double v) { return std::isfinite(v) ? std::max(0.0, v) : 0.0; };
    lead = std::min(sane(lead), pictureSide);
    trail = std::min(sane(trail), pictureSide - lead);
    const double shrink = lead + trail > boxSide && lead + trail > 0 ? boxSide / (lead + trail) : 1.0;
    return {lead, trail, lead * shrink, trail * shrink};
}

struct SliceSurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

void paintSlice(cairo_t* cr, cairo_surface_t* surface, const Rect& from, const Rect& to) {
    if (from.size.width <= 0 || from.size.height <= 0 || to.size.width <= 0 || to.size.height <= 0) return;
    // A slice of its own, so that scaling pads with the slice's edge and not its neighbour's.
    std::unique_ptr<cairo_surface_t, SliceSurfaceDeleter> slice(
        cairo_surface_create_for_rectangle(surface, from.minX(), from.minY(), from.size.width, from.size.height));
    cairo_save(cr);
    cairo_rectangle(cr, to.minX(), to.minY(), to.size.width, to.size.height);
    cairo_clip(cr);
    cairo_translate(cr, to.minX(), to.minY());
    cairo_scale(cr, to.size.width / from.size.width, to.size.height / from.size.height);
    cairo_set_source_surface(cr, slice.get(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

void drawStretchedImage(cairo_t* cr, const Image* image, const Insets& capInsets, const Rect& box) {
    if (!image || capInsets == Insets{} || image->pixelWidth() <= 0 || image->pixelHeight() <= 0)
        return drawImage(cr, image, box.minX(), box.minY(), box.size.width, box.size.height);
    if (box.size.width <= 0 || box.size.height <= 0) return;
    // Caps and slices are in points; the picture is cut in its own pixels.
    const double pw = image->size().width, ph = image->size().height, k = image->scale();
    const SliceCaps h = sliceCapsAlong(capInsets.left, capInsets.right, pw, box.size.width);
    const SliceCaps v = sliceCapsAlong(capInsets.top, capInsets.bottom, ph, box.size.height);
    // Column and row edges in the picture and in the box.
    const std::array<double, 4> sx{0, h.sourceLead, pw - h.sourceTrail, pw};
    const std::array<double, 4> sy{0, v.sourceLead, ph - v.sourceTrail, ph};
    const std::array<double, 4> dx{box.minX(), box.minX() + h.lead, box.maxX() - h.trail, box.maxX()};
    const std::array<double, 4> dy{box.minY(), box.minY() + v.lead, box.maxY() - v.trail, box.maxY()};
    // Slices meet on edges that may cut through pixels: their coverages of such a pixel are
    // added, so that it is as solid as the slices instead of a lighter seam. The clip, a point
    // wider than the box so as not to soften its edges again, keeps the group small.
    cairo_save(cr);
    cairo_rectangle(cr, box.minX() - 1, box.minY() - 1, box.size.width + 2, box.size.height + 2);
    cairo_clip(cr);
    cairo_push_group(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    for (size_t row = 0; row < 3; row++)
        for (size_t col = 0; col < 3; col++)
            paintSlice(cr, image->surface(), {sx[col] * k, sy[row] * k, (sx[col + 1] - sx[col]) * k, (sy[row + 1] - sy[row]) * k},
                       {dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]});
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace platform::ui
