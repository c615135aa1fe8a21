// The windows as one RGBA picture that the player draws over the game, rendered again only when
// the tree changed, and the routing of touches: the overlay's views take them first. Main thread.
#pragma once

#include "platform/ui/renderer.h"
#include "platform/ui/window.h"

#include <cstdint>
#include <optional>

namespace platform::ui {

// The painted part of the screen: its pixels and where they lie, in screen points.
struct OverlayPicture {
    RgbaPixels pixels;
    Rect area;
    // The longest band of rows in which every pixel is fully opaque: a drawer can write those
    // without blending. No rows: none.
    int opaqueTop = 0;
    int opaqueRows = 0;
};

class OverlayCompositor {
public:
    OverlayCompositor(WindowStack& windows, FontLibrary& fonts, ImageLibrary& images)
        : windows_(windows), renderer_(fonts, images) {}

    // Some window in the stack is shown (not hidden, not fully transparent).
    bool visible() const;
    // The screen with every shown window, cut to the box of its painted (not fully transparent)
    // pixels; rendered again only when a window changed, came or went, or the screen's pixel
    // size changed. Null when no window is shown (nothing is rendered then) or nothing is painted.
    const OverlayPicture* picture();
    // Changes with every render: a drawer that uploaded this version has the picture.
    uint64_t version() const { return version_; }
    // Views draw where an animation shows them (the application's animator), not at their model
    // values; null: model values.
    void setPresentation(const PresentationSource* source) { renderer_.setPresentation(source); }

private:
    WindowStack& windows_;
    Renderer renderer_;
    OverlayPicture picture_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    bool painted_ = false;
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
