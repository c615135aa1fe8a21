// The finger-following drag of the views that scroll their content (scroll views, text views): a
// touch that moves past the tap slop drags the content offset along, clamped to the content, or
// pulled past its edges at half speed where the view bounces. Main thread only.
#pragma once

#include "platform/ui/geometry.h"

namespace platform::ui {

// What the window's drag choice asks of a view that scrolls: whether a drag along an axis moves
// its content.
class Scrollable {
public:
    virtual ~Scrollable() = default;
    virtual bool movesHorizontally() const = 0;
    virtual bool movesVertically() const = 0;
    bool canScroll() const { return movesHorizontally() || movesVertically(); }
};

class ScrollDrag {
public:
    // A touch that moves less than this (points) is a tap, not a drag.
    static constexpr double kTapSlop = 8;

    // The offsets a drag may reach, and how it behaves at their edges.
    struct Limits {
        Point low;
        Point high;
        bool bounces = false;
        bool alwaysBounceHorizontal = false;
        bool alwaysBounceVertical = false;
    };

    // A touch began at a point (root coordinates) over content at `offset`.
    void began(Point root, Point offset);
    // Whether the touch moved to `root` is a drag: the first move past the slop makes it one and
    // sets `started`.
    bool drags(Point root, bool& started);
    // The offset the content follows the finger to.
    Point offset(Point root, const Limits& limits) const;
    // The touch ended or was cancelled; true when it had become a drag.
    bool end();

    bool tracking() const { return tracking_; }
    bool dragging() const { return dragging_; }

private:
    bool tracking_ = false;
    bool dragging_ = false;
    Point start_;
    Point offsetAtStart_;
};

}  // namespace platform::ui
