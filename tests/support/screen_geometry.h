// Where views stand on the screen, as the screen check's rules read them: boxes on the screen and
// what clipping views leave of them, the views that take taps, and the words a finding names a
// view by. Main thread only.
#pragma once

#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::ui {
class ScrollView;
}

namespace platform::ui::testing::screen_check {

// How far, in points, a box may pass an edge before it counts (frames are rounded by layouts).
inline constexpr double kEdgeSlack = 1;
// A view's own pixels count where they are this opaque (of 255); a label's ink where it is this.
inline constexpr uint8_t kMinOwnAlpha = 160;
inline constexpr uint8_t kMinInkAlpha = 96;

// A number to a tenth, "12.5"; a rect as "(x, y, w, h)".
std::string number(double v);
std::string rectText(const Rect& r);
std::optional<Rect> intersect(const Rect& a, const Rect& b);
// Whether `inner` lies in `outer`, allowing the slack on each side.
bool within(const Rect& inner, const Rect& outer);
Rect onScreen(const View& view, const Rect& r);
// The box round a screen rect in the view's bounds.
Rect fromScreen(const View& view, const Rect& r);

// The view's alpha as the screen shows it, its superviews' taken in; theirs alone.
double shownAlpha(const View& view);
double superviewsAlpha(const View& view);
// The part of the view's box (given in its bounds) the screen shows, in screen points: cut by the
// screen and by every clipping view above it; with `scrollersToo` false, scroll views do not cut
// (what they hide can be scrolled to).
std::optional<Rect> shownPart(const View& view, const Rect& box, const Screen& screen, bool scrollersToo = true);
// Whether a clipping view above cuts the screen point away with one of its rounded corners, or
// nearly: along the arc, where it and what is laid in it are drawn half see-through.
bool cutByRoundedCorner(const View& view, Point at);
// The nearest scroll view above the view, or null.
const ScrollView* scrollerAbove(const View& view);
// Whether touches reach the view (it and every view above take them); whether it is a control,
// field or view with a tap recogniser that does.
bool takesTouches(const View& view);
bool takesTaps(const View& view);
// Kind, id (or the nearest id above) and title, without the frame.
std::string identity(const View& view);

}  // namespace platform::ui::testing::screen_check
