// The overlay's kept pixels below a view, and the boxes drawn over them.
#include "platform/ui/overlay_backdrop.h"

#include <cairo.h>

#include <algorithm>

namespace platform::ui {

namespace {

// Boxes whose pixels are remembered; the oldest are forgotten (and drawn again when they come back).
constexpr size_t kMaxBackdropBoxes = 16;

// Draws nothing over its subviews and takes them into no group: a split between what lies below
// one of them and what lies above is drawn as one.
bool wrapsNothing(const View& view) {
    return !view.hidden() && view.alpha() >= 1 && !view.shadow().shows() && !view.showsBorder();
}

}  // namespace

void OverlayBackdrop::SurfaceDeleter::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }

void OverlayBackdrop::forget() {
    drop();
    pixels_.reset();
}

void OverlayBackdrop::drop() {
    first_.reset();
    drawn_.clear();
}

bool OverlayBackdrop::prepare(const OverlayDamage& damage, const OverlayDamage::Result& found, const PixelBox& screen) {
    if (found.animated) {
        drop();
        return false;
    }
    auto first = first_.lock();
    const auto place = first ? damage.place(*first) : std::nullopt;
    if (place && place->index <= found.firstChange) {
        firstIndex_ = place->index;
    } else {
        drop();
        // Something below the kept pixels changed: drawn whole this once, as a change there may
        // be a single one; the next change tells where they end.
        if (place) return false;
        first = found.firstChanged.lock();
        if (!first || found.firstChange <= 0) return false;
        first_ = first;
        firstIndex_ = found.firstChange;
    }
    for (const View* above = first->superview(); above; above = above->superview())
        if (!wrapsNothing(*above)) {
            drop();
            return false;
        }
    const bool sized = pixels_ && cairo_image_surface_get_width(pixels_.get()) == screen.x1 &&
                       cairo_image_surface_get_height(pixels_.get()) == screen.y1;
    if (!sized) {
        drawn_.clear();
        pixels_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, screen.x1, screen.y1));
    }
    if (cairo_surface_status(pixels_.get()) == CAIRO_STATUS_SUCCESS) return true;
    forget();
    return false;
}

void OverlayBackdrop::draw(cairo_t* cr, const PixelBox& box, Renderer& renderer, const WindowStack& windows,
                           const OverlayDamage& damage) {
    const int first = firstIndex_;
    const bool held = std::any_of(drawn_.begin(), drawn_.end(), [&box](const PixelBox& b) { return b.contains(box); });
    if (!held) {
        const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(pixels_.get()), &cairo_destroy);
        cairo_t* below = context.get();
        cairo_rectangle(below, box.x0, box.y0, box.width(), box.height());
        cairo_clip(below);
        cairo_set_operator(below, CAIRO_OPERATOR_CLEAR);
        cairo_paint(below);
        cairo_set_operator(below, CAIRO_OPERATOR_OVER);
        renderer.setSkip([&](const View& view) {
            const auto place = damage.place(view);
            return damage.misses(view, box) || (place && place->index >= first);
        });
        renderer.drawScreen(below, windows);
        if (drawn_.size() == kMaxBackdropBoxes) drawn_.erase(drawn_.begin());
        drawn_.push_back(box);
    }
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, pixels_.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    // Below the first view: only the first view's superviews are entered, for their placement.
    renderer.setSkip([&](const View& view) {
        const auto place = damage.place(view);
        return damage.misses(view, box) || (place && place->index < first && place->end < first);
    });
    renderer.setDrawnBelow([&](const View& view) {
        const auto place = damage.place(view);
        return place && place->index < first;
    });
    renderer.drawScreen(cr, windows);
    renderer.setDrawnBelow({});
}

}  // namespace platform::ui
