// The windows as one RGBA picture that the player draws over the game, rendered again only where
// the tree changed, and the routing of touches: the overlay's views take them first. Main thread.
#pragma once

#include "platform/ui/overlay_backdrop.h"
#include "platform/ui/overlay_damage.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace platform::ui {

// The painted part of the screen: its pixels and where they lie, in screen points.
struct OverlayPicture {
    RgbaPixels pixels;
    Rect area;
    // The longest band of rows in which every pixel is fully opaque: a drawer can write those
    // without blending. No rows: none.
    int opaqueTop = 0;
    int opaqueRows = 0;
    // The same for columns (a panel between translucent margins).
    int opaqueLeft = 0;
    int opaqueColumns = 0;
    // The boxes of the picture's pixels that differ from the picture of version `changedSince`;
    // a `changedSince` of 0: all of it is new (its box or size changed).
    std::vector<PixelBox> changed;
    uint64_t changedSince = 0;
};

class OverlayCompositor {
public:
    OverlayCompositor(WindowStack& windows, FontLibrary& fonts, ImageLibrary& images)
        : windows_(windows), renderer_(fonts, images) {}

    // Some window in the stack is shown (not hidden, not fully transparent).
    bool visible() const;
    // The screen with every shown window, cut to the box of its painted (not fully transparent)
    // pixels. Only what changed is rendered again: the old and new places of views that changed,
    // moved, came or went (with their shadows), or everything when the screen's pixel size or
    // placement changed. Null when no window is shown (nothing is rendered then) or nothing is
    // painted.
    const OverlayPicture* picture();
    // Changes with every render: a drawer that uploaded this version has the picture.
    uint64_t version() const { return version_; }
    // The boxes of screen pixels rendered again by the last render.
    const std::vector<PixelBox>& lastDamage() const { return lastDamage_; }
    // Views draw where an animation shows them (the application's animator), not at their model
    // values; null: model values.
    void setPresentation(const PresentationSource* source) { renderer_.setPresentation(source); }

private:
    struct SurfaceDeleter {
        void operator()(cairo_surface_t* surface) const;
    };
    // Brings the picture in step with the screen after `redrawn` was rendered (`whole`: all of it).
    void updatePicture(const std::vector<PixelBox>& redrawn, bool whole);

    WindowStack& windows_;
    Renderer renderer_;
    OverlayDamage damage_;
    OverlayBackdrop backdrop_;
    // The whole screen as last rendered, premultiplied.
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> screen_;
    Rect screenBounds_;
    double screenScale_ = 0;
    // The painted box in screen pixels, and the count of pixels not fully opaque in each of its
    // rows and columns.
    PixelBox painted_;
    std::vector<int> clearInRow_;
    std::vector<int> clearInColumn_;
    OverlayPicture picture_;
    std::vector<PixelBox> lastDamage_;
    uint64_t version_ = 0;
};

// Touches by id: a touch that begins on a view of the overlay stays with the overlay to its end;
// any other belongs to what lies below. The windows follow one touch at a time, so a second
// touch beginning while the overlay holds one goes below.
class OverlayTouchRouter {
public:
    explicit OverlayTouchRouter(WindowStack& windows) : windows_(windows) {}

    // Each answers true when the overlay has the touch (and the point went to it).
    bool began(uint64_t id, Point screenPoint);
    bool moved(uint64_t id, Point screenPoint);
    bool ended(uint64_t id, Point screenPoint);
    // The touch's view gets Cancelled and fires nothing.
    bool cancelled(uint64_t id, Point screenPoint);

    bool holding() const { return held_.has_value(); }

private:
    WindowStack& windows_;
    std::optional<uint64_t> held_;
};

}  // namespace platform::ui
