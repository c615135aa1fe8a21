// A drag following the finger within the content's offsets.
#include "platform/ui/scroll_drag.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

void ScrollDrag::began(Point root, Point offset) {
    tracking_ = true;
    dragging_ = false;
    start_ = root;
    offsetAtStart_ = offset;
}

bool ScrollDrag::drags(Point root, bool& started) {
    started = false;
    if (!tracking_) return false;
    if (dragging_) return true;
    if (std::hypot(root.x - start_.x, root.y - start_.y) < kTapSlop) return false;
    return dragging_ = started = true;
}

Point ScrollDrag::offset(Point root, const Limits& limits) const {
    // An axis scrolls only when the content is larger than the view along it, or bounces always.
    const auto follow = [&](double start, double delta, double lo, double hi, bool always) {
        if (hi <= lo && !(limits.bounces && always)) return lo;
        const double wanted = start - delta;
        if (!limits.bounces) return std::clamp(wanted, lo, hi);
        if (wanted < lo) return lo - (lo - wanted) / 2;
        if (wanted > hi) return hi + (wanted - hi) / 2;
        return wanted;
    };
    return {follow(offsetAtStart_.x, root.x - start_.x, limits.low.x, limits.high.x, limits.alwaysBounceHorizontal),
            follow(offsetAtStart_.y, root.y - start_.y, limits.low.y, limits.high.y, limits.alwaysBounceVertical)};
}

bool ScrollDrag::end() {
    const bool dragged = tracking_ && dragging_;
    tracking_ = dragging_ = false;
    return dragged;
}

}  // namespace platform::ui
