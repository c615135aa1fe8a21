// What lies below one view in the overlay's paint order, kept between renders: a change high in
// the tree (a wheel's lit slot over its art) draws again only what lies above the first view it
// reached, over these pixels. Main thread only.
#pragma once

#include "platform/ui/overlay_damage.h"
#include "platform/ui/renderer.h"

#include <memory>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform::ui {

class OverlayBackdrop {
public:
    // Whether the boxes of `found` can be drawn over the backdrop: kept while nothing below its
    // first view changed, dropped when something did, and begun at the first changed view of the
    // render after. A first view inside a group, a shadow or a border (which take in what lies
    // above it) or at the bottom gets none, and none is kept while an animation shows.
    bool prepare(const OverlayDamage& damage, const OverlayDamage::Result& found, const PixelBox& screen);
    // The box of the screen `cr` (clipped to it), whose pixels it replaces: the backdrop's pixels, drawn first
    // when the box is new to them, then the views above its first view.
    void draw(cairo_t* cr, const PixelBox& box, Renderer& renderer, const WindowStack& windows, const OverlayDamage& damage);
    // Lets go of the pixels as well.
    void forget();

private:
    void drop();
    struct SurfaceDeleter {
        void operator()(cairo_surface_t* surface) const;
    };
    std::weak_ptr<const View> first_;
    int firstIndex_ = 0;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> pixels_;
    // Boxes of the screen the pixels hold.
    std::vector<PixelBox> drawn_;
};

}  // namespace platform::ui
