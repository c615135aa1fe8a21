// The overlay's picture, drawn again where the windows change, and the touch routing above the game.
#include "platform/ui/overlay.h"

#include "platform/ui/blur_view.h"
#include "platform/ui/pixel_image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::ui {

// A running animation's alpha overrides the model's: a window whose model alpha is already 0 but
// is presented at 0.3 counts as shown. A hidden window never counts, whatever its animation says.
bool OverlayCompositor::visible() const {
    const auto windows = windows_.frontToBack();
    const PresentationSource* shown = renderer_.presentation();
    return std::any_of(windows.begin(), windows.end(), [shown](const auto& window) {
        // A window fading out still shows until its animation ends.
        const auto presented = shown ? shown->presented(*window) : std::nullopt;
        return !window->hidden() && (presented ? presented->alpha : window->alpha()) > 0;
    });
}

namespace {

// `stride` is in bytes and a pixel takes 4. In cairo's ARGB32 the word is in native byte order, so
// alpha is its top eight bits on any machine; memcpy reads it without alignment or aliasing
// trouble.
uint32_t overlayScreenWord(const unsigned char* data, int stride, int x, int y) {
    uint32_t word;
    std::memcpy(&word, data + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(x) * 4, 4);
    return word;
}

// The box of the pixels within `box` that are not fully transparent.
PixelBox overlayPaintedWithin(const unsigned char* data, int stride, const PixelBox& box) {
    // Starts inside out, so the first painted pixel sets all four edges. In a box from 0 to 10, a
    // lone pixel at x 4 gives x0 = min(10, 4) = 4 and x1 = max(0, 5) = 5.
    PixelBox out{box.x1, box.y1, box.x0, box.y0};
    for (int y = box.y0; y < box.y1; y++)
        for (int x = box.x0; x < box.x1; x++) {
            if ((overlayScreenWord(data, stride, x, y) >> 24) == 0) continue;
            out.x0 = std::min(out.x0, x), out.x1 = std::max(out.x1, x + 1);
            out.y0 = std::min(out.y0, y), out.y1 = std::max(out.y1, y + 1);
        }
    // With no painted pixel the box is still inside out; callers get the plain empty box instead.
    return out.empty() ? PixelBox{} : out;
}

}  // namespace

void OverlayCompositor::SurfaceDeleter::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }

// Lays out, collects the damage, draws those boxes into `screen_`, then copies them into
// `picture_`. The pointer is to a member that the next render rewrites in place.
const OverlayPicture* OverlayCompositor::picture() {
    if (!visible()) return nullptr;
    const Screen& screen = windows_.screen();
    const double scale = std::isfinite(screen.scale) && screen.scale > 0 ? screen.scale : 1;
    const auto side = [scale](double points) {
        // Rounded up so a partly covered last pixel still gets a place: 100.3 points at scale 2
        // make 201 pixels. A size that is not finite gives 0.
        const double pixels = std::ceil(points * scale);
        return std::isfinite(pixels) ? static_cast<int>(std::clamp(pixels, 0.0, double{kMaxRenderSide})) : 0;
    };
    const PixelBox whole{0, 0, side(screen.bounds.size.width), side(screen.bounds.size.height)};
    const bool resized = !screen_ || cairo_image_surface_get_width(screen_.get()) != whole.x1 ||
                         cairo_image_surface_get_height(screen_.get()) != whole.y1 || screenBounds_ != screen.bounds ||
                         screenScale_ != scale;
    if (!resized && !windows_.needsDisplay()) return painted_.empty() ? nullptr : &picture_;

    // Layout may move views, and the damage is found from their bounds, so it has to be settled
    // before `collect` runs.
    for (const auto& window : windows_.frontToBack()) window->layoutIfNeeded();
    if (resized) {
        screen_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, whole.x1, whole.y1));
        screenBounds_ = screen.bounds;
        screenScale_ = scale;
        // Footprints and kept pixels are measured in the old surface's pixels and mean nothing on
        // the new one.
        damage_.forget();
        backdrop_.forget();
    }
    // Needed even when everything is drawn anyway: it records the footprints that the next render
    // compares with.
    OverlayDamage::Result found = damage_.collect(windows_, renderer_.presentation(), scale, whole);
    windows_.clearNeedsDisplay();
    if (resized) {
        found.boxes = {whole};
        // The new surface is blank, so every blur has to be made again from what is drawn below
        // it.
        found.keptBlurs.clear();
    }
    // The version stays as it was, so a drawer that has this picture need not upload it again.
    if (found.boxes.empty()) return painted_.empty() ? nullptr : &picture_;

    // Blurs with nothing changed below them keep their last blur while parts are drawn again.
    std::vector<std::shared_ptr<View>> kept;
    // The locked pointers in `kept` hold these views until the flag is taken back after drawing.
    for (BlurView* blur : found.keptBlurs)
        if (auto view = blur->weak_from_this().lock()) {
            blur->setKeepBlur(true);
            kept.push_back(std::move(view));
        }
    if (cairo_surface_status(screen_.get()) == CAIRO_STATUS_SUCCESS) {
        const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(screen_.get()), &cairo_destroy);
        cairo_t* cr = context.get();
        const bool overBackdrop = !resized && backdrop_.prepare(damage_, found, whole);
        for (const PixelBox& box : found.boxes) {
            cairo_save(cr);
            cairo_rectangle(cr, box.x0, box.y0, box.width(), box.height());
            cairo_clip(cr);
            if (overBackdrop) {
                // The backdrop's pixels replace the whole box.
                backdrop_.draw(cr, box, renderer_, windows_, damage_);
            } else {
                // Windows are blended over what is there, so the old pixels must go first or
                // translucent views would build up with each render.
                cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
                cairo_paint(cr);
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                // What shows nowhere in the box is left out, text layout and all.
                renderer_.setSkip([this, &box](const View& view) { return damage_.misses(view, box); });
                renderer_.drawScreen(cr, windows_);
            }
            cairo_restore(cr);
        }
        // The skip function refers to the loop's `box`, which is gone by now.
        renderer_.setSkip({});
    }
    for (const auto& view : kept) static_cast<BlurView&>(*view).setKeepBlur(false);
    lastDamage_ = std::move(found.boxes);
    // Must come before the version goes up: `updatePicture` stores the current number as the
    // version its changed boxes are relative to.
    updatePicture(lastDamage_, resized);
    ++version_;
    return painted_.empty() ? nullptr : &picture_;
}

// Finds the new painted box first. If it is the old one, only the redrawn boxes are copied;
// otherwise the pixels and the opaque counts are rebuilt from nothing.
void OverlayCompositor::updatePicture(const std::vector<PixelBox>& redrawn, bool whole) {
    cairo_surface_t* surface = screen_.get();
    // Cairo requires a flush before its pixels are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const PixelBox screenBox{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
    // Without pixels the painted box stays empty, and the whole path then empties the picture too.
    if (!data) whole = true;
    PixelBox painted;
    if (data && whole) {
        painted = overlayPaintedWithin(data, stride, screenBox);
    } else if (data) {
        // Each edge of a tight box holds a painted pixel, still there unless drawn again.
        const PixelBox& old = painted_;
        // With an old box from 10 to 50 on both axes, a redraw of 20 to 30 leaves all edges alone.
        // One of 10 to 30 touches the left edge, whose painted pixels may have gone, so the box
        // could shrink and the whole screen is searched.
        const bool edgesKept = std::all_of(redrawn.begin(), redrawn.end(), [&old](const PixelBox& box) {
            const PixelBox in = box.intersected(old);
            return in.empty() || (in.x0 > old.x0 && in.y0 > old.y0 && in.x1 < old.x1 && in.y1 < old.y1);
        });
        if (!old.empty() && !edgesKept) {
            painted = overlayPaintedWithin(data, stride, screenBox);
        } else {
            // A box within the old one cannot grow it: only boxes reaching out are searched.
            painted = old;
            for (const PixelBox& box : redrawn)
                if (old.empty() || !old.contains(box)) painted = painted.united(overlayPaintedWithin(data, stride, box));
        }
    }

    const int width = painted.width();
    // Straight RGBA of the screen's pixels in `box` into the picture, counting the pixels that
    // are not fully opaque in and out of their rows and columns.
    const auto copy = [&](const PixelBox& box) {
        const size_t firstColumn = static_cast<size_t>(box.x0 - painted.x0);
        for (int y = box.y0; y < box.y1; y++) {
            const auto* from = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride) + box.x0;
            const size_t row = static_cast<size_t>(y - painted.y0);
            // The picture's rows are `width` pixels long with no padding, unlike the surface's,
            // which are `stride` bytes apart.
            uint8_t* px = &picture_.pixels.pixels[(row * static_cast<size_t>(width) + firstColumn) * 4];
            const auto count = static_cast<size_t>(box.width());
            // Nothing turns clear or opaque.
            if (allOpaque(from, count) && allOpaque(px, count)) {
                straightOpaqueRow(from, count, px);
                continue;
            }
            int* clearInColumn = &clearInColumn_[firstColumn];
            int rowChange = 0;
            for (int x = box.x0; x < box.x1; x++, from++, px += 4, clearInColumn++) {
                const bool clear = (*from >> 24) != 255;
                // `px` still holds the previous render's pixel here, so this must run before
                // `straightRgba` overwrites it. Alpha going from 255 to 128 adds one to the row
                // and the column, the reverse takes one off, and 128 to 90 changes nothing.
                if (clear != (px[3] != 255)) {
                    rowChange += clear ? 1 : -1;
                    *clearInColumn += clear ? 1 : -1;
                }
                straightRgba(*from, px);
            }
            clearInRow_[row] += rowChange;
        }
    };
    picture_.changed.clear();
    if (whole || painted != painted_) {
        painted_ = painted;
        // Every pixel starts transparent.
        picture_.pixels = {width, painted.height(), std::vector<uint8_t>(static_cast<size_t>(painted.area()) * 4)};
        // Matches the transparent start: every pixel counts as not opaque, and `copy` takes off
        // one for each opaque pixel it writes.
        clearInRow_.assign(static_cast<size_t>(painted.height()), width);
        clearInColumn_.assign(static_cast<size_t>(width), painted.height());
        if (!painted.empty()) copy(painted);
        picture_.changedSince = 0;
        const Screen& screen = windows_.screen();
        // Back from pixels to points: a painted box starting at pixel 30 at scale 2 lies 15 points
        // from the screen's left edge.
        picture_.area = {screen.bounds.minX() + painted.x0 / screenScale_, screen.bounds.minY() + painted.y0 / screenScale_,
                         width / screenScale_, painted.height() / screenScale_};
    } else {
        // Boxes may overlap. The second copy of a pixel finds it already up to date, so the counts
        // don't move twice.
        for (const PixelBox& box : redrawn) {
            const PixelBox in = box.intersected(painted);
            if (in.empty()) continue;
            copy(in);
            picture_.changed.push_back({in.x0 - painted.x0, in.y0 - painted.y0, in.x1 - painted.x0, in.y1 - painted.y0});
        }
        picture_.changedSince = version_;
    }
    // The longest runs of wholly opaque rows and columns.
    const auto longestOpaqueRun = [](const std::vector<int>& clear, int& first, int& count) {
        // For counts 0 0 3 0 0 0 the run restarts after index 2 and the result is first 3, count
        // 3. Of equally long runs the earliest wins; with no opaque line both stay 0.
        first = count = 0;
        int runFirst = 0;
        for (int i = 0; i < static_cast<int>(clear.size()); i++) {
            if (clear[static_cast<size_t>(i)] != 0) {
                runFirst = i + 1;
                continue;
            }
            if (i + 1 - runFirst > count) first = runFirst, count = i + 1 - runFirst;
        }
    };
    longestOpaqueRun(clearInRow_, picture_.opaqueTop, picture_.opaqueRows);
    longestOpaqueRun(clearInColumn_, picture_.opaqueLeft, picture_.opaqueColumns);
}

// The id is held only once a window has taken the touch, so a refused touch stays below for its
// later moves and its end as well.
bool OverlayTouchRouter::began(uint64_t id, Point screenPoint) {
    if (held_) return false;
    if (!windows_.touchBegan(screenPoint)) return false;
    held_ = id;
    return true;
}

bool OverlayTouchRouter::moved(uint64_t id, Point screenPoint) {
    // With no touch held, the empty optional equals no id, so this turns away strays too.
    if (held_ != id) return false;
    windows_.touchMoved(screenPoint);
    return true;
}

bool OverlayTouchRouter::ended(uint64_t id, Point screenPoint) {
    if (held_ != id) return false;
    // Let go before the windows are told, so code run by `touchEnded` already finds the router
    // free for a new touch.
    held_.reset();
    windows_.touchEnded(screenPoint);
    return true;
}

bool OverlayTouchRouter::cancelled(uint64_t id, Point screenPoint) {
    if (held_ != id) return false;
    held_.reset();
    windows_.touchCancelled(screenPoint);
    return true;
}

}  // namespace platform::ui
