// Which parts of the overlay's screen must be drawn again: each shown view's footprint (the
// pixels its subtree may paint, with shadows, transforms and clips) from the last walk, against
// its footprint now. Main thread only.
#pragma once

#include "platform/ui/geometry.h"
#include "platform/ui/presentation.h"
#include "platform/ui/window.h"

#include <limits>
#include <memory>
#include <optional>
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
        // The lowest place in paint order that changed: -1 when a view went, none when nothing
        // changed; and the view there (none for -1).
        int firstChange = std::numeric_limits<int>::max();
        std::weak_ptr<const View> firstChanged;
        // Some shown view is drawn with an animation's values, which change without a change to
        // its model.
        bool animated = false;
    };
    // A view's place in paint order in the last walk: its index and that of its subtree's last view.
    struct Place {
        int index;
        int end;
    };

    // For the windows as they are now (layouts run), at `scale` pixels per point on a screen of
    // `screen` pixels: a view that changed, moved, came or went since the last walk damages where
    // it was and is; a damaged shadow repaints its whole view, and a blur over changed pixels its
    // whole box. Walks of other trackers over the same windows take nothing from this one's.
    Result collect(const WindowStack& windows, const PresentationSource* shown, double scale, const PixelBox& screen);
    // None for a view the last walk did not see.
    std::optional<Place> place(const View& view) const {
        const auto seen = footprints_.find(&view);
        if (seen == footprints_.end()) return std::nullopt;
        return Place{seen->second.index, seen->second.end};
    }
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
        int index = 0;
        int end = 0;
    };
    std::unordered_map<const View*, Seen> footprints_;
};

}  // namespace platform::ui
