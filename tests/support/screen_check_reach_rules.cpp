// The screen check's rule for controls the player cannot reach: off the screen, outside what their
// scroll view shows or their superview takes, or under another view that takes the tap.
#include "tests/support/screen_check_checker.h"

#include "tests/support/ui_hooks.h"

#include "platform/ui/scroll_view.h"

#include <cmath>

namespace platform::ui::testing::screen_check {

void Checker::checkReach(const View& view) {
    const Rect frame = onScreen(view, view.bounds());
    const ScrollView* scroller = scrollerAbove(view);
    if (scroller) {
        // What scrolling can bring into the scroll view's bounds, in its content coordinates.
        const Point low = scroller->minOffset(), high = scroller->maxOffset();
        const Size size = scroller->bounds().size;
        const Rect reachable{low.x, low.y, high.x - low.x + size.width, high.y - low.y + size.height};
        const Rect inContent = view.convertRect(view.bounds(), scroller);
        if (!within(inContent, reachable))
            return report(ScreenRule::Unreachable, view,
                          "lies at " + rectText(inContent) + " in its scroll view, which shows only " + rectText(reachable));
    } else if (!within(frame, screen_.bounds) && !dockedHalfShown(view, frame)) {
        return report(ScreenRule::Unreachable, view,
                      intersect(frame, screen_.bounds) ? "lies partly off the screen" : "lies off the screen");
    }
    // Points across the control, each checked where the screen shows it now.
    const Rect& b = view.bounds();
    for (const double fy : {1.0 / 6, 0.5, 5.0 / 6})
        for (const double fx : {1.0 / 6, 0.5, 5.0 / 6}) {
            const Point local{b.minX() + b.size.width * fx, b.minY() + b.size.height * fy};
            const Point at = view.convertPoint(local, nullptr);
            if (!screen_.bounds.contains(at)) continue;
            if (scroller && !onScreen(*scroller, scroller->bounds()).contains(at)) continue;
            if (auto why = tapProblem(view, at)) return report(ScreenRule::Unreachable, view, *why);
        }
}

bool Checker::dockedHalfShown(const View& view, const Rect& frame) const {
    if (!view.dockedAtEdge()) return false;
    const Rect& screen = screen_.bounds;
    const double cx = frame.minX() + frame.size.width / 2, cy = frame.minY() + frame.size.height / 2;
    const auto on = [](double centre, double edge) { return std::abs(centre - edge) <= kEdgeSlack; };
    const bool across = frame.minY() >= screen.minY() - kEdgeSlack && frame.maxY() <= screen.maxY() + kEdgeSlack;
    const bool down = frame.minX() >= screen.minX() - kEdgeSlack && frame.maxX() <= screen.maxX() + kEdgeSlack;
    return (across && (on(cx, screen.minX()) || on(cx, screen.maxX()))) ||
           (down && (on(cy, screen.minY()) || on(cy, screen.maxY())));
}

std::optional<std::string> Checker::tapProblem(const View& view, Point at) const {
    View* hit = windows_.hitTest(at);
    const std::string where = "at (" + number(at.x) + ", " + number(at.y) + ")";
    if (hit == &view || (hit && hit->isDescendantOf(view))) return std::nullopt;
    if (!hit || view.isDescendantOf(*hit)) {
        for (const View* up = view.superview(); up; up = up->superview())
            if (!up->pointInside(up->convertPointFrom(at, nullptr)))
                return "a tap " + where + " misses it: it lies outside " + describeView(*up);
        return "a tap " + where + " goes to " + (hit ? describeView(*hit) : std::string("what lies below the windows"));
    }
    // A cover over the whole screen (a modal dialog's, a front window's) blocks on purpose.
    for (const View* v = hit; v && !view.isDescendantOf(*v); v = v->superview())
        if (within(screen_.bounds, onScreen(*v, v->bounds()))) return std::nullopt;
    return "covered " + where + " by " + describeView(*hit);
}

}  // namespace platform::ui::testing::screen_check
