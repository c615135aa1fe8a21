// Which parts of the overlay's screen must be drawn again: each shown view's footprint (the
// pixels its subtree may paint, with shadows, transforms and clips) from the last walk, against
// its footprint now. Main thread only.
#pragma once

#include "platform/ui/geometry.h"
#include "platform/ui/presentation.h"
#include "platform/ui/window.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::ui {

class BlurView;


class OverlayDamage {
public:
    struct Result {
        // Disjoint enough boxes to draw again, within the screen; none: nothing to draw.
        std::vector<PixelBox> boxes;
        // Blur views whose pixels below did not change: their last blur still holds.
        std::vector<BlurView*> keptBlurs;
    };

    // For the windows as they are now (layouts run), at `scale` pixels per point on a screen of
    // `screen` pixels: a view that changed, moved, came or went since the last walk damages where
    // it was and is; a damaged shadow repaints its whole view, and a blur over changed pixels its
    // whole box. Walks of other trackers over the same windows take nothing from this one's.
    Result collect(const WindowStack& windows, const PresentationSource* shown, double scale, const PixelBox& screen);
    // Forgets every footprint: the next walk counts every view as new.
    void forget() { footprints_.clear(); }
    // Nothing the view's subtree draws shows within the box, as of the last walk (a view it did
    // not walk: false).
    bool misses(const View& view, const PixelBox& box) const {
        const auto seen = footprints_.find(&view);
        return seen != footprints_.end() && !seen->second.box.intersects(box);
    }

private:
    // A view as the last walk saw it; the weak reference tells a new view at an old address.
    struct Seen {
        std::weak_ptr<const View> view;
        uint64_t changes = 0;
        PixelBox box;
    };
    std::unordered_map<const View*, Seen> footprints_;
};

}  // namespace platform::ui
